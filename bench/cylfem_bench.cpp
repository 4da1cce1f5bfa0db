// Cylinder finite-element modelling: calresfemcyl for 24, 48 and 64 ring
// electrodes without and with the Jacobian, and calresfemcylsip at one
// frequency, each beside Eigen factorising the same 15 matrices
// (SimplicialLLT, complex: SparseLU) and solving for the same sources.
#include <benchmark/benchmark.h>

#include <Eigen/Sparse>
#include <algorithm>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "benchtemp.h"
#include "data/survey.h"
#include "platform/headless/headless.h"
#include "sip/cylfem.h"
#include "sip/cylfemwork.h"
#include "../tests/sip/cyltestmesh.h"

namespace {

// Wenner a = 1 to 4 from every electrode of the ring.
struct BenchCylinder {
  // Declaration order matters here: data and res are initialised from mesh, so mesh has to stay
  // ahead of them.
  cyltest::Mesh mesh;
  cyltest::Data data;
  std::vector<float> res, app;
  std::string jacpath;
  // Pairs with spacings by index: the electrodes run 1 to n four times over while each spacing is
  // held for n entries. With n = 24 that gives 96 data, and index 24 holds electrode 1 with
  // spacing 2.
  static std::vector<int> firsts(int n) {
    std::vector<int> x;
    for (int a = 1; a <= 4; ++a)
      for (int e = 1; e <= n; ++e) x.push_back(e);
    return x;
  }
  static std::vector<int> spacings(int n) {
    std::vector<int> a;
    for (int s = 1; s <= 4; ++s) a.insert(a.end(), static_cast<size_t>(n), s);
    return a;
  }
  explicit BenchCylinder(int n)
      : mesh(n),
        data(mesh, kWenner, firsts(n), spacings(n), std::vector<float>(4 * static_cast<size_t>(n), 1.0f)),
        res(static_cast<size_t>(mesh.nblocks()), 10.0f),
        app(4 * static_cast<size_t>(n)),
        jacpath(benchtemp::file("gradarra.dat")) {}
};

void BM_Calresfemcyl(benchmark::State& state) {
  plat::headless::reset();
  BenchCylinder b(static_cast<int>(state.range(0)));
  b.data.f.jacreq = static_cast<int>(state.range(1));
  b.data.f.jacpath = b.jacpath.c_str();
  for (auto _ : state)
    if (calresfemcyl(b.data.f, b.res.data(), b.app.data()) != 0) state.SkipWithError("modelling failed");
  std::remove(b.jacpath.c_str());
  state.counters["nodes"] = b.mesh.nnodes();
}

void BM_Calresfemcylsip(benchmark::State& state) {
  plat::headless::reset();
  BenchCylinder b(static_cast<int>(state.range(0)));
  std::vector<float> im(b.res.size(), -0.3f), aim(b.app.size());
  for (auto _ : state)
    if (calresfemcylsip(b.data.f, b.res.data(), im.data(), b.app.data(), aim.data()) != 0)
      state.SkipWithError("modelling failed");
}

// The 15 systems of the mesh with conductivity sigma (complex for the SIP
// reference), assembled from the same element matrices.
template <class T>
std::vector<Eigen::SparseMatrix<T>> systems(const BenchCylinder& b, T sigma, std::vector<int>* sources) {
  CylMeshSetup setup;
  setup.build(b.data.f);
  double k[kCylWaves];
  cylwavenumbers(b.mesh.n, k);
  std::vector<float> mats(kCylPacked * static_cast<size_t>(setup.nelem));
  std::vector<Eigen::SparseMatrix<T>> out;
  for (double kw : k) {
    // Takes the squared wavenumber and refills mats on each pass, so the values must be copied
    // into triplets before the next one.
    cylelemvalues(setup, kw * kw, mats.data());
    std::vector<Eigen::Triplet<T>> trip;
    for (int e = 0; e < setup.nelem; ++e) {
      const int cnt = setup.counts[static_cast<size_t>(e)];
      const int* nd = setup.nodes.data() + 8 * static_cast<size_t>(e);
      for (int a = 0; a < cnt; ++a)
        for (int c = 0; c < cnt; ++c) {
          // An element matrix is stored as one packed triangle. Ordering the pair makes (a, c) and
          // (c, a) read the same value, so both halves of the global matrix are filled: SparseLU
          // needs both, SimplicialLLT reads just the lower one.
          const float v = mats[kCylPacked * static_cast<size_t>(e) + packedat(std::min(a, c), std::max(a, c), cnt)];
          // Node numbers count from 1, Eigen's rows from 0. Zero values are added too, which keeps
          // the sparsity pattern equal for all wavenumbers.
          trip.emplace_back(nd[a] - 1, nd[c] - 1, sigma * static_cast<double>(v));
        }
    }
    Eigen::SparseMatrix<T> m(setup.nnodes, setup.nnodes);
    // Triplets at the same position are summed; that sum is the assembly of elements sharing a
    // node.
    m.setFromTriplets(trip.begin(), trip.end());
    out.push_back(std::move(m));
  }
  sources->clear();
  // Stops one short of the full ring: 24 electrodes give 23 sources, without the last electrode.
  for (int e = 0; e + 1 < b.mesh.n; ++e) sources->push_back(setup.elecnode[static_cast<size_t>(e)] - 1);
  return out;
}

void BM_CalresfemcylEigen(benchmark::State& state) {
  BenchCylinder b(static_cast<int>(state.range(0)));
  std::vector<int> sources;
  // The conductivity 0.1 is the reciprocal of the 10 in res. Assembly is done before the loop and
  // so stays out of the measured time.
  const auto mats = systems<double>(b, 0.1, &sources);
  const int n = static_cast<int>(mats[0].rows());
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(n), x(n);
  for (auto _ : state) {
    // A new solver per iteration puts the ordering and symbolic analysis into the measured time.
    // One analysis of the first matrix then serves the rest, because they share its pattern.
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::AMDOrdering<int>> llt;
    llt.analyzePattern(mats[0]);
    for (const auto& a : mats) {
      llt.factorize(a);
      for (int s : sources) {
        rhs.setZero();
        rhs(s) = 1.0;
        x = llt.solve(rhs);
        benchmark::DoNotOptimize(x.data());
      }
    }
  }
}

void BM_CalresfemcylsipEigen(benchmark::State& state) {
  using C = std::complex<double>;
  BenchCylinder b(static_cast<int>(state.range(0)));
  std::vector<int> sources;
  // Matches the 10 and -0.3 given to calresfemcylsip: 1 / (10 - 0.3i) is about 0.0999 + 0.0030i.
  const auto mats = systems<C>(b, 1.0 / C(10.0, -0.3), &sources);
  const int n = static_cast<int>(mats[0].rows());
  Eigen::VectorXcd rhs = Eigen::VectorXcd::Zero(n), x(n);
  for (auto _ : state) {
    // With a complex conductivity the matrix is symmetric but not Hermitian, so a Cholesky
    // factorisation does not apply and a general LU takes its place.
    Eigen::SparseLU<Eigen::SparseMatrix<C>, Eigen::COLAMDOrdering<int>> lu;
    lu.analyzePattern(mats[0]);
    for (const auto& a : mats) {
      lu.factorize(a);
      for (int s : sources) {
        rhs.setZero();
        rhs(s) = 1.0;
        x = lu.solve(rhs);
        benchmark::DoNotOptimize(x.data());
      }
    }
  }
}

// With jac each ring size runs twice, second argument 0 and 1, so six runs instead of three.
// BM_Calresfemcyl reads range(1) and must be registered with true; the others read range(0) alone.
void rings(benchmark::internal::Benchmark* b, bool jac) {
  for (int n : {24, 48, 64}) {
    if (jac)
      b->Args({n, 0})->Args({n, 1});
    else
      b->Arg(n);
  }
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Calresfemcyl)->Name("Calresfemcyl")->Apply([](benchmark::internal::Benchmark* b) { rings(b, true); });
BENCHMARK(BM_CalresfemcylEigen)->Name("CalresfemcylEigenReference")->Apply([](benchmark::internal::Benchmark* b) {
  rings(b, false);
});
BENCHMARK(BM_Calresfemcylsip)->Name("Calresfemcylsip")->Apply([](benchmark::internal::Benchmark* b) {
  rings(b, false);
});
BENCHMARK(BM_CalresfemcylsipEigen)->Name("CalresfemcylsipEigenReference")->Apply([](benchmark::internal::Benchmark* b) {
  rings(b, false);
});
