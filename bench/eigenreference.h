// The reference of the forward-modelling benchmarks: the matrices of the
// wavenumbers factorised with Eigen's SimplicialLLT (AMD ordering, pattern
// analysed once per call and thread) and solved for a unit source at every
// given node, on one thread or with the matrices shared among several; and
// the three survey lines the benchmarks run.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace benchref {

// The line search's reference: Eigen's dense product t = J x of a Jacobian
// in memory (m data by n parameters, column i the row of parameter i of the
// JacobianFile) with the change x.
inline void densejacobianproduct(benchmark::State& state, const std::vector<float>& jacobian, int m, int n,
                                 const std::vector<float>& change) {
  Eigen::Map<const Eigen::MatrixXf> J(jacobian.data(), m, n);
  Eigen::Map<const Eigen::VectorXf> x(change.data(), n);
  Eigen::VectorXf t(m);
  for (auto _ : state) {
    t.noalias() = J * x;
    benchmark::DoNotOptimize(t.data());
  }
}

// One pass of the reference over the matrices, shared among threads by
// matrix (each thread with a factorisation of its own); false when a
// factorisation failed.
inline bool eigenroute(const std::vector<Eigen::SparseMatrix<double>>& matrices, const std::vector<int>& sources,
                       int threads = 1) {
  const int n = static_cast<int>(matrices[0].rows());
  const int count = static_cast<int>(matrices.size());
  std::atomic<int> failed{0};
  auto share = [&](int t) {
    Eigen::VectorXd b = Eigen::VectorXd::Zero(n), x(n);
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::AMDOrdering<int>> llt;
    llt.analyzePattern(matrices[0]);
    for (int m = t; m < count; m += threads) {
      llt.factorize(matrices[static_cast<size_t>(m)]);
      if (llt.info() != Eigen::Success) failed = 1;
      for (int node : sources) {
        b.setZero();
        b(node) = 1.0;
        x = llt.solve(b);
        benchmark::DoNotOptimize(x.data());
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(share, t);
  share(0);
  for (std::thread& th : pool) th.join();
  return failed == 0;
}

inline void eigenreference(benchmark::State& state, const std::vector<Eigen::SparseMatrix<double>>& matrices,
                           const std::vector<int>& sources, int threads = 1) {
  for (auto _ : state)
    if (!eigenroute(matrices, sources, threads)) state.SkipWithError("Eigen factorisation failed");
}

// 64-electrode Wenner, 96- and 400-electrode dipole-dipole lines, in ms.
inline void lines(benchmark::internal::Benchmark* b) {
  for (int iss : {64, 96, 400}) b->Arg(iss);
  b->Unit(benchmark::kMillisecond);
}

// Model layers of the benchmark line of iss electrodes.
inline int layersfor(int iss) { return iss <= 64 ? 10 : iss <= 96 ? 11 : 12; }

}  // namespace benchref
