// Benchmarks of the support-file generator: one whole file for 150 electrodes.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "supportgen/supportgen.h"

namespace {

// One support file (argument: its index in the generator's order, 0 =
// "gradwen.10") for 150 electrodes, written into a temporary folder.
void BM_SupportFile150(benchmark::State& state) {
  const PdgenFileSpec& spec = pdgenfiles[state.range(0)];
  std::string dir = (std::filesystem::temp_directory_path() / "pdbenchXXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::vector<double> nodes(kGaussTableSize), weights(kGaussTableSize);
  gausstab(nodes.data(), weights.data());
  for (auto _ : state) {
    if (pdgenonefile(spec, dir, 150, nodes.data(), weights.data(), {}) != kPdgenOk) {
      state.SkipWithError("file not written");
      break;
    }
  }
  state.SetLabel(spec.name);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SupportFile150)->DenseRange(0, kPdgenFileCount - 1)->Unit(benchmark::kMillisecond);

// The point sensitivity alone, the inner cost of every block.
void BM_Halfsens(benchmark::State& state) {
  double x = 0.37;
  for (auto _ : state) {
    benchmark::DoNotOptimize(halfsens(x, 2.5, 7.0));
    x += 1e-9;
  }
}
BENCHMARK(BM_Halfsens);

}  // namespace
