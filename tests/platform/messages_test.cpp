// The message queue and painting: peeking, quitting, translation, re-entrant sends, paints, clicks on children.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform_fixture.h"

namespace {

using namespace plat;

// What the test procedures saw, in order.
std::vector<std::string> g_log;

// Makes one comparable string per message, with the point unpacked from lp: a press at (9, 4) in
// the window "child" gives "child:49:1:9,4".
std::string entry(const char* who, unsigned msg, WParam wp, LParam lp) {
  return std::string(who) + ":" + std::to_string(msg) + ":" + std::to_string(wp) + ":" +
         std::to_string(lparamx(lp)) + "," + std::to_string(lparamy(lp));
}

// Logs four kinds of message and leaves out the rest, such as paints and sizes, so the expected
// lists stay short. The window's text goes into the entry, which lets windows of this one class be
// told apart.
LResult loggingproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgChar || msg == kMsgKeyDown || msg == kMsgLButtonDown || msg == kMsgUser)
    g_log.push_back(entry(windowtext(w).c_str(), msg, wp, lp));
  return defwindowproc(w, msg, wp, lp);
}

class PlatMessages : public ::testing::Test {
 protected:
  // Starts each test with one shown window and an empty log. g_log is global and would otherwise
  // carry entries over from the test before.
  void SetUp() override {
    headless::reset();
    g_log.clear();
    WindowClass wc;
    wc.name = "PlatMsgTest";
    wc.proc = &loggingproc;
    wc.background = stockbrush(StockBrush::white);
    ASSERT_TRUE(registerclass(wc));
    main = createwindow("PlatMsgTest", "main", kStyleOverlappedWindow, 0, 0, 400, 300);
    ASSERT_NE(main, nullptr);
    showwindow(main, kShowNormal);
    // Handles what creating and showing the window left behind, its first paint included. Tests
    // that expect peekmessage to find nothing depend on this.
    headless::dispatchpending();
  }
  void TearDown() override { headless::reset(); }
  Window main = nullptr;
};

// A backend that would block for a second whenever it is asked to wait.
class SlowBackend : public Backend {
 public:
  const char* name() const override { return "slow"; }
  // The count is what the test checks; the sleep only makes an unwanted wait plain in the running
  // time as well.
  bool waitevents(int) override {
    ++waits;
    sleepms(1000);
    return true;
  }
  int waits = 0;
};

TEST_F(PlatMessages, PeekWithRemoveNeverWaits) {
  auto* slow = new SlowBackend;
  installbackend(slow);
  Msg m;
  // The queue is empty here, the case in which a peek would be tempted to wait for input.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(peekmessage(&m, true));
  EXPECT_EQ(slow->waits, 0);
  postmessage(main, kMsgUser, 7, 0);
  ASSERT_TRUE(peekmessage(&m, true));
  EXPECT_EQ(m.message, unsigned(kMsgUser));
  EXPECT_FALSE(peekmessage(&m, true));
  EXPECT_EQ(slow->waits, 0);
}

// A pump that meets the quit message posts it again, so the loop still ends.
TEST_F(PlatMessages, RepostedQuitStillEndsTheMessageLoop) {
  postmessage(main, kMsgUser, 1, 0);
  postquitmessage(42);
  // Posted after the quit on purpose: it must still be dispatched, whether the first loop or the
  // second one meets it.
  postmessage(main, kMsgUser, 2, 0);
  Msg m;
  bool sawquit = false;
  while (peekmessage(&m, true)) {
    if (m.message == kMsgQuit) {
      sawquit = true;
      // The peek has removed the quit, so it is posted again with its wparam, which carries the
      // exit code 42 checked after the second loop.
      postmessage(m.window, m.message, m.wparam, m.lparam);
      break;
    }
    dispatchmessage(&m);
  }
  ASSERT_TRUE(sawquit);
  int loops = 0;
  // getmessage returns 0 for the quit message but still fills in m, so the exit code can be read
  // once the loop is over. The bound inside turns a lost quit into a failure.
  while (getmessage(&m)) {
    dispatchmessage(&m);
    ASSERT_LT(++loops, 100);
  }
  EXPECT_EQ(m.message, unsigned(kMsgQuit));
  EXPECT_EQ(m.wparam, 42u);
  std::vector<std::string> want = {"main:1024:1:0,0", "main:1024:2:0,0"};
  EXPECT_EQ(g_log, want);
}

TEST_F(PlatMessages, KeyDownIsTranslatedToTheCharacterItTypes) {
  // One key press with its modifiers and the character expected. Shift picks the upper sign of a
  // US keyboard ('5' gives '%'), and Control gives the control code: 'C' is 67, and 67 - 64 = 3.
  struct Case {
    unsigned key, mods;
    int ch;  // -1: no character
  } cases[] = {
      {'Q', 0, 'q'}, {'Q', kKeyModShift, 'Q'}, {'N', 0, 'n'}, {kKeyEscape, 0, 27}, {kKeyReturn, 0, 13},
      {'5', 0, '5'}, {'5', kKeyModShift, '%'}, {'[', 0, '['}, {'=', kKeyModShift, '+'},
      {kKeyLeft, 0, -1}, {kKeyDelete, 0, -1}, {'C', kKeyModControl, 3}, {'Q', kKeyModNoChar, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Queues the key-down and the key-up together, so the key-up is already waiting when the
    // key-down is translated.
    headless::presskey(c.key, c.mods);
    Msg m;
    ASSERT_TRUE(peekmessage(&m, true));
    ASSERT_EQ(m.message, unsigned(kMsgKeyDown));
    // The result tells whether a character was queued, so it must be false for keys such as Left
    // and for a press marked kKeyModNoChar.
    EXPECT_EQ(translatemessage(&m), c.ch >= 0);
    ASSERT_TRUE(peekmessage(&m, true));
    if (c.ch >= 0) {
      // The character comes before the key-up queued earlier.
      EXPECT_EQ(m.message, unsigned(kMsgChar));
      EXPECT_EQ(m.wparam, WParam(c.ch));
      EXPECT_EQ(m.window, main);
      ASSERT_TRUE(peekmessage(&m, true));
    }
    EXPECT_EQ(m.message, unsigned(kMsgKeyUp));
  }
  // The high bit is set while a key is held. The presses above all released 'Q', whereas keydown
  // below sends no release and leaves Shift held.
  EXPECT_FALSE(getkeystate('Q') & 0x8000);
  headless::keydown(kKeyShift);
  EXPECT_TRUE(getkeystate(kKeyShift) & 0x8000);
}

// Sends run at once and nest: a paint handler may run a whole nested loop
// that dispatches other windows' paints and sends.
int g_depth = 0;
// The trace of nestingproc: wp on entering a kMsgUser, -wp on leaving it, 100 + g_depth for a
// plain paint, and the result of the sends made inside the outer paint.
std::vector<int> g_order;
Window g_other = nullptr;

// A kMsgUser sends itself on with wp + 1 up to 5 and returns the sum from wp to 5. Sent with 4 it
// logs 4, 5, -5, -4 and returns 4 + 5 = 9. If sends were queued instead, the negative entries
// would not mirror the positive ones.
LResult nestingproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgUser) {
    g_order.push_back(static_cast<int>(wp));
    LResult inner = wp < 5 ? sendmessage(w, kMsgUser, wp + 1, 0) : 0;
    g_order.push_back(-static_cast<int>(wp));
    return inner + static_cast<LResult>(wp);
  }
  if (msg == kMsgPaint && windowtext(w) == "outer") {
    PaintInfo pi;
    beginpaint(w, &pi);
    ++g_depth;
    // Gives the nested loop below a paint to find. It is dispatched while g_depth is 1 and so logs
    // 101, where a paint outside this handler logs 100.
    invalidaterect(g_other, nullptr, false);
    Msg m;
    while (peekmessage(&m, true)) dispatchmessage(&m);
    // The send runs while the argument is worked out, so its own four entries are in g_order
    // before the 9 is appended.
    g_order.push_back(static_cast<int>(sendmessage(w, kMsgUser, 4, 0)));
    --g_depth;
    endpaint(w, &pi);
    return 0;
  }
  if (msg == kMsgPaint) g_order.push_back(100 + g_depth);
  return defwindowproc(w, msg, wp, lp);
}

TEST_F(PlatMessages, SendIsSynchronousAndReentrantEvenInsidePaint) {
  WindowClass wc;
  wc.name = "PlatNest";
  wc.proc = &nestingproc;
  ASSERT_TRUE(registerclass(wc));
  Window outer = createwindow("PlatNest", "outer", kStyleVisible, 0, 0, 100, 100);
  // Must be set before the dispatch below, because the first paint of the outer window already
  // invalidates g_other.
  g_other = createwindow("PlatNest", "other", 0, 0, 0, 50, 50);
  showwindow(g_other, kShowNoActivate);
  headless::dispatchpending();  // first paints
  // Drops the entries of the first paints, which the expected lists do not contain.
  g_order.clear();
  EXPECT_EQ(sendmessage(outer, kMsgUser, 1, 0), 1 + 2 + 3 + 4 + 5);
  std::vector<int> want = {1, 2, 3, 4, 5, -5, -4, -3, -2, -1};
  EXPECT_EQ(g_order, want);

  g_order.clear();
  invalidaterect(outer, nullptr, false);
  // Paints without a message loop in the test, so the only loop that can paint the other window is
  // the one inside the outer paint.
  EXPECT_TRUE(updatewindow(outer));
  // The other window was painted inside the outer paint (depth 1), then the nested sends.
  want = {101, 4, 5, -5, -4, 9};
  EXPECT_EQ(g_order, want);
  EXPECT_FALSE(haspaintpending(outer));
  EXPECT_FALSE(haspaintpending(g_other));
}

TEST_F(PlatMessages, ClearPaintLeavesAWhiteClientAndNoPaintPending) {
  Dc dc = getdc(main);
  Brush black = stockbrush(StockBrush::black);
  // Blackens the whole client area first, so that white pixels found later can only come from the
  // erase with the class's white background brush.
  fillrect(dc, Rect{0, 0, 400, 300}, black);
  // clearpaint: invalidate with erase, then an empty paint.
  invalidaterect(main, nullptr, true);
  PaintInfo pi;
  ASSERT_EQ(beginpaint(main, &pi), dc);
  endpaint(main, &pi);
  EXPECT_FALSE(haspaintpending(main));
  Rect cr;
  getclientrect(main, &cr);
  // Samples a grid instead of every pixel; a part left unerased would show as black.
  for (int y = 0; y < cr.bottom; y += 7)
    for (int x = 0; x < cr.right; x += 5) ASSERT_EQ(getpixel(dc, x, y), kWhite) << x << "," << y;
  Msg m;
  EXPECT_FALSE(peekmessage(&m, true));
}

LResult neverpaintsproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgPaint) return 0;  // forgets to begin and end the paint
  return defwindowproc(w, msg, wp, lp);
}

TEST_F(PlatMessages, APaintHandlerThatDoesNotValidateIsNotCalledForEver) {
  WindowClass wc;
  wc.name = "PlatLazyPaint";
  wc.proc = &neverpaintsproc;
  registerclass(wc);
  Window w = createwindow("PlatLazyPaint", "lazy", kStyleVisible, 0, 0, 50, 50);
  ASSERT_TRUE(haspaintpending(w));
  // The limit is 1000, so a result of 1 means that dispatching stopped by itself after a single
  // paint although the handler validated nothing.
  EXPECT_EQ(headless::dispatchpending(1000), 1);
  EXPECT_FALSE(haspaintpending(w));
}

TEST_F(PlatMessages, AClickOnAChildReachesTheChildsOwnProcedure) {
  // Covers x 50 to 149 and y 40 to 99 in the parent's client area. With the border of one pixel
  // its own client area starts at (51, 41).
  Window child = createwindow("PlatMsgTest", "child", kStyleChild | kStyleBorder | kStyleVisible, 50, 40, 100, 60, main, 7);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(getdlgitem(main, 7), child);
  headless::click(main, 60, 45);   // child client (9, 4): the border takes one pixel
  headless::click(main, 10, 10);   // outside the child
  headless::click(main, 149, 99);  // the child's last pixel (its border)
  headless::click(main, 150, 100); // just outside it
  headless::dispatchpending();
  // Points are relative to the client area of the window that gets them: 60 - 51 = 9 and 45 - 41 =
  // 4 for the first click, 149 - 51 = 98 and 99 - 41 = 58 for the one on the border.
  std::vector<std::string> want = {"child:49:1:9,4", "main:49:1:10,10", "child:49:1:98,58", "main:49:1:150,100"};
  EXPECT_EQ(g_log, want);
  // A hidden child takes no clicks: the same point now reaches the parent, in the parent's own
  // coordinates.
  showwindow(child, kShowHide);
  g_log.clear();
  headless::click(main, 60, 45);
  headless::dispatchpending();
  want = {"main:49:1:60,45"};
  EXPECT_EQ(g_log, want);
}

// Destroys its window while still handling a message for it, so the dispatcher must not rely on
// the window once this returns.
LResult selfdestructproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgLButtonDown) {
    destroywindow(w);
    postmessage(w, kMsgUser, 0, 0);  // to a window that is gone: refused
    return 0;
  }
  if (msg == kMsgDestroy) g_log.push_back("destroyed");
  return defwindowproc(w, msg, wp, lp);
}

TEST_F(PlatMessages, AWindowMayDestroyItselfInsideItsProcedure) {
  WindowClass wc;
  wc.name = "PlatSelfDestruct";
  wc.proc = &selfdestructproc;
  registerclass(wc);
  Window w = createwindow("PlatSelfDestruct", "x", kStyleVisible, 0, 0, 50, 50);
  headless::click(w, 5, 5);
  // Both clicks are queued before any dispatch. The first destroys the window and the second must
  // then be dropped, which leaves a single "destroyed" in the log.
  headless::click(w, 6, 6);  // queued for it before it goes
  headless::dispatchpending();
  EXPECT_FALSE(iswindow(w));
  std::vector<std::string> want = {"destroyed"};
  EXPECT_EQ(g_log, want);
}

LResult closingmainproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgDestroy) postquitmessage(3);
  return defwindowproc(w, msg, wp, lp);
}

// A headless run whose input has run out closes its main window instead of
// waiting for ever.
TEST_F(PlatMessages, EndOfInputClosesTheMainWindow) {
  // Starts afresh so that the window made below is the main one. The fixture's main must not be
  // used after this.
  headless::reset();
  WindowClass wc;
  wc.name = "PlatClosingMain";
  wc.proc = &closingmainproc;
  registerclass(wc);
  Window w = createwindow("PlatClosingMain", "main", kStyleOverlappedWindow | kStyleVisible, 0, 0, 200, 200);
  Msg m;
  int loops = 0;
  // No test code posts a close or a quit. The loop can end only because the closing of the window
  // reaches closingmainproc, which posts the quit with code 3.
  while (getmessage(&m)) {
    translatemessage(&m);
    dispatchmessage(&m);
    ASSERT_LT(++loops, 1000);
  }
  EXPECT_EQ(m.wparam, 3u);
  EXPECT_FALSE(iswindow(w));
  EXPECT_NE(headless::transcripttext().find("end of input"), std::string::npos);
}

TEST_F(PlatMessages, CreationDeliversCreateAndSizeBeforeReturning) {
  struct Seen {
    // Static, since the window class takes a plain function pointer. For kMsgCreate lp points to
    // the CreateInfo, and for kMsgSize it packs the client width and height.
    static LResult proc(Window w, unsigned msg, WParam wp, LParam lp) {
      if (msg == kMsgCreate) {
        auto* ci = reinterpret_cast<const CreateInfo*>(lp);
        g_log.push_back(std::string("create ") + ci->title);
      }
      if (msg == kMsgSize) g_log.push_back("size " + std::to_string(lparamx(lp)) + "x" + std::to_string(lparamy(lp)));
      return defwindowproc(w, msg, wp, lp);
    }
  };
  WindowClass wc;
  wc.name = "PlatCreateSeen";
  wc.proc = &Seen::proc;
  registerclass(wc);
  Window w = createwindow("PlatCreateSeen", "hello", kStyleOverlappedWindow, 0, 0, 300, 200);
  std::vector<std::string> want = {"create hello", "size 300x180"};  // the caption takes 20 pixels
  EXPECT_EQ(g_log, want);
  g_log.clear();
  showwindow(w, kShowMaximized);
  // The message comes from within showwindow, as nothing is dispatched here. The height again
  // leaves out the caption: 1004 + 20 = 1024.
  want = {"size 1280x1004"};
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(getforegroundwindow(), w);
  headless::setforeground(nullptr);
  EXPECT_EQ(getforegroundwindow(), nullptr);
}

// The display's own window title follows the main window's text; a child's
// or an owned pop-up's text does not change it.
class TitleRecorder : public Backend {
 public:
  const char* name() const override { return "titles"; }
  bool waitevents(int) override { return false; }
  // Keeps each report, repeats included, so a title sent twice would show up as an extra entry.
  void titlechanged(const char* title) override { titles.push_back(title); }
  std::vector<std::string> titles;
};

TEST_F(PlatMessages, DisplayTitleFollowsTheMainWindowText) {
  auto* rec = new TitleRecorder;
  installbackend(rec);
  // No text has been set since the backend was installed, so installing it must itself report the
  // current title.
  std::vector<std::string> want = {"main"};
  EXPECT_EQ(rec->titles, want);
  Window child = createwindow("PlatMsgTest", "child", kStyleChild | kStyleVisible, 0, 0, 50, 50, main, 3);
  Window popup = createwindow("PlatMsgTest", "popup", kStylePopup | kStyleVisible, 10, 10, 80, 60, main);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(popup, nullptr);
  setwindowtext(child, "child text");
  setwindowtext(popup, "popup text");
  setwindowtext(main, "kalvorin - survey.dat");
  // The same text again: it adds no second entry to the list.
  setwindowtext(main, "kalvorin - survey.dat");
  want.push_back("kalvorin - survey.dat");
  EXPECT_EQ(rec->titles, want);
  destroywindow(main);  // with its pop-up: no main window is left
  main = nullptr;
  want.push_back("kalvorin");
  EXPECT_EQ(rec->titles, want);
}

}  // namespace

namespace {

using namespace plat;

class PlatTimers : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }
};

TEST_F(PlatTimers, ATimerMessageComesWhenItIsDueAndAgainAfterItsInterval) {
  // Time now moves only on the test's clock, from 1000, so the timer of 100 falls due at 1100 and
  // 1200 however fast the test runs.
  headless::usefakeclock(1000);
  WindowClass wc;
  wc.name = "PlatTimerWin";
  wc.proc = &plattest::plainproc;
  registerclass(wc);
  Window w = createwindow("PlatTimerWin", "t", 0, 0, 0, 10, 10);
  ASSERT_EQ(settimer(w, 5, 100), 5u);
  Msg m;
  EXPECT_FALSE(peekmessage(&m, true));
  headless::advanceclock(100);
  ASSERT_TRUE(peekmessage(&m, true));
  EXPECT_EQ(m.message, unsigned(kMsgTimer));
  EXPECT_EQ(m.wparam, 5u);
  EXPECT_FALSE(peekmessage(&m, true));
  // getmessage sleeps (on the fake clock) until the next one is due.
  ASSERT_EQ(getmessage(&m), 1);
  EXPECT_EQ(m.message, unsigned(kMsgTimer));
  // The clock was moved to 1100 by hand; the other 100 passed inside getmessage.
  EXPECT_GE(tickcount(), 1200u);
  EXPECT_TRUE(killtimer(w, 5));
  // The timer is gone by now, and killtimer reports that by returning false.
  EXPECT_FALSE(killtimer(w, 5));
}

// The choice of backend at start: the display one unless asked for none or
// it cannot start.
class FakeDisplay : public Backend {
 public:
  const char* name() const override { return "fake display"; }
  bool waitevents(int) override { return false; }
};
Backend* fakedisplay(std::string*) { return new FakeDisplay; }
// Stands for a display that cannot be opened: it gives the reason through why and returns null,
// upon which startwith falls back to the headless backend.
Backend* nodisplay(std::string* why) {
  *why = "no display";
  return nullptr;
}

TEST_F(PlatTimers, StartupPicksTheDisplayBackendUnlessHeadlessIsAskedOrNoDisplayOpens) {
  char prog[] = "kalvorin", arg[] = "batch.bth";
  char* argv[] = {prog, arg, nullptr};
  const char* old = std::getenv("KALVORIN_BACKEND");
  // Copies the value, because the pointer from getenv may no longer be valid once the environment
  // is changed.
  std::string keep = old ? old : "";
  // A value set for the whole test run would otherwise decide the choice in the first two starts.
  unsetenv("KALVORIN_BACKEND");
  ASSERT_TRUE(startwith(2, argv, &createheadlessbackend, &fakedisplay));
  EXPECT_STREQ(backendname(), "fake display");
  // The program's own name, argv[0], is not among the arguments.
  EXPECT_EQ(arguments(), std::vector<std::string>{"batch.bth"});
  EXPECT_EQ(commandlinetext(), "batch.bth");
  ASSERT_TRUE(startwith(2, argv, &createheadlessbackend, &nodisplay));
  EXPECT_STREQ(backendname(), "headless");
  // Asking for headless must win even though this display factory would succeed.
  setenv("KALVORIN_BACKEND", "headless", 1);
  ASSERT_TRUE(startwith(2, argv, &createheadlessbackend, &fakedisplay));
  EXPECT_STREQ(backendname(), "headless");
  // Puts the variable back, set or unset as it was, for tests that run later in this process.
  if (old) setenv("KALVORIN_BACKEND", keep.c_str(), 1); else unsetenv("KALVORIN_BACKEND");
}

}  // namespace
