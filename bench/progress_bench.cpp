// Benchmarks of the progress routine: the cost of one showstatus call with
// the three progress windows shown (each call repaints them), and of a pump
// with nothing pending; headless, and on a display that composes and shows
// the main window's picture as the SDL2 backend does; and showstatus with the
// headless echo off, on a terminal and in a log.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/progress.h"
#include "platform/headless/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// The main window as the display's own window; the layer's picture is
// copied out at most every 15 ms on the layer's clock, like the SDL2 backend.
class PresentingDisplay : public plat::headless::HeadlessBackend {
 public:
  bool nativeframe() const override { return true; }
  bool wantpresent(uint32_t now) override {
    if (presented_ && now - last_ < 15) return false;
    presented_ = true;
    last_ = now;
    return true;
  }
  void present(const uint32_t* pixels, int width, int height) override {
    window_.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  }

 private:
  bool presented_ = false;
  uint32_t last_ = 0;
  std::vector<uint32_t> window_;
};

// A maximised main window with the three progress windows shown.
plat::Window setupwindows(bool display) {
  plat::headless::reset();
  if (display) plat::installbackend(new PresentingDisplay);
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
  setupwindows(state.range(0) != 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(showstatus("Calculating Jacobian for iteration 3"));
    // Keep the transcript from growing over the run.
    if (plat::headless::transcript().size() > 10000) plat::headless::cleartranscript();
  }
  destroyprogresswindows();
  plat::headless::reset();
}
BENCHMARK(BM_ShowStatusWithWindows)->ArgName("display")->Arg(0)->Arg(1);

// showstatus with the echo of a run without a screen: 0 off, 1 on a terminal
// (rewritten at most every 100 ms), 2 in a log (written when its words
// change). The texts count up as a computation's do; the echo writes to
// /dev/null.
void BM_ShowStatusEcho(benchmark::State& state) {
  setupwindows(false);
  const int fd = open("/dev/null", O_WRONLY);
  const plat::headless::EchoMode modes[] = {plat::headless::EchoMode::off, plat::headless::EchoMode::terminal,
                                            plat::headless::EchoMode::log};
  plat::headless::echoto(fd, modes[state.range(0)]);
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i)
    texts.push_back("Finite-Element Modelling - " + std::to_string(i / 10) + "." + std::to_string(i % 10) +
                    "% completed S");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(showstatus(texts[i].c_str()));
    if (++i == texts.size()) i = 0;
    if (plat::headless::transcript().size() > 10000) plat::headless::cleartranscript();
  }
  plat::headless::echoto(-1, plat::headless::EchoMode::off);
  close(fd);
  destroyprogresswindows();
  plat::headless::reset();
}
BENCHMARK(BM_ShowStatusEcho)->ArgName("echo")->Arg(0)->Arg(1)->Arg(2);

void BM_PumpNothingPending(benchmark::State& state) {
  setupwindows(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(pumpmsg());
  destroyprogresswindows();
  plat::headless::reset();
}
BENCHMARK(BM_PumpNothingPending)->ArgName("display")->Arg(0)->Arg(1);

}  // namespace
