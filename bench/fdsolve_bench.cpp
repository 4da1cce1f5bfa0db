// Factorisation (double precision, as the modelling does it) and electrode
// solves (float or float64 right-hand sides) of the finite-difference matrix
// of one wavenumber on the normal meshes of 64-, 96- and 400-electrode lines
// (two node columns per electrode interval), against Eigen's SimplicialLLT
// with its AMD ordering on the same matrix and the same unit right-hand sides.
//
// Each "FactorSolve" iteration factorises the assembled matrix once and solves
// for a unit source at every electrode with a full back substitution (as the
// modelling does when it needs the Jacobian). The symbolic set-up (ordering and
// structure) is measured separately, since it runs once per modelling call.
#include <Eigen/Sparse>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "../tests/forward/fdtestmesh.h"

namespace {

// One line survey: its mesh, the symbolic structure, the assembled values and
// the same matrix for Eigen.
struct LineCase {
  int iss = 0;
  fdtest::Mesh mesh;
  fdtest::Factor f;
  std::vector<double> lnz0, diag0;  // the assembled matrix in the factor storage
  std::vector<int> elecnode;
  Eigen::SparseMatrix<double> A;
};

constexpr int kNodesPer = 2;
constexpr int kEnds = 12;  // columns from the mesh edge to the first electrode
constexpr double kWavenumber = 0.05;

int layersfor(int iss) { return iss <= 64 ? 10 : iss <= 96 ? 11 : 12; }

LineCase& linecase(int iss) {
  static std::map<int, std::unique_ptr<LineCase>> cache;
  auto& slot = cache[iss];
  if (slot) return *slot;
  slot = std::make_unique<LineCase>();
  LineCase& lc = *slot;
  lc.iss = iss;
  const int nlayers = layersfor(iss);
  // Layered ground with a conductive block under the middle of the line.
  lc.mesh = fdtest::makemesh(fdtest::linecolumns(iss, kNodesPer, kEnds), fdtest::normalrows(nlayers),
                             [iss](int c, int r) {
                               const int mid = kEnds + kNodesPer * (iss / 2);
                               float s = 0.01f * (1.0f + 0.3f * (r % 4));
                               if (r > 4 && r < 10 && c > mid - 8 && c < mid + 8) s *= 10.0f;
                               return s;
                             });
  lc.f.setup(lc.mesh.nx, lc.mesh.nz, iss, kEnds, kNodesPer);
  lc.f.assemble(lc.mesh, kWavenumber);
  lc.lnz0 = lc.f.lnz;
  lc.diag0 = lc.f.diag;
  lc.elecnode = lc.f.elecnode;

  // The same matrix in node numbering for Eigen (lower triangle).
  const int n = lc.f.neqns;
  std::vector<Eigen::Triplet<double>> trip;
  for (int j = 1; j <= n; ++j) {
    const int a = lc.f.perm[j] - 1;
    trip.emplace_back(a, a, lc.diag0[j]);
    for (int ii = lc.f.xlnz[j], ks = lc.f.xnzsub[j]; ii < lc.f.xlnz[j + 1]; ++ii, ++ks) {
      const int b = lc.f.perm[lc.f.nzsub[ks]] - 1;
      if (lc.lnz0[ii] != 0.0) trip.emplace_back(std::max(a, b), std::min(a, b), lc.lnz0[ii]);
    }
  }
  lc.A.resize(n, n);
  lc.A.setFromTriplets(trip.begin(), trip.end());
  return lc;
}

// Puts the assembled values back into the factor storage and factorises.
void refactorise(benchmark::State& state, LineCase& lc) {
  std::copy(lc.lnz0.begin(), lc.lnz0.end(), lc.f.lnz.begin());
  std::copy(lc.diag0.begin(), lc.diag0.end(), lc.f.diag.begin());
  if (lc.f.factorise() != 0) state.SkipWithError("factorisation failed");
}

void counters(benchmark::State& state, const LineCase& lc, long factornonzeros) {
  state.counters["nodes"] = lc.f.neqns;
  state.counters["electrodes"] = lc.iss;
  state.counters["factor_nnz"] = static_cast<double>(factornonzeros);
}

// Our factorisation and solves; Double selects the float64 solve of the
// wavenumbers above the fifth.
template <bool Double>
void BM_FdFactorSolve(benchmark::State& state) {
  LineCase& lc = linecase(static_cast<int>(state.range(0)));
  fdtest::Factor& f = lc.f;
  const int n = f.neqns;
  std::vector<float> rhs(n + 1);
  std::vector<double> work(n + 1);
  for (auto _ : state) {
    refactorise(state, lc);
    for (int e = 0; e < lc.iss; ++e) {
      std::fill(rhs.begin(), rhs.end(), 0.0f);
      const int pos = f.invp[lc.elecnode[e]];
      rhs[pos] = 1.0f;
      if (Double)
        gsslvd(pos, 1, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), rhs.data(),
               work.data());
      else
        gsslv(pos, 1, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), rhs.data());
      benchmark::DoNotOptimize(rhs.data());
    }
  }
  counters(state, lc, f.maxlnz + n);
}

// The same with the electrodes solved kSolveBatch at a time (bit for bit the
// same potentials as one at a time).
template <bool Double>
void BM_FdFactorSolveBatch(benchmark::State& state) {
  LineCase& lc = linecase(static_cast<int>(state.range(0)));
  fdtest::Factor& f = lc.f;
  const int n = f.neqns;
  const size_t total = (static_cast<size_t>(n) + 1) * kSolveBatch;
  std::vector<float> rhs(total);
  std::vector<double> work(total);
  for (auto _ : state) {
    refactorise(state, lc);
    for (int e0 = 0; e0 < lc.iss; e0 += kSolveBatch) {
      std::fill(rhs.begin(), rhs.end(), 0.0f);
      int start = n;
      for (int b = 0; b < kSolveBatch && e0 + b < lc.iss; ++b) {
        const int pos = f.invp[lc.elecnode[e0 + b]];
        rhs[static_cast<size_t>(pos) * kSolveBatch + b] = 1.0f;
        start = std::min(start, pos);
      }
      if (Double)
        gsslvdb(start, 1, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), rhs.data(),
                work.data());
      else
        gsslvb(start, 1, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), rhs.data());
      benchmark::DoNotOptimize(rhs.data());
    }
  }
  counters(state, lc, f.maxlnz + n);
}

void BM_EigenFactorSolve(benchmark::State& state) {
  LineCase& lc = linecase(static_cast<int>(state.range(0)));
  const int n = lc.f.neqns;
  Eigen::SimplicialLLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::AMDOrdering<int>> llt;
  llt.analyzePattern(lc.A);
  Eigen::VectorXd b = Eigen::VectorXd::Zero(n), x(n);
  for (auto _ : state) {
    llt.factorize(lc.A);
    if (llt.info() != Eigen::Success) state.SkipWithError("Eigen factorisation failed");
    for (int e = 0; e < lc.iss; ++e) {
      b.setZero();
      b(lc.elecnode[e] - 1) = 1.0;
      x = llt.solve(b);
      benchmark::DoNotOptimize(x.data());
    }
  }
  counters(state, lc, llt.matrixL().nestedExpression().nonZeros());
}

void BM_FdSymbolic(benchmark::State& state) {
  LineCase& lc = linecase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    fdtest::Factor f;
    f.setup(lc.mesh.nx, lc.mesh.nz, lc.iss, kEnds, kNodesPer);
    benchmark::DoNotOptimize(f.maxlnz);
  }
  counters(state, lc, lc.f.maxlnz + lc.f.neqns);
}

void BM_EigenAnalyzePattern(benchmark::State& state) {
  LineCase& lc = linecase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::AMDOrdering<int>> llt;
    llt.analyzePattern(lc.A);
    benchmark::ClobberMemory();
  }
  counters(state, lc, 0);
}

void BM_FdAssemble(benchmark::State& state) {
  LineCase& lc = linecase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    lc.f.assemble(lc.mesh, kWavenumber);
    benchmark::DoNotOptimize(lc.f.lnz.data());
  }
  counters(state, lc, lc.f.maxlnz + lc.f.neqns);
}

void lines(benchmark::internal::Benchmark* b) {
  for (int iss : {64, 96, 400}) b->Arg(iss);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FdFactorSolve<false>)->Name("FdFactorSolveFloat")->Apply(lines);
BENCHMARK(BM_FdFactorSolve<true>)->Name("FdFactorSolveDouble")->Apply(lines);
BENCHMARK(BM_FdFactorSolveBatch<false>)->Name("FdFactorSolveFloatBatch")->Apply(lines);
BENCHMARK(BM_FdFactorSolveBatch<true>)->Name("FdFactorSolveDoubleBatch")->Apply(lines);
BENCHMARK(BM_EigenFactorSolve)->Name("EigenFactorSolve")->Apply(lines);
BENCHMARK(BM_FdSymbolic)->Name("FdSymbolic")->Apply(lines);
BENCHMARK(BM_EigenAnalyzePattern)->Name("EigenAnalyzePattern")->Apply(lines);
BENCHMARK(BM_FdAssemble)->Name("FdAssemble")->Apply(lines);

}  // namespace
