// Five iterations of the cross-borehole inversion of a conductive block
// between two boreholes of 24 electrodes under 25 surface electrodes (576
// pole-pole data), on one thread and on all: the whole batch run of
// deconbor4 with its wall time and the time of its forward modellings (those
// of the steps, those of the line search with their Jacobian, and the
// set-up's) beside the Eigen SimplicialLLT route on the same systems; and the
// same five iterations taken step by step, which gives the normal equations
// their share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "benchtemp.h"
#include "benchthreads.h"
#include "benchwindow.h"
#include "borebenchset.h"
#include "boreeigen.h"
#include "eigenreference.h"
#include "borehole/bore4iter.h"
#include "borehole/calresisbor.h"
#include "borehole/deconbor.h"
#include "borehole/deconbor4.h"
#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

namespace {

constexpr int kSurface = 25, kDepth = 24, kIterations = 5;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct RunCase {
  std::unique_ptr<benchwindow::Window> window;
  SurveyData s;
  std::string resultfile;
};

void settings() {
  setinvdefaults(invset);
  invset.nodesper = 2;
  invset.niter = kIterations;
  invset.convlimit = -1000.0f;  // no convergence stop: all five iterations run
}

InversionRun callof(RunCase& c) {
  return borebench::batchcall(c.s, c.resultfile, "bore5.inv", c.window->win, c.window->dc);
}

// The set with the data of the block, made once.
RunCase& runcase() {
  static std::unique_ptr<RunCase> slot;
  if (slot) return *slot;
  slot = std::make_unique<RunCase>();
  RunCase& c = *slot;
  settings();
  memlimit = int64_t{1} << 34;
  memused = 0;
  messpdelay = 1;
  c.window = std::make_unique<benchwindow::Window>("Bore4RunBench", 1000, 700);
  registerprogressclasses();
  createprogresswindows(c.window->win);
  mainframe.mainwnd = c.window->win;
  plat::headless::setforeground(c.window->win);
  Capacities cap;
  cap.maxdata = cap.maxdatamem = 4000;
  cap.maxtimes = 1;
  allocsurvey(c.s, cap);
  borebench::twoboreholes(c.s, kSurface, kDepth, 6.0f, 18.0f);
  InversionRun call = callof(c);
  Bore4DriverRun r(call);
  borebench::layout(r);
  borebench::blockdata(r, c.s, 10.0f, 14.0f, 8.0f, 16.0f);
  return c;
}

// Forward modellings timed by kind: the first with a Jacobian is the
// set-up's, the later ones with a Jacobian the line search's. Beside each,
// the Eigen SimplicialLLT route on the same systems (factorisations and unit
// sources, the wavenumbers shared among the same threads) is timed apart
// when asked (reference).
struct ModellingClock {
  double setup = 0, step = 0, linesearch = 0, eigen = 0;
  double aside = 0;  // the reference's whole time, assembly included, inside the run
  int calls = 0, jacobians = 0, threads = 1;
  bool reference = false;
  void install() {
    boremodellinghook = [this](BoreholeForward& f) {
      const bool jacobian = f.jacreq != 0;
      const auto t0 = Clock::now();
      const int rc = calresisbor(f);
      const double t = seconds(t0);
      ++calls;
      if (!jacobian) step += t;
      else if (jacobians++ == 0) setup += t;
      else linesearch += t;
      if (!reference) return rc;
      const auto a0 = Clock::now();
      BoreholeForward same = f;
      same.jacreq = jacobian ? 1 : 0;
      const boreeigen::Systems sys = boreeigen::systemsof(same);
      const auto e0 = Clock::now();
      benchref::eigenroute(sys.matrices, sys.sources, threads);
      eigen += seconds(e0);
      aside += seconds(a0);
      return rc;
    };
  }
  ~ModellingClock() { boremodellinghook = nullptr; }
};

void counters(benchmark::State& state, const RunCase& c, const ModellingClock& mc) {
  const double k = static_cast<double>(state.iterations());
  state.counters["data"] = c.s.mdata;
  state.counters["blocks"] = boreholemodel.nblocks;
  state.counters["fwd_setup_s"] = mc.setup / k;
  state.counters["fwd_step_s"] = mc.step / k;
  state.counters["fwd_linesearch_s"] = mc.linesearch / k;
  state.counters["fwd_s"] = (mc.setup + mc.step + mc.linesearch) / k;
  state.counters["eigen_route_s"] = mc.eigen / k;
  state.counters["fwdcalls"] = mc.calls / k;
  state.counters["threads"] = mc.threads;
}

// The whole batch run of deconbor4.
void BM_Bore4Run(benchmark::State& state) {
  RunCase& c = runcase();
  const benchthreads::Threads threads(state.range(0));
  ModellingClock mc;
  mc.threads = threads.n;
  mc.reference = true;
  double wall = 0;
  float misfit = 0;
  for (auto _ : state) {
    settings();
    InversionRun call = callof(c);
    call.finalrms = &misfit;
    mc.install();
    const auto t0 = Clock::now();
    deconbor4(call);
    wall += seconds(t0);
  }
  const double k = static_cast<double>(state.iterations());
  state.counters["wall_s"] = (wall - mc.aside) / k;  // less the reference run inside it
  state.counters["misfit_percent"] = 100.0 * misfit;
  counters(state, c, mc);
}

// The same iterations step by step (the driver's loop: the first normal
// equations, then each step with its line search, the end of the iteration
// and the next normal equations).
void BM_Bore4RunSteps(benchmark::State& state) {
  RunCase& c = runcase();
  const benchthreads::Threads threads(state.range(0));
  ModellingClock mc;
  mc.threads = threads.n;
  double normeq = 0, steps = 0, ends = 0, wall = 0;
  int done = 0;
  for (auto _ : state) {
    settings();
    InversionRun call = callof(c);
    std::fclose(std::fopen(c.resultfile.c_str(), "w"));
    Bore4DriverRun r(call);
    borebench::layout(r);
    mc.install();
    const auto t0 = Clock::now();
    startmodel(r);
    firstmodelling(r, r.jacobian, true);
    storageandfilter(r);
    bore4arrays(r);
    r.resultpath = c.resultfile;
    auto t = Clock::now();
    if (bore4firstnormeq(r) != 0) state.SkipWithError("the first normal equations failed");
    normeq += seconds(t);
    while (r.iter < kIterations) {
      t = Clock::now();
      if (bore4step(r) != 0) state.SkipWithError("the step failed");
      steps += seconds(t);
      t = Clock::now();
      if (bore4enditeration(r) != 0) state.SkipWithError("the end of the iteration failed");
      ends += seconds(t);
      if (r.iter >= kIterations) break;
      t = Clock::now();
      if (bore4nextnormeq(r) != 0) state.SkipWithError("the next normal equations failed");
      normeq += seconds(t);
    }
    wall += seconds(t0);
    done = r.iter;
  }
  const double k = static_cast<double>(state.iterations());
  state.counters["wall_s"] = wall / k;
  state.counters["normeq_s"] = normeq / k;
  state.counters["steps_s"] = steps / k;
  state.counters["enditer_s"] = ends / k;
  state.counters["iterations"] = done;
  counters(state, c, mc);
}

// On one thread and on all (0).
BENCHMARK(BM_Bore4Run)->Name("Bore4Run/2x24/5iter")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Bore4RunSteps)->Name("Bore4RunSteps/2x24/5iter")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
