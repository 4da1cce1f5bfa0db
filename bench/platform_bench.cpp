// Benchmarks of the platform layer: the status pump (three small child windows repainted), empty peeks, text output.
#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using namespace plat;

// A global because barproc is given no pointer to the fixture; Progress sets it before creating
// any window, so it is in place by the first paint.
Brush g_bar = nullptr;

// Like the progress windows: a coloured bar and one line of text.
LResult barproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgPaint) {
    PaintInfo pi;
    Dc dc = beginpaint(w, &pi);
    Rect r;
    getclientrect(w, &r);
    selectobject(dc, g_bar);
    rectangle(dc, 0, 0, r.right, r.bottom);
    setbkmode(dc, kTransparent);
    textout(dc, 1, 0, "Iteration 3 : RMS Error  4.21", -1);
    setbkmode(dc, kOpaque);
    endpaint(w, &pi);
    return 0;
  }
  return defwindowproc(w, msg, wp, lp);
}

// The layer is reset at both ends, so windows and messages of one benchmark do not carry over into
// the next. The main window has the same class as the bars, so barproc paints it too.
struct Progress {
  Window main = nullptr;
  Window bars[3] = {};
  Progress() {
    headless::reset();
    g_bar = createsolidbrush(rgb(0, 255, 63));
    WindowClass wc;
    wc.name = "BenchBar";
    wc.proc = &barproc;
    wc.background = stockbrush(StockBrush::white);
    registerclass(wc);
    main = createwindow("BenchBar", "main", kStyleOverlappedWindow, 0, 0, 800, 600);
    showwindow(main, kShowMaximized);
    for (int i = 0; i < 3; ++i) {
      bars[i] = createwindow("BenchBar", "", kStyleChild | kStyleBorder, 100 * i, 500, 95, 19, main, 0);
      showwindow(bars[i], kShowNoActivate);
    }
    // Handles the messages left by creating and showing the windows, so that they are not counted
    // in the timed loops.
    headless::dispatchpending();
  }
  ~Progress() { headless::reset(); }
};

void BM_StatusPumpRepaintsThreeChildren(benchmark::State& state) {
  Progress p;
  Msg m;
  for (auto _ : state) {
    // Each pass marks the three bars for repainting again, then pumps until a peek finds nothing.
    for (Window b : p.bars) invalidaterect(b, nullptr, false);
    while (peekmessage(&m, true)) {
      translatemessage(&m);
      dispatchmessage(&m);
    }
    benchmark::DoNotOptimize(peekmessage(&m, true));
  }
}
BENCHMARK(BM_StatusPumpRepaintsThreeChildren);

void BM_EmptyPeek(benchmark::State& state) {
  Progress p;
  Msg m;
  for (auto _ : state) benchmark::DoNotOptimize(peekmessage(&m, true));
}
BENCHMARK(BM_EmptyPeek);

void BM_TextOutCachedGlyphs(benchmark::State& state) {
  Progress p;
  Dc dc = getdc(p.main);
  Font f = createfont("Arial", 16, 500);
  selectobject(dc, f);
  for (auto _ : state) textout(dc, 8, 12, "Calculating normal equations 32/4096", -1);
  // The font has to leave the device context before it is deleted.
  selectobject(dc, stockfont(StockFont::system));
  deleteobject(f);
}
BENCHMARK(BM_TextOutCachedGlyphs);

void BM_FloodFillCell(benchmark::State& state) {
  Progress p;
  Dc dc = getdc(p.main);
  Brush b = createsolidbrush(rgb(200, 10, 10));
  Brush w = stockbrush(StockBrush::white);
  for (auto _ : state) {
    // The previous pass left the cell in the colour of b, and a surface fill spreads only over
    // kWhite, so the cell is made white again; this is part of the measured time.
    fillrect(dc, Rect{0, 0, 60, 40}, w);
    selectobject(dc, b);
    floodfill(dc, 30, 20, kWhite, FloodType::surface);
  }
  selectobject(dc, w);
  deleteobject(b);
}
BENCHMARK(BM_FloodFillCell);

}  // namespace
