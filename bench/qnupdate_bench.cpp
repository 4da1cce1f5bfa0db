// Benchmarks of the quasi-Newton step between iterations at 5,000 data x
// 2,000 parameters: the whole update in memory (qnupdate, then the packed
// matrix read, corrected and saved) and out of core (three passes over the
// JacobianFile, the streamed right-hand side, the HessianFile corrected in
// chunks), beside forming the normal equations anew (calnormeq, kernel);
// and the correction of the packed matrix alone beside Eigen's rank-2 update
// of a dense self-adjoint matrix as reference.
#include <Eigen/Dense>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchtemp.h"
#include "invert/qncorrect.h"
#include "lsq/messages.h"
#include "lsq/normeq.h"
#include "lsq/packed.h"
#include "lsq/qnupdate.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "state/inversionsettings.h"

namespace {

constexpr int kData = 5000, kParams = 2000;
// The free memory of the out-of-core runs: three blocks of the Jacobian, two
// chunks of the matrix.
constexpr int64_t kMemFree = int64_t{32} << 20;

std::vector<float> randomfloats(size_t count, unsigned seed, float lo, float hi) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(lo, hi);
  std::vector<float> v(count);
  for (float& x : v) x = dist(gen);
  return v;
}

// The work files and the changes of one iteration.
struct Problem {
  std::string jac = benchtemp::file("qngradarra.dat"), hess = benchtemp::file("qnhessarra.dat");
  std::vector<float> j = randomfloats(size_t{kParams} * kData, 1, -1, 1);
  std::vector<float> residual = randomfloats(kData, 2, -0.1f, 0.1f), weights = std::vector<float>(kData);
  std::vector<double> dm, d, matrix = std::vector<double>(packedsize(kParams) + 1);
  Problem() {
    for (float x : randomfloats(kParams, 3, -0.2f, 0.2f)) dm.push_back(x);
    for (float x : randomfloats(kData, 4, -0.1f, 0.1f)) d.push_back(x);
    savejacob(jac.c_str(), j.data(), kData, kParams);
    for (size_t e = 0; e + 1 < matrix.size(); ++e) matrix[e] = 1.0 / (1.0 + static_cast<double>(e % 97));
    savehess(hess.c_str(), matrix.data(), kParams);
  }
  double scale() const {
    long double s = 0;
    for (double x : dm) s += static_cast<long double>(x) * x;
    return static_cast<double>(1.0L / s);
  }
};

Problem& problem() {
  static Problem p;
  return p;
}

void BM_QnUpdateInMemory(benchmark::State& state) {
  Problem& p = problem();
  std::vector<float> buffer(size_t{kParams} * kData + 1);
  std::vector<double> u(kParams), v(kParams), rhs(kParams);
  char msg[kLsqMessageSize];
  for (auto _ : state) {
    std::vector<double> s = p.dm, w = p.d;
    qnupdate(msg, sizeof msg, p.scale(), s.data(), u.data(), v.data(), w.data(), p.weights.data(), 0, 0,
             p.jac.c_str(), kParams, kData, buffer.data(), p.residual.data(), rhs.data(), kMemFree, nullptr);
    loadhess(p.hess.c_str(), p.matrix.data(), kParams);
    qncorrectpacked(p.matrix.data(), kParams, s.data(), u.data(), v.data());
    savehess(p.hess.c_str(), p.matrix.data(), kParams);
    benchmark::DoNotOptimize(p.matrix.data());
  }
}

void BM_QnUpdateOutOfCore(benchmark::State& state) {
  Problem& p = problem();
  const int64_t rows = qnblockrows(kMemFree, kData, kParams), values = qnchunkvalues(kMemFree, kParams);
  std::vector<float> block(static_cast<size_t>(rows * kData + 1));
  std::vector<double> chunk(static_cast<size_t>(values)), u(kParams), v(kParams), rhs(kParams);
  for (auto _ : state) {
    std::vector<double> s = p.dm, w = p.d;
    qnupdatefile(p.jac.c_str(), kParams, kData, p.scale(), s.data(), u.data(), v.data(), w.data(), block.data(),
                 rows);
    calrhs(p.weights.data(), 0, 0, p.jac.c_str(), kParams, kData, nullptr, p.residual.data(), rhs.data(), kMemFree);
    qncorrecthessfile(p.hess.c_str(), kParams, false, s.data(), u.data(), v.data(), chunk.data(), values);
    benchmark::DoNotOptimize(rhs.data());
  }
  state.counters["rows_per_block"] = static_cast<double>(rows);
  state.counters["values_per_chunk"] = static_cast<double>(values);
}

// What the recalculation path does instead at level 1: J^T J formed anew.
void BM_QnRecalculateNormalEquations(benchmark::State& state) {
  Problem& p = problem();
  const InversionSettings saved = invset;
  invset.useasm = 1;
  for (auto _ : state) {
    calnormeq(nullptr, 0, p.matrix.data(), kParams, p.j.data(), kData, p.hess.c_str());
    benchmark::DoNotOptimize(p.matrix.data());
  }
  invset = saved;
}

// The correction alone: packed upper form here, a dense self-adjoint matrix in
// Eigen. p u^T + v p^T with v = u + ww p is the rank-2 update
// p q^T + q p^T with q = u + (ww / 2) p.
struct Correction {
  std::vector<double> p, u, v;
  double ww = 0.37;
  Correction() {
    for (float x : randomfloats(kParams, 5, -1, 1)) p.push_back(x);
    for (float x : randomfloats(kParams, 6, -1, 1)) u.push_back(x);
    for (int i = 0; i < kParams; ++i) v.push_back(u[i] + ww * p[i]);
  }
};

void BM_QnCorrectPacked(benchmark::State& state) {
  const Correction c;
  std::vector<double> matrix(packedsize(kParams), 1.0);
  for (auto _ : state) {
    qncorrectpacked(matrix.data(), kParams, c.p.data(), c.u.data(), c.v.data());
    benchmark::DoNotOptimize(matrix.data());
  }
}

void BM_QnCorrectHessianFile(benchmark::State& state) {
  Problem& p = problem();
  const Correction c;
  const int64_t values = qnchunkvalues(kMemFree, kParams);
  std::vector<double> chunk(static_cast<size_t>(values));
  for (auto _ : state) {
    qncorrecthessfile(p.hess.c_str(), kParams, false, c.p.data(), c.u.data(), c.v.data(), chunk.data(), values);
    benchmark::DoNotOptimize(chunk.data());
  }
}

void BM_EigenRank2Update(benchmark::State& state) {
  const Correction c;
  const Eigen::Map<const Eigen::VectorXd> p(c.p.data(), kParams), u(c.u.data(), kParams);
  Eigen::MatrixXd a = Eigen::MatrixXd::Ones(kParams, kParams);
  for (auto _ : state) {
    const Eigen::VectorXd q = u + (c.ww / 2) * p;
    a.selfadjointView<Eigen::Upper>().rankUpdate(p, q);
    benchmark::DoNotOptimize(a.data());
  }
}

}  // namespace

BENCHMARK(BM_QnUpdateInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QnUpdateOutOfCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QnRecalculateNormalEquations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QnCorrectPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QnCorrectHessianFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenRank2Update)->Unit(benchmark::kMillisecond);
