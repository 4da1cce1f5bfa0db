// The finite-difference Jacobian on the 64-electrode Wenner line and the
// 96-electrode dipole-dipole line of the forward-modelling benchmark (blocks
// one electrode interval wide in every layer): calresis with the Jacobian as
// a whole, and gradfastmem alone for the first wavenumber (every block
// computed) and the sixth (the far-block skip begins).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "../tests/forward/fdsurvey.h"
#include "benchtemp.h"
#include "data/membudget.h"
#include "forward/calresis.h"
#include "forward/calresissolve.h"
#include "forward/fwdmesh.h"
#include "forward/gradfast.h"
#include "forward/sparsesolve.h"
#include "state/inversionsettings.h"

namespace {

struct JacCase {
  fdsurvey::Line line;
  std::vector<float> X, Z, rdx, rdz, jac;
  std::vector<std::vector<float>> fields;  // per wavenumber index 1 and 6: all records
  double k[32];
  float w[32];
};

// Builds the case on the first request for a line length and returns the stored one afterwards, so
// repeated calls of a benchmark function skip the set-up. The map owns the case through a pointer
// and nothing erases it, so the reference stays valid.
JacCase& jaccase(int iss) {
  static std::map<int, std::unique_ptr<JacCase>> cache;
  auto& slot = cache[iss];
  if (slot) return *slot;
  // Has to come before fdwavenumbers below, which is given kmin, kmax and nwavenum from these
  // settings.
  setinvdefaults(invset);
  memlimit = int64_t{1} << 34;
  memused = 0;
  slot = std::make_unique<JacCase>();
  JacCase& c = *slot;
  const int earray = iss == 64 ? 1 : 5;
  c.line = fdsurvey::makeline(iss, earray, fdsurvey::alllevels(earray, iss, earray == 1 ? 1000 : 4, 8),
                              iss == 64 ? 10 : 11);
  // The model varies with z alone: 100 at z = 0, 200 at z = 10.
  c.line.setmodel([](float, float z) { return 100.0f * (1.0f + 0.1f * z); });
  c.line.jacpath = benchtemp::file("gradarra.dat");
  firstelecnode = fdsurvey::kEnds;
  lastelecnode = c.line.eleccol(iss);
  const fdtest::Mesh& m = c.line.mesh;
  c.X = m.X;
  c.Z = m.Z;
  for (float d : m.dx) c.rdx.push_back(1.0f / d);
  for (float d : m.dz) c.rdz.push_back(1.0f / d);
  c.jac.assign(static_cast<size_t>(c.line.mdata()) * c.line.nblocks(), 0.0f);
  fdwavenumbers(invset.kmin, invset.kmax, invset.nwavenum, fdsurvey::sepmaxof(earray, c.line.data), c.k, c.w);

  // The source fields of wavenumbers 1 and 6.
  fdtest::Factor f;
  // The structure follows from the mesh size and electrode layout, so one set-up serves both
  // wavenumbers; the loop renews the values only.
  f.setup(m.nx, m.nz, iss, fdsurvey::kEnds, fdsurvey::kNodesPer);
  const int n = f.neqns;
  // Room for kSolveBatch right-hand sides at once. Positions in the factor count from 1, hence n +
  // 1 entries for each.
  std::vector<float> rhsb((n + 1) * kSolveBatch), field(n);
  std::vector<double> workb((n + 1) * kSolveBatch);
  std::vector<int> elecat(iss), used(iss, 1);
  for (int v : {1, 6}) {
    // Factorising overwrites the assembled values, so each wavenumber needs a fresh assembly
    // first. v counts from 1 and the array from 0: wavenumber 6 is k[5].
    f.assemble(m, c.k[v - 1]);
    f.factorise();
    FdSourceWork work{rhsb.data(), workb.data(), nullptr, nullptr, field.data(), elecat.data()};
    // Holds bare pointers into f, so f must not be set up or assembled again until the solves are
    // done.
    const FdFactorView fv{n, f.perm.data(), f.invp.data(), f.xlnz.data(), f.xnzsub.data(), f.nzsub.data(),
                          f.lnz.data(), f.diag.data()};
    std::vector<float> all;
    // The callback appends n floats per call, so the records lie end to end in all, in the order
    // they are delivered.
    fdsolvesources(fv, iss, f.elecnode.data(), f.firstpos.data(), used.data(), v, 10, true, false, work,
                   [&](int, float* fld, const int*) {
                     all.insert(all.end(), fld, fld + n);
                     return 0;
                   });
    // The order of pushing is relied on later: fields[0] belongs to wavenumber 1, fields[1] to
    // wavenumber 6.
    c.fields.push_back(std::move(all));
  }
  return c;
}

void counters(benchmark::State& state, const JacCase& c) {
  state.counters["nodes"] = c.line.mesh.nx * c.line.mesh.nz;
  state.counters["data"] = c.line.mdata();
  state.counters["blocks"] = c.line.nblocks();
}

void BM_CalresisJacobian(benchmark::State& state) {
  JacCase& c = jaccase(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FwdCall& call = c.line.prepare(1);
    // call is a reference, so jacreq is read as calresis left it. A run that returns 0 but no
    // longer has jacreq at 1 is reported as an error, not as a Jacobian timing.
    if (calresis(call) != 0 || call.jacreq != 1) state.SkipWithError("calresis failed");
  }
  counters(state, c);
}

void BM_Gradfastmem(benchmark::State& state) {
  JacCase& c = jaccase(static_cast<int>(state.range(0)));
  const int v = static_cast<int>(state.range(1));
  const fdsurvey::Line& l = c.line;
  // The pointers set below borrow from the cached case, which outlives the benchmark; only the
  // results in jac are written through c.
  GradFastArgs g;
  g.firstcol = fdsurvey::kEnds;
  g.colstep = fdsurvey::kNodesPer;
  g.X = c.X.data();
  g.Z = c.Z.data();
  g.earray = l.earray;
  g.firstelec = l.firstelec.data();
  g.spacing = l.spacing.data();
  g.nfac = l.nfac.data();
  g.weight = c.w[v - 1];
  g.jac = c.jac.data();
  g.blockcol = l.blockcol.data();
  g.nblay = l.nblay.data();
  g.layertop = l.layertop.data();
  g.dx = l.mesh.dx.data();
  g.dz = l.mesh.dz.data();
  g.rdx = c.rdx.data();
  g.rdz = c.rdz.data();
  // Any v other than 1 would pick the fields of wavenumber 6, while weight and k follow v itself.
  g.fields = c.fields[v == 1 ? 0 : 1].data();
  g.nx = l.mesh.nx;
  g.nz = l.mesh.nz;
  g.nlayers = l.nlayers;
  g.nnodes = l.mesh.nx * l.mesh.nz;
  g.mdata = l.mdata();
  g.nblocks = l.nblocks();
  g.kindex = v;
  g.k = c.k[v - 1];
  for (auto _ : state) {
    if (gradfastmem(g) != 0) state.SkipWithError("gradfastmem failed");
    benchmark::DoNotOptimize(c.jac.data());
  }
  counters(state, c);
}

BENCHMARK(BM_CalresisJacobian)->Name("CalresisJacobian")->Arg(64)->Arg(96)->Unit(benchmark::kMillisecond);
// The second argument is the wavenumber index. Just 1 and 6 have stored fields, so another index
// needs its own entry in the loop of jaccase and in the choice of g.fields.
BENCHMARK(BM_Gradfastmem)
    ->Name("Gradfastmem")
    ->Args({64, 1})
    ->Args({64, 6})
    ->Args({96, 1})
    ->Args({96, 6})
    ->Unit(benchmark::kMillisecond);

}  // namespace
