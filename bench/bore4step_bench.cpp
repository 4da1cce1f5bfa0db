// One iteration of the cross-borehole inversion on two boreholes of 16
// electrodes 8 apart with 17 surface electrodes and a conductive block
// between them: the whole iteration (the step with its forward modelling,
// the line search with the Jacobian, the next normal equations) with the
// shares of the forward modelling, the normal equations and the line
// search's pass; and that pass over the Jacobian (in memory, level 2, and in
// row blocks, level 3) beside Eigen's dense matrix-vector product of the same
// Jacobian.
#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchtemp.h"
#include "borecase.h"
#include "eigenreference.h"
#include "benchwindow.h"
#include "borehole/bore4iter.h"
#include "borehole/boreholemodel.h"
#include "borehole/deconbor.h"
#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/survey.h"
#include "invert/iterstep.h"
#include "lsq/workfiles.h"
#include "state/inversionsettings.h"
#include "state/mainframe.h"

namespace {

using borecasebench::BoreCase;
using borecasebench::borecase;

// The run back at the start of its first iteration, with the first Jacobian.
void restart(BoreCase& c) {
  Bore4DriverRun& r = *c.run;
  std::copy(c.model0.begin(), c.model0.end(), r.model.data());
  std::copy(c.calc0.begin(), c.calc0.end(), r.calc.data());
  std::copy(c.resid0.begin(), c.resid0.end(), r.resid.data());
  r.misfit = c.misfit0;
  r.rhscutoff = c.cutoff0;
  r.fmarq = r.set.dampinit;
  r.iter = 0;
  r.road = kRoadEnd;
  r.storage.level = 2;
  r.matrixready = false;
  plat::copyfile(benchtemp::file("gradfirst.dat").c_str(), c.call.jacfile.c_str());
}

void counters(benchmark::State& state, const BoreCase& c) {
  state.counters["data"] = c.run->mdata;
  state.counters["blocks"] = c.run->nblocks;
}

// The whole iteration with the shares of its parts in milliseconds.
void BM_Bore4Iteration(benchmark::State& state) {
  BoreCase& c = borecase();
  Bore4DriverRun& r = *c.run;
  double fwd = 0, normeq = 0, pass = 0;
  int fwdcalls = 0;
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
  };
  boremodellinghook = [&](BoreholeForward& f) {
    const auto t0 = clock::now();
    const int rc = calresisbor(f);
    fwd += ms(t0);
    ++fwdcalls;
    return rc;
  };
  std::vector<float> t(static_cast<size_t>(r.mdata));
  for (auto _ : state) {
    state.PauseTiming();
    restart(c);
    state.ResumeTiming();
    if (bore4step(r) != 0) state.SkipWithError("the step failed");
    auto t0 = clock::now();
    if (bore4nextnormeq(r) != 0) state.SkipWithError("the normal equations failed");
    normeq += ms(t0);
    // The line search's pass, timed on its own beside the step.
    state.PauseTiming();
    JacobianPass p;
    p.jacfile = c.call.jacfile.c_str();
    p.lsqmethod = 2;
    p.mdata = r.mdata;
    p.nblocks = r.nblocks;
    t0 = clock::now();
    jacobianpass(p, c.change.data(), t.data());
    pass += ms(t0);
    state.ResumeTiming();
  }
  boremodellinghook = nullptr;
  const double k = static_cast<double>(state.iterations());
  state.counters["fwd_ms"] = fwd / k;
  state.counters["fwdcalls"] = fwdcalls / k;
  state.counters["normeq_ms"] = normeq / k;
  state.counters["linepass_ms"] = pass / k;
  state.counters["misfit0"] = c.misfit0;
  state.counters["misfit1"] = r.misfit;
  counters(state, c);
}

// The line search's pass over the Jacobian: read whole (level 2) or in row
// blocks of the cross-borehole cap (level 3).
void BM_Bore4LineSearchPass(benchmark::State& state) {
  BoreCase& c = borecase();
  Bore4DriverRun& r = *c.run;
  plat::copyfile(benchtemp::file("gradfirst.dat").c_str(), c.call.jacfile.c_str());
  JacobianPass p;
  p.jacfile = c.call.jacfile.c_str();
  p.lsqmethod = static_cast<int>(state.range(0));
  p.mdata = r.mdata;
  p.nblocks = r.nblocks;
  p.rows = linesearchrows(borebudget(), r.mdata, r.nblocks, r.nblocks / 2);
  std::vector<float> t(static_cast<size_t>(r.mdata));
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  for (auto _ : state) {
    if (jacobianpass(p, c.change.data(), t.data()) != 0) state.SkipWithError("the pass failed");
    benchmark::DoNotOptimize(t.data());
  }
  const double passns = std::chrono::duration<double, std::nano>(clock::now() - t0).count() /
                        static_cast<double>(state.iterations());
  // Eigen's product of the same Jacobian in memory, timed here for the ratio.
  Eigen::Map<const Eigen::MatrixXf> J(c.jacobian.data(), r.mdata, r.nblocks);
  Eigen::Map<const Eigen::VectorXf> x(c.change.data(), r.nblocks);
  Eigen::VectorXf e(r.mdata);
  constexpr int kReps = 200;
  const auto e0 = clock::now();
  for (int k = 0; k < kReps; ++k) {
    e.noalias() = J * x;
    benchmark::DoNotOptimize(e.data());
  }
  const double eigenns = std::chrono::duration<double, std::nano>(clock::now() - e0).count() / kReps;
  state.counters["rows"] = static_cast<double>(p.rows);
  state.counters["ratio_to_eigen"] = eigenns > 0 ? passns / eigenns : 0.0;
  counters(state, c);
}

// Reference: Eigen's dense product of the same Jacobian in memory.
void BM_Bore4EigenJacobianProduct(benchmark::State& state) {
  BoreCase& c = borecase();
  benchref::densejacobianproduct(state, c.jacobian, c.run->mdata, c.run->nblocks, c.change);
  counters(state, c);
}

BENCHMARK(BM_Bore4Iteration)->Name("Bore4Iteration/2x16")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bore4LineSearchPass)->Name("Bore4LineSearchPass/2x16")->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bore4EigenJacobianProduct)->Name("Bore4LineSearchEigenReference/2x16")->Unit(benchmark::kMicrosecond);

}  // namespace
