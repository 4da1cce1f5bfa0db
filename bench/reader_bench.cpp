// Benchmarks of the survey data file reader on files of 15,000 datum points:
// a dipole-dipole line and a general-array file within the electrode
// capacity; and the smallest-electrode-distance search by sorting against
// the pairwise scan it replaces.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data/reader.h"
#include "data/survey.h"
#include "platform/dialogs.h"
#include "state/inversionsettings.h"

namespace {

// A user who answers with the defaults and never waits.
class QuietUi : public ReaderUi {
 public:
  int box(const char*, const char*, unsigned flags) override {
    // Only the button bits of the flags decide the answer: a yes/no question gets No, any other
    // box gets OK.
    return (flags & plat::kMbButtonMask) == plat::kMbYesNo ? plat::kIdNo : plat::kIdOk;
  }
  void drawtext(int, int, const char*, plat::Colour) override {}
  void beep() override {}
  void pause(int) override {}
  int dialog(const char*, plat::DlgProc, plat::LParam) override { return 2; }
  bool savefile(const char*, const std::string&, std::string&) override { return false; }
  void status(const char*) override {}
};

constexpr int kPoints = 15000;

// Dipole-dipole line: 1000 electrodes, a = 1..3, n = 1..6, first 15,000 points.
std::string dipoleline() {
  std::string body;
  int count = 0;
  char line[96];
  // a = 1 and a = 2 give 5,967 + 5,934 = 11,901 points, so the limit is reached at a = 3, n = 4,
  // after 135 positions. The count test stands in all three loops so that they stop exactly there.
  for (int a = 1; a <= 3 && count < kPoints; ++a)
    for (int n = 1; n <= 6 && count < kPoints; ++n)
      for (int f = 0; f + (n + 2) * a < 1000 && count < kPoints; ++f, ++count) {
        std::snprintf(line, sizeof line, "%12.4f,%12.4f,%12.5f,%12.4f\n", 0.5 * f, 0.5 * a, double(n),
                      100.0 + std::sin(f * 0.01) * 20 + n);
        body += line;
      }
  // The header states the number of points, so the body has to be complete before the text is put
  // together.
  return "Dipole-dipole line of 15000 points\n0.5\n3\n" + std::to_string(count) + "\n0\n0\n" + body + "0\n0\n0\n0\n0\n";
}

// General-array file: four-electrode data on 1000 electrodes with topography.
std::string generalfile() {
  std::string body;
  int count = 0;
  char line[160];
  // The outer loop has no limit on a and ends through the count alone: a = 1 gives 7,948 points
  // and a = 2 the rest. kPoints must stay below what 1000 electrodes can supply, or the loop would
  // not end.
  for (int a = 1; count < kPoints; ++a)
    for (int n = 1; n <= 8 && count < kPoints; ++n)
      for (int f = 0; f + (n + 2) * a < 1000 && count < kPoints; ++f, ++count) {
        // The height depends on the electrode number alone, so an electrode shared by many points
        // has the same z in each of them.
        auto z = [](int e) { return 0.01 * e + 0.3 * std::sin(e * 0.05); };
        // For f = 0, a = 2, n = 3 the electrodes are c2 = 0, c1 = 2, p1 = 8, p2 = 10: two pairs of
        // length a with a gap of n * a = 6 between them.
        const int c2 = f, c1 = f + a, p1 = f + (n + 1) * a, p2 = f + (n + 2) * a;
        std::snprintf(line, sizeof line, "4 %.2f %.3f %.2f %.3f %.2f %.3f %.2f %.3f %.4f\n", 0.5 * c1, z(c1), 0.5 * c2,
                      z(c2), 0.5 * p1, z(p1), 0.5 * p2, z(p2), 80.0 + std::cos(f * 0.02) * 10);
        body += line;
      }
  return "General array of 15000 points\n0.5\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n" +
         std::to_string(count) + "\n1\n0\n" + body + "0\n0\n0\n0\n0\n";
}

// The survey arrays are allocated once and filled again by each read, which keeps their allocation
// out of the timing.
struct Setup {
  SurveyData s;
  InversionSettings set;
  QuietUi ui;
  Setup() {
    Capacities cap;
    cap.maxdata = kPoints;
    cap.maxdatamem = 16000;
    cap.maxelec = 2000;
    cap.maxtopo = 2000;
    allocsurvey(s, cap);
    setinvdefaults(set);
  }
  int read(const std::string& text) {
    // The context is new for each read, while the survey and settings it points to carry over from
    // the read before.
    ReadContext ctx;
    ctx.s = &s;
    ctx.set = &set;
    ctx.ui = &ui;
    ctx.batch = 1;
    return kalv5wbuffer(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int64_t>(text.size()), ctx);
  }
};

void readbench(benchmark::State& state, const std::string& text) {
  // Static, so both reader benchmarks share one Setup, made on the first call and ahead of the
  // timed loop.
  static Setup setup;
  for (auto _ : state) {
    const int result = setup.read(text);
    // A read that stops early would look fast, so a result other than 1 or a short count turns the
    // run into an error.
    if (result != 1 || setup.s.mdata != kPoints) state.SkipWithError("the file was not read whole");
    benchmark::DoNotOptimize(setup.s.ares.data());
  }
  state.counters["points"] = setup.s.mdata;
  state.counters["electrodes"] = setup.s.iss;
}

void BM_ReadDipoleDipoleLine(benchmark::State& state) { readbench(state, dipoleline()); }
BENCHMARK(BM_ReadDipoleDipoleLine)->Unit(benchmark::kMillisecond);

void BM_ReadGeneralArray(benchmark::State& state) { readbench(state, generalfile()); }
BENCHMARK(BM_ReadGeneralArray)->Unit(benchmark::kMillisecond);

// The electrode x of 15,000 four-electrode data (60,000 values, 1000 distinct).
std::vector<float> electrodexs() {
  std::vector<float> xs;
  // 7 has no common divisor with 1000, so i * 7 passes through every electrode; i = 0 gives 0,
  // 6.5, 13 and 19.5. Multiples of 0.5 are exact in float, so the smallest non-zero distance is
  // exactly 0.5.
  for (int i = 0; static_cast<int>(xs.size()) < 4 * kPoints; ++i)
    for (int e = 0; e < 4; ++e) xs.push_back(0.5f * static_cast<float>((i * 7 + e * 13) % 1000));
  return xs;
}

void BM_SmallestDistanceSorted(benchmark::State& state) {
  const std::vector<float> xs = electrodexs();
  for (auto _ : state) benchmark::DoNotOptimize(smallestgap(xs.data(), static_cast<int>(xs.size())));
}
BENCHMARK(BM_SmallestDistanceSorted)->Unit(benchmark::kMillisecond);

// Every electrode against every later one, as the distance search was
// first described; kept here only to show what the sort saves.
void BM_SmallestDistancePairwise(benchmark::State& state) {
  const std::vector<float> xs = electrodexs();
  const size_t n = xs.size();
  for (auto _ : state) {
    // Zero means that no distance has been found yet. It cannot be mistaken for a result, because
    // d > 0 passes over pairs at the same x.
    float best = 0;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) {
        const float d = std::fabs(xs[i] - xs[j]);
        if (d > 0 && (best == 0 || d < best)) best = d;
      }
    benchmark::DoNotOptimize(best);
  }
}
// Held to one iteration because 60,000 values make about 1.8 billion pairs.
BENCHMARK(BM_SmallestDistancePairwise)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
