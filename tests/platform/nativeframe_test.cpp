// The main window as the display's own window: no caption of the layer, the picture the display shows, maximised pop-ups, sizes from the display, dialogs that widen it, the close button with dialogs open, and the choice of a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using namespace plat;

// A display that shows the main window as a window of its own; everything
// else (answers, input) is the headless backend's.
class NativeDisplay : public headless::HeadlessBackend {
 public:
  const char* name() const override { return "native"; }
  bool nativeframe() const override { return true; }
  void movemainwindow(int x, int y) override { places.emplace_back(x, y); }
  void maximizemainwindow(bool m) override {
    maximizes.push_back(m);
    // A desktop whose maximised windows are smaller than the screen (its
    // title bar, a panel) gives the window its own size.
    if (m && deskmaximized.first > 0) nativeresized(deskmaximized.first, deskmaximized.second, true);
  }
  // Message boxes are shown, not answered; a box waiting for input calls onwait.
  bool answermessagebox(const char*, const char*, unsigned, int*) override { return false; }
  bool waitevents(int timeout) override {
    if (onwait) onwait();
    return HeadlessBackend::waitevents(timeout);
  }
  // With showframes: a display that takes a frame at most every 15 ms of the
  // layer's clock and keeps, for each, the time and the pixel at probe.
  bool showsframes() const override { return showframes; }
  bool wantpresent(uint32_t now) override {
    if (!showframes || (presented && now - lastframe < 15)) return false;
    presented = true;
    lastframe = now;
    return true;
  }
  void present(const uint32_t* px, int w, int h) override {
    bool inside = probe.x < w && probe.y < h;
    frames.emplace_back(tickcount(), inside ? px[probe.y * w + probe.x] : 0u);
  }
  std::vector<std::pair<int, int>> places;
  std::vector<bool> maximizes;
  std::pair<int, int> deskmaximized{0, 0};
  std::function<void()> onwait;
  bool showframes = false;
  bool presented = false;
  uint32_t lastframe = 0;
  Point probe{0, 0};
  std::vector<std::pair<uint32_t, Colour>> frames;  // time, pixel at probe
};

std::vector<std::string> g_log;

LResult loggingproc(Window w, unsigned msg, WParam wp, LParam lp) {
  std::string who = windowtext(w);
  if (msg == kMsgSize)
    g_log.push_back(who + " size " + std::to_string(lparamx(lp)) + "x" + std::to_string(lparamy(lp)) + " type " +
                    std::to_string(wp));
  if (msg == kMsgPaint) {
    PaintInfo pi;
    beginpaint(w, &pi);
    g_log.push_back(who + " paint " + std::to_string(pi.paint.width()) + "x" + std::to_string(pi.paint.height()));
    endpaint(w, &pi);
    return 0;
  }
  if (msg == kMsgClose) g_log.push_back(who + " close");
  return defwindowproc(w, msg, wp, lp);
}

const MenuItemTemplate kFileItems[] = {{"E&xit", 100}};
const MenuItemTemplate kBar[] = {{"&File", 0, 0, kFileItems, 1}};
const MenuTemplate kMenu = {"NATIVETESTMENU", kBar, 1};

const ControlTemplate kOkOnly[] = {{ControlKind::defpushbutton, kIdOk, "OK", 4, 4, 40, 14, kCtlTabStop}};
// 300 x 200 dialog units: larger than a 200 x 150 main window in pixels.
const DialogTemplate kBigBox = {"NATIVEBIGBOX", "Big", 4, 4, 300, 200, kOkOnly, 1};
const DialogTemplate kSmallBox = {"NATIVESMALLBOX", "Small", 4, 4, 60, 40, kOkOnly, 1};
const DialogTemplate kOuterBox = {"NATIVEOUTERBOX", "Outer", 4, 4, 120, 80, kOkOnly, 1};

class NativeFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    display = new NativeDisplay;
    installbackend(display);
    setscreensize(1000, 700);
    g_log.clear();
    registermenutemplate(&kMenu);
    for (const DialogTemplate* t : {&kBigBox, &kSmallBox, &kOuterBox}) registerdialogtemplate(t);
    WindowClass wc;
    wc.name = "NativeMain";
    wc.proc = &loggingproc;
    wc.background = stockbrush(StockBrush::white);
    wc.menuname = "NATIVETESTMENU";
    ASSERT_TRUE(registerclass(wc));
    wc.name = "NativePopup";
    wc.menuname = nullptr;
    ASSERT_TRUE(registerclass(wc));
  }
  void TearDown() override { headless::reset(); }

  Window shownmain(int x, int y, int width, int height) {
    Window w = createwindow("NativeMain", "main", kStyleOverlappedWindow, x, y, width, height);
    EXPECT_NE(w, nullptr);
    showwindow(w, kShowNormal);
    headless::dispatchpending();
    g_log.clear();
    return w;
  }
  static Rect rectof(Window w) {
    Rect r;
    getwindowrect(w, &r);
    return r;
  }
  static std::pair<int, int> picturesize() {
    int w = 0, h = 0;
    composescreen(&w, &h);
    return {w, h};
  }

  NativeDisplay* display = nullptr;
};

bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The display's picture is the main window alone: its menu bar on top, then
// its client pixels exactly, with no caption or desktop colour anywhere.
TEST_F(NativeFrame, ThePictureIsTheMenuBarAndTheClientPixelsOfTheMainWindow) {
  Window main = shownmain(30, 40, 400, 300);
  EXPECT_EQ(display->places, (std::vector<std::pair<int, int>>{{30, 40}}));
  EXPECT_TRUE(rectof(main) == (Rect{0, 0, 400, 300}));  // the desktop knows where it is
  Rect cr;
  getclientrect(main, &cr);
  EXPECT_EQ(cr.width(), 400);
  EXPECT_EQ(cr.height(), 280);  // only the 20-pixel menu bar comes off
  Dc dc = getdc(main);
  Brush red = createsolidbrush(rgb(200, 0, 0));
  fillrect(dc, cr, red);
  deleteobject(red);
  setpixel(dc, 0, 0, rgb(0, 200, 0));
  setpixel(dc, 399, 279, rgb(0, 0, 200));
  int w = 0, h = 0;
  const uint32_t* px = composescreen(&w, &h);
  ASSERT_EQ(w, 400);
  ASSERT_EQ(h, 300);
  EXPECT_EQ(px[20 * 400 + 0], rgb(0, 200, 0));
  EXPECT_EQ(px[299 * 400 + 399], rgb(0, 0, 200));
  EXPECT_EQ(px[150 * 400 + 200], rgb(200, 0, 0));
  int captionpixels = 0, desktoppixels = 0;
  for (int i = 0; i < w * h; ++i) {
    captionpixels += px[i] == rgb(0, 0, 128) || px[i] == rgb(128, 128, 128);
    desktoppixels += px[i] == rgb(0, 128, 128);
  }
  EXPECT_EQ(captionpixels, 0);
  EXPECT_EQ(desktoppixels, 0);
  // A second overlapped window is not the display's window: it keeps the layer's caption.
  Window other = createwindow("NativePopup", "other", kStyleOverlappedWindow, 50, 60, 200, 100);
  getclientrect(other, &cr);
  EXPECT_EQ(cr.height(), 80);
  EXPECT_EQ(nativemainwindow(), main);
}

TEST_F(NativeFrame, TheProgramsPlaceSizeAndMaximisedStateGoToTheDisplay) {
  Window main = createwindow("NativeMain", "main", kStyleOverlappedWindow, kUseDefault, kUseDefault, kUseDefault,
                             kUseDefault);
  EXPECT_EQ(display->places, (std::vector<std::pair<int, int>>{{kUseDefault, kUseDefault}}));
  EXPECT_TRUE(rectof(main) == (Rect{0, 0, 750, 525}));  // three quarters of the 1000 x 700 screen
  g_log.clear();
  showwindow(main, kShowMaximized);
  EXPECT_EQ(display->maximizes, std::vector<bool>{true});
  EXPECT_TRUE(rectof(main) == (Rect{0, 0, 1000, 700}));
  EXPECT_EQ(g_log, std::vector<std::string>{"main size 1000x680 type 2"});
  movewindow(main, 10, 20, 500, 400);
  EXPECT_EQ(display->maximizes, (std::vector<bool>{true, false}));
  EXPECT_EQ(display->places.back(), std::make_pair(10, 20));
  EXPECT_TRUE(rectof(main) == (Rect{0, 0, 500, 400}));
  EXPECT_EQ(picturesize(), std::make_pair(500, 400));

  // Maximised by a desktop that gives it less than the screen: the main
  // window ends at the desktop's size, told in a second size message.
  display->deskmaximized = {980, 650};
  g_log.clear();
  showwindow(main, kShowMaximized);
  std::vector<std::string> want = {"main size 1000x680 type 2", "main size 980x630 type 2"};
  EXPECT_EQ(g_log, want);
  EXPECT_TRUE(rectof(main) == (Rect{0, 0, 980, 650}));
}

// A line drawn, then a wait that pumps nothing (a sleep or a busy wait): the
// display gets the picture with the line during the wait, as soon as its
// throttle lets it, and the wait keeps its length. A display that shows no
// frames (headless) gets none.
TEST_F(NativeFrame, WhatIsDrawnBeforeAWaitThatPumpsNothingReachesTheDisplayWithinItsThrottle) {
  Window main = shownmain(0, 0, 200, 150);
  headless::usefakeclock(1000);
  display->probe = Point{5, 25};  // client point 5, 5 below the 20-pixel menu bar
  struct Case {
    const char* name;
    void (*wait)(uint32_t);
    bool showframes;
    uint32_t sincelastframe;  // ms from the display's last frame to the drawing
    uint32_t latest;          // ms into the wait by which the frame must have come
  };
  const Case cases[] = {
      {"sleep, display ready", &sleepms, true, 100, 0},
      {"sleep, throttled", &sleepms, true, 3, 12 + 5},
      {"busy wait, throttled", &busywait, true, 3, 12 + 5},
      {"sleep, no display", &sleepms, false, 100, 0},
  };
  Colour colour = rgb(10, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    display->showframes = c.showframes;
    display->presented = true;
    display->lastframe = tickcount() - c.sincelastframe;
    display->frames.clear();
    colour += rgb(10, 0, 0);
    Dc dc = getdc(main);
    setpixel(dc, 5, 5, colour);
    releasedc(main, dc);
    const uint32_t start = tickcount();
    c.wait(1000);
    const uint32_t waited = tickcount() - start;
    EXPECT_GE(waited, 1000u);
    EXPECT_LT(waited, 1005u);
    if (!c.showframes) {
      EXPECT_TRUE(display->frames.empty());
      continue;
    }
    ASSERT_EQ(display->frames.size(), 1u);
    EXPECT_EQ(display->frames[0].second, colour);
    EXPECT_LE(display->frames[0].first - start, c.latest);
    EXPECT_GE(display->frames[0].first - (start - c.sincelastframe), 15u);  // the throttle held
  }
}

// The user resizes the display's window: the main window gets a size message
// and then its own paint; a pop-up shown maximised covers its client area
// before and after.
TEST_F(NativeFrame, ADisplayResizeGivesASizeMessageThenARepaintAndMaximisedPopupsFollow) {
  Window main = shownmain(0, 0, 400, 300);
  Window popup = createwindow("NativePopup", "display", kStylePopup | kStyleCaption, 0, 0, 100, 100, main);
  showwindow(popup, kShowMaximized);
  EXPECT_TRUE(rectof(popup) == (Rect{0, 20, 400, 300}));
  headless::dispatchpending();
  g_log.clear();

  nativeresized(640, 480, false);
  headless::dispatchpending();
  std::vector<std::string> want = {"main size 640x460 type 0", "display size 640x440 type 2",
                                   "main paint 640x460", "display paint 640x440"};
  EXPECT_EQ(g_log, want);
  EXPECT_TRUE(rectof(popup) == (Rect{0, 20, 640, 480}));
  EXPECT_EQ(picturesize(), std::make_pair(640, 480));

  // Maximised at the same size: a size message of that type, nothing to repaint.
  g_log.clear();
  nativeresized(640, 480, true);
  nativeresized(640, 480, true);
  headless::dispatchpending();
  EXPECT_EQ(g_log, std::vector<std::string>{"main size 640x460 type 2"});
}

// A dialog larger than the main window widens the display's picture while
// it is open; one that fits leaves it as it is.
TEST_F(NativeFrame, ADialogLargerThanTheMainWindowWidensThePictureWhileOpen) {
  struct Case {
    const char* name;
    int mainw, mainh;
    const char* box;
    bool widens;
  } cases[] = {{"large box", 200, 150, "NATIVEBIGBOX", true}, {"small box", 600, 400, "NATIVESMALLBOX", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::reset();
    installbackend(display = new NativeDisplay);
    setscreensize(1000, 700);
    Window main = shownmain(0, 0, c.mainw, c.mainh);
    static Rect seen;
    static std::pair<int, int> pictureopen;
    seen = Rect{};
    auto proc = [](Window dlg, unsigned msg, WParam, LParam) -> intptr_t {
      if (msg == kMsgPaint) {
        seen = rectof(dlg);
        pictureopen = picturesize();
        enddialog(dlg, kIdOk);
      }
      return 0;
    };
    ASSERT_EQ(dialogbox(c.box, main, proc), kIdOk);
    Rect d = seen;
    ASSERT_GT(d.width(), 0);
    EXPECT_EQ(d.right > c.mainw && d.bottom > c.mainh, c.widens);
    EXPECT_EQ(pictureopen, std::make_pair(std::max(c.mainw, d.right), std::max(c.mainh, d.bottom)));
    EXPECT_EQ(picturesize(), std::make_pair(c.mainw, c.mainh));
  }
}

// A message box without an owner is centred on the display's window, not on
// the screen (which is the whole desktop).
TEST_F(NativeFrame, AnOwnerlessMessageBoxIsCentredOnTheMainWindow) {
  shownmain(0, 0, 600, 400);
  Rect box;
  display->onwait = [&box] {
    if (Window w = findwindow("#dialog")) box = rectof(w);
  };
  messagebox(nullptr, "Calculation finished.", "Message", kMbOk);
  ASSERT_GT(box.width(), 0);
  EXPECT_LE(std::abs(box.left - (600 - box.right)), 1);
  EXPECT_LE(std::abs(box.top - (400 - box.bottom)), 1);
}

// The display's close button while two dialogs are open: the inner one gets
// Cancel, then the outer one, and only then the main window its close.
intptr_t innerproc(Window dlg, unsigned msg, WParam wp, LParam) {
  if (msg == kMsgPaint) inputclose();
  if (msg == kMsgCommand && loword(wp) == kIdCancel) {
    g_log.push_back("inner cancel");
    enddialog(dlg, kIdCancel);
  }
  return 0;
}

intptr_t outerproc(Window dlg, unsigned msg, WParam wp, LParam) {
  static bool opened = false;
  if (msg == kMsgInitDialog) opened = false;
  if (msg == kMsgPaint && !opened) {
    opened = true;
    dialogbox("NATIVESMALLBOX", dlg, innerproc);
  }
  if (msg == kMsgCommand && loword(wp) == kIdCancel) {
    g_log.push_back("outer cancel");
    enddialog(dlg, kIdCancel);
  }
  return 0;
}

TEST_F(NativeFrame, TheCloseButtonCancelsOpenDialogsInnermostFirstThenClosesTheMainWindow) {
  Window main = shownmain(0, 0, 600, 400);
  EXPECT_EQ(dialogbox("NATIVEOUTERBOX", main, outerproc), kIdCancel);
  EXPECT_EQ(g_log, (std::vector<std::string>{"inner cancel", "outer cancel"}));
  headless::dispatchpending();
  EXPECT_EQ(g_log, (std::vector<std::string>{"inner cancel", "outer cancel", "main close"}));
  EXPECT_FALSE(iswindow(main));
}

// A display that shows frames keeps the pauses that let a person read the
// window, whatever KALVORIN_PAUSES says; without one they follow it.
TEST_F(NativeFrame, ReadingPausesStayWithADisplay) {
  const char* old = std::getenv("KALVORIN_PAUSES");
  const std::string saved = old ? old : "";
  unsetenv("KALVORIN_PAUSES");
  display->showframes = true;
  EXPECT_TRUE(readingpauses());
  display->showframes = false;
  EXPECT_FALSE(readingpauses());
  setenv("KALVORIN_PAUSES", "1", 1);
  EXPECT_TRUE(readingpauses());
  if (old) setenv("KALVORIN_PAUSES", saved.c_str(), 1); else unsetenv("KALVORIN_PAUSES");
}

TEST(DisplayChoice, DriversThatDrawNowhereCountOnlyWhenAskedForByName) {
  struct Case {
    const char* driver;
    const char* requested;
    bool usable;
  } cases[] = {
      {"x11", nullptr, true},          {"wayland", "", true},           {"KMSDRM", nullptr, true},
      {"offscreen", nullptr, false},   {"dummy", "", false},            {"evdev", nullptr, false},
      {"offscreen", "offscreen", true}, {"offscreen", "OffScreen", true}, {"dummy", "x11,dummy", true},
      {"dummy", "x11, dummy ", true},  {"offscreen", "offscreen2", false}, {"offscreen", "x11,wayland", false},
      {"offscreen", ",", false},       {"", nullptr, false},            {nullptr, "offscreen", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(displaydriverusable(c.driver, c.requested), c.usable)
        << (c.driver ? c.driver : "(none)") << " asked: " << (c.requested ? c.requested : "(none)");
}

TEST(DisplayChoice, ADisplayIsTriedOnlyWhenOneIsConfiguredOrADriverIsAskedFor) {
  EXPECT_FALSE(displayconfigured(nullptr, nullptr, nullptr));
  EXPECT_FALSE(displayconfigured("", "", ""));
  EXPECT_TRUE(displayconfigured(":0", nullptr, nullptr));
  EXPECT_TRUE(displayconfigured(nullptr, "wayland-0", nullptr));
  EXPECT_TRUE(displayconfigured("", "", "offscreen"));
}

}  // namespace
