// Benchmarks of the normal equations out of core, levels 3 (calnormeqdisk) and
// 5 (calnormeqdiskw), beside calnormeq in memory on the same Jacobian (plain
// loops and kernel; the out-of-core routines always use the kernel), with
// the bytes the process read and wrote during the call (/proc/self/io) and the
// passes over the JacobianFile that these bytes make.
//
// Default case: 4,000 data x 1,500 parameters under a budget of a quarter of
// the Jacobian plus the packed matrix. The field-scale case, 15,000 x 4,000
// (minutes per level), runs only with KAL_BENCH_FIELD=1 in the environment.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchtemp.h"
#include "data/membudget.h"
#include "iobytes.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/packed.h"
#include "lsq/workfiles.h"
#include "state/inversionsettings.h"

namespace {

// Data x parameters.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({4000, 1500});
  if (benchio::fieldscale()) b->Args({15000, 4000});
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

// A parameter-major Jacobian of n rows of mdata values, also in its file.
struct Problem {
  int mdata, n;
  std::vector<float> jac;
  std::string jacpath = benchtemp::file("gradarra.dat"), hesspath = benchtemp::file("hessarra.dat");
  int64_t budget;  // a quarter of the Jacobian plus the packed matrix
  Problem(int data, int params) : mdata(data), n(params), jac(static_cast<size_t>(params) * data) {
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (float& v : jac) v = dist(gen);
    savejacob(jacpath.c_str(), jac.data(), mdata, n);
    budget = (int64_t{4} * n * mdata + 8 * packedsize(n)) / 4;
  }
};

// calnormeq with the plain loops (useasm 0, the default) or the six-row kernel.
void inmemory(benchmark::State& state, int useasm) {
  Problem p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<double> matrix(packedsize(p.n));
  const InversionSettings saved = invset;
  invset.useasm = useasm;
  for (auto _ : state) {
    calnormeq(nullptr, 0, matrix.data(), p.n, p.jac.data(), p.mdata, p.hesspath.c_str());
    benchmark::DoNotOptimize(matrix.data());
  }
  invset = saved;
}
void BM_NormeqInMemoryLoops(benchmark::State& state) { inmemory(state, 0); }
void BM_NormeqInMemoryKernel(benchmark::State& state) { inmemory(state, 1); }

// Level 3 or 5 under the problem's budget (nothing counted as in use).
void outofcore(benchmark::State& state, bool lower) {
  Problem p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  p.jac = {};
  const int64_t savedlimit = memlimit, savedused = memused;
  memlimit = p.budget;
  memused = 0;
  benchio::IoBytes before, after;
  int result = -1;
  for (auto _ : state) {
    before = benchio::iobytes();
    result = lower ? calnormeqdiskw(nullptr, 0, p.n, p.mdata, p.hesspath.c_str(), p.jacpath.c_str())
                   : calnormeqdisk(nullptr, 0, p.n, p.mdata, p.hesspath.c_str(), p.jacpath.c_str());
    after = benchio::iobytes();
  }
  memlimit = savedlimit;
  memused = savedused;
  const double jacbytes = 4.0 * p.n * p.mdata;
  state.counters["result"] = result;
  state.counters["budget_MB"] = p.budget / 1048576.0;
  state.counters["rows"] = static_cast<double>(lower ? normeqblockrows(p.budget, p.n, p.mdata)
                                                     : normeqpanelrows(p.budget, p.n, p.mdata));
  state.counters["read_MB"] = (after.read - before.read) / 1048576.0;
  state.counters["written_MB"] = (after.written - before.written) / 1048576.0;
  state.counters["jacobian_passes"] = (after.read - before.read) / jacbytes;
}
void BM_NormeqLevel3(benchmark::State& state) { outofcore(state, false); }
void BM_NormeqLevel5(benchmark::State& state) { outofcore(state, true); }

}  // namespace

BENCHMARK(BM_NormeqInMemoryLoops)->Apply(sizes);
BENCHMARK(BM_NormeqInMemoryKernel)->Apply(sizes);
BENCHMARK(BM_NormeqLevel3)->Apply(sizes);
BENCHMARK(BM_NormeqLevel5)->Apply(sizes);
