// Finite-difference forward modelling (calresis, without the Jacobian) of a
// 64-electrode Wenner line with all its levels and of 96- and 400-electrode
// dipole-dipole lines (a to 4, n to 8), beside a reference: the same assembled
// matrices of the ten wavenumbers factorised with Eigen's SimplicialLLT (AMD
// ordering, pattern analysed once per call) and solved for a unit source at
// every electrode the data use.
#include <Eigen/Sparse>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "../tests/forward/fdsurvey.h"
#include "benchtemp.h"
#include "data/membudget.h"
#include "eigenreference.h"
#include "forward/calresis.h"
#include "forward/sparsesolve.h"
#include "state/inversionsettings.h"

namespace {

struct Case {
  fdsurvey::Line line;
  std::vector<Eigen::SparseMatrix<double>> matrices;  // one per wavenumber, node numbering
  std::vector<int> sources;                           // 0-based nodes of the electrodes solved
};

void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  setinvdefaults(invset);
  memlimit = int64_t{1} << 34;
  memused = 0;
}

Case& linecase(int iss) {
  static std::map<int, std::unique_ptr<Case>> cache;
  setup();
  auto& slot = cache[iss];
  if (slot) return *slot;
  slot = std::make_unique<Case>();
  Case& c = *slot;
  const int earray = iss == 64 ? 1 : 5;
  c.line = fdsurvey::makeline(iss, earray, fdsurvey::alllevels(earray, iss, earray == 1 ? 1000 : 4, 8),
                              benchref::layersfor(iss));
  c.line.setmodel([iss](float x, float z) {
    return x > iss / 2 - 4 && x < iss / 2 + 4 && z > 1 && z < 3 ? 10.0f : 100.0f * (1.0f + 0.1f * z);
  });
  c.line.jacpath = benchtemp::file("gradarra.dat");

  // The matrices the modelling assembles, for Eigen.
  fdtest::Factor f;
  f.setup(c.line.mesh.nx, c.line.mesh.nz, iss, fdsurvey::kEnds, fdsurvey::kNodesPer);
  double k[32];
  float w[32];
  fdwavenumbers(invset.kmin, invset.kmax, invset.nwavenum, fdsurvey::sepmaxof(earray, c.line.data), k, w);
  const int n = f.neqns;
  for (int v = 0; v < invset.nwavenum; ++v) {
    f.assemble(c.line.mesh, k[v]);
    std::vector<Eigen::Triplet<double>> trip;
    for (int j = 1; j <= n; ++j) {
      const int a = f.perm[j] - 1;
      trip.emplace_back(a, a, f.diag[j]);
      for (int ii = f.xlnz[j], ks = f.xnzsub[j]; ii < f.xlnz[j + 1]; ++ii, ++ks) {
        const int b = f.perm[f.nzsub[ks]] - 1;
        if (f.lnz[ii] != 0.0) trip.emplace_back(std::max(a, b), std::min(a, b), f.lnz[ii]);
      }
    }
    Eigen::SparseMatrix<double> A(n, n);
    A.setFromTriplets(trip.begin(), trip.end());
    c.matrices.push_back(std::move(A));
  }
  for (int e = 2; e <= iss; ++e) c.sources.push_back(f.elecnode[e - 1] - 1);
  return c;
}

void counters(benchmark::State& state, const Case& c) {
  state.counters["nodes"] = c.line.mesh.nx * c.line.mesh.nz;
  state.counters["electrodes"] = c.line.iss;
  state.counters["data"] = c.line.mdata();
}

void BM_Calresis(benchmark::State& state) {
  Case& c = linecase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FwdCall& call = c.line.prepare(0);
    if (calresis(call) != 0) state.SkipWithError("calresis failed");
    benchmark::DoNotOptimize(c.line.appres.data());
  }
  counters(state, c);
}

void BM_EigenReference(benchmark::State& state) {
  Case& c = linecase(static_cast<int>(state.range(0)));
  benchref::eigenreference(state, c.matrices, c.sources);
  counters(state, c);
}

BENCHMARK(BM_Calresis)->Name("Calresis")->Apply(benchref::lines);
BENCHMARK(BM_EigenReference)->Name("CalresisEigenReference")->Apply(benchref::lines);

}  // namespace
