// Whole runs of deconsip's resistivity stage in a batch job: five iterations
// on a cylinder of 24 electrodes with a conductive outer sector, and on a
// Wenner line of 32 electrodes against the reference model with a resistive
// block. The forward modellings are timed apart (with and without the
// Jacobian); what remains of a run is mostly the right-hand sides, the
// normal equations and the solves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../tests/forward/handlayout.h"
#include "deconsipbench.h"
#include "forward/calresisfem.h"
#include "invert/runmodelling.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/deconsip.h"

namespace {

using deconsipbench::batchcall;
using deconsipbench::RunCase;

void prepare(RunCase& c, const char* name) {
  deconsipbench::prepare(c, name, 30);
  invset.niter = 5;
  invset.rmslimit = 0.1f;
  invset.convlimit = 0.1f;
}

// Wenner data of spacings 1 to 4 (wrapping round a cylinder when wrap), the
// values placeholders until the truth's replace them.
void wenner(SurveyData& s, int electrodes, bool wrap) { deconsipbench::wenner(s, electrodes, wrap, 1.0f); }

// Milliseconds of the modellings with and without the Jacobian.
struct ModelTimes {
  double withjac = 0, without = 0;
  int calls = 0;
  template <class F>
  int time(bool jacobian, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = f();
    (jacobian ? withjac : without) +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++calls;
    return rc;
  }
};

void report(benchmark::State& state, const ModelTimes& t, double totalms, const SurveyData& s, const ModelGeometry& g) {
  const double runs = static_cast<double>(state.iterations());
  state.counters["fwd_jac_ms"] = t.withjac / runs;
  state.counters["fwd_nojac_ms"] = t.without / runs;
  state.counters["rest_ms"] = (totalms - t.withjac - t.without) / runs;
  state.counters["fwdcalls"] = t.calls / runs;
  state.counters["data"] = s.mdata;
  state.counters["blocks"] = g.nblocks;
}

void BM_CylinderRun(benchmark::State& state) {
  RunCase c;
  prepare(c, "SipCylinderBench");
  constexpr int kElectrodes = 24;
  wenner(c.s, kElectrodes, true);
  c.s.cylflag = 1;
  c.s.cylradius = 1.0f;
  c.g.stride = 2 * kElectrodes + 1;
  c.g.nlayers = setmodelcyl(0.5f, 1.025f, c.g.xblockf.data(), c.g.stride, &c.g.nblocks, c.g.nblay.data(),
                            kElectrodes, c.g.zd.data(), 6);
  // The data of the truth: the first run's own modelling.
  sipstages.stages = [&](DriverRun& run) {
    std::vector<float> truth(static_cast<size_t>(run.nblocks), 100.0f);
    for (int b = 0; b < 2 * kElectrodes / 4; ++b) truth[static_cast<size_t>(b)] = 10.0f;
    cylmodelblocks(run, truth.data(), 0, c.s.ares.data());
  };
  deconsip(batchcall(c, "cyl24"));
  sipstages = SipStages{};
  for (int i = 0; i < c.s.mdata; ++i) c.s.ares[static_cast<size_t>(i)] = std::fabs(c.s.ares[static_cast<size_t>(i)]);

  ModelTimes t;
  cylforwardhook = [&](const CylForward& f, const float* resist, float* appres) {
    return t.time(f.jacreq == 1, [&] { return calresfemcyl(f, resist, appres); });
  };
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    deconsip(batchcall(c, "cyl24"));
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  cylforwardhook = nullptr;
  report(state, t, total, c.s, c.g);
}

void BM_SurfaceRun(benchmark::State& state) {
  RunCase c;
  prepare(c, "SipSurfaceBench");
  wenner(c.s, 32, false);
  c.s.tflag = 0;
  // Eight layers 0.5 thick, blocks one electrode interval wide.
  std::vector<float> bottoms;
  std::vector<std::vector<float>> inner;
  for (int k = 1; k <= 8; ++k) {
    bottoms.push_back(0.5f * static_cast<float>(k));
    std::vector<float> edges;
    for (int e = 2; e < 32; ++e) edges.push_back(static_cast<float>(e));
    inner.push_back(edges);
  }
  modeltest::handlayers(c.g, 100, 33.0f, bottoms, inner);
  invset.refmodel = 1;
  invset.refmodfactor = 1.0f;
  invset.incrm = 2;
  sipstages.stages = [&](DriverRun& run) {
    std::vector<float> truth(static_cast<size_t>(run.nblocks), 50.0f);
    for (int k = 2; k < 5; ++k)
      for (int j = 13; j < 18; ++j) truth[static_cast<size_t>(31 * k + j)] = 500.0f;
    int jacreq = 0;
    modelblocks(run, truth.data(), jacreq, c.s.ares.data());
  };
  deconsip(batchcall(c, "line32"));
  sipstages = SipStages{};

  ModelTimes t;
  forwardhook = [&](FwdCall& f) { return t.time(f.jacreq == 1, [&] { return calresisfem(f); }); };
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    deconsip(batchcall(c, "line32"));
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  forwardhook = nullptr;
  report(state, t, total, c.s, c.g);
}

}  // namespace

BENCHMARK(BM_CylinderRun)->Name("SipResistivityStage/cylinder24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfaceRun)->Name("SipResistivityStage/line32")->Unit(benchmark::kMillisecond)->Iterations(1);
