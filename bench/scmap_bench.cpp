// The Schwarz-Christoffel map of long survey lines: the fit (fitsc) and the
// shift table of the distorted mesh (invscelec, 30 layers) for 500 and 2,000
// topography points with an electrode on every point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "forward/scmap.h"
#include "forward/topoprep.h"
#include "platform/headless/headless.h"

namespace {

// wx and wy are the ground points; x, ang, side, ax and ay come from the fit; elec holds the
// transformed electrodes in the order of wx, and zd the layer boundaries.
struct Line {
  std::vector<float> wx, wy, x, ang, elec, zd;
  std::vector<double> side;
  float ax = 0, ay = 0, sfac = 0;
  int n() const { return static_cast<int>(wx.size()); }
};

// Rolling ground every unit spacing, trend removed, last point first; the
// map fitted and every electrode (one per point) transformed.
Line& line(int n) {
  // Kept by point count, so invscelec reuses the line that fitsc was timed on and its setup fit
  // stays out of the timing.
  static std::map<int, std::unique_ptr<Line>> cache;
  auto& slot = cache[n];
  if (slot) return *slot;
  plat::headless::reset();
  slot = std::make_unique<Line>();
  Line& l = *slot;
  for (int i = n - 1; i >= 0; --i) {
    const float x = static_cast<float>(i);
    l.wx.push_back(x);
    l.wy.push_back(0.02f * x + 2.5f * std::sin(x / 17.0f) + 0.8f * std::sin(x / 3.1f) + 0.3f * std::cos(x / 1.3f));
  }
  float s = 0, X = 0, Z = 0, theta = 0;
  // The slope b and the value s found here are what remtrend takes out, with the same trend kind;
  // this must precede fitsc, which works on the changed points.
  const float b = fittrend(l.wx.data(), l.wy.data(), n, s, kTrendLine);
  remtrend(0, X, Z, theta, b, l.wx.data(), l.wy.data(), n, s, kTrendLine);
  l.x.resize(n);
  l.ang.resize(n);
  // One side for each pair of neighbouring points, hence n - 1.
  l.side.resize(n - 1);
  fitsc(l.wx.data(), l.wy.data(), l.x.data(), l.ang.data(), l.ax, l.ay, n, l.side.data());
  for (int i = 0; i < n; ++i)
    l.elec.push_back(mapsc(l.wx[i], l.x.data(), l.wx.data(), l.wy.data(), l.ang.data(), l.ax, l.ay, n));
  // The n - 1 unit spacings divided by the length the electrodes cover after the transform.
  l.sfac = (n - 1) / (l.elec.back() - l.elec.front());
  l.zd.push_back(0.0f);
  // Each layer is 10 % thicker than the last: 0, 0.5, 1.05, 1.655 and so on, 31 boundaries for 30
  // layers.
  for (int j = 1; j <= 30; ++j) l.zd.push_back(l.zd.back() + 0.5f * std::pow(1.1f, static_cast<float>(j - 1)));
  return l;
}

void BM_fitsc(benchmark::State& state) {
  Line& l = line(static_cast<int>(state.range(0)));
  // The timed fit writes to its own arrays, so the cached line stays as it was.
  std::vector<float> x(l.n()), ang(l.n());
  std::vector<double> side(l.n() - 1);
  float ax = 0, ay = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fitsc(l.wx.data(), l.wy.data(), x.data(), ang.data(), ax, ay, l.n(), side.data()));
  }
}
BENCHMARK(BM_fitsc)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_invscelec(benchmark::State& state) {
  Line& l = line(static_cast<int>(state.range(0)));
  const int iss = l.n(), layers = static_cast<int>(l.zd.size()) - 1;
  // One value per electrode and boundary, the surface included: 2,000 * 31 = 62,000 for the longer
  // line.
  std::vector<float> shift(static_cast<size_t>(iss) * (layers + 1));
  for (auto _ : state) {
    invscelec(l.sfac, iss, 1.0f, l.elec.data(), layers, l.zd.data(), shift.data(), l.x.data(), l.wx.data(),
              l.wy.data(), l.ang.data(), l.ax, l.ay, l.n());
    benchmark::DoNotOptimize(shift.data());
    plat::headless::cleartranscript();
  }
}
BENCHMARK(BM_invscelec)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
