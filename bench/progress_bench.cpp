// Benchmarks of the progress routine: the cost of one showstatus call with
// the three progress windows shown (each call repaints them), and of a pump
// with nothing pending.
#include <benchmark/benchmark.h>

#include "data/progress.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// A maximised main window with the three progress windows shown.
plat::Window setupwindows() {
  plat::headless::reset();
  plat::WindowClass wc;
  wc.name = "ProgressBenchMain";
  wc.proc = &plat::defwindowproc;
  wc.background = plat::stockbrush(plat::StockBrush::white);
  plat::registerclass(wc);
  registerprogressclasses();
  plat::Window main = plat::createwindow("ProgressBenchMain", "main", plat::kStyleOverlappedWindow, plat::kUseDefault,
                                         plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
  plat::showwindow(main, plat::kShowMaximized);
  plat::selectobject(plat::getdc(main), plat::stockfont(plat::StockFont::systemfixed));
  createprogresswindows(main);
  showprogresswindows(true);
  plat::headless::dispatchpending();
  return main;
}

void BM_ShowStatusWithWindows(benchmark::State& state) {
  setupwindows();
  for (auto _ : state) {
    benchmark::DoNotOptimize(showstatus("Calculating Jacobian for iteration 3"));
    // Keep the transcript from growing over the run.
    if (plat::headless::transcript().size() > 10000) plat::headless::cleartranscript();
  }
  destroyprogresswindows();
  plat::headless::reset();
}
BENCHMARK(BM_ShowStatusWithWindows);

void BM_PumpNothingPending(benchmark::State& state) {
  setupwindows();
  for (auto _ : state) benchmark::DoNotOptimize(pumpmsg());
  destroyprogresswindows();
  plat::headless::reset();
}
BENCHMARK(BM_PumpNothingPending);

}  // namespace
