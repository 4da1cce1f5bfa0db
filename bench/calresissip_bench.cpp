// Complex finite-element modelling (calresissip) for one frequency on 48- and
// 96-electrode dipole-dipole lines (a to 4, n to 8) over a polarisable block,
// beside a reference: the same ten assembled complex matrices factorised with
// Eigen's SparseLU of std::complex<float> (pattern analysed once per call) and
// solved for a unit source at every electrode the modelling solves.
#include <Eigen/Sparse>
#include <benchmark/benchmark.h>

#include <complex>
#include <map>
#include <memory>
#include <vector>

#include "../tests/forward/femsurvey.h"
#include "data/membudget.h"
#include "eigenreference.h"
#include "forward/assemfem.h"
#include "forward/bandsolve.h"
#include "forward/calresisfem.h"
#include "sip/calresissip.h"
#include "state/inversionsettings.h"

namespace {

using Cf = std::complex<float>;
using ComplexMatrix = Eigen::SparseMatrix<Cf>;

// Everything one line length needs, built once and shared by both benchmarks: the modelling reads
// the two conductivity arrays and the reference reads the matrices assembled from them, so both
// work on the same section.
struct SipCase {
  femsurvey::FemLine line;
  // Real and imaginary conductivity per cell, (nx - 1) * (nz - 1) values each.
  std::vector<float> sigre, sigim;
  std::vector<float> appre, appim;
  std::vector<ComplexMatrix> matrices;  // one per wavenumber, node numbering
  std::vector<int> sources;             // 0-based nodes of the electrodes solved
};

// Builds the case for iss electrodes on the first request and returns the cached one afterwards.
// The global settings and memory budget are set before the lookup, so a cached case also runs
// under them.
SipCase& sipcase(int iss) {
  static std::map<int, std::unique_ptr<SipCase>> cache;
  setinvdefaults(invset);
  memlimit = int64_t{1} << 34;
  memused = 0;
  auto& slot = cache[iss];
  if (slot) return *slot;
  slot = std::make_unique<SipCase>();
  SipCase& c = *slot;
  c.line = femsurvey::femline(iss, 5, fdsurvey::alllevels(5, iss, 4, 8), benchref::layersfor(iss));
  const fdtest::Mesh& m = c.line.mesh;
  const int nx = m.nx, nz = m.nz, n = nx * nz;
  c.sigre.resize(m.sigma.size());
  c.sigim.resize(m.sigma.size());
  // Position of the first electrode, subtracted below so that x is measured from it; for 48
  // electrodes the block then spans 20 to 28.
  const float xe = m.X[fdsurvey::kEnds - 1];
  for (int r = 1; r < nz; ++r)
    for (int col = 1; col < nx; ++col) {
      const float x = 0.5f * (m.X[col - 1] + m.X[col]) - xe, z = 0.5f * (m.Z[r - 1] + m.Z[r]);
      const bool block = x > iss / 2 - 4 && x < iss / 2 + 4 && z > 1 && z < 3;
      // The model is given as complex resistivity and inverted: 1 / (10 - 1.5i) is about 0.098 +
      // 0.015i, so a negative imaginary resistivity becomes a positive imaginary conductivity.
      const Cf sigma = 1.0f / (block ? Cf(10.0f, -1.5f) : Cf(100.0f * (1.0f + 0.1f * z), -2.0f));
      c.sigre[(col - 1) + static_cast<size_t>(nx - 1) * (r - 1)] = sigma.real();
      c.sigim[(col - 1) + static_cast<size_t>(nx - 1) * (r - 1)] = sigma.imag();
    }
  c.appre.resize(c.line.mdata());
  c.appim.resize(c.line.mdata());

  // The matrices the modelling assembles, for Eigen.
  const int nw = invset.nwavenum;
  std::vector<double> k(nw);
  std::vector<float> dk(nw), w(nw);
  femwavenumbers(invset.kmin, invset.kmax, nw, 0, k.data(), dk.data(), w.data());
  const float x0 = m.X[nx / 2 - 1], z0 = 0.0f;
  // Nodes are numbered down the columns, so the neighbour in the next column is nz further on and
  // each node needs its diagonal and nz codiagonals.
  std::vector<double> bre(static_cast<size_t>(n) * (nz + 1)), bim(bre.size());
  for (double kv : k) {
    std::fill(bre.begin(), bre.end(), 0.0);
    std::fill(bim.begin(), bim.end(), 0.0);
    // The matrix is linear in conductivity, so the real assembly run once per part gives the real
    // and imaginary matrices.
    assemfem(nx, nz, m.X.data(), c.line.nodedepth.data(), c.sigre.data(), kv, x0, z0, bre.data(), nullptr, false);
    assemfem(nx, nz, m.X.data(), c.line.nodedepth.data(), c.sigim.data(), kv, x0, z0, bim.data(), nullptr, false);
    std::vector<Eigen::Triplet<Cf>> trip;
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= std::min(n, i + nz); ++j) {
        const int64_t p = bandidx(i, j, nz + 1);
        // An entry is dropped only when both parts vanish.
        if (bre[p] == 0.0 && bim[p] == 0.0) continue;
        trip.emplace_back(j - 1, i - 1, Cf(static_cast<float>(bre[p]), static_cast<float>(bim[p])));
        // SparseLU takes the full matrix, so the other triangle is mirrored without conjugation:
        // the matrix is complex symmetric, not Hermitian. The diagonal goes in once because
        // setFromTriplets sums duplicates.
        if (i != j) trip.emplace_back(i - 1, j - 1, Cf(static_cast<float>(bre[p]), static_cast<float>(bim[p])));
      }
    ComplexMatrix A(n, n);
    A.setFromTriplets(trip.begin(), trip.end());
    A.makeCompressed();
    c.matrices.push_back(std::move(A));
  }
  // Top node of each electrode's column; the last electrode gets no source, which leaves 47 for a
  // line of 48.
  for (int e = 1; e < iss; ++e) c.sources.push_back(nz * (fdsurvey::kEnds - 1 + (e - 1) * fdsurvey::kNodesPer));
  return c;
}

void counters(benchmark::State& state, const SipCase& c) {
  state.counters["nodes"] = c.line.mesh.nx * c.line.mesh.nz;
  state.counters["electrodes"] = c.line.iss;
  state.counters["data"] = c.line.mdata();
}

void BM_Calresissip(benchmark::State& state) {
  SipCase& c = sipcase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (calresissip(c.line.prepare(0), c.sigre.data(), c.sigim.data(), c.appre.data(), c.appim.data()) != 0)
      state.SkipWithError("calresissip failed");
    benchmark::DoNotOptimize(c.appre.data());
  }
  counters(state, c);
}

void BM_SipEigenSparseLU(benchmark::State& state) {
  SipCase& c = sipcase(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(c.matrices[0].rows());
  Eigen::VectorXcf b = Eigen::VectorXcf::Zero(n), x(n);
  for (auto _ : state) {
    // Constructed inside the timed loop, so each iteration pays for its own pattern analysis.
    Eigen::SparseLU<ComplexMatrix, Eigen::COLAMDOrdering<int>> lu;
    // One analysis serves every wavenumber, which requires all the matrices to share the first
    // one's pattern.
    lu.analyzePattern(c.matrices[0]);
    for (const ComplexMatrix& A : c.matrices) {
      lu.factorize(A);
      if (lu.info() != Eigen::Success) state.SkipWithError("Eigen factorisation failed");
      for (int node : c.sources) {
        // Clears the previous electrode's unit source.
        b.setZero();
        b(node) = 1.0f;
        x = lu.solve(b);
        benchmark::DoNotOptimize(x.data());
      }
    }
  }
  counters(state, c);
}

void siplines(benchmark::internal::Benchmark* b) {
  for (int iss : {48, 96}) b->Arg(iss);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Calresissip)->Apply(siplines);
BENCHMARK(BM_SipEigenSparseLU)->Apply(siplines);

}  // namespace
