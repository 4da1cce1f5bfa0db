// Every item of every drop-down of the main window on a 640 x 480 display, where the Inversion and Change Settings menus are taller than the window: each is brought into view and chosen with the keys and with the mouse, against the menu's own item table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/commandfixture.h"
#include "frame/resizingdisplay.h"
#include "platform/menu.h"

namespace frametest {
namespace {

// What the menu's own loop runs when the probe window gets its message: the
// test's look at the open drop-downs, and the input it queues next.
std::function<void()>& probestep() {
  static std::function<void()> f;
  return f;
}
plat::LResult probeproc(plat::Window win, unsigned msg, plat::WParam wp, plat::LParam lp) {
  // A copy runs: the step may put the next one in its place.
  if (msg == plat::kMsgUser && probestep()) {
    const std::function<void()> step = probestep();
    step();
  }
  return plat::defwindowproc(win, msg, wp, lp);
}

plat::Point centre(const plat::Rect& r) { return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
bool empty(const plat::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
bool inside(const plat::Rect& in, const plat::Rect& out) {
  return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}
std::string text(const plat::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class MenuReach : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    // The main window again, on a display that shows it as a window of its
    // own (as the SDL backend does), made as small as a 640 x 480 screen.
    plat::destroywindow(w);
    plat::Msg m;
    while (plat::peekmessage(&m)) {  // its quit message too
    }
    mainframe = MainFrame{};
    display = new ResizingDisplay;
    plat::installbackend(display);
    w = showmain();
    hl::dispatchpending();
    display->pending = {640, 480};
    hl::dispatchpending();
    plat::Rect r;
    plat::getwindowrect(w, &r);
    ASSERT_EQ(r.width(), 640);
    ASSERT_EQ(r.height(), 480);
    recordall();
    plat::WindowClass wc;
    wc.name = "MenuReachProbe";
    wc.proc = &probeproc;
    ASSERT_TRUE(plat::registerclass(wc));
    probe = plat::createwindow("MenuReachProbe", "", plat::kStylePopup, 0, 0, 1, 1, nullptr);
    ASSERT_NE(probe, nullptr);
  }
  void TearDown() override {
    probestep() = nullptr;
    CommandFixture::TearDown();
  }

  // Runs step in the menu's loop after the input queued so far.
  void atprobe(std::function<void()> step) {
    probestep() = std::move(step);
    plat::postmessage(probe, plat::kMsgUser, 0, 0);
  }

  // The drop-down open now, as the menu's loop shows it: the screen painted
  // first, so that its pixels can be read.
  static plat::MenuView shownmenu() {
    plat::updatewindow(plat::findwindow(plat::kMenuPopupClass));
    const std::vector<plat::MenuView> views = plat::openmenuviews();
    EXPECT_EQ(views.size(), 1u);
    return views.empty() ? plat::MenuView{} : views.front();
  }

  // Item j of the open drop-down is in view: whole, inside the drop-down
  // between its scroll arrows, and inside the window. With hot, it is the
  // highlighted item and the screen shows it highlighted there.
  void expectinview(const plat::MenuView& v, size_t j, bool hot) {
    plat::Rect wr;
    plat::getwindowrect(w, &wr);
    ASSERT_LT(j, v.items.size());
    const plat::Rect& r = v.items[j];
    ASSERT_FALSE(empty(r)) << "item " << j << " is not in view";
    EXPECT_TRUE(inside(v.window, wr)) << text(v.window) << " in the window " << text(wr);
    EXPECT_TRUE(inside(r, v.window)) << text(r) << " in the drop-down " << text(v.window);
    EXPECT_TRUE(empty(v.up) || r.top >= v.up.bottom) << text(r) << " under the arrow " << text(v.up);
    EXPECT_TRUE(empty(v.down) || r.bottom <= v.down.top) << text(r) << " over the arrow " << text(v.down);
    if (!hot) return;
    EXPECT_EQ(v.hot, static_cast<int>(j));
    EXPECT_EQ(hl::screenpixel(r.left + 5, r.top + 2), plat::rgb(0, 0, 128)) << "the highlight of item " << j;
  }

  // Opens the drop-down of bar title i with a click on its title.
  void opentitle(int i) {
    plat::Rect title;
    ASSERT_TRUE(plat::getmenubaritemrect(w, i, &title));
    const plat::Point c = centre(title);
    hl::clickscreen(c.x, c.y);
  }

  ResizingDisplay* display = nullptr;
  plat::Window probe = nullptr;
};

// The keyboard: Down from the title's click moves the highlight one item a
// press (past separators), and the drop-down scrolls to keep it in view;
// Enter chooses it. The mouse: clicks on the lower scroll arrow bring the
// item into view, a click on it chooses it. Grayed items (the section
// titles) are highlighted and shown but choose nothing.
TEST_F(MenuReach, EveryItemOfEveryMenuIsShownAndChosenByKeysAndByMouseAt640x480) {
  const plat::MenuObj* menu = plat::livemenu(plat::getmenu(w));
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> scrolled;  // the drop-downs taller than the window
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const std::vector<plat::MenuItem>& items = menu->items[i].items;
    SCOPED_TRACE(plat::menulabel(menu->items[i].text));
    int presses = 0;
    for (size_t j = 0; j < items.size(); ++j) {
      if (items[j].flags & plat::kMenuSeparator) continue;
      ++presses;
      SCOPED_TRACE(plat::menulabel(items[j].text));
      const bool grayed = (items[j].flags & plat::kMenuGrayed) != 0;
      const std::vector<int> want = grayed ? std::vector<int>{} : std::vector<int>{items[j].id};

      // By keys.
      handlerrecord() = HandlerRecord{};
      opentitle(static_cast<int>(i));
      for (int k = 0; k < presses; ++k) hl::presskey(plat::kKeyDown);
      bool seen = false;
      atprobe([&] {
        const plat::MenuView v = shownmenu();
        expectinview(v, j, true);
        if (j == 0 && !empty(v.down)) scrolled.push_back(plat::menulabel(menu->items[i].text));
        seen = true;
      });
      hl::presskey(plat::kKeyReturn);
      if (grayed) hl::presskey(plat::kKeyEscape);
      hl::dispatchpending();
      EXPECT_TRUE(seen);
      EXPECT_EQ(handlerrecord().ids, want) << "by keys";
      EXPECT_EQ(plat::findwindow(plat::kMenuPopupClass), nullptr);

      // By mouse.
      handlerrecord() = HandlerRecord{};
      opentitle(static_cast<int>(i));
      int arrowclicks = 0;
      std::function<void()> step = [&] {
        const plat::MenuView v = shownmenu();
        if (j < v.items.size() && empty(v.items[j]) && !empty(v.down) && arrowclicks < 60) {
          ++arrowclicks;
          const plat::Point a = centre(v.down);
          hl::clickscreen(a.x, a.y);
          atprobe(step);
          return;
        }
        expectinview(v, j, false);
        const plat::Point c = centre(j < v.items.size() ? v.items[j] : plat::Rect{});
        hl::clickscreen(c.x, c.y);
        if (grayed) hl::presskey(plat::kKeyEscape);
        probestep() = nullptr;
      };
      atprobe(step);
      hl::dispatchpending();
      EXPECT_EQ(handlerrecord().ids, want) << "by mouse";
      EXPECT_EQ(plat::findwindow(plat::kMenuPopupClass), nullptr);
    }
  }
  EXPECT_EQ(scrolled, std::vector<std::string>{"Inversion"});
}

}  // namespace
}  // namespace frametest
