// A window's pixels through changes of its size: what was drawn stays where it still fits, the area a larger size adds is the class background, and the repaint that follows is not asked to erase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using namespace plat;

// A display that shows the main window as a window of its own (the SDL
// backend's way): its sizes reach the layer through nativeresized.
class NativeDisplay : public headless::HeadlessBackend {
 public:
  bool nativeframe() const override { return true; }
};

// What the procedures saw: size messages, and paints with their erase state.
std::vector<std::string> g_seen;

LResult recordingproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgSize) g_seen.push_back(windowtext(w) + " size");
  if (msg == kMsgEraseBkgnd) g_seen.push_back(windowtext(w) + " erase");
  if (msg == kMsgPaint) {
    PaintInfo pi;
    beginpaint(w, &pi);
    g_seen.push_back(windowtext(w) + (pi.erase ? " paint to erase" : " paint"));
    endpaint(w, &pi);
    return 0;
  }
  return defwindowproc(w, msg, wp, lp);
}

const Colour kBackground = rgb(200, 220, 240);

// The picture a window must show, kept beside the layer: a size change keeps
// the pixels inside both sizes and gives the rest the background.
struct Expected {
  int w = 0, h = 0;
  std::vector<Colour> px;
  void resize(int nw, int nh) {
    std::vector<Colour> n(static_cast<size_t>(nw) * static_cast<size_t>(nh), kBackground);
    for (int y = 0; y < std::min(h, nh); ++y)
      for (int x = 0; x < std::min(w, nw); ++x) n[static_cast<size_t>(y * nw + x)] = px[static_cast<size_t>(y * w + x)];
    px.swap(n);
    w = nw;
    h = nh;
  }
};

// Draws a picture that differs from pixel to pixel (bands of colour, a
// frame and diagonals) into the whole client area, and records it as drawn.
Expected drawpicture(Window win) {
  Rect r;
  getclientrect(win, &r);
  Dc dc = getdc(win);
  for (int y = 0; y < r.height(); y += 7) {
    Brush b = createsolidbrush(rgb(static_cast<uint8_t>(y * 3), static_cast<uint8_t>(255 - y), 90));
    fillrect(dc, Rect{0, y, r.width(), std::min(y + 7, r.height())}, b);
    deleteobject(b);
  }
  Pen p = createpen(PenStyle::solid, 1, rgb(0, 0, 0));
  Pen old = selectobject(dc, p);
  moveto(dc, 0, 0);
  lineto(dc, r.width(), r.height());
  moveto(dc, r.width() - 1, 0);
  lineto(dc, -1, r.height());
  selectobject(dc, old);
  deleteobject(p);
  releasedc(win, dc);
  Expected e;
  e.w = r.width();
  e.h = r.height();
  for (int y = 0; y < e.h; ++y)
    for (int x = 0; x < e.w; ++x) e.px.push_back(headless::pixel(win, x, y));
  return e;
}

// Every pixel of the client area against the expected picture; the first
// few that differ are named.
void expectpicture(Window win, const Expected& e) {
  Rect r;
  getclientrect(win, &r);
  ASSERT_EQ(r.width(), e.w);
  ASSERT_EQ(r.height(), e.h);
  int wrong = 0;
  for (int y = 0; y < e.h; ++y)
    for (int x = 0; x < e.w; ++x) {
      const Colour got = headless::pixel(win, x, y), want = e.px[static_cast<size_t>(y * e.w + x)];
      if (got != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

class PlatResize : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    g_seen.clear();
    background = createsolidbrush(kBackground);
    WindowClass wc;
    wc.name = "ResizeTestWindow";
    wc.proc = &recordingproc;
    wc.background = background;
    ASSERT_TRUE(registerclass(wc));
  }
  void TearDown() override {
    headless::reset();
    deleteobject(background);
  }
  Brush background = nullptr;
};

// Smaller, larger in one direction and the other, larger in both and back:
// through the program's own moves (the headless screen), through the
// display's window (the SDL backend's path), and for a pop-up shown
// maximised over that window, which follows it.
TEST_F(PlatResize, DrawnPixelsStayWhereTheyFitAndTheNewAreaIsTheBackground) {
  enum class Route { movewindow, display, maximisedpopup };
  const struct {
    const char* name;
    Route route;
  } routes[] = {{"movewindow", Route::movewindow},
                {"display", Route::display},
                {"maximised pop-up", Route::maximisedpopup}};
  // Window sizes; the client area is the size less the caption (20 pixels)
  // of a window of the layer's own screen.
  const std::pair<int, int> sizes[] = {{180, 120}, {260, 100}, {150, 210}, {320, 260}, {300, 240}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    SetUp();
    if (route.route != Route::movewindow) installbackend(new NativeDisplay);
    Window main = createwindow("ResizeTestWindow", "main", kStyleOverlappedWindow, 0, 0, 300, 240);
    ASSERT_NE(main, nullptr);
    showwindow(main, kShowNormal);
    Window target = main;
    if (route.route == Route::maximisedpopup) {
      target = createwindow("ResizeTestWindow", "popup", kStylePopup, 0, 0, 50, 50, main);
      showwindow(target, kShowMaximized);
    }
    headless::dispatchpending();
    Expected want = drawpicture(target);
    for (const auto& s : sizes) {
      SCOPED_TRACE(std::to_string(s.first) + " x " + std::to_string(s.second));
      g_seen.clear();
      if (route.route == Route::movewindow) movewindow(main, 0, 0, s.first, s.second);
      else nativeresized(s.first, s.second, false);
      headless::dispatchpending();
      Rect r;
      getclientrect(target, &r);
      want.resize(r.width(), r.height());
      expectpicture(target, want);
      // A size message and a whole repaint, which has nothing to erase.
      const std::string who = windowtext(target);
      const std::vector<std::string> seen = {who + " size", who + " paint"};
      std::vector<std::string> got;
      for (const std::string& e : g_seen)
        if (e.rfind(who + " ", 0) == 0) got.push_back(e);
      EXPECT_EQ(got, seen);
    }
  }
}

// A window whose every paint draws its whole picture anew asks, in its size
// message, for the erase: the paint then starts from the background.
LResult redrawingproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgSize) invalidaterect(w, nullptr, true);
  return recordingproc(w, msg, wp, lp);
}

TEST_F(PlatResize, AnEraseAskedForInTheSizeMessageStillComes) {
  WindowClass wc;
  wc.name = "ResizeRedrawing";
  wc.proc = &redrawingproc;
  wc.background = background;
  ASSERT_TRUE(registerclass(wc));
  Window w = createwindow("ResizeRedrawing", "redraw", kStyleOverlappedWindow, 0, 0, 300, 240);
  showwindow(w, kShowNormal);
  headless::dispatchpending();
  drawpicture(w);
  g_seen.clear();
  movewindow(w, 0, 0, 200, 160);
  headless::dispatchpending();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"redraw size", "redraw erase", "redraw paint"}));
  Rect r;
  getclientrect(w, &r);
  for (int y = 0; y < r.height(); y += 5)
    for (int x = 0; x < r.width(); x += 5) ASSERT_EQ(headless::pixel(w, x, y), kBackground) << x << "," << y;
}

}  // namespace
