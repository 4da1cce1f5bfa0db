// Benchmarks of the results-file reader's data part: a general-array file of
// as many datum points as a display window holds (its smallest electrode
// distance is the quadratic step of the rules), and the field line of the
// examples, each beside a plain load that converts every number with strtod.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/capacities.h"
#include "display/displaystate.h"
#include "display/readifilei.h"
#include "platform/headless/headless.h"

namespace {

// Four-electrode data on the 151 electrodes of the default capacity, with
// topography, as many as the window's datum capacity.
std::string generalfile(int points) {
  std::string body;
  int count = 0;
  char line[200];
  for (int a = 1; count < points; ++a)
    for (int n = 1; n <= 8 && count < points; ++n)
      for (int f = 0; f + (n + 2) * a <= 150 && count < points; ++f, ++count) {
        auto z = [](int e) { return 0.01 * e + 0.3 * std::sin(e * 0.05); };
        const int c2 = f, c1 = f + a, p1 = f + (n + 1) * a, p2 = f + (n + 2) * a;
        std::snprintf(line, sizeof line, "4 %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", c1 * 2.0, z(c1),
                      c2 * 2.0, z(c2), p1 * 2.0, z(p1), p2 * 2.0, z(p2), 100.0 + 10 * std::sin(0.01 * count));
        body += line;
      }
  return "General array bench\n2.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n" +
         std::to_string(count) + "\n1\n0\n" + body;
}

std::string fieldline() {
  // The examples folder beside this file's folder.
  std::string here = __FILE__;
  here = here.substr(0, here.find_last_of('/'));
  std::ifstream in(here + "/../examples/field-rb2.dat", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void readerrun(benchmark::State& state, const std::string& text) {
  plat::headless::install();
  Capacities cap;
  DisplayWindowState w;
  if (commitdisplaystate(w, cap) != 0) {
    state.SkipWithError("no memory");
    return;
  }
  w.lineh = 14;
  ResultsReadContext ctx;
  for (auto _ : state) {
    w.texty = 8;
    const int rc = readifileibytes(w, ctx, reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<int64_t>(text.size()));
    if (rc != 0 || w.mdata == 0) state.SkipWithError("not read");
    benchmark::DoNotOptimize(w.nelec);
  }
  releasedisplaystate(w);
}

// The plain reference: every number of the text converted with strtod.
void plainrun(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    double sum = 0;
    const char* p = copy.data();
    while (*p) {
      if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
        char* next = nullptr;
        sum += std::strtod(p, &next);
        p = next > p ? next : p + 1;
      } else {
        ++p;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ReadifileiGeneral(benchmark::State& state) { readerrun(state, generalfile(Capacities{}.maxdatamem)); }
void BM_PlainGeneral(benchmark::State& state) { plainrun(state, generalfile(Capacities{}.maxdatamem)); }
void BM_ReadifileiFieldLine(benchmark::State& state) { readerrun(state, fieldline()); }
void BM_PlainFieldLine(benchmark::State& state) { plainrun(state, fieldline()); }

BENCHMARK(BM_ReadifileiGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadifileiFieldLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFieldLine)->Unit(benchmark::kMillisecond);

}  // namespace
