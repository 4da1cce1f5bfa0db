// Benchmarks of the shared data helpers: scanning a large data file, the
// level sort's index sort, and chunked work-file transfers.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/chunkio.h"
#include "data/numeric.h"
#include "data/textscan.h"

namespace {

// A data section of n lines "x, a, n, value" as a survey file holds them.
std::string datalines(int n) {
  std::string text;
  char line[96];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "%12.4f,%12.4f,%12.5f,%12.4f\r\n", i * 0.5, 1.0 + i % 7, 1.0 + i % 6,
                  100.0 + i * 0.01);
    text += line;
  }
  return text;
}

void BM_ScanDataLines(benchmark::State& state) {
  const std::string text = datalines(static_cast<int>(state.range(0)));
  const int end = static_cast<int>(text.size());
  for (auto _ : state) {
    int cur = 0;
    double sum = 0;
    while (cur < end) sum += readfloat(text.data(), cur, end);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScanDataLines)->Arg(50000);

// Pseudodepth keys of a data set with many equal values (levels).
void BM_SortFloatIndex(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::mt19937 rng(7);
  std::vector<float> keys(n);
  for (float& k : keys) k = 0.416f * static_cast<float>(1 + rng() % 40);
  std::vector<float> a(n);
  std::vector<int> perm(n);
  for (auto _ : state) {
    a = keys;
    sortfidx(1, a.data(), perm.data(), n);
    benchmark::DoNotOptimize(perm.data());
  }
}
BENCHMARK(BM_SortFloatIndex)->Arg(15000);

void BM_ChunkWriteRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> data(n, 1.5f), back(n);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kalbench_chunk_" + std::to_string(::getpid()) + ".bin")).string();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb+");
    if (!f) {
      state.SkipWithError("no work file");
      break;
    }
    if (fwritefloats(f, data.data(), n) != n) state.SkipWithError("short write");
    std::rewind(f);
    if (freadfloats(f, back.data(), n) != n) state.SkipWithError("short read");
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(state.iterations() * int64_t{8} * n);
}
BENCHMARK(BM_ChunkWriteRead)->Arg(4 * kChunkFloats + 1000);

}  // namespace
