// Benchmarks of the Cholesky solves out of core, levels 4 (lsqcholdisk) and 5
// (lsqcholdiskw), beside lsqsolve in memory (loop and kernel factorisation) on
// the same damped matrix, with the bytes the process read and wrote during the
// call (/proc/self/io).
//
// Default case: 1,500 parameters, level 5 under a budget of a quarter of the
// packed matrix (level 4 takes its half of the matrix whatever the budget).
// 4,000 parameters run only with KAL_BENCH_FIELD=1 in the environment.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include "benchtemp.h"
#include "data/membudget.h"
#include "iobytes.h"
#include "lsq/choldisk.h"
#include "lsq/lsqsolve.h"
#include "lsq/packed.h"
#include "lsq/workfiles.h"
#include "state/inversionsettings.h"

namespace {

void orders(benchmark::internal::Benchmark* b) {
  b->Arg(1500);
  if (benchio::fieldscale()) b->Arg(4000);
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

// J^T J + 0.1 I of order n (J of n + 100 data), packed upper; its HessianFile
// in both forms; no filter.
struct System {
  int n;
  std::vector<double> packed, rhs;
  std::vector<float> model, dx;
  std::vector<int> frow;
  std::string upper = benchtemp::file("hessupper.dat"), lower = benchtemp::file("hesslower.dat");
  explicit System(int order) : n(order), packed(packedsize(order)), rhs(order, 1.0), model(order, 100.0f), dx(order),
                               frow(order + 1, 1) {
    const int m = n + 100;
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Eigen::MatrixXd jac(m, n);
    for (int64_t v = 0; v < jac.size(); ++v) jac.data()[v] = dist(gen);
    Eigen::MatrixXd a = jac.transpose() * jac;
    a.diagonal().array() += 0.1;
    std::vector<double> low(packed.size());
    for (int i = 1; i <= n; ++i)
      for (int k = i; k <= n; ++k) packed[packedupper(i, k, n)] = low[packedlower(k, i)] = a(i - 1, k - 1);
    savehess(upper.c_str(), packed.data(), n);
    savehess(lower.c_str(), low.data(), n);  // the same values in the lower order
  }
  LsqSystem system() {
    LsqSystem s;
    s.n = n;
    s.fmarq = 0.0f;
    s.rhs = rhs.data();
    s.dx = dx.data();
    s.frow = frow.data();
    s.model = model.data();
    return s;
  }
};

void inmemory(benchmark::State& state, int useasm) {
  System sys(static_cast<int>(state.range(0)));
  std::vector<double> matrix;
  const InversionSettings saved = invset;
  invset.useasm = useasm;
  LsqSystem s = sys.system();
  for (auto _ : state) {
    state.PauseTiming();
    matrix = sys.packed;
    s.matrix = matrix.data();
    state.ResumeTiming();
    lsqsolve(s, LsqIncomplete{});
    benchmark::DoNotOptimize(sys.dx.data());
  }
  invset = saved;
}
void BM_LsqsolveInMemoryLoop(benchmark::State& state) { inmemory(state, 0); }
void BM_LsqsolveInMemoryKernel(benchmark::State& state) { inmemory(state, 1); }

void outofcore(benchmark::State& state, bool lower) {
  System sys(static_cast<int>(state.range(0)));
  const int64_t savedlimit = memlimit, savedused = memused;
  memlimit = 8 * packedsize(sys.n) / 4;
  memused = 0;
  LsqSystem s = sys.system();
  benchio::IoBytes before, after;
  int result = -1;
  for (auto _ : state) {
    before = benchio::iobytes();
    result = lower ? lsqcholdiskw(s, sys.lower.c_str()) : lsqcholdisk(s, sys.upper.c_str());
    after = benchio::iobytes();
  }
  state.counters["result"] = result;
  state.counters["budget_MB"] = memlimit / 1048576.0;
  state.counters["matrix_MB"] = 8.0 * packedsize(sys.n) / 1048576.0;
  if (lower) state.counters["nbuf_values"] = static_cast<double>(choldiskwbuffer(memavailable(), sys.n));
  state.counters["read_MB"] = (after.read - before.read) / 1048576.0;
  state.counters["written_MB"] = (after.written - before.written) / 1048576.0;
  memlimit = savedlimit;
  memused = savedused;
}
void BM_CholLevel4(benchmark::State& state) { outofcore(state, false); }
void BM_CholLevel5(benchmark::State& state) { outofcore(state, true); }

}  // namespace

BENCHMARK(BM_LsqsolveInMemoryLoop)->Apply(orders);
BENCHMARK(BM_LsqsolveInMemoryKernel)->Apply(orders);
BENCHMARK(BM_CholLevel4)->Apply(orders);
BENCHMARK(BM_CholLevel5)->Apply(orders);
