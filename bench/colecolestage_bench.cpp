// deconsip's spectral-IP stage in a batch job on data of a homogeneous
// Cole-Cole model (rho0 100, m 0.1, tau 0.5, c 0.45: between the points of
// the trial grid): a Wenner line of 24 electrodes with 4 frequencies and a
// cylinder of 24 electrodes with 2. The stage is timed in two parts, the grid
// (set-up with the DC response and Jacobian, and the 48 trial models) and
// the iterations (to the limit of 9 or the stage's own end), each with the
// share of its complex modellings. Each run checks what it found: the mean
// tau and c of the blocks within 3 % of the truth.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "../tests/forward/handlayout.h"
#include "deconsipbench.h"
#include "sip/colecole.h"
#include "sip/colecoleblock.h"
#include "sip/colecolestage.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/deconsip.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kRho0 = 100.0f, kCharge = 0.1f, kTau = 0.5f, kC = 0.45f;

double msince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

using deconsipbench::batchcall;
using deconsipbench::RunCase;
using deconsipbench::wenner;

void prepare(RunCase& c, const char* name) {
  deconsipbench::prepare(c, name, 60);
  invset.incrm = 2;  // the layout's own layers
  invset.invvariable = 0;
  invset.dataconstr = 0;
  invset.robustmodel = 0;
  invset.showsections = 0;
}

// The spectral data of the homogeneous model at freqs: the components scaled
// as the measured values are to rho0.
void spectral(SurveyData& s, const std::vector<float>& freqs) {
  const size_t m = static_cast<size_t>(s.mdata), nf = freqs.size();
  s.sipform = 1;
  s.nfreq = static_cast<int>(nf);
  s.freq.resize(std::max(s.freq.size(), nf));
  s.sipre.resize(std::max(s.sipre.size(), nf * m));
  s.sipim.resize(std::max(s.sipim.size(), nf * m));
  for (size_t k = 0; k < nf; ++k) {
    s.freq[k] = freqs[k];
    float im = 0, amp = 0, phase = 0, sre = 0, sim = 0;
    const float re = colecole(kRho0, kCharge, kTau, kC, freqs[k], &im, &amp, &phase, &sre, &sim);
    for (size_t i = 0; i < m; ++i) {
      s.sipre[k * m + i] = s.ares[i] * re / kRho0;
      s.sipim[k * m + i] = s.ares[i] * im / kRho0;
    }
  }
}

// Milliseconds of the grid and of the iterations, and of the complex
// modellings within each: from the modelling seam's call before a
// frequency's modelling to the next such call or to the misfit seam's call
// that ends the trial (the Cole-Cole values of the blocks fall in between,
// a negligible part).
struct StageTimes {
  double grid = 0, iterations = 0, gridmodel = 0, itermodel = 0;
  int gridcalls = 0, itercalls = 0, iters = 0;
  bool ingrid = true, open = false;
  Clock::time_point since;
  void close() {
    if (!open) return;
    (ingrid ? gridmodel : itermodel) += msince(since);
    open = false;
  }
  void install() {
    sipmodelhook = [this](int, int) {
      close();
      ++(ingrid ? gridcalls : itercalls);
      open = true;
      since = Clock::now();
      return 0;
    };
    sipmisfithook = [this](int, float rms) {
      close();
      return rms;
    };
  }
};

// The stage in its two parts with the blocks at rho0 and m; false when the
// blocks' mean tau and c miss the truth by more than 3 %.
bool timedstage(DriverRun& run, StageTimes& t) {
  const size_t n = static_cast<size_t>(run.nblocks);
  for (size_t j = 0; j < n; ++j) run.a.model[j] = kRho0;
  if (!commit(run, run.ip.ipchg, n)) return false;
  for (size_t j = 0; j < n; ++j) run.ip.ipchg[j] = kCharge;
  SpectralWork w(run);
  t.ingrid = true;
  auto t0 = Clock::now();
  int step = sipstagesetup(w);
  if (step == kSipGoOn) step = sipgrid(w);
  t.close();
  t.grid += msince(t0);
  t.ingrid = false;
  t0 = Clock::now();
  if (step == kSipGoOn) step = sipprepare(w);
  while (step == kSipGoOn && run.iter < w.limit) step = sipiteration(w);
  t.close();
  t.iterations += msince(t0);
  t.iters += run.iter;
  double lt = 0, lc = 0;
  for (size_t j = 0; j < n; ++j) {
    lt += std::log(w.model()[j]);
    lc += w.model()[n + j];
  }
  sipfinish(w);
  const double tau = std::exp(lt / static_cast<double>(n)), c = lc / static_cast<double>(n);
  return std::fabs(tau - kTau) <= 0.03 * kTau && std::fabs(c - kC) <= 0.03 * kC;
}

void runstage(benchmark::State& state, RunCase& c, const std::string& stem) {
  StageTimes t;
  bool found = true;
  sipstages.stages = [&](DriverRun& run) { found = timedstage(run, t) && found; };
  t.install();
  for (auto _ : state) deconsip(batchcall(c, stem));
  sipstages = SipStages{};
  sipmodelhook = nullptr;
  sipmisfithook = nullptr;
  if (!found) state.SkipWithError("the stage did not recover tau and c within 3 %");
  const double runs = static_cast<double>(state.iterations());
  state.counters["grid_ms"] = t.grid / runs;
  state.counters["grid_model_ms"] = t.gridmodel / runs;
  state.counters["iter_ms"] = t.iterations / runs;
  state.counters["iter_model_ms"] = t.itermodel / runs;
  state.counters["iterations"] = t.iters / runs;
  state.counters["modellings"] = (t.gridcalls + t.itercalls) / runs;
  state.counters["data"] = c.s.mdata;
  state.counters["blocks"] = c.g.nblocks;
}

void BM_SpectralLine(benchmark::State& state) {
  RunCase c;
  prepare(c, "SipSpectralLineBench");
  constexpr int kElectrodes = 24;
  wenner(c.s, kElectrodes, false, kRho0);
  c.s.tflag = 0;
  // Four layers, blocks two electrode intervals wide.
  std::vector<float> edges;
  for (int e = 3; e < kElectrodes; e += 2) edges.push_back(static_cast<float>(e));
  modeltest::handlayers(c.g, 60, static_cast<float>(kElectrodes + 1), {0.5f, 1.05f, 1.66f, 2.33f},
                        {edges, edges, edges, edges});
  spectral(c.s, {0.1f, 0.3f, 1.0f, 3.0f});
  runstage(state, c, "line24");
}

void BM_SpectralCylinder(benchmark::State& state) {
  RunCase c;
  prepare(c, "SipSpectralCylinderBench");
  constexpr int kElectrodes = 24;
  wenner(c.s, kElectrodes, true, 1.0f);
  c.s.cylflag = 1;
  c.s.cylradius = 1.0f;
  const auto rings = [&c] {
    c.g.stride = 2 * kElectrodes + 1;
    c.g.nlayers = setmodelcyl(0.5f, 1.025f, c.g.xblockf.data(), c.g.stride, &c.g.nblocks, c.g.nblay.data(),
                              kElectrodes, c.g.zd.data(), 6);
  };
  rings();
  // The measured values are the run's own modelling of rho0, so that the
  // DC response of the stage equals them.
  std::vector<float> values;
  sipstages.stages = [&](DriverRun& run) {
    std::vector<float> model(static_cast<size_t>(run.nblocks), kRho0);
    values.assign(static_cast<size_t>(run.mdata), 0.0f);
    cylmodelblocks(run, model.data(), 0, values.data());
  };
  deconsip(batchcall(c, "cyl24"));
  sipstages = SipStages{};
  rings();  // a run leaves its marks in the table
  if (values.size() != static_cast<size_t>(c.s.mdata)) {
    state.SkipWithError("the cylinder data could not be modelled");
    return;
  }
  for (size_t i = 0; i < values.size(); ++i) c.s.ares[i] = values[i];
  spectral(c.s, {0.3f, 3.0f});
  runstage(state, c, "cyl24");
}

}  // namespace

BENCHMARK(BM_SpectralLine)->Name("SpectralStage/line24_4freq")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SpectralCylinder)->Name("SpectralStage/cylinder24_2freq")->Unit(benchmark::kMillisecond)->Iterations(1);
