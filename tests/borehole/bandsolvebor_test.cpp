// The borehole Jacobian accumulation against a second route: per block the
// sparse matrix of its cells' element matrices (built here from the linear
// triangles), Phi^T D_b Phi over all electrodes with Eigen, combined per
// datum; with and without the side reduction.
#include "borehole/bandsolvebor.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "calresisbortest.h"
#include "data/chunkio.h"
#include "platform/system.h"
#include "platform/headless/headless.h"

namespace {

// The element matrix of a linear triangle (nodes i, j, l at (x, z)), unit
// conductivity, added into d at the given global numbers.
void triangle(std::vector<Eigen::Triplet<double>>& t, const int* node, const double* x, const double* z, double k) {
  const double area = 0.5 * std::fabs((x[1] - x[0]) * (z[2] - z[0]) - (x[2] - x[0]) * (z[1] - z[0]));
  double b[3], d[3];
  for (int m = 0; m < 3; ++m) {
    const int p = (m + 1) % 3, q = (m + 2) % 3;
    b[m] = z[p] - z[q];
    d[m] = x[q] - x[p];
  }
  for (int m = 0; m < 3; ++m)
    for (int n = 0; n < 3; ++n)
      t.emplace_back(node[m], node[n], (b[m] * b[n] + d[m] * d[n]) / (4 * area) + k * k * area / (m == n ? 6 : 12));
}

TEST(BoreholeJacobianStep, EqualsTheSparseRouteOverAllElectrodes) {
  plat::headless::reset();
  const bortest::Survey s;
  const BoreholeModel& m = s.m;
  const int nn = m.ncol * m.nrow, ne = s.ne();
  // Any node fields serve: the identity holds for every Phi.
  Eigen::MatrixXd phi(nn, ne);
  std::vector<float> potentials(static_cast<size_t>(nn) * ne);
  for (int e = 0; e < ne; ++e)
    for (int q = 0; q < nn; ++q) {
      const float v = static_cast<float>(std::sin(0.37 * q + 1.3 * e) + 0.1 * std::cos(0.05 * q * (e + 1)));
      potentials[static_cast<size_t>(e) * nn + q] = v;
      phi(q, e) = v;
    }
  const auto& data = bortest::kinds();
  std::vector<int> nelec, c1, c2, p1, p2;
  for (const auto& d : data) {
    nelec.push_back(d.n), c1.push_back(d.c1), c2.push_back(d.n > 3 ? d.c2 : 1), p1.push_back(d.p1);
    p2.push_back(d.n > 2 ? d.p2 : 1);
  }
  const int mdata = static_cast<int>(data.size());
  const float k = 0.35f;
  for (int reduce : {0, 1}) {
    std::vector<float> jac(static_cast<size_t>(m.nblocks) * mdata, 0.0f);
    BoreholeJacobianStep a;
    a.reduceside = reduce;
    a.invvariable = 1;
    a.scale = -3.14159f;  // datum factor 1: the raw entries are the sums themselves
    a.nelec = nelec.data(), a.c1 = c1.data(), a.c2 = c2.data(), a.p1 = p1.data(), a.p2 = p2.data();
    a.jac = jac.data();
    a.weight = 1;
    a.layertop = m.layertop.data(), a.nblay = m.nblay.data(), a.blockleft = m.blockleft.data();
    a.colx = m.colx.data(), a.nodedepth = m.nodedepth.data(), a.potentials = potentials.data();
    a.ncol = m.ncol, a.nrow = m.nrow, a.k = k, a.kindex = 1;
    a.nlayers = m.nlayers, a.mdata = mdata, a.nblocks = m.nblocks;
    ASSERT_EQ(bandsolvebor(a), 0);

    const int nx = m.nblay[0];
    for (int b = 0; b < m.nblocks; ++b) {
      const int l = b / nx, q = b % nx;
      int r0 = m.layertop[static_cast<size_t>(l)], r1 = m.layertop[static_cast<size_t>(l) + 1] - 1;
      int cc0 = m.blockleft[static_cast<size_t>(b)], cc1 = q + 1 < nx ? m.blockleft[static_cast<size_t>(b) + 1] - 1 : m.ncol - 1;
      if (reduce) {
        if (l == m.nlayers - 1) r1 = std::min(r1, r0 + 5);
        if (q == 0) cc0 = cc1 - 6;
        if (q == nx - 1) cc1 = cc0 + 6;
      }
      std::vector<Eigen::Triplet<double>> t;
      for (int c = cc0; c <= cc1; ++c)
        for (int r = r0; r <= r1; ++r) {
          auto node = [&](int cc, int rr) { return (cc - 1) * m.nrow + rr - 1; };
          const int n1 = node(c, r), n2 = node(c + 1, r), n3 = node(c, r + 1), n4 = node(c + 1, r + 1);
          const int ta[3] = {n1, n2, n3}, tb[3] = {n2, n4, n3};
          const double xa[3] = {m.colx[n1], m.colx[n2], m.colx[n3]}, za[3] = {m.nodedepth[n1], m.nodedepth[n2], m.nodedepth[n3]};
          const double xb[3] = {m.colx[n2], m.colx[n4], m.colx[n3]}, zb[3] = {m.nodedepth[n2], m.nodedepth[n4], m.nodedepth[n3]};
          triangle(t, ta, xa, za, k);
          triangle(t, tb, xb, zb, k);
        }
      Eigen::SparseMatrix<double> d(nn, nn);
      d.setFromTriplets(t.begin(), t.end());
      const Eigen::MatrixXd mb = phi.transpose() * (d * phi);
      for (int i = 0; i < mdata; ++i) {
        const auto& x = data[static_cast<size_t>(i)];
        auto e = [&](int p, int c) { return mb(p - 1, c - 1); };
        double want = -e(x.p1, x.c1);
        if (x.n > 3) want += e(x.p1, x.c2);
        if (x.n > 2) want += e(x.p2, x.c1);
        if (x.n > 3) want -= e(x.p2, x.c2);
        const double got = jac[static_cast<size_t>(b) * mdata + i];
        EXPECT_NEAR(got, want, 2e-6 * (1 + std::fabs(want))) << "reduce " << reduce << " block " << b << " " << x.id;
      }
    }
  }
}

TEST(BoreholeJacobianStep, OneUnitCellByHand) {
  // A unit square split along the diagonal from (2, 1) to (1, 2), k = 0:
  // K = [1 -.5 -.5 0; -.5 1 0 -.5; -.5 0 1 -.5; 0 -.5 -.5 1] over the corners
  // (1,1), (2,1), (1,2), (2,2). phi_C = (1, 2, 0, 1), phi_P = (0, 1, 3, 1):
  // K phi_C = (0, 1, -1, 0), and -phi_P^T K phi_C = 2.
  plat::headless::reset();
  const float colx[4] = {0, 0, 1, 1}, depth[4] = {0, 1, 0, 1};
  // Node (c, r) at (c - 1) 2 + r - 1: electrode 1 the current, 2 the potential.
  const float potentials[8] = {1, 0, 2, 1, 0, 3, 1, 1};
  const int layertop[2] = {1, 2}, nblay[1] = {1}, blockleft[1] = {1};
  const int nelec = 2, c1 = 1, p1 = 2;
  float jac = 0.5f;  // added to
  BoreholeJacobianStep a;
  a.invvariable = 1;
  a.scale = -3.14159f;
  a.nelec = &nelec, a.c1 = &c1, a.p1 = &p1, a.c2 = &c1, a.p2 = &p1;
  a.jac = &jac;
  a.weight = 1;
  a.layertop = layertop, a.nblay = nblay, a.blockleft = blockleft;
  a.colx = colx, a.nodedepth = depth, a.potentials = potentials;
  a.ncol = 2, a.nrow = 2, a.k = 0, a.kindex = 1;
  a.nlayers = 1, a.mdata = 1, a.nblocks = 1;
  ASSERT_EQ(bandsolvebor(a), 0);
  EXPECT_FLOAT_EQ(jac, 2.5f);
}

TEST(BoreholeJacobianStep, DatumRowsThroughABufferOfEightRowsAtLeast) {
  // Two wavenumbers accumulated in the caller's array and in datum rows of
  // the accumulation file through a buffer smaller than 32 nblocks + 4 bytes:
  // eight rows a write, appended at the first wavenumber and updated in
  // place at the second, the same values.
  plat::headless::reset();
  const bortest::Survey s;
  const BoreholeModel& m = s.m;
  const size_t nn = static_cast<size_t>(m.ncol) * m.nrow;
  std::vector<float> potentials(nn * static_cast<size_t>(s.ne()));
  for (size_t q = 0; q < potentials.size(); ++q) potentials[q] = static_cast<float>(std::sin(0.013 * static_cast<double>(q)));
  std::vector<int> nelec, c1, c2, p1, p2;
  std::vector<float> g;
  for (int r = 0; r < 4; ++r)
    for (const auto& d : bortest::kinds()) {
      nelec.push_back(d.n), c1.push_back(d.c1), c2.push_back(d.n > 3 ? d.c2 : 1), p1.push_back(d.p1);
      p2.push_back(d.n > 2 ? d.p2 : 1), g.push_back(0.5f + static_cast<float>(r));
    }
  const int mdata = 20, nb = m.nblocks;
  const std::string acc = ::testing::TempDir() + "bandrows_" + std::to_string(getpid()) + ".dZt";
  std::vector<float> jac(static_cast<size_t>(nb) * mdata, 0.0f);
  auto step = [&](int mode, int kindex) {
    BoreholeJacobianStep a;
    a.geofac = g.data();
    a.nelec = nelec.data(), a.c1 = c1.data(), a.c2 = c2.data(), a.p1 = p1.data(), a.p2 = p2.data();
    a.jac = jac.data();
    a.weight = 0.25f * static_cast<float>(kindex);
    a.mode = mode;
    a.bufbytes = 10;
    a.accpath = acc.c_str();
    a.layertop = m.layertop.data(), a.nblay = m.nblay.data(), a.blockleft = m.blockleft.data();
    a.colx = m.colx.data(), a.nodedepth = m.nodedepth.data(), a.potentials = potentials.data();
    a.ncol = m.ncol, a.nrow = m.nrow, a.k = 0.2f * static_cast<float>(kindex), a.kindex = kindex;
    a.nlayers = m.nlayers, a.mdata = mdata, a.nblocks = nb;
    return bandsolvebor(a);
  };
  ASSERT_EQ(step(0, 1), 0);
  ASSERT_EQ(step(0, 2), 0);
  const long before = chunkcallcount();
  ASSERT_EQ(step(2, 1), 0);
  EXPECT_EQ(chunkcallcount() - before, 3) << "rows 1-8, 9-16, 17-20 appended";
  ASSERT_EQ(step(3, 2), 0);
  std::ifstream in(acc, std::ios::binary);
  std::vector<float> rows(static_cast<size_t>(nb) * mdata + 1);
  in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size() * 4));
  EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(4 * static_cast<size_t>(nb) * mdata));
  for (int d = 0; d < mdata; ++d)
    for (int p = 0; p < nb; ++p)
      EXPECT_EQ(rows[static_cast<size_t>(d) * nb + p], jac[static_cast<size_t>(p) * mdata + d]) << d << " " << p;
  plat::deletefile(acc.c_str());
}

}  // namespace
