// Whole runs of deconsip's resistivity stage in a batch job: five iterations
// on a cylinder of 24 electrodes with a conductive outer sector, and on a
// Wenner line of 32 electrodes against the reference model with a resistive
// block. The forward modellings are timed apart (with and without the
// Jacobian); what remains of a run is mostly the right-hand sides, the
// normal equations and the solves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../tests/forward/handlayout.h"
#include "benchtemp.h"
#include "benchwindow.h"
#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/survey.h"
#include "forward/calresisfem.h"
#include "frame/mainframe.h"
#include "invert/runmodelling.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/deconsip.h"
#include "state/inversionsettings.h"

namespace {

struct RunCase {
  std::unique_ptr<benchwindow::Window> window;
  SurveyData s;
  ModelGeometry g;
  std::string resultfile;
};

void prepare(RunCase& c, const char* name) {
  setinvdefaults(invset);
  memlimit = int64_t{1} << 34;
  memused = 0;
  c.window = std::make_unique<benchwindow::Window>(name, 1000, 700);
  registerprogressclasses();
  createprogresswindows(c.window->win);
  mainframe.mainwnd = c.window->win;
  mainframe.outputdir = benchtemp::folder() + "/";
  Capacities cap;
  cap.maxdata = cap.maxdatamem = 2000;
  cap.maxtimes = 1;
  allocsurvey(c.s, cap);
  allocmodelgeometry(c.g, 30, 100, 3000);
  invset.niter = 5;
  invset.rmslimit = 0.1f;
  invset.convlimit = 0.1f;
  invset.nodesper = 2;
}

// Wenner data of spacings 1 to 4 over electrodes electrodes (wrapping round a
// cylinder when wrap).
void wenner(SurveyData& s, int electrodes, bool wrap) {
  s.earray = s.earray2 = kWenner;
  s.unitspac = 1.0f;
  s.iss = electrodes;
  s.ntime = 1;
  int m = 0;
  for (int a = 1; a <= 4; ++a)
    for (int x = 1; wrap ? x <= electrodes : x + 3 * a <= electrodes; x += wrap ? a : 1, ++m) {
      s.firstelec[static_cast<size_t>(m)] = x;
      s.spacunits[static_cast<size_t>(m)] = a;
      s.nfac[static_cast<size_t>(m)] = 1;
      s.ares[static_cast<size_t>(m)] = wrap ? -1.0f : 1.0f;  // until the truth's values replace them
    }
  s.mdata = m;
}

InversionRun batchcall(RunCase& c, const std::string& stem) {
  InversionRun call;
  call.data = &c.s;
  call.model = &c.g;
  call.settings = invset;
  call.datafile = benchtemp::file((stem + ".dat").c_str());
  call.jacfile = benchtemp::file("gradarra.dat");
  call.hessfile = benchtemp::file("hessarra.dat");
  call.jacnewfile = benchtemp::file("gradnew.dat");
  c.resultfile = benchtemp::file((stem + ".inv").c_str());
  mainframe.resultfile = c.resultfile;
  call.resultfile = &c.resultfile;
  call.batchjobs = 1;
  call.hwnd = c.window->win;
  call.hdc = c.window->dc;
  return call;
}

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
