// The drop-down menus of the main window and of the Display Sections Window in a narrow display window: every one lies wholly inside its window, and one with room below its title opens there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/survey.h"
#include "frame/commands.h"
#include "frame/paintfixture.h"
#include "frame/resizingdisplay.h"
#include "platform/menu.h"
#include "state/commandids.h"

namespace frametest {
namespace {

// The drop-downs that were open when the probe window got its message.
std::vector<plat::Rect>& seen() {
  static std::vector<plat::Rect> r;
  return r;
}
plat::LResult probeproc(plat::Window win, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgUser) seen() = hl::openmenus();
  return plat::defwindowproc(win, msg, wp, lp);
}

class MenuPlacement : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    display = new ResizingDisplay;
    plat::installbackend(display);
    w = showmain();
    hl::dispatchpending();
    // A hidden window of the test's own, whose message the menu's loop
    // dispatches while the drop-downs are open.
    plat::WindowClass wc;
    wc.name = "MenuProbe";
    wc.proc = &probeproc;
    ASSERT_TRUE(plat::registerclass(wc));
    probe = plat::createwindow("MenuProbe", "", plat::kStylePopup, 0, 0, 1, 1, nullptr);
    ASSERT_NE(probe, nullptr);
  }
  void TearDown() override {
    if (plat::iswindow(displaywindow())) plat::destroywindow(displaywindow());
    PaintFixture::TearDown();
  }

  void resize(int width, int height) {
    display->pending = {width, height};
    hl::dispatchpending();
    plat::Rect r;
    plat::getwindowrect(w, &r);
    ASSERT_EQ(r.width(), width);
  }

  // Opens the drop-down of win's bar title with a click and, with the keys,
  // the sub-menu of each item of path in turn (indexes into the items of
  // the menu before); returns the drop-downs that were then open.
  std::vector<plat::Rect> open(plat::Window win, int title, const std::vector<plat::MenuItem>& items,
                               const std::vector<size_t>& path) {
    plat::Rect r;
    EXPECT_TRUE(plat::getmenubaritemrect(win, title, &r));
    seen().clear();
    hl::clickscreen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    hl::presskey(plat::kKeyDown);  // the first item
    const std::vector<plat::MenuItem>* level = &items;
    for (size_t j : path) {
      for (size_t k = 0; k < j; ++k)
        if (!((*level)[k].flags & plat::kMenuSeparator)) hl::presskey(plat::kKeyDown);
      hl::presskey(plat::kKeyRight);
      level = &(*level)[j].items;
    }
    plat::postmessage(probe, plat::kMsgUser, 0, 0);
    for (size_t k = 0; k <= path.size(); ++k) hl::presskey(plat::kKeyEscape);
    hl::dispatchpending();
    return seen();
  }

  // Every drop-down of the window's menu and every sub-menu in them lies
  // inside the window; a drop-down with room below its title opens right
  // below it, at its left end.
  void expectinside(plat::Window win) {
    plat::Rect wr;
    plat::getwindowrect(win, &wr);
    const plat::MenuObj* menu = plat::livemenu(plat::getmenu(win));
    ASSERT_NE(menu, nullptr);
    for (size_t i = 0; i < menu->items.size(); ++i) {
      SCOPED_TRACE(plat::menulabel(menu->items[i].text));
      const std::vector<plat::MenuItem>& items = menu->items[i].items;
      std::vector<std::vector<size_t>> paths = {{}};
      while (!paths.empty()) {
        const std::vector<size_t> path = paths.back();
        paths.pop_back();
        const std::vector<plat::MenuItem>* level = &items;
        for (size_t j : path) level = &(*level)[j].items;
        for (size_t j = 0; j < level->size(); ++j)
          if (!(*level)[j].items.empty() && !((*level)[j].flags & plat::kMenuGrayed)) {
            paths.push_back(path);
            paths.back().push_back(j);
          }
        const std::vector<plat::Rect> open = this->open(win, static_cast<int>(i), items, path);
        ASSERT_EQ(open.size(), path.size() + 1) << hl::transcripttext();
        const plat::Rect& r = open.back();
        EXPECT_TRUE(r.left >= wr.left && r.top >= wr.top && r.right <= wr.right && r.bottom <= wr.bottom)
            << "depth " << path.size() << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
            << " in the window " << wr.left << "," << wr.top << "-" << wr.right << "," << wr.bottom;
        if (!path.empty()) continue;
        plat::Rect title;
        plat::getmenubaritemrect(win, static_cast<int>(i), &title);
        if (title.left + r.width() <= wr.right && title.bottom + r.height() <= wr.bottom) {
          EXPECT_TRUE(r.left == title.left && r.top == title.bottom) << r.left << "," << r.top;
        }
      }
    }
  }

  ResizingDisplay* display = nullptr;
  plat::Window w = nullptr, probe = nullptr;
};

// At 640 pixels the Print menu and at 500 the Inversion menu passed the
// right edge; 600 pixels high, the Inversion menu also passes the bottom
// below its title and moves up.
TEST_F(MenuPlacement, EveryDropDownOfTheMainAndDisplayWindowsLiesInsideTheWindow) {
  survey.cylflag = 0;
  mainframe.progdir = mainframe.outputdir = home.path();
  for (const int width : {640, 500}) {
    SCOPED_TRACE(width);
    resize(width, 600);
    {
      SCOPED_TRACE("main window");
      expectinside(w);
    }
    plat::sendmessage(w, plat::kMsgCommand, plat::makewparam(kCmdDisplay, 0), 0);
    hl::dispatchpending();
    const plat::Window d = displaywindow();
    ASSERT_TRUE(plat::iswindow(d)) << hl::transcripttext();
    {
      SCOPED_TRACE("Display Sections Window");
      expectinside(d);
    }
    plat::destroywindow(d);
    hl::dispatchpending();
  }
}

}  // namespace
}  // namespace frametest
