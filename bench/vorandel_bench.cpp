// Benchmark of vorandel's whole run: the eight support files through the program, for 150 electrodes and for this machine's default.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "supportgen/pdgenprogram.h"

namespace {

// Argument: the electrode choice (0 = 150 electrodes), or -1 for the default
// that the program takes from this machine's memory and free disk.
void BM_VorandelRun(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "vorandelbenchXXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const char* old = getenv("KALVORIN_HOME");
  const std::string oldhome = old ? old : "";
  setenv("KALVORIN_HOME", dir.c_str(), 1);
  plat::headless::reset();
  plat::Window w = vorandel::registerclasses() ? vorandel::createmainwindow() : nullptr;
  if (!w) {
    state.SkipWithError("no main window");
  } else {
    plat::headless::dispatchpending();  // the welcome box
    if (state.range(0) >= 0) {
      vorandel::pdgen.choice = static_cast<int>(state.range(0));
      vorandel::pdgen.maxelec = vorandel::electrodechoices[state.range(0)];
    }
    for (auto _ : state) {
      plat::choosemenuitem(w, vorandel::kCmdCalculate);
      plat::headless::dispatchpending();
    }
    state.SetLabel(std::to_string(vorandel::pdgen.maxelec) + " electrodes");
  }
  plat::headless::reset();
  if (old)
    setenv("KALVORIN_HOME", oldhome.c_str(), 1);
  else
    unsetenv("KALVORIN_HOME");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VorandelRun)->Arg(0)->Arg(-1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
