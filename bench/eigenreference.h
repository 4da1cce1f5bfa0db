// The reference of the forward-modelling benchmarks: the matrices of the ten
// wavenumbers factorised with Eigen's SimplicialLLT (AMD ordering, pattern
// analysed once per call) and solved for a unit source at every given node;
// and the three survey lines the benchmarks run.
#pragma once

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <benchmark/benchmark.h>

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

inline void eigenreference(benchmark::State& state, const std::vector<Eigen::SparseMatrix<double>>& matrices,
                           const std::vector<int>& sources) {
  const int n = static_cast<int>(matrices[0].rows());
  Eigen::VectorXd b = Eigen::VectorXd::Zero(n), x(n);
  for (auto _ : state) {
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::AMDOrdering<int>> llt;
    llt.analyzePattern(matrices[0]);
    for (const auto& A : matrices) {
      llt.factorize(A);
      if (llt.info() != Eigen::Success) state.SkipWithError("Eigen factorisation failed");
      for (int node : sources) {
        b.setZero();
        b(node) = 1.0;
        x = llt.solve(b);
        benchmark::DoNotOptimize(x.data());
      }
    }
  }
}

// 64-electrode Wenner, 96- and 400-electrode dipole-dipole lines, in ms.
inline void lines(benchmark::internal::Benchmark* b) {
  for (int iss : {64, 96, 400}) b->Arg(iss);
  b->Unit(benchmark::kMillisecond);
}

// Model layers of the benchmark line of iss electrodes.
inline int layersfor(int iss) { return iss <= 64 ? 10 : iss <= 96 ? 11 : 12; }

}  // namespace benchref
