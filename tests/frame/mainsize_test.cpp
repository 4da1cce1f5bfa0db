// The main window's size message: the Status, Quit and Next windows at the new bottom edge after every size change, in and outside a computation, and the pop-ups that took over the main window following its size at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "dataedit/statrmswindow.h"
#include "frame/commandfixture.h"
#include "frame/resizingdisplay.h"
#include "frame/windowpicture.h"
#include "platform/menu.h"
#include "settings/questions.h"
#include "state/rmsflags.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {
namespace {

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
    // Status ends one pixel left of Next where the client area has no room
    // for its whole width.
    const int statusright = std::min(sw, right - qw - 1 - nw - 1);
    const struct {
      const char* name;
      plat::Window wnd;
      plat::Rect want;
    } rows[] = {
        {"Status", statuswnd.wnd, {0, top, statusright, client.height()}},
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
    if (!covered) { EXPECT_EQ(shown(w, ox, oy), plat::kWhite); }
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

// The small line written to path and read with the read command.
void readsmallline(plat::Window w, const std::string& path) {
  spit(path, smallline());
  hl::answerfiledialog(path);
  plat::sendmessage(w, plat::kMsgCommand, 201, 0);
  hl::dispatchpending();
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
}

// Each pop-up that takes over the main window follows a resize of the
// display's window at once: at the main window's place and size (8 pixels
// smaller again once the window is back at the size of its first paint),
// so the display's picture is the new size and the desktop is not asked
// for the old one back. The error statistics window, shown maximised,
// covers the new client area.
TEST_F(MainSize, APopupThatTookOverTheMainWindowFollowsAResizeAtOnce) {
  plat::Window w = shownative();
  ASSERT_NO_FATAL_FAILURE(readsmallline(w, home.file("line.dat")));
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

// The edit and splice windows draw their whole picture at every paint, laid
// out for their client size: after the main window (and with it the
// pop-up) took another size, the picture is the one a window opened at that
// size draws, not the old one with the new drawn over it.
TEST_F(MainSize, TheEditAndSpliceWindowsDrawTheirPictureAnewAtANewSize) {
  plat::Window w = shownative();
  ASSERT_NO_FATAL_FAILURE(readsmallline(w, home.file("line.dat")));
  const struct {
    int id;
    plat::Window (*popup)();
  } cases[] = {{301, &editwindow}, {302, &splicewindow}};
  const auto close = [](plat::Window p) {
    hl::answermessagebox(plat::kIdNo);  // do not keep the changes
    plat::sendmessage(p, plat::kMsgClose, 0, 0);
    hl::dispatchpending();
    ASSERT_FALSE(plat::iswindow(p)) << hl::transcripttext();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    display->pending = {1024, 768};
    hl::dispatchpending();
    plat::sendmessage(w, plat::kMsgCommand, static_cast<plat::WParam>(c.id), 0);
    hl::dispatchpending();
    plat::Window p = c.popup();
    ASSERT_TRUE(plat::iswindow(p)) << hl::transcripttext();
    const Picture large(p);
    display->pending = {800, 560};
    hl::dispatchpending();
    const Picture resized(p);
    close(p);
    plat::sendmessage(w, plat::kMsgCommand, static_cast<plat::WParam>(c.id), 0);
    hl::dispatchpending();
    p = c.popup();
    ASSERT_TRUE(plat::iswindow(p)) << hl::transcripttext();
    const Picture fresh(p);
    close(p);
    ASSERT_EQ(resized.width, fresh.width);
    ASSERT_EQ(resized.height, fresh.height);
    EXPECT_GT(expectkept(fresh, resized), 500);
    // Laid out anew: not the larger picture cut to the new size.
    int same = 0;
    for (int y = 0; y < resized.height; ++y)
      for (int x = 0; x < resized.width; ++x)
        same += resized.at(x, y) == large.at(x, y) && large.at(x, y) != plat::kWhite;
    EXPECT_LT(same, large.drawn() / 2);
  }
}

// At the widths a user may give the window, down to 500 pixels: the menu
// bar wraps onto further rows, every title stands whole inside the window
// and a click on it opens its own menu (its last item, chosen with the
// keys, reaches the main window as that command).
TEST_F(MainSize, AtEveryWidthEveryMenuTitleStandsWholeAndOpensItsMenu) {
  plat::Window w = shownative();
  for (const MainMenuCommand& c : MainMenuCommands()) setcommandhandler(c.id, &recordcommand);
  plat::MenuObj* menu = plat::livemenu(plat::getmenu(w));
  ASSERT_NE(menu, nullptr);
  const size_t n = menu->items.size();
  ASSERT_EQ(n, 9u);  // File .. Quit
  std::vector<int> widths;  // of the titles on the one row of the maximised window
  for (size_t i = 0; i < n; ++i) {
    plat::Rect r;
    ASSERT_TRUE(plat::getmenubaritemrect(w, static_cast<int>(i), &r));
    widths.push_back(r.width());
  }
  for (const int width : {1024, 640, 600, 500}) {
    SCOPED_TRACE(width);
    display->pending = {width, 480};
    hl::dispatchpending();
    plat::Rect client;
    plat::getclientrect(w, &client);
    ASSERT_EQ(client.width(), width);
    int lastbottom = 0;
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(plat::menulabel(menu->items[i].text));
      plat::Rect r;
      ASSERT_TRUE(plat::getmenubaritemrect(w, static_cast<int>(i), &r));
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, width);
      EXPECT_EQ(r.width(), widths[i]);
      EXPECT_GE(r.top, 0);
      lastbottom = std::max(lastbottom, r.bottom);
      // Its last item, reached with the keys after a click on the title.
      const std::vector<plat::MenuItem>& items = menu->items[i].items;
      ASSERT_FALSE(items.empty());
      ASSERT_EQ(items.back().flags & (plat::kMenuGrayed | plat::kMenuSeparator), 0u);
      handlerrecord() = HandlerRecord{};
      hl::clickscreen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      hl::presskey(plat::kKeyUp);
      hl::presskey(plat::kKeyReturn);
      hl::dispatchpending();
      EXPECT_EQ(handlerrecord().ids, std::vector<int>{items.back().id});
    }
    // The client area starts below the last row of the bar.
    EXPECT_EQ(plat::clienttoscreen(w, plat::Point{0, 0}).y, lastbottom);
    EXPECT_EQ(client.height(), 480 - lastbottom);
  }
  installframecommands();
}

// At widths of 500, 600 and 640 pixels during a computation: Next and Quit
// stand whole on the bottom right, the Status window ends left of Next
// (its text cut) instead of covering the two, and a click on Next or on
// Quit at its place reaches it.
TEST_F(MainSize, NextAndQuitStayWholeAndClickableAtNarrowWidths) {
  plat::Window w = shownative();
  showprogresswindows(true);
  const plat::Colour red = plat::rgb(255, 0, 0), yellow = plat::rgb(255, 255, 0), green = plat::rgb(0, 255, 63);
  for (const int width : {640, 600, 500}) {
    SCOPED_TRACE(width);
    quitflag = 0;
    nextflag = 0;
    display->pending = {width, 400};
    showstatus("Iteration step");
    plat::Rect client;
    plat::getclientrect(w, &client);
    ASSERT_EQ(client.width(), width);
    expectatbottom(w);
    const plat::Rect status = inclient(w, statuswnd.wnd), next = inclient(w, nextwnd.wnd),
                     quit = inclient(w, quitwnd.wnd);
    EXPECT_LT(status.right, next.left);
    EXPECT_GE(next.left, 0);
    // Inside each window, off its border and outline: its own colour on the screen.
    EXPECT_EQ(shown(w, next.left + 4, next.bottom - 4), yellow);
    EXPECT_EQ(shown(w, next.right - 4, next.bottom - 4), yellow);
    EXPECT_EQ(shown(w, quit.left + 4, quit.bottom - 4), red);
    EXPECT_EQ(shown(w, status.right - 4, status.bottom - 4), green);
    hl::click(w, (next.left + next.right) / 2, (next.top + next.bottom) / 2);
    EXPECT_EQ(showstatus("Iteration step"), 0);
    EXPECT_EQ(nextflag, 1);
    EXPECT_EQ(quitflag, 0);
    hl::click(w, (quit.left + quit.right) / 2, (quit.top + quit.bottom) / 2);
    showstatus("Iteration step");
    EXPECT_EQ(quitflag, 1);
  }
}

// A display whose window the user resizes while an inversion runs: after
// the status line of an iteration's end, the next poll for input (the pump
// of the computation) gives the window its new size, and the main window's
// picture right before and right after is kept for the test.
class RunResizingDisplay : public ResizingDisplay {
 public:
  struct Step {
    std::string after;  // the status line that starts with this
    std::pair<int, int> size;
  };
  void record(const plat::TranscriptEntry& e) override {
    ResizingDisplay::record(e);
    if (e.kind != plat::EventKind::status || next >= steps.size()) return;
    if (e.text.rfind(steps[next].after, 0) == 0) pending = steps[next++].size;
  }
  void pollevents() override {
    if (pending.first <= 0 || !plat::iswindow(mainframe.mainwnd)) return;
    Picture before(mainframe.mainwnd);
    ResizingDisplay::pollevents();
    pictures.emplace_back(before, Picture(mainframe.mainwnd));
  }
  std::vector<Step> steps;
  size_t next = 0;
  std::vector<std::pair<Picture, Picture>> pictures;  // before and after each step
};

// A real inversion of a small line draws its sections into the main window.
// The window is made smaller after the first iteration and larger again
// after the second, through the pump of the running computation, and once
// more smaller and larger after the run: every time the sections drawn so
// far stay where they fit and the new area is white.
TEST_F(MainSize, TheSectionsOfARunStayThroughSizeChangesDuringAndAfterIt) {
  // The support file of the line's layer series, for up to 24 electrodes.
  const pdref::GaussTables tables;
  for (const PdgenFileSpec& spec : pdgenfiles)
    if (std::string(spec.name) == "gradwen.10") {
      ASSERT_EQ(pdgenonefile(spec, home.path(), 24, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
    }
  auto* d = new RunResizingDisplay;
  d->steps = {{"Iteration 1 : RMS Error", {760, 520}}, {"Iteration 2 : RMS Error", {1024, 700}}};
  display = d;
  plat::installbackend(display);
  plat::Window w = showmain();
  hl::dispatchpending();
  ASSERT_NO_FATAL_FAILURE(readsmallline(w, home.file("line.dat")));
  // Three iterations whatever the misfit does.
  invset.niter = 3;
  invset.convlimit = 0.1f;
  invset.rmslimit = 0.1f;
  hl::answerfiledialog(home.file("line.inv"));
  plat::DialogAnswer nomore;
  nomore.texts = {{kIterNumber, "0"}};
  hl::answerdialog(kIterDiaBox, nomore);
  plat::sendmessage(w, plat::kMsgCommand, 501, 0);
  hl::dispatchpending();

  ASSERT_EQ(d->pictures.size(), 2u) << hl::transcripttext();
  for (const auto& [before, after] : d->pictures) {
    SCOPED_TRACE(std::to_string(after.width) + " x " + std::to_string(after.height) + " during the run");
    EXPECT_GT(expectkept(before, after), 2000);
  }
  const std::pair<int, int> after[] = {{640, 480}, {1024, 768}};
  for (const auto& size : after) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second) + " after the run");
    const Picture before(w);
    display->pending = size;
    hl::dispatchpending();
    EXPECT_GT(expectkept(before, Picture(w)), 2000);
  }
}

// The display's window may not be made smaller than the layer allows: at
// that smallest size every menu title still stands whole (each on a row of
// its own at the least), and Next and Quit whole below the client area's
// top, with the Status window (no wider than the room left) left of them.
TEST_F(MainSize, AtTheSmallestSizeTheDisplayAllowsEverythingStillFits) {
  plat::Window w = shownative();
  const auto [minw, minh] = display->minimum;
  ASSERT_GT(minw, 0);
  std::vector<int> widths;
  for (int i = 0; i < 9; ++i) {
    plat::Rect r;
    ASSERT_TRUE(plat::getmenubaritemrect(w, i, &r));
    widths.push_back(r.width());
  }
  display->pending = {minw, minh};
  showprogresswindows(true);
  hl::dispatchpending();
  plat::Rect client;
  plat::getclientrect(w, &client);
  ASSERT_EQ(client.width(), minw);
  const int top = plat::clienttoscreen(w, plat::Point{0, 0}).y;
  for (int i = 0; i < 9; ++i) {
    plat::Rect r;
    ASSERT_TRUE(plat::getmenubaritemrect(w, i, &r));
    EXPECT_TRUE(r.left >= 0 && r.right <= minw && r.width() == widths[static_cast<size_t>(i)] && r.bottom <= top)
        << i << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
  }
  expectatbottom(w);
  const plat::Rect next = inclient(w, nextwnd.wnd), quit = inclient(w, quitwnd.wnd);
  EXPECT_GE(next.left, 0);
  EXPECT_GE(quit.top, 0);
  EXPECT_LE(inclient(w, statuswnd.wnd).right, next.left);
}

}  // namespace
}  // namespace frametest
