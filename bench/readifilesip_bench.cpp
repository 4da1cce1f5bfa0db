// Benchmark of the cylinder window's results-file reader on a dipole-dipole
// file of 15,000 datum points and 25 iterations written by the results
// writer, beside a plain scan that converts the same numbers with strtof.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "cyldisplay/readifilesip.h"
#include "data/numeric.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "invert/resultsfile.h"
#include "platform/headless/headless.h"

namespace {

constexpr int kPoints = 15000;
constexpr int kIterations = 25;

// Both the survey that is written and the window state that reads it back are sized from these
// values.
Capacities benchcapacity() {
  Capacities cap;
  cap.maxdata = kPoints;
  cap.maxdatamem = kPoints;
  cap.maxelec = 1000;
  cap.maxtopo = 1000;
  cap.maxlev = 150;
  return cap;
}

// Dipole-dipole line of 1000 electrodes (a = 1..3, n = 1..6), six layers of
// 200 blocks, 25 iteration blocks; the file's text.
std::string dipolefile() {
  SurveyData s;
  ModelGeometry g;
  const Capacities cap = benchcapacity();
  // An empty text stands for failure; the reader benchmark tests for it and reports an error.
  if (allocsurvey(s, cap) != 0 || allocmodelgeometry(g, 6, cap.maxelec, cap.maxdata) != 0) return {};
  std::snprintf(s.title, sizeof s.title, "Dipole-dipole line of 15000 points");
  s.earray = s.earray2 = kDipoleDipole;
  s.unitspac = 0.5f;
  s.xfirst = 0;
  s.ntime = 1;
  int count = 0;
  // These ranges offer 17,802 positions, so the limit ends the loops and count is exactly kPoints,
  // the number the reader's result is checked against. Electrodes count from 1 here, hence the <=
  // 1000.
  for (int a = 1; a <= 3 && count < kPoints; ++a)
    for (int n = 1; n <= 6 && count < kPoints; ++n)
      for (int f = 1; f + (n + 2) * a <= 1000 && count < kPoints; ++f, ++count) {
        const size_t d = static_cast<size_t>(count);
        s.firstelec[d] = f;
        s.spacunits[d] = a;
        s.nfac[d] = static_cast<float>(n);
        s.ares[d] = 100.0f + 20.0f * std::sin(0.01f * static_cast<float>(f)) + static_cast<float>(n);
      }
  s.mdata = count;
  g.nlayers = 6;
  // xblock is shared out as six rows of equal length, one per layer, and cmidx finds the entry for
  // block j of layer l.
  g.stride = g.xbmax / 6;
  g.nblocks = 0;
  for (int l = 1; l <= 6; ++l) {
    g.nblay[static_cast<size_t>(l - 1)] = 200;
    g.nblocks += 200;
    // Entries 2 to 200 run from 5 to 995 in steps of five, the same in each layer; entry 1 keeps
    // what the allocation left.
    for (int j = 2; j <= 200; ++j) g.xblock[static_cast<size_t>(cmidx(j, l, g.stride))] = 5 * (j - 1);
    // The depths are 1, 3, 6, 10, 15 and 21, so each layer is one unit thicker than the one above.
    g.zd[static_cast<size_t>(l)] = 0.5f * static_cast<float>(l * (l + 1));
  }
  const std::string path = (std::filesystem::temp_directory_path() / "readifilesip_bench.inv").string();
  // Opening for writing and closing at once leaves an empty file, so nothing from an earlier run
  // remains when the writer is given the path.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fclose(f);
  PrintResCall c;
  c.path = path.c_str();
  c.s = &s;
  c.g = &g;
  c.rms = 0.05f;
  // The first call carries no iteration, model or calculated values and has to come before the
  // iteration blocks, which follow in rising order.
  printres(c);
  std::vector<float> model(static_cast<size_t>(g.nblocks)), calc(static_cast<size_t>(count));
  for (int it = 1; it <= kIterations; ++it) {
    for (size_t b = 0; b < model.size(); ++b) model[b] = 50.0f + static_cast<float>(b % 97) + it;
    // The calculated values move away from the data by 0.1 % per iteration: 120 becomes 120.12 in
    // the first and 123 in the last.
    for (size_t d = 0; d < calc.size(); ++d) calc[d] = s.ares[d] * (1.0f + 0.001f * static_cast<float>(it));
    // Each block starts from a copy of the first call, so path, survey, geometry and rms stay the
    // same and only the iteration's own fields change.
    PrintResCall b = c;
    b.iteration = it;
    b.model = model.data();
    b.calc = calc.data();
    printres(b);
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path.c_str());
  return ss.str();
}

const std::string& text() {
  // The file is made on first use and kept, so both benchmarks work on the same bytes.
  static const std::string t = dipolefile();
  return t;
}

void BM_ReadifilesipDipole25(benchmark::State& state) {
  plat::headless::install();
  CylDisplayState w;
  // Testing the text first builds it ahead of the timed loop, and if it is empty no window state
  // is committed that would need releasing.
  if (text().empty() || commitcylstate(w, benchcapacity()) != 0) {
    state.SkipWithError("no file or no memory");
    return;
  }
  w.lineh = 14;
  CylReadContext ctx;
  for (auto _ : state) {
    // Set back before each read so that every pass starts from the same value.
    w.texty = 8;
    const int rc = readifilesipbytes(w, ctx, reinterpret_cast<const unsigned char*>(text().data()),
                                     static_cast<int64_t>(text().size()));
    if (rc != 0 || w.mdata != kPoints || w.nitfile != kIterations) state.SkipWithError("not read");
    benchmark::DoNotOptimize(w.rmsiter.data());
  }
  state.counters["bytes"] = static_cast<double>(text().size());
  releasecylstate(w);
}

// The plain reference: every number of the text converted with strtof.
void BM_PlainScanDipole25(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<char> copy(text().begin(), text().end());
    // The closing zero byte ends the scan loop and keeps strtof from running past the copy. The
    // copy is part of the timed work.
    copy.push_back(0);
    float sum = 0;
    const char* p = copy.data();
    while (*p) {
      if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
        char* next = nullptr;
        sum += std::strtof(p, &next);
        // A lone sign, as in "Dipole-dipole", converts nothing and leaves next at p; stepping one
        // character on keeps the loop from standing still.
        p = next > p ? next : p + 1;
      } else {
        ++p;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_ReadifilesipDipole25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScanDipole25)->Unit(benchmark::kMillisecond);

}  // namespace
