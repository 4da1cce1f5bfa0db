// Benchmarks of the least-squares engine: the normal equations J^T J (plain
// loops and kernel) and the damped Cholesky solve, beside the same products
// and solves done with Eigen (dense double rank update and LLT) as reference.
// Sizes: 1,000 data x 600 parameters and 5,000 data x 2,000 parameters.
#include <Eigen/Dense>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "lsq/lsqsolve.h"
#include "lsq/normeq.h"
#include "lsq/packed.h"
#include "state/inversionsettings.h"

namespace {

// A parameter-major Jacobian of n rows of mdata values.
std::vector<float> jacobian(int n, int mdata) {
  std::mt19937 gen(12345);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> jac(static_cast<size_t>(n) * mdata);
  for (float& v : jac) v = dist(gen);
  return jac;
}

void normalequations(benchmark::State& state, int useasm) {
  const int mdata = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const std::vector<float> jac = jacobian(n, mdata);
  std::vector<double> matrix(packedsize(n));
  const InversionSettings saved = invset;
  invset.useasm = useasm;
  for (auto _ : state) {
    calnormeq(nullptr, 0, matrix.data(), n, jac.data(), mdata, "/dev/null");
    benchmark::DoNotOptimize(matrix.data());
  }
  invset = saved;
}
void BM_CalnormeqPlain(benchmark::State& state) { normalequations(state, 0); }
void BM_CalnormeqKernel(benchmark::State& state) { normalequations(state, 1); }

void BM_EigenNormalEquations(benchmark::State& state) {
  const int mdata = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const std::vector<float> jac = jacobian(n, mdata);
  // Column i holds the sensitivities of parameter i, as row i of the Jacobian.
  const Eigen::MatrixXd m = Eigen::Map<const Eigen::MatrixXf>(jac.data(), mdata, n).cast<double>();
  Eigen::MatrixXd a(n, n);
  for (auto _ : state) {
    a.setZero();
    a.selfadjointView<Eigen::Upper>().rankUpdate(m.transpose());
    benchmark::DoNotOptimize(a.data());
  }
}

// A well-conditioned packed system J^T J + 0.1 I of order n.
struct SolveSetup {
  int n;
  std::vector<double> packed, rhs;
  Eigen::MatrixXd dense;
  explicit SolveSetup(int order) : n(order), packed(packedsize(order)), rhs(order, 1.0), dense(order, order) {
    const std::vector<float> jac = jacobian(n, n + 100);
    const Eigen::MatrixXd m = Eigen::Map<const Eigen::MatrixXf>(jac.data(), n + 100, n).cast<double>();
    dense = m.transpose() * m;
    dense.diagonal().array() += 0.1;
    for (int i = 1; i <= n; ++i)
      for (int k = i; k <= n; ++k) packed[packedupper(i, k, n)] = dense(i - 1, k - 1);
  }
};

void solve(benchmark::State& state, int useasm) {
  const SolveSetup setup(static_cast<int>(state.range(0)));
  const int n = setup.n;
  std::vector<double> matrix;
  std::vector<float> dx(n), model(n, 100.0f);
  std::vector<int> frow(n + 1, 1);
  const InversionSettings saved = invset;
  invset.useasm = useasm;
  LsqSystem s;
  s.n = n;
  s.rhs = setup.rhs.data();
  s.dx = dx.data();
  s.frow = frow.data();
  s.model = model.data();
  for (auto _ : state) {
    state.PauseTiming();
    matrix = setup.packed;
    s.matrix = matrix.data();
    state.ResumeTiming();
    lsqsolve(s, LsqIncomplete{});
    benchmark::DoNotOptimize(dx.data());
  }
  invset = saved;
}
void BM_LsqsolveLoop(benchmark::State& state) { solve(state, 0); }
void BM_LsqsolveKernel(benchmark::State& state) { solve(state, 1); }

void BM_EigenLLT(benchmark::State& state) {
  const SolveSetup setup(static_cast<int>(state.range(0)));
  const Eigen::VectorXd b = Eigen::VectorXd::Ones(setup.n);
  for (auto _ : state) {
    Eigen::LLT<Eigen::MatrixXd> llt(setup.dense);
    Eigen::VectorXd x = llt.solve(b);
    benchmark::DoNotOptimize(x.data());
  }
}

}  // namespace

BENCHMARK(BM_CalnormeqPlain)->Args({1000, 600})->Args({5000, 2000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CalnormeqKernel)->Args({1000, 600})->Args({5000, 2000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EigenNormalEquations)->Args({1000, 600})->Args({5000, 2000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LsqsolveLoop)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LsqsolveKernel)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenLLT)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond);
