// The IP step of the cross-borehole inversion on the benchmarks' two
// boreholes with a conductive, chargeable block between them: a run of 5
// iterations with the IP step's share of the time, and the IP Jacobian of
// that case built with the whole Jacobian in memory beside the streamed one
// (64 block rows at a time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "borecase.h"
#include "invert/driverrun.h"
#include "invert/ipjacobian.h"
#include "invert/iterstep.h"

namespace {

using borecasebench::BoreCase;
using borecasebench::borecase;

constexpr int kIterations = 5;

BoreCase& ipcase() { return borecase("Bore4IpStepBench", true); }

// A run of kIterations iterations from the start model (the step, the IP
// step, the next normal equations), with the IP step's share of the time.
void BM_Bore4IpRun(benchmark::State& state) {
  BoreCase& c = ipcase();
  Bore4DriverRun& r = *c.run;
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point t0) { return std::chrono::duration<double, std::milli>(clock::now() - t0).count(); };
  const std::vector<float> model0 = c.model0, calc0 = c.calc0, resid0 = c.resid0;
  const std::vector<float> chg0(r.ipmodel.data(), r.ipmodel.data() + r.nblocks);
  const std::vector<float> root0(r.iproot.data(), r.iproot.data() + r.nblocks);
  const std::vector<float> ipcalc0(r.ipcalc.data(), r.ipcalc.data() + r.mdata);
  const float ipmisfit0 = r.ipmisfit;
  plat::copyfile(c.call.jacfile.c_str(), benchtemp::file("gradipfirst.dat").c_str());
  int (*drawer)(const BoreholeSection&, int*) = boresectiondrawer;
  boresectiondrawer = nullptr;
  double total = 0, ip = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(model0.begin(), model0.end(), r.model.data());
    std::copy(calc0.begin(), calc0.end(), r.calc.data());
    std::copy(resid0.begin(), resid0.end(), r.resid.data());
    std::copy(chg0.begin(), chg0.end(), r.ipmodel.data());
    std::copy(root0.begin(), root0.end(), r.iproot.data());
    std::copy(ipcalc0.begin(), ipcalc0.end(), r.ipcalc.data());
    r.ipmisfit = ipmisfit0;
    r.misfit = c.misfit0;
    r.rhscutoff = c.cutoff0;
    r.fmarq = r.set.dampinit;
    r.ipdamping = r.set.ipdamp * r.set.dampinit;
    r.iter = 0;
    r.road = kRoadEnd;
    r.storage.level = 2;
    r.matrixready = false;
    plat::copyfile(benchtemp::file("gradipfirst.dat").c_str(), c.call.jacfile.c_str());
    std::fclose(std::fopen(r.resultpath.c_str(), "w"));
    state.ResumeTiming();
    const auto t0 = clock::now();
    for (int k = 0; k < kIterations; ++k) {
      if (bore4step(r) != 0) state.SkipWithError("the step failed");
      const auto i0 = clock::now();
      if (bore4ipstep(r) != 0) state.SkipWithError("the IP step failed");
      ip += ms(i0);
      if (bore4nextnormeq(r) != 0) state.SkipWithError("the normal equations failed");
      r.fmarq = borenextdamping(r.fmarq, r.set.dampmin);
    }
    total += ms(t0);
  }
  boresectiondrawer = drawer;
  const double k = static_cast<double>(state.iterations());
  state.counters["run_ms"] = total / k;
  state.counters["ipstep_ms"] = ip / k;
  state.counters["ipshare"] = total > 0 ? ip / total : 0.0;
  state.counters["ipmisfit0"] = ipmisfit0;
  state.counters["ipmisfit5"] = r.ipmisfit;
  state.counters["data"] = r.mdata;
  state.counters["blocks"] = r.nblocks;
}

// The IP Jacobian file from the JacobianFile: whole in memory (arg 1) or
// 64 block rows at a time (arg 0).
void BM_Bore4IpJacobian(benchmark::State& state) {
  BoreCase& c = ipcase();
  Bore4DriverRun& r = *c.run;
  std::vector<float> chain(static_cast<size_t>(r.nblocks)), factor(static_cast<size_t>(r.mdata));
  ipchainfactors(kIpSqrt, r.nblocks, r.ipmodel.data(), r.iproot.data(), chain.data());
  std::vector<float> rhoip(r.calc.data(), r.calc.data() + r.mdata);
  for (float& v : rhoip) v *= 1.05f;
  ipdatafactors(0, r.mdata, r.calc.data(), rhoip.data(), nullptr, factor.data());
  const std::string ipjac = swaptail(c.call.jacfile, "pp");
  IpJacobianCall call;
  call.jacfile = c.call.jacfile.c_str();
  call.ipjacfile = ipjac.c_str();
  call.n = r.nblocks;
  call.m = r.mdata;
  call.chain = chain.data();
  call.factor = factor.data();
  call.whole = state.range(0) == 1;
  for (auto _ : state)
    if (ipjacobian(call) != kIpJacOk) state.SkipWithError("the IP Jacobian failed");
  state.counters["data"] = r.mdata;
  state.counters["blocks"] = r.nblocks;
}

BENCHMARK(BM_Bore4IpRun)->Name("Bore4IpRun/2x16/5iter")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Bore4IpJacobian)->Name("Bore4IpJacobian/2x16")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
