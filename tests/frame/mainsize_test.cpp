// The main window's size message: the Status, Quit and Next windows at the new bottom edge after every size change, in and outside a computation, and the pop-ups that took over the main window following its size at once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "dataedit/statrmswindow.h"
#include "frame/commandfixture.h"
#include "platform/headless/backend.h"
#include "state/rmsflags.h"

namespace frametest {
namespace {

// A display that shows the main window as a window of its own, as the SDL
// backend does: a size the user gives that window arrives while the layer
// polls for input (the message loop, a modal loop or the pump of a
// computation), through nativeresized.
class ResizingDisplay : public hl::HeadlessBackend {
 public:
  bool nativeframe() const override { return true; }
  void pollevents() override {
    if (pending.first <= 0) return;
    const std::pair<int, int> size = std::exchange(pending, {0, 0});
    plat::nativeresized(size.first, size.second, false);
  }
  std::pair<int, int> pending{0, 0};  // width, height of the next resize; 0: none
};

// A window's rectangle in client coordinates of the main window.
plat::Rect inclient(plat::Window main, plat::Window child) {
  plat::Rect r;
  plat::getwindowrect(child, &r);
  const plat::Point o = plat::screentoclient(main, plat::Point{r.left, r.top});
  return plat::Rect{o.x, o.y, o.x + r.width(), o.y + r.height()};
}

class MainSize : public PaintFixture {
 protected:
  void TearDown() override {
    quitflag = 0;
    nextflag = 0;
    statmisfit = nullptr;
    statcount = 0;
    keepflags.clear();
    PaintFixture::TearDown();
  }

  // The main window as the program opens it on a display with its own
  // window, after its first paint (which made the progress windows).
  plat::Window shownative() {
    display = new ResizingDisplay;
    plat::installbackend(display);
    plat::Window w = showmain();
    hl::dispatchpending();
    hl::cleartranscript();
    return w;
  }

  // Where the three windows must be by the layout rule, from the main
  // window's client rectangle and font: as high as a text line plus 3
  // pixels, as wide as their texts, Status at the left end, Quit at the
  // right end, Next one pixel left of Quit; all on the bottom edge.
  static void expectatbottom(plat::Window w) {
    plat::Rect client;
    plat::getclientrect(w, &client);
    plat::Dc dc = plat::getdc(w);
    plat::TextMetrics tm;
    plat::gettextmetrics(dc, &tm);
    const int h = tm.height + tm.externalleading + 3;
    const int sw = plat::gettextextent(dc, "Status window message line during inversion of data set.    ").cx;
    const int qw = plat::gettextextent(dc, "Quitting ").cx;
    const int nw = plat::gettextextent(dc, "Exit Next ").cx;
    plat::releasedc(w, dc);
    const int top = client.height() - h, right = client.width();
    const struct {
      const char* name;
      plat::Window wnd;
      plat::Rect want;
    } rows[] = {
        {"Status", statuswnd.wnd, {0, top, sw, client.height()}},
        {"Quit", quitwnd.wnd, {right - qw, top, right, client.height()}},
        {"Next", nextwnd.wnd, {right - qw - 1 - nw, top, right - qw - 1, client.height()}},
    };
    for (const auto& r : rows) {
      const plat::Rect got = inclient(w, r.wnd);
      EXPECT_TRUE(got.left == r.want.left && got.top == r.want.top && got.right == r.want.right &&
                  got.bottom == r.want.bottom)
          << r.name << " at " << got.left << "," << got.top << "-" << got.right << "," << got.bottom << ", not "
          << r.want.left << "," << r.want.top << "-" << r.want.right << "," << r.want.bottom << " in a client area of "
          << client.width() << " x " << client.height();
    }
  }

  // The colour the screen shows at a client point of the main window.
  static plat::Colour shown(plat::Window w, int x, int y) {
    const plat::Point s = plat::clienttoscreen(w, plat::Point{x, y});
    return hl::screenpixel(s.x, s.y);
  }

  ResizingDisplay* display = nullptr;
};

// Smaller, larger and back: after each size the windows are at the new
// bottom edge, and the screen shows them there and the main window's white
// where they were. Hidden during a size change, they appear at the new place
// when a computation shows them (the case of a window resized before an
// inversion starts).
TEST_F(MainSize, TheProgressWindowsSitAtTheNewBottomAfterEverySizeChange) {
  plat::Window w = showmain();
  hl::dispatchpending();
  const struct {
    int width, height;
    bool shownduring;
  } sizes[] = {{800, 600, false}, {1000, 740, true}, {700, 420, true}, {1024, 768, false}};
  const plat::Colour red = plat::rgb(255, 0, 0), yellow = plat::rgb(255, 255, 0), green = plat::rgb(0, 255, 63);
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    if (s.shownduring) showprogresswindows(true);
    else hideprogresswindows();
    hl::dispatchpending();
    const plat::Rect oldquit = inclient(w, quitwnd.wnd);
    ASSERT_TRUE(plat::movewindow(w, 0, 0, s.width, s.height));
    showprogresswindows(true);
    hl::dispatchpending();
    expectatbottom(w);

    plat::Rect client;
    plat::getclientrect(w, &client);
    const plat::Rect next = inclient(w, nextwnd.wnd), status = inclient(w, statuswnd.wnd);
    EXPECT_EQ(shown(w, client.width() - 4, client.height() - 4), red);
    EXPECT_EQ(shown(w, next.right - 4, next.bottom - 4), yellow);
    EXPECT_EQ(shown(w, status.right - 4, status.bottom - 4), green);
    // Where Quit stood before, inside the new client area and outside the
    // three windows, the main window shows its own background.
    const int ox = oldquit.right - 4, oy = oldquit.bottom - 4;
    bool covered = ox >= client.width() || oy >= client.height();
    for (plat::Window p : {statuswnd.wnd, quitwnd.wnd, nextwnd.wnd}) {
      const plat::Rect r = inclient(w, p);
      covered = covered || (ox >= r.left && ox < r.right && oy >= r.top && oy < r.bottom);
    }
    if (!covered) EXPECT_EQ(shown(w, ox, oy), plat::kWhite);
  }
}

// The user makes the window smaller while a computation runs: the size
// arrives through the computation's own pump, Quit is at the new bottom
// right corner at once, and a click there stops the computation.
TEST_F(MainSize, ASizeTakenByThePumpOfAComputationMovesQuitWhereAClickStopsIt) {
  plat::Window w = shownative();
  showprogresswindows(true);
  quitflag = 0;
  int done = 0;
  int rc = kOk;
  for (int step = 0; step < 40; ++step) {
    if (step == 3) display->pending = {800, 560};
    if (step == 6) {
      plat::Rect client;
      plat::getclientrect(w, &client);
      ASSERT_EQ(client.width(), 800);
      expectatbottom(w);
      hl::click(w, client.width() - 4, client.height() - 4);
    }
    showstatus("Iteration step");
    if (quitflag == 1) {
      rc = kStopped;
      break;
    }
    ++done;
  }
  EXPECT_EQ(rc, kStopped);
  EXPECT_EQ(done, 6);
  // The display's picture is the new size: nothing asks it to grow back.
  int pw = 0, ph = 0;
  plat::composescreen(&pw, &ph);
  EXPECT_EQ(pw, 800);
  EXPECT_EQ(ph, 560);
}

// A small Wenner line, enough for the edit and splice windows.
std::string smallline() {
  std::string data;
  int n = 0;
  char line[64];
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k + 3 * a <= 20; ++k, ++n) {
      std::snprintf(line, sizeof line, "%d.0,%d.0,%d.25\n", 2 * (k - 1), 2 * a, 100 + k + 10 * a);
      data += line;
    }
  return "Resize test\n2.0\n1\n" + std::to_string(n) + "\n0\n0\n" + data + "0\n0\n0\n0\n0\n0\n";
}

// Each pop-up that takes over the main window follows a resize of the
// display's window at once: at the main window's place and size (8 pixels
// smaller again once the window is back at the size of its first paint),
// so the display's picture is the new size and the desktop is not asked
// for the old one back. The error statistics window, shown maximised,
// covers the new client area.
TEST_F(MainSize, APopupThatTookOverTheMainWindowFollowsAResizeAtOnce) {
  plat::Window w = shownative();
  spit(home.file("line.dat"), smallline());
  hl::answerfiledialog(home.file("line.dat"));
  plat::sendmessage(w, plat::kMsgCommand, 201, 0);
  hl::dispatchpending();
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  const struct {
    int id;
    plat::Window (*popup)();
  } cases[] = {{519, &displaywindow}, {2519, &cylinderwindow}, {301, &editwindow}, {302, &splicewindow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    plat::sendmessage(w, plat::kMsgCommand, static_cast<plat::WParam>(c.id), 0);
    hl::dispatchpending();
    const plat::Window p = c.popup();
    ASSERT_TRUE(plat::iswindow(p)) << hl::transcripttext();
    const struct {
      int width, height, popupwidth, popupheight;
    } steps[] = {{800, 560, 800, 560}, {1024, 768, 1016, 760}};
    for (const auto& s : steps) {
      display->pending = {s.width, s.height};
      hl::dispatchpending();
      plat::Rect r;
      plat::getwindowrect(p, &r);
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.width(), s.popupwidth);
      EXPECT_EQ(r.height(), s.popupheight);
      int pw = 0, ph = 0;
      plat::composescreen(&pw, &ph);
      EXPECT_EQ(pw, s.width);
      EXPECT_EQ(ph, s.height);
    }
    hl::answermessagebox(plat::kIdNo);  // the edit and splice windows ask whether to keep their changes
    plat::sendmessage(p, plat::kMsgClose, 0, 0);
    hl::dispatchpending();
    ASSERT_FALSE(plat::iswindow(p)) << hl::transcripttext();
    ASSERT_EQ(mainframe.modeactive, 0);
  }

  // The error statistics window is shown maximised: it covers the main
  // window's client area (below its menu bar) at every size.
  std::vector<float> misfit;
  for (int i = 0; i < 30; ++i) misfit.push_back(0.01f * static_cast<float>(i));
  statmisfit = misfit.data();
  statcount = static_cast<int>(misfit.size());
  stattitle = "Resize test misfits";
  keepflags.assign(misfit.size(), 0);
  const plat::Window stat = openstatrmswindow(w);
  hl::dispatchpending();
  ASSERT_TRUE(plat::iswindow(stat));
  for (const std::pair<int, int>& size : {std::pair{800, 560}, std::pair{1024, 768}}) {
    display->pending = size;
    hl::dispatchpending();
    plat::Rect client, r;
    plat::getclientrect(w, &client);
    const plat::Point o = plat::clienttoscreen(w, plat::Point{0, 0});
    plat::getwindowrect(stat, &r);
    EXPECT_EQ(client.width(), size.first);
    EXPECT_TRUE(r.left == o.x && r.top == o.y && r.width() == client.width() && r.height() == client.height())
        << size.first << " x " << size.second << ": " << r.left << "," << r.top << " " << r.width() << " x "
        << r.height();
  }
  plat::destroywindow(stat);
}

}  // namespace
}  // namespace frametest
