// Progress and cancellation through the headless backend: stop and next keys,
// clicks on the Quit and Next windows, a quit message during a computation,
// the look of the three windows, and the timing, sound and clearing routines.
#include "data/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/readerui.h"
#include "data/resultcodes.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "servicestestutil.h"

namespace {

using plat::Colour;
using plat::Window;

std::string g_typed;  // characters the plain main window received

plat::LResult TestMainProc(Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgChar) {
    g_typed += static_cast<char>(wp);
    return 0;
  }
  return plat::defwindowproc(w, msg, wp, lp);
}

// A long computation as the numerical routines are written: a status line
// between steps, then a look at quitflag.
int longcomputation(int steps, int* done) {
  for (int i = 0; i < steps; ++i) {
    showstatus("Iteration step");
    if (quitflag == 1) return kStopped;
    ++*done;
  }
  return kOk;
}

// A plain main window with the fixed-width system font selected, as the main
// frame has it at its first paint, and the three progress windows shown.
class ProgressPump : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    g_typed.clear();
    plat::WindowClass wc;
    wc.name = "ProgressTestMain";
    wc.proc = &TestMainProc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    ASSERT_TRUE(plat::registerclass(wc));
    ASSERT_TRUE(registerprogressclasses());
    main_ = plat::createwindow("ProgressTestMain", "main", plat::kStyleOverlappedWindow, plat::kUseDefault,
                               plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
    ASSERT_NE(main_, nullptr);
    plat::showwindow(main_, plat::kShowMaximized);
    maindc_ = plat::getdc(main_);
    plat::selectobject(maindc_, plat::stockfont(plat::StockFont::systemfixed));
    ASSERT_TRUE(createprogresswindows(main_));
    showprogresswindows(true);
    plat::setfocus(main_);
    plat::headless::dispatchpending();
    quitflag = 0;
    nextflag = 0;
  }
  void TearDown() override {
    destroyprogresswindows();
    quitflag = 0;
    nextflag = 0;
    statusbarwidth = 0;
    setstatustext("Inversion status window");
    plat::headless::reset();
  }

  // Expects the client area of w to show label in black at (1, 0) on fill,
  // inside the one-pixel outline, and fill up to the column right (0: the
  // whole width) with white beyond it.
  void expectwindowshows(const ProgressWindow& pw, const char* label, Colour fill, int right = 0) {
    int w = 0, h = 0;
    ASSERT_NE(plat::windowpixels(pw.wnd, &w, &h), nullptr);
    // The label drawn alone on a fresh surface in the default font, which a
    // progress window's own device context also has.
    plat::Surface ref = plat::createsurface(w, h);
    plat::Dc rdc = plat::surfacedc(ref);
    plat::setbkmode(rdc, plat::kTransparent);
    plat::settextcolor(rdc, plat::kBlack);
    plat::textout(rdc, 1, 0, label);
    const int barend = right > 0 ? right : w;
    int mismatches = 0;
    std::string first;
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        const bool ink = plat::getpixel(rdc, x, y) == plat::kBlack;
        Colour want = ink ? plat::kBlack : (x < barend - 1 ? fill : plat::kWhite);
        if (!ink && x == barend - 1) continue;  // the bar's own outline column
        const Colour got = plat::headless::pixel(pw.wnd, x, y);
        if (got != want && mismatches++ == 0)
          first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") got " + std::to_string(got) +
                  " want " + std::to_string(want);
      }
    }
    plat::deletesurface(ref);
    EXPECT_EQ(mismatches, 0) << "label \"" << label << "\": " << first;
  }

  Window main_ = nullptr;
  plat::Dc maindc_ = nullptr;
};

TEST_F(ProgressPump, StopKeysStopTheComputation) {
  struct Key {
    const char* id;
    unsigned key, mods;
  } const keys[] = {{"Esc", plat::kKeyEscape, 0}, {"q", 'Q', 0}, {"Q", 'Q', plat::kKeyModShift}};
  for (const Key& k : keys) {
    quitflag = 0;
    plat::headless::dispatchpending();
    plat::headless::presskey(k.key, k.mods);
    int done = 0;
    EXPECT_EQ(longcomputation(50, &done), kStopped) << k.id;
    EXPECT_EQ(done, 0) << k.id;
    EXPECT_EQ(quitflag, 1) << k.id;
    EXPECT_EQ(nextflag, 0) << k.id;
    // The next pump repaints the Quit window with its new label.
    EXPECT_EQ(pumpmsg(), 0) << k.id;
    expectwindowshows(quitwnd, "Quitting", plat::rgb(255, 0, 0));
  }
  // The pump itself says 1 for a stop key of its own.
  quitflag = 0;
  plat::headless::presskey(plat::kKeyEscape);
  EXPECT_EQ(pumpmsg(), 1);
  EXPECT_EQ(plat::headless::currentcursor(), plat::Cursor::wait);
}

TEST_F(ProgressPump, NextKeySetsNextflagWithoutStopping) {
  expectwindowshows(nextwnd, "    Next", plat::rgb(255, 255, 0));
  plat::headless::presskey('N');
  EXPECT_EQ(pumpmsg(), 0);
  EXPECT_EQ(nextflag, 1);
  EXPECT_EQ(quitflag, 0);
  showstatus("after next");
  expectwindowshows(nextwnd, "Exit Next", plat::rgb(255, 255, 0));
  expectwindowshows(quitwnd, "    Quit", plat::rgb(255, 0, 0));
  int done = 0;
  EXPECT_EQ(longcomputation(5, &done), kOk);  // N alone never stops a computation
  EXPECT_EQ(done, 5);
}

TEST_F(ProgressPump, ClicksOnQuitAndNextSetTheFlagsButPumpSaysZero) {
  plat::headless::click(quitwnd.wnd, 3, 3);
  EXPECT_EQ(pumpmsg(), 0);
  EXPECT_EQ(quitflag, 1);
  int done = 0;
  EXPECT_EQ(longcomputation(5, &done), kStopped);
  expectwindowshows(quitwnd, "Quitting", plat::rgb(255, 0, 0));

  plat::headless::click(nextwnd.wnd, 3, 3);
  EXPECT_EQ(pumpmsg(), 0);
  EXPECT_EQ(nextflag, 1);
}

// The windows an inversion's end leaves showing keep its last line, but
// Quit and Next take no clicks until a computation shows them again: a flag
// set then would stop or move on the next computation at its first look.
TEST_F(ProgressPump, KeptWindowsShowTheLastLineAndTakeNoClicksUntilShownAgain) {
  showstatus("Inversion Completed. Time taken was 4.2 s.");
  keepprogresswindows();
  plat::headless::click(quitwnd.wnd, 3, 3);
  plat::headless::click(nextwnd.wnd, 3, 3);
  EXPECT_EQ(pumpmsg(), 0);
  EXPECT_EQ(quitflag, 0);
  EXPECT_EQ(nextflag, 0);
  expectwindowshows(statuswnd, "Inversion Completed. Time taken was 4.2 s.", plat::rgb(0, 255, 63));
  expectwindowshows(quitwnd, "    Quit", plat::rgb(255, 0, 0));
  expectwindowshows(nextwnd, "    Next", plat::rgb(255, 255, 0));

  // Shown for a computation, they take clicks again.
  showprogresswindows(true);
  plat::headless::click(quitwnd.wnd, 3, 3);
  EXPECT_EQ(pumpmsg(), 0);
  EXPECT_EQ(quitflag, 1);

  // Which of them the next commands hide: a computation that shows the
  // Status window alone hides the kept Quit and Next; dropping the kept
  // windows leaves those of a running computation alone.
  const struct {
    const char* id;
    void (*before)();
    void (*then)();
    bool status, buttons;  // shown afterwards
  } cases[] = {
      {"status alone after kept", keepprogresswindows, [] { showprogresswindows(false); }, true, false},
      {"dropped when kept", keepprogresswindows, dropkeptprogresswindows, false, false},
      {"kept when running", [] { showprogresswindows(true); }, dropkeptprogresswindows, true, true},
      {"status alone, then dropped", [] { showprogresswindows(false); }, dropkeptprogresswindows, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    c.before();
    c.then();
    EXPECT_EQ(plat::iswindowvisible(statuswnd.wnd), c.status);
    EXPECT_EQ(plat::iswindowvisible(quitwnd.wnd), c.buttons);
    EXPECT_EQ(plat::iswindowvisible(nextwnd.wnd), c.buttons);
  }
}

TEST_F(ProgressPump, QuitMessageStillReachesTheMessageLoop) {
  plat::postquitmessage(7);
  int done = 0;
  EXPECT_EQ(longcomputation(50, &done), kStopped);
  EXPECT_EQ(quitflag, 1);
  plat::Msg m;
  EXPECT_EQ(plat::getmessage(&m), 0);  // the loop ends: the program closes
  EXPECT_EQ(m.message, plat::kMsgQuit);
  EXPECT_EQ(m.wparam, 7u);
}

TEST_F(ProgressPump, OtherKeysReachTheirWindowAndAStopKeyEndsThePumpFirst) {
  plat::headless::presskey('A');
  int done = 0;
  EXPECT_EQ(longcomputation(3, &done), kOk);
  EXPECT_EQ(g_typed, "a");

  plat::headless::presskey('B');
  plat::headless::presskey(plat::kKeyEscape);
  plat::headless::presskey('C');
  EXPECT_EQ(pumpmsg(), 1);
  EXPECT_EQ(g_typed, "ab");  // C waits for the next pump
  quitflag = 0;
  EXPECT_EQ(pumpmsg(), 0);
  EXPECT_EQ(g_typed, "abc");
}

// A progress window that ends, alone or with its main window, leaves no
// handle of it behind: destroying the progress windows later touches none of
// the windows made since.
TEST_F(ProgressPump, WindowsThatEndLeaveNoHandleBehind) {
  ASSERT_TRUE(plat::destroywindow(quitwnd.wnd));
  EXPECT_EQ(quitwnd.wnd, nullptr);
  EXPECT_TRUE(plat::iswindow(statuswnd.wnd));
  EXPECT_TRUE(plat::iswindow(nextwnd.wnd));
  ASSERT_TRUE(plat::destroywindow(main_));
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd}) EXPECT_EQ(p->wnd, nullptr);

  std::vector<Window> later;
  for (int i = 0; i < 16; ++i) {
    later.push_back(plat::createwindow("ProgressTestMain", "later", plat::kStyleOverlappedWindow, 0, 0, 300, 200));
    ASSERT_NE(later.back(), nullptr);
  }
  destroyprogresswindows();
  for (Window w : later) EXPECT_TRUE(plat::iswindow(w));
}

TEST_F(ProgressPump, StatusTextIsCutTo251CharactersAndShown) {
  const std::string longtext(300, 'x');
  EXPECT_EQ(showstatus(longtext.c_str()), 0);
  EXPECT_EQ(std::string(currentstatustext()), std::string(251, 'x'));
  const auto shown = plat::headless::texts(plat::EventKind::status);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), std::string(251, 'x'));

  showstatus("Calculating Jacobian");
  expectwindowshows(statuswnd, "Calculating Jacobian", plat::rgb(0, 255, 63));
  // A bar of 40 pixels: green to its end, the class background beyond.
  setstatus("Bar", 40);
  expectwindowshows(statuswnd, "Bar", plat::rgb(0, 255, 63), 40);
}

TEST_F(ProgressPump, WindowsHaveTheirSizesAndPlaces) {
  plat::TextMetrics tm;
  ASSERT_TRUE(plat::gettextmetrics(maindc_, &tm));
  const int height = tm.height + tm.externalleading + 3;
  plat::Rect client;
  plat::getclientrect(main_, &client);
  struct Expect {
    const ProgressWindow* pw;
    const char* widthtext;
    const char* classname;
  } const rows[] = {
      {&statuswnd, "Status window message line during inversion of data set.    ", "Status Windows"},
      {&quitwnd, "Quitting ", "Quit Window"},
      {&nextwnd, "Exit Next ", "Next Window"},
  };
  plat::Rect placed[3];
  for (int i = 0; i < 3; ++i) {
    const Expect& e = rows[i];
    plat::Rect r;
    ASSERT_TRUE(plat::getwindowrect(e.pw->wnd, &r));
    const plat::Point tl = plat::screentoclient(main_, plat::Point{r.left, r.top});
    placed[i] = plat::Rect{tl.x, tl.y, tl.x + r.width(), tl.y + r.height()};
    EXPECT_EQ(r.width(), plat::gettextextent(maindc_, e.widthtext).cx) << e.classname;
    EXPECT_EQ(r.height(), height) << e.classname;
    EXPECT_EQ(placed[i].bottom, client.bottom) << e.classname;
    EXPECT_EQ(plat::classname(e.pw->wnd), e.classname);
    EXPECT_EQ(plat::getparent(e.pw->wnd), main_) << e.classname;
  }
  EXPECT_EQ(placed[0].left, 0);                    // Status at the left end
  EXPECT_EQ(placed[1].right, client.right);        // Quit at the right end
  EXPECT_EQ(placed[2].right + 1, placed[1].left);  // Next left of Quit, one pixel apart
  EXPECT_STREQ(currentstatustext(), "Inversion status window");

  // The windows start hidden; the drivers show and hide them.
  ASSERT_TRUE(createprogresswindows(main_));
  for (const ProgressWindow* pw : {&statuswnd, &quitwnd, &nextwnd}) EXPECT_FALSE(plat::iswindowvisible(pw->wnd));
  showprogresswindows(false);
  EXPECT_TRUE(plat::iswindowvisible(statuswnd.wnd));
  EXPECT_FALSE(plat::iswindowvisible(quitwnd.wnd));
  showprogresswindows(true);
  EXPECT_TRUE(plat::iswindowvisible(nextwnd.wnd));
  hideprogresswindows();
  for (const ProgressWindow* pw : {&statuswnd, &quitwnd, &nextwnd}) EXPECT_FALSE(plat::iswindowvisible(pw->wnd));
}

TEST(ProgressTiming, DelayAndPauseRunOnTheClock) {
  servicestest::EnvGuard keep("KALVORIN_PAUSES", "1");
  plat::headless::reset();
  plat::headless::usefakeclock(1000);
  delayms(0);
  delayms(-20);
  EXPECT_EQ(plat::tickcount(), 1000u);
  delayms(2000);
  EXPECT_EQ(plat::tickcount(), 3000u);
  wait5s();
  EXPECT_EQ(plat::tickcount(), 8000u);
  // Across the wrap of the 32-bit tick count.
  plat::headless::usefakeclock(0xFFFFFF00u);
  delayms(1000);
  EXPECT_EQ(plat::tickcount(), 0xFFFFFF00u + 1000u);
  plat::headless::reset();
}

// The pauses let a person read the window. Without a screen (this headless
// backend) they are skipped, unless KALVORIN_PAUSES=1 keeps them.
TEST(ProgressTiming, WithoutAScreenPausesAreSkippedUnlessKept) {
  struct Case {
    const char* pauses;  // KALVORIN_PAUSES (nullptr: unset)
    uint32_t waited;     // ms on the clock after the three pauses
  } const cases[] = {{nullptr, 0}, {"0", 0}, {"yes", 0}, {"1", 3000 + 5000 + 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pauses ? c.pauses : "unset");
    servicestest::EnvGuard env("KALVORIN_PAUSES", c.pauses);
    plat::headless::reset();
    plat::headless::usefakeclock(0);
    delayms(3000);
    wait5s();
    PlatformReaderUi(nullptr, nullptr).pause(4000);
    EXPECT_EQ(plat::tickcount(), c.waited);
  }
  plat::headless::reset();
}

TEST(ProgressTiming, BeepsAndClearPaint) {
  plat::headless::reset();
  msgbeep();
  msgbeep2();
  EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 2u);

  plat::WindowClass wc;
  wc.name = "ProgressTestClear";
  wc.proc = &plat::defwindowproc;
  wc.background = plat::stockbrush(plat::StockBrush::white);
  ASSERT_TRUE(plat::registerclass(wc));
  Window w = plat::createwindow("ProgressTestClear", "", plat::kStyleOverlappedWindow | plat::kStyleVisible, 0, 0,
                                200, 150);
  ASSERT_NE(w, nullptr);
  plat::headless::dispatchpending();
  plat::Dc dc = plat::getdc(w);
  plat::setpixel(dc, 5, 5, plat::rgb(200, 10, 10));
  ASSERT_EQ(plat::headless::pixel(w, 5, 5), plat::rgb(200, 10, 10));
  clearpaint(w);
  EXPECT_EQ(plat::headless::pixel(w, 5, 5), plat::kWhite);
  EXPECT_FALSE(plat::haspaintpending(w));
  plat::headless::reset();
}

}  // namespace
