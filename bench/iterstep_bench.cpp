// One resistivity iteration of the surface driver on the 96-electrode
// dipole-dipole line (a to 4, n to 8, 11 layers) of the forward-modelling
// benchmarks, with a conductive body under the middle of the line: the
// whole step with the damping trial and the line search, and its parts, the
// damped solve and the line search's pass over the Jacobian, beside the
// dense matrix-vector product of the same Jacobian by Eigen.
#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "../tests/forward/fdsurvey.h"
#include "../tests/forward/handlayout.h"
#include "benchtemp.h"
#include "eigenreference.h"
#include "benchwindow.h"
#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/survey.h"
#include "frame/mainframe.h"
#include "invert/driverrun.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "lsq/flatfilter.h"
#include "lsq/lsqsolve.h"
#include "lsq/misfit.h"
#include "lsq/normeq.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "state/inversionsettings.h"

namespace {

constexpr int kElectrodes = 96;

struct StepCase {
  std::unique_ptr<benchwindow::Window> window;
  SurveyData s;
  ModelGeometry g;
  std::string resultfile;
  std::unique_ptr<DriverRun> run;
  std::vector<float> model0, calc0, jacobian, change;
  float rms0 = 0, fmarq0 = 0;
};

// The body of the forward-modelling benchmark, block by block from the
// block's centre (x from electrode 1, depth, unit spacings).
float truth(float x, float z) {
  return x > kElectrodes / 2 - 4 && x < kElectrodes / 2 + 4 && z > 1 && z < 3 ? 10.0f : 100.0f * (1.0f + 0.1f * z);
}

StepCase& stepcase() {
  static std::unique_ptr<StepCase> slot;
  if (slot) return *slot;
  slot = std::make_unique<StepCase>();
  StepCase& c = *slot;
  setinvdefaults(invset);
  memlimit = int64_t{1} << 34;
  memused = 0;
  c.window = std::make_unique<benchwindow::Window>("IterStepBench", 1000, 700);
  registerprogressclasses();
  createprogresswindows(c.window->win);
  mainframe.mainwnd = c.window->win;
  mainframe.outputdir = benchtemp::folder() + "/";

  // The line and its data points.
  Capacities cap;
  cap.maxdata = cap.maxdatamem = 4000;
  cap.maxtimes = 1;
  allocsurvey(c.s, cap);
  const std::vector<fdsurvey::Datum> data = fdsurvey::alllevels(kDipoleDipole, kElectrodes, 4, 8);
  c.s.earray = c.s.earray2 = kDipoleDipole;
  c.s.unitspac = 1.0f;
  c.s.iss = kElectrodes;
  c.s.mdata = static_cast<int>(data.size());
  c.s.ntime = 1;
  for (size_t i = 0; i < data.size(); ++i) {
    c.s.firstelec[i] = data[i].e;
    c.s.spacunits[i] = data[i].a;
    c.s.nfac[i] = data[i].n;
    c.s.ares[i] = 100.0f;
  }

  // 11 layers, the first 0.5 thick and each next 10 % thicker; blocks one
  // electrode interval wide in the top four, two in the next four, four below.
  allocmodelgeometry(c.g, 12, 150, 1000);
  std::vector<float> bottoms;
  std::vector<std::vector<float>> inner;
  float z = 0, t = 0.5f;
  for (int k = 1; k <= 11; ++k, t *= 1.1f) {
    bottoms.push_back(z += t);
    const int width = k <= 4 ? 1 : k <= 8 ? 2 : 4;
    std::vector<float> b;
    for (int e = 1 + width; e < kElectrodes; e += width) b.push_back(static_cast<float>(e));
    inner.push_back(b);
  }
  modeltest::handlayers(c.g, 100, 200.0f, bottoms, inner);

  InversionRun call;
  call.data = &c.s;
  call.model = &c.g;
  call.settings = invset;
  call.datafile = benchtemp::file("line96.dat");
  call.jacfile = benchtemp::file("gradarra.dat");
  call.hessfile = benchtemp::file("hessarra.dat");
  call.jacnewfile = benchtemp::file("gradnew.dat");
  c.resultfile = benchtemp::file("line96.inv");
  call.resultfile = &c.resultfile;
  call.batchjobs = 2;
  call.hwnd = c.window->win;
  call.hdc = c.window->dc;
  c.run = std::make_unique<DriverRun>(DriverKind::resistivity, call);
  DriverRun& run = *c.run;
  driverentry(run);
  if (driversetup(run) != 0) return c;
  findsepmax(run);
  run.set.optdamp = 1;  // the damping trial in every iteration

  // Data modelled from the body, the homogeneous start, its Jacobian, the
  // flatness filter, the right-hand side and the normal equations in memory.
  const int n = run.nblocks, m = run.mdata;
  std::vector<float> blocks(static_cast<size_t>(n));
  int b = 0;
  for (int k = 1; k <= c.g.nlayers; ++k)
    for (int j = 1; j <= c.g.nblay[static_cast<size_t>(k - 1)]; ++j, ++b) {
      const float x0 = std::max(c.g.xblockf[static_cast<size_t>(cmidx(j, k, c.g.stride))], 1.0f);
      const float x1 = std::min(c.g.xblockf[static_cast<size_t>(cmidx(j + 1, k, c.g.stride))], 96.0f);
      blocks[static_cast<size_t>(b)] = truth(0.5f * (x0 + x1) - 1.0f, 0.5f * (c.g.zd[k - 1] + c.g.zd[k]));
    }
  int jacreq = 0;
  modelblocks(run, blocks.data(), jacreq, c.s.ares.data());
  homogeneousstart(run);
  std::vector<float> modelled(static_cast<size_t>(m));
  jacreq = 1;
  modelblocks(run, run.a.model.data(), jacreq, modelled.data());
  run.rmslog = calrms(nullptr, 0, run.meanabs, m, run.a.resid.data(), c.s.ares.data(), run.a.calc.data(),
                      &run.rmspercent);
  int fcap = 6 * n;
  flatfil(0, nullptr, nullptr, 0.0f, 0, 1, c.g.xblock.data(), c.g.nblay.data(), run.a.filterval.data(),
          run.a.filterrow.data(), run.a.filtercol.data(), n, c.g.zd.data(), run.nlayers, run.set.vhratio,
          run.layerstride, &fcap);
  calrhs(nullptr, 0.0f, 0, run.call.jacfile.c_str(), n, m, nullptr, run.a.resid.data(), run.a.rhs.data(),
         int64_t{1} << 30);
  c.jacobian.resize(static_cast<size_t>(n) * static_cast<size_t>(m));
  loadjacob(run.call.jacfile.c_str(), c.jacobian.data(), m, n);
  run.lsqmethod = 1;
  std::vector<double> matrix(static_cast<size_t>(n) * (n + 1) / 2 + 1);
  calnormeq(nullptr, 0, matrix.data(), n, c.jacobian.data(), m, run.call.hessfile.c_str());
  c.model0.assign(run.a.model.data(), run.a.model.data() + n);
  c.calc0.assign(run.a.calc.data(), run.a.calc.data() + m);
  c.rms0 = run.rmslog;
  c.fmarq0 = run.fmarq;
  c.change.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) c.change[static_cast<size_t>(i)] = 0.3f * std::sin(0.37f * static_cast<float>(i));
  return c;
}

// The run back at the start of its first iteration (the step reads the
// normal equations again from the HessianFile).
void restart(StepCase& c) {
  DriverRun& run = *c.run;
  std::copy(c.model0.begin(), c.model0.end(), run.a.model.data());
  std::copy(c.calc0.begin(), c.calc0.end(), run.a.calc.data());
  run.rmslog = c.rms0;
  run.fmarq = c.fmarq0;
  run.dampfloor = run.set.dampmin;
  run.iter = 0;
  run.road = kRoadEnd;
  release(run, run.a.normeq);
}

void counters(benchmark::State& state, const StepCase& c) {
  state.counters["data"] = c.run->mdata;
  state.counters["blocks"] = c.run->nblocks;
}

// The whole step; the forward modelling calls are timed in order: the new
// model, the trial model, (the shortened step,) the line search's model.
void BM_IterationStep(benchmark::State& state) {
  StepCase& c = stepcase();
  std::vector<double> calls;
  size_t at = 0;
  forwardhook = [&](FwdCall& f) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = calresis(f);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (at >= calls.size()) calls.push_back(0);
    calls[at++] += ms;
    return rc;
  };
  for (auto _ : state) {
    state.PauseTiming();
    restart(c);
    at = 0;
    state.ResumeTiming();
    if (iterationstep(*c.run) != 0) state.SkipWithError("the step failed");
  }
  forwardhook = nullptr;
  double total = 0;
  for (size_t k = 0; k < calls.size(); ++k) {
    const double avg = calls[k] / static_cast<double>(state.iterations());
    state.counters["fwd" + std::to_string(k) + "_ms"] = avg;
    total += avg;
  }
  state.counters["fwd_ms"] = total;
  state.counters["fwdcalls"] = static_cast<double>(calls.size());
  state.counters["rms0"] = c.rms0;
  state.counters["rms1"] = c.run->rmslog;
  counters(state, c);
}

// One damped solve as the step does it: the normal equations read from the
// HessianFile and solved in memory.
void BM_StepSolve(benchmark::State& state) {
  StepCase& c = stepcase();
  DriverRun& run = *c.run;
  const int n = run.nblocks;
  std::vector<double> matrix(static_cast<size_t>(n) * (n + 1) / 2 + 1);
  std::vector<float> dx(static_cast<size_t>(n));
  for (auto _ : state) {
    loadhess(run.call.hessfile.c_str(), matrix.data(), n);
    LsqSystem s;
    s.n = n;
    s.fmarq = run.fmarq;
    s.matrix = matrix.data();
    s.rhs = run.a.rhs.data();
    s.dx = dx.data();
    s.fval = run.a.filterval.data();
    s.frow = run.a.filterrow.data();
    s.fcol = run.a.filtercol.data();
    s.model = c.model0.data();
    if (lsqsolve(s, LsqIncomplete{}) != 0) state.SkipWithError("lsqsolve failed");
  }
  counters(state, c);
}

// The line search's pass over the Jacobian: read whole (storage level 1) or
// in blocks of rows (level 3, the budget of the run).
void BM_LineSearchPass(benchmark::State& state) {
  StepCase& c = stepcase();
  DriverRun& run = *c.run;
  run.lsqmethod = static_cast<int>(state.range(0));
  std::vector<float> t(static_cast<size_t>(run.mdata));
  for (auto _ : state) {
    if (jacobianproduct(run, c.change.data(), t.data()) != 0) state.SkipWithError("the pass failed");
    benchmark::DoNotOptimize(t.data());
  }
  run.lsqmethod = 1;
  counters(state, c);
}

// Reference: Eigen's dense product of the same Jacobian in memory.
void BM_EigenJacobianProduct(benchmark::State& state) {
  StepCase& c = stepcase();
  benchref::densejacobianproduct(state, c.jacobian, c.run->mdata, c.run->nblocks, c.change);
  counters(state, c);
}

BENCHMARK(BM_IterationStep)->Name("IterationStep/96")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StepSolve)->Name("IterationStepSolve/96")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineSearchPass)->Name("LineSearchPass/96")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenJacobianProduct)->Name("LineSearchEigenReference/96")->Unit(benchmark::kMillisecond);

}  // namespace
