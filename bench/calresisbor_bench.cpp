// Cross-borehole finite-element modelling: calresisbor on a two- and a
// four-borehole survey, without and with the Jacobian (storage mode 0, and
// the budgets of modes 1 to 3 with the bytes they read and write), on one
// thread and on all, beside Eigen's SimplicialLLT factorising the same
// assembled matrices and solving for the same sources (the wavenumbers
// shared among as many threads); and bandsolvebor for one wavenumber beside
// the sparse route (per block Phi^T D_b Phi over all electrodes).
#include <benchmark/benchmark.h>

#include <Eigen/Sparse>
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "benchtemp.h"
#include "benchthreads.h"
#include "boreeigen.h"
#include "borehole/bandsolvebor.h"
#include "borehole/boreholemodel.h"
#include "borehole/calresisbor.h"
#include "borehole/geofacbor.h"
#include "data/membudget.h"
#include "eigenreference.h"
#include "iobytes.h"
#include "forward/assemfem.h"
#include "platform/headless/headless.h"

namespace {

// 25 surface electrodes (x 0..24) and nbore boreholes of 24 electrodes
// (depths 1..24) spread between them; cross-hole dipole-dipole data between
// neighbouring boreholes.
struct BenchSurvey {
  std::vector<float> sx, sz, bx, bz;
  std::vector<int> nb;
  BoreholeModel m;
  std::vector<int> nelec, c1, c2, p1, p2;
  std::vector<float> g, sigma, resist, appres;

  BenchSurvey(int nbore, int nodesper) {
    for (int i = 0; i < 25; ++i) sx.push_back(static_cast<float>(i)), sz.push_back(0);
    const float xs[2][4] = {{4, 20, 0, 0}, {3, 9, 15, 21}};
    for (int b = 0; b < nbore; ++b) {
      nb.push_back(24);
      for (int z = 1; z <= 24; ++z) bx.push_back(xs[nbore == 4][b]), bz.push_back(static_cast<float>(z));
    }
    BoreholeElectrodes e;
    e.isstop = 25, e.surfx = sx.data(), e.surfz = sz.data(), e.nbore = nbore, e.nborelec = nb.data();
    e.borex = bx.data(), e.borez = bz.data();
    setmodelbor4(e, 0, 100000, 0, 100000, m);
    setmeshbor(e, nodesper, 0, BoreholeMeshKind::general, 0, nullptr, m);
    std::vector<float> x[8];
    for (int b = 0; b + 1 < nbore; ++b)
      for (int i = 1; i <= 23; i += 2)
        for (int j = 1; j <= 23; j += 4) {
          const int first = 26 + 24 * b, second = first + 24;  // 1-based numbers of the boreholes' tops
          const int el[4] = {first + i - 1, first + i, second + j - 1, second + j};
          nelec.push_back(4), c1.push_back(el[0]), c2.push_back(el[1]), p1.push_back(el[2]), p2.push_back(el[3]);
          for (int q = 0; q < 4; ++q) {
            x[2 * q].push_back(bx[static_cast<size_t>(el[q] - 26)]);
            x[2 * q + 1].push_back(bz[static_cast<size_t>(el[q] - 26)]);
          }
        }
    const int mdata = static_cast<int>(nelec.size());
    g.resize(static_cast<size_t>(mdata));
    geofacbor(g.data(), x[0].data(), x[1].data(), x[2].data(), x[3].data(), x[4].data(), x[5].data(), x[6].data(),
              x[7].data(), nelec.data(), mdata, 0);
    resist.assign(static_cast<size_t>(m.nblocks), 100.0f);
    sigma.assign(static_cast<size_t>(m.ncol - 1) * (m.nrow - 1), 0.01f);
    mapblocksbor(m.blockleft.data(), m.layertop.data(), m.ncol, resist.data(), m.nlayers, m.nblay.data(), sigma.data());
    appres.resize(static_cast<size_t>(mdata));
  }
  int ne() const { return 25 + static_cast<int>(bx.size()); }

  BoreholeForward call(int jacobian, const std::string& jacpath, const std::string& hesspath) {
    BoreholeForward f;
    f.geofac = g.data();
    f.c1 = c1.data(), f.c2 = c2.data(), f.p1 = p1.data(), f.p2 = p2.data(), f.nelec = nelec.data();
    f.blockleft = m.blockleft.data(), f.layertop = m.layertop.data(), f.nblay = m.nblay.data();
    f.nlayers = m.nlayers, f.nblocks = m.nblocks, f.resist = resist.data(), f.appres = appres.data();
    f.mdata = static_cast<int>(nelec.size());
    f.jacpath = jacpath.c_str(), f.hesspath = hesspath.c_str(), f.jacreq = jacobian;
    f.ne = ne(), f.sigma = sigma.data(), f.nodedepth = m.nodedepth.data(), f.colx = m.colx.data();
    f.ncol = m.ncol, f.nrow = m.nrow, f.nk = 12, f.elecnode = m.elecnode.data();
    return f;
  }
};

void BM_Calresisbor(benchmark::State& state) {
  plat::headless::reset();
  memlimit = int64_t{8} << 30;
  const benchthreads::Threads threads(state.range(3));
  BenchSurvey s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string jac = benchtemp::file("gradarra.dat"), hess = benchtemp::file("hessarra.dat");
  for (auto _ : state) {
    BoreholeForward f = s.call(static_cast<int>(state.range(2)), jac, hess);
    if (calresisbor(f) != 0) state.SkipWithError("calresisbor failed");
  }
  state.counters["nodes"] = s.m.ncol * s.m.nrow;
  state.counters["data"] = static_cast<double>(s.nelec.size());
  state.counters["threads"] = threads.n;
}

// The two-borehole survey (two node columns per spacing) with the Jacobian
// under the budget of storage mode 0, 1, 2, 3 (one pass at the finish) or 3
// with a finish in two passes (argument 4); the bytes read and written per
// call through the file layer.
void BM_CalresisborModes(benchmark::State& state) {
  plat::headless::reset();
  BenchSurvey s(2, 2);
  const int64_t n = int64_t{s.m.ncol} * s.m.nrow, ne = s.ne(), m = static_cast<int64_t>(s.nelec.size());
  const int64_t band = 8 * n * (s.m.nrow + 1), jb = 4 * m * s.m.nblocks;
  const int64_t base = band + 4 * (ne * (ne - 1) / 2) + 4 * (ne + 2) * n + 96 * m;
  const int64_t limits[5] = {int64_t{8} << 30, base + jb, base + 1, base + jb - band - 4 * n, 100};
  const int want = static_cast<int>(state.range(0));
  memlimit = limits[want];
  if (borstoragemode(memlimit, s.m.ncol, s.m.nrow, static_cast<int>(ne), static_cast<int>(m), s.m.nblocks).mode !=
      std::min(want, 3)) {
    state.SkipWithError("this survey has no such budget (mode 2 needs a Jacobian beyond the band matrix)");
    return;
  }
  const std::string jac = benchtemp::file("gradarra.dat"), hess = benchtemp::file("hessarra.dat");
  const benchio::IoBytes before = benchio::iobytes();
  for (auto _ : state) {
    BoreholeForward f = s.call(1, jac, hess);
    if (calresisbor(f) != 0 || f.jacreq != 1) state.SkipWithError("calresisbor failed");
  }
  const benchio::IoBytes after = benchio::iobytes();
  const double runs = static_cast<double>(state.iterations());
  state.counters["read_bytes"] = static_cast<double>(after.read - before.read) / runs;
  state.counters["written_bytes"] = static_cast<double>(after.written - before.written) / runs;
  state.counters["jacobian_bytes"] = static_cast<double>(jb);
  memlimit = int64_t{8} << 30;
}

// The same twelve matrices, assembled as the modelling assembles them, in
// double for Eigen, solved for every electrode but the last; the wavenumbers
// shared among the threads.
void BM_CalresisborEigen(benchmark::State& state) {
  plat::headless::reset();
  const benchthreads::Threads threads(state.range(2));
  BenchSurvey s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string jac = benchtemp::file("gradarra.dat"), hess = benchtemp::file("hessarra.dat");
  const boreeigen::Systems sys = boreeigen::systemsof(s.call(0, jac, hess));
  benchref::eigenreference(state, sys.matrices, sys.sources, threads.n);
  state.counters["threads"] = threads.n;
}

// Node fields of every electrode for the accumulation benchmarks.
std::vector<float> fields(const BenchSurvey& s) {
  const size_t nn = static_cast<size_t>(s.m.ncol) * s.m.nrow;
  std::vector<float> f(nn * static_cast<size_t>(s.ne()));
  for (size_t q = 0; q < f.size(); ++q) f[q] = static_cast<float>(std::sin(0.001 * static_cast<double>(q)));
  return f;
}

void BM_Bandsolvebor(benchmark::State& state) {
  plat::headless::reset();
  BenchSurvey s(2, static_cast<int>(state.range(0)));
  const std::vector<float> phi = fields(s);
  std::vector<float> jac(static_cast<size_t>(s.m.nblocks) * s.nelec.size());
  BoreholeJacobianStep a;
  a.geofac = s.g.data();
  a.nelec = s.nelec.data(), a.c1 = s.c1.data(), a.c2 = s.c2.data(), a.p1 = s.p1.data(), a.p2 = s.p2.data();
  a.jac = jac.data();
  a.weight = 0.1f;
  a.layertop = s.m.layertop.data(), a.nblay = s.m.nblay.data(), a.blockleft = s.m.blockleft.data();
  a.colx = s.m.colx.data(), a.nodedepth = s.m.nodedepth.data(), a.potentials = phi.data();
  a.ncol = s.m.ncol, a.nrow = s.m.nrow, a.k = 0.3f, a.kindex = 1;
  a.nlayers = s.m.nlayers, a.mdata = static_cast<int>(s.nelec.size()), a.nblocks = s.m.nblocks;
  for (auto _ : state)
    if (bandsolvebor(a) != 0) state.SkipWithError("bandsolvebor failed");
}

// The sparse route: per block the matrix of its cells' element values, then
// Phi^T D_b Phi over all electrodes, combined per datum.
void BM_BandsolveborEigen(benchmark::State& state) {
  plat::headless::reset();
  BenchSurvey s(2, static_cast<int>(state.range(0)));
  const int nrow = s.m.nrow, nn = s.m.ncol * nrow, ne = s.ne(), nx = s.m.nblay[0];
  const std::vector<float> phi = fields(s);
  const Eigen::Map<const Eigen::MatrixXf> fieldmap(phi.data(), nn, ne);
  const Eigen::MatrixXd p = fieldmap.cast<double>();
  std::vector<double> jac(static_cast<size_t>(s.m.nblocks) * s.nelec.size());
  for (auto _ : state) {
    for (int b = 0; b < s.m.nblocks; ++b) {
      const int l = b / nx, q = b % nx;
      const int c0 = s.m.blockleft[static_cast<size_t>(b)];
      const int c1 = q + 1 < nx ? s.m.blockleft[static_cast<size_t>(b) + 1] - 1 : s.m.ncol - 1;
      std::vector<Eigen::Triplet<double>> t;
      for (int c = c0; c <= c1; ++c)
        for (int r = s.m.layertop[static_cast<size_t>(l)]; r < s.m.layertop[static_cast<size_t>(l) + 1]; ++r) {
          const int n1 = (c - 1) * nrow + r - 1, n2 = n1 + nrow, n3 = n1 + 1, n4 = n2 + 1;
          const FemElementOf<double> v = femelementof<double>(double{s.m.colx[static_cast<size_t>(n2)]} - s.m.colx[static_cast<size_t>(n1)],
                                                              s.m.nodedepth[static_cast<size_t>(n1)], s.m.nodedepth[static_cast<size_t>(n2)],
                                                              s.m.nodedepth[static_cast<size_t>(n3)], s.m.nodedepth[static_cast<size_t>(n4)], 0.3);
          const int nd[4] = {n1, n2, n3, n4};
          const double k[4][4] = {{v.v11, v.v12, v.v13, 0}, {v.v12, v.v22, v.v23, v.v24}, {v.v13, v.v23, v.v33, v.v34},
                                  {0, v.v24, v.v34, v.v44}};
          for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
              if (k[i][j] != 0) t.emplace_back(nd[i], nd[j], k[i][j]);
        }
      Eigen::SparseMatrix<double> d(nn, nn);
      d.setFromTriplets(t.begin(), t.end());
      const Eigen::MatrixXd m = p.transpose() * (d * p);
      for (size_t i = 0; i < s.nelec.size(); ++i)
        jac[static_cast<size_t>(b) * s.nelec.size() + i] =
            -(m(s.p1[i] - 1, s.c1[i] - 1) - m(s.p1[i] - 1, s.c2[i] - 1) - m(s.p2[i] - 1, s.c1[i] - 1) +
              m(s.p2[i] - 1, s.c2[i] - 1));
    }
    benchmark::DoNotOptimize(jac.data());
  }
}

// Both surveys at two and four node columns per spacing, on one thread and
// on all (0); the modelling without and with the Jacobian.
void surveys(benchmark::internal::Benchmark* b, bool jacobian) {
  for (int nbore : {2, 4})
    for (int nodesper : {2, 4})
      for (int threads : {1, 0}) {
        if (jacobian)
          b->Args({nbore, nodesper, 0, threads})->Args({nbore, nodesper, 1, threads});
        else
          b->Args({nbore, nodesper, threads});
      }
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Calresisbor)->Name("Calresisbor")->Apply([](benchmark::internal::Benchmark* b) { surveys(b, true); });
BENCHMARK(BM_CalresisborModes)->Name("CalresisborStorageModes")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalresisborEigen)->Name("CalresisborEigenReference")->Apply([](benchmark::internal::Benchmark* b) {
  surveys(b, false);
});
BENCHMARK(BM_Bandsolvebor)->Name("Bandsolvebor")->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandsolveborEigen)->Name("BandsolveborEigenRoute")->Arg(2)->Unit(benchmark::kMillisecond);
