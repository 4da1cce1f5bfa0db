// Finite-element forward modelling (calresisfem, without the Jacobian) of the
// lines of the finite-difference benchmark (64-electrode Wenner with all its
// levels, 96- and 400-electrode dipole-dipole, a to 4, n to 8), beside a
// reference: the same assembled matrices of the ten wavenumbers factorised
// with Eigen's SimplicialLLT (AMD ordering, pattern analysed once per call)
// and solved for a unit source at every electrode the modelling solves; and
// the modelling with the Jacobian (storage mode 0) on the 64- and
// 96-electrode lines with the model layout of the finite-difference
// Jacobian benchmark (blocks one electrode interval wide in every layer);
// and the same 96-electrode modelling with the Jacobian forced into storage
// mode 3 (the potentials of each wavenumber on disk, the data sorted by their
// smallest electrode), with gradfemd and with gradfemdbuf at several window
// sizes, reporting the bytes read from the potentials file.
#include <Eigen/Sparse>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "../tests/forward/femsurvey.h"
#include "benchtemp.h"
#include "data/membudget.h"
#include "data/survey.h"
#include "eigenreference.h"
#include "forward/assemfem.h"
#include "forward/bandsolve.h"
#include "forward/calresisfem.h"
#include "forward/fwdmesh.h"
#include "forward/gradfem.h"
#include "forward/pairpotentials.h"
#include "state/inversionsettings.h"

namespace {

struct Case {
  femsurvey::FemLine line;
  std::vector<Eigen::SparseMatrix<double>> matrices;  // one per wavenumber, node numbering
  std::vector<int> sources;                           // 0-based nodes of the electrodes solved
};

Case& linecase(int iss) {
  static std::map<int, std::unique_ptr<Case>> cache;
  static bool settings = false;
  if (!settings) {
    settings = true;
    setinvdefaults(invset);
    memlimit = int64_t{1} << 34;
    memused = 0;
  }
  auto& slot = cache[iss];
  if (slot) return *slot;
  slot = std::make_unique<Case>();
  Case& c = *slot;
  const int earray = iss == 64 ? 1 : 5;
  c.line = femsurvey::femline(iss, earray, fdsurvey::alllevels(earray, iss, earray == 1 ? 1000 : 4, 8),
                              benchref::layersfor(iss));
  c.line.setmodel([iss](float x, float z) {
    return x > iss / 2 - 4 && x < iss / 2 + 4 && z > 1 && z < 3 ? 10.0f : 100.0f * (1.0f + 0.1f * z);
  });
  c.line.jacpath = benchtemp::file("gradarra.dat");

  // The matrices the modelling assembles, for Eigen.
  const fdtest::Mesh& m = c.line.mesh;
  const int nx = m.nx, nz = m.nz, n = nx * nz;
  std::vector<double> k(invset.nwavenum);
  std::vector<float> dk(invset.nwavenum), w(invset.nwavenum);
  femwavenumbers(invset.kmin, invset.kmax, invset.nwavenum, fdsurvey::sepmaxof(earray, c.line.data), k.data(),
                 dk.data(), w.data());
  float x0 = 0, z0 = 0;
  femrefpoint(nx, nz, m.X.data(), c.line.nodedepth.data(), 0, &x0, &z0);
  std::vector<double> band(static_cast<size_t>(n) * (nz + 1));
  for (double kv : k) {
    std::fill(band.begin(), band.end(), 0.0);
    assemfem(nx, nz, m.X.data(), c.line.nodedepth.data(), m.sigma.data(), kv, x0, z0, band.data(), nullptr, false);
    std::vector<Eigen::Triplet<double>> trip;
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= std::min(n, i + nz); ++j) {
        const double v = band[bandidx(i, j, nz + 1)];
        if (v != 0.0) trip.emplace_back(j - 1, i - 1, v);
      }
    Eigen::SparseMatrix<double> A(n, n);
    A.setFromTriplets(trip.begin(), trip.end());
    c.matrices.push_back(std::move(A));
  }
  for (int e = 1; e < iss; ++e) c.sources.push_back(nz * (fdsurvey::kEnds - 1 + (e - 1) * fdsurvey::kNodesPer));
  return c;
}

void counters(benchmark::State& state, const Case& c) {
  state.counters["nodes"] = c.line.mesh.nx * c.line.mesh.nz;
  state.counters["electrodes"] = c.line.iss;
  state.counters["data"] = c.line.mdata();
}

void BM_Calresisfem(benchmark::State& state) {
  Case& c = linecase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FwdCall& call = c.line.prepare(0);
    if (calresisfem(call) != 0) state.SkipWithError("calresisfem failed");
    benchmark::DoNotOptimize(c.line.appres.data());
  }
  counters(state, c);
}

void BM_EigenReference(benchmark::State& state) {
  Case& c = linecase(static_cast<int>(state.range(0)));
  benchref::eigenreference(state, c.matrices, c.sources);
  counters(state, c);
}

// The line of the Jacobian benchmarks (built once per size).
femsurvey::FemLine& jacline(int iss) {
  static std::map<int, std::unique_ptr<femsurvey::FemLine>> cache;
  auto& slot = cache[iss];
  if (!slot) {
    linecase(iss);  // the settings
    const int earray = iss == 64 ? 1 : 5;
    slot = std::make_unique<femsurvey::FemLine>(femsurvey::femline(
        iss, earray, fdsurvey::alllevels(earray, iss, earray == 1 ? 1000 : 4, 8), iss == 64 ? 10 : 11));
    slot->setmodel([](float, float z) { return 100.0f * (1.0f + 0.1f * z); });
    slot->jacpath = benchtemp::file("gradarra.dat");
  }
  femsurvey::FemLine& l = *slot;
  firstelecnode = fdsurvey::kEnds;
  lastelecnode = l.eleccol(iss);
  return l;
}

void BM_CalresisfemJacobian(benchmark::State& state) {
  const int iss = static_cast<int>(state.range(0));
  femsurvey::FemLine& l = jacline(iss);
  for (auto _ : state) {
    FwdCall& call = l.prepare(1);
    if (calresisfem(call) != 0 || call.jacreq != 1) state.SkipWithError("calresisfem failed");
  }
  state.counters["nodes"] = l.mesh.nx * l.mesh.nz;
  state.counters["data"] = l.mdata();
  state.counters["blocks"] = l.nblocks();
}

// Mode 3 on the 96-electrode line. Argument raw: 0 for gradfemd (the data not
// sorted by their leftmost electrode, the plan at the budget of raw 1),
// otherwise the raw multiplicity the budget allows (gradfemd up to 1, above
// it gradfemdbuf with a window of four records per unit of four fifths of it).
void BM_CalresisfemJacobianOnDisk(benchmark::State& state) {
  const int raw = static_cast<int>(state.range(0));
  femsurvey::FemLine& l = jacline(96);
  l.prepare(1);
  const int64_t m = l.mdata(), nn = int64_t{l.mesh.nx} * l.mesh.nz;
  const int64_t cells = int64_t{l.mesh.nx - 1} * (l.mesh.nz - 1);
  std::vector<int> off(l.iss + 1);
  const int npairs = pairoffsets(l.iss, std::min(l.call.sepmax, l.iss - 1), off.data());
  // The plan's bytes: the sorted copies, 148 per datum, 36 per cell and 16
  // per node for every vector, with half a vector to spare.
  const int64_t avail = 4 * (2 * (m + 1) + 4 * m) + 148 * m + 36 * cells + 16 * nn * std::max(raw, 1) + 8 * nn;
  const int64_t oldlimit = memlimit, oldused = memused;
  const int oldsorted = survey.c1sorted;
  memlimit = avail + 8 * nn + 4 * int64_t{invset.nwavenum} * npairs;
  memused = 0;
  survey.c1sorted = raw == 0 ? 0 : 1;
  int64_t ybytes = 0;
  long reads = 0;
  for (auto _ : state) {
    const PotentialReads before = potentialreads();
    FwdCall& call = l.prepare(1);
    if (calresisfem(call) != 0 || call.jacreq != 1) state.SkipWithError("calresisfem failed");
    ybytes += 4 * (potentialreads().floats - before.floats);
    reads += potentialreads().calls - before.calls;
  }
  memlimit = oldlimit;
  memused = oldused;
  survey.c1sorted = oldsorted;
  const double runs = static_cast<double>(state.iterations());
  state.counters["Ybytes"] = static_cast<double>(ybytes) / runs;
  state.counters["Yreads"] = static_cast<double>(reads) / runs;
  state.counters["records"] = 4 * std::max(raw * 4 / 5, 1);  // held by the Jacobian routine
  state.counters["data"] = static_cast<double>(m);
}

BENCHMARK(BM_Calresisfem)->Name("Calresisfem")->Apply(benchref::lines);
BENCHMARK(BM_CalresisfemJacobian)->Name("CalresisfemJacobian")->Arg(64)->Arg(96)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalresisfemJacobianOnDisk)
    ->Name("CalresisfemJacobianOnDisk")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenReference)->Name("CalresisfemEigenReference")->Apply(benchref::lines);

}  // namespace
