// Finite-difference matrix assembly and the mixed boundary coefficient: the
// assembled matrix against one built here edge by edge, the k^2 row sums, the
// Bessel ratio against the standard library.
#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/progress.h"
#include "forward/assemfd.h"
#include "forward/fdtestmesh.h"
#include "forward/sparsesolve.h"

namespace {

using fdtest::Factor;
using fdtest::Mesh;

// ---- boundary coefficient -------------------------------------------------------

TEST(FdBndcoef, BesselRatioBelowTwoAndExactlyKAbove) {
  struct Case {
    float xs, x, z;
    double k;
  } cases[] = {
      {10.0f, 0.0f, 0.5f, 0.002},  {10.0f, 0.0f, 0.5f, 0.05},   {10.0f, 25.0f, 3.0f, 0.01},
      {0.0f, 0.1f, 0.2f, 1.0},     {5.0f, 5.0f, 7.0f, 0.25},    {-3.0f, 40.0f, 12.0f, 0.004},
      {0.0f, 1.0f, 0.0f, 1.999},   {0.0f, 1.0f, 0.0f, 2.0},     {0.0f, 3.0f, 4.0f, 0.4},
      {0.0f, 30.0f, 40.0f, 8.0},   {2.0f, -60.0f, 1.0f, 0.5},   {0.0f, 0.0f, 1.0f, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x) + " z " + std::to_string(c.z) + " k " + std::to_string(c.k));
    float hd = -1.0f, r = -1.0f;
    long double q = bndcoef(c.xs, c.x, c.z, &hd, &r, c.k);
    const double dx = std::fabs(static_cast<double>(c.x) - c.xs);
    const double rr = std::hypot(dx, static_cast<double>(c.z));
    EXPECT_NEAR(hd, dx, 1e-6 * dx);
    EXPECT_NEAR(r, rr, 1e-6 * rr);
    const double t = c.k * static_cast<double>(r);
    if (t >= 2.0) {
      EXPECT_EQ(q, static_cast<long double>(c.k));
    } else {
      double ref = c.k * std::cyl_bessel_k(1.0, t) / std::cyl_bessel_k(0.0, t);
      EXPECT_NEAR(static_cast<double>(q), ref, 1e-6 * ref);
    }
  }
}

// ---- assembled matrix -----------------------------------------------------------

// Matrix of the assembly in node numbering, read back from the factor storage.
Eigen::MatrixXd storedmatrix(const Factor& f) {
  const int n = f.neqns;
  Eigen::MatrixXd A = Eigen::MatrixXd::Zero(n, n);
  for (int a = 1; a <= n; ++a) {
    A(a - 1, a - 1) = f.diag[f.invp[a]];
    for (int b = 1; b <= n; ++b) {
      int pa = f.invp[a], pb = f.invp[b];
      if (pa > pb)
        if (const double* v = f.slot(pa, pb)) A(a - 1, b - 1) = A(b - 1, a - 1) = *v;
    }
  }
  return A;
}

// The five-point matrix built edge by edge: every mesh edge couples its two
// nodes through the cells beside it (flux s * side / length, and k^2 s times
// the cells' area shared 1/16 per edge and 1/8 per corner); every boundary
// edge adds s L q cos(theta) shared 3/8 to each end and 1/8 between them, with
// q from the standard library's Bessel functions.
Eigen::MatrixXd referencematrix(const Mesh& m, double k) {
  const int nx = m.nx, nz = m.nz, n = nx * nz;
  Eigen::MatrixXd A = Eigen::MatrixXd::Zero(n, n);
  auto node = [nx](int c, int r) { return c - 1 + nx * (r - 1); };  // 0-based index
  auto cond = [&](int c, int r) -> double { return m.sigma[(c - 1) + (nx - 1) * (r - 1)]; };
  auto dx = [&](int c) -> double { return m.dx[c - 1]; };
  auto dz = [&](int r) -> double { return m.dz[r - 1]; };
  auto couple = [&](int a, int b, double v) {
    A(a, b) += v;
    A(b, a) += v;
  };
  const double k2 = k * k;
  for (int r = 1; r <= nz; ++r)
    for (int c = 1; c <= nx; ++c) {
      if (c < nx) {  // horizontal edge to the right: cells above and below
        double flux = 0.0, mass = 0.0;
        for (int rr : {r - 1, r})
          if (rr >= 1 && rr <= nz - 1) {
            flux += cond(c, rr) * dz(rr) / (2.0 * dx(c));
            mass += k2 * cond(c, rr) * dx(c) * dz(rr) / 16.0;
          }
        couple(node(c, r), node(c + 1, r), -flux + mass);
        A(node(c, r), node(c, r)) += flux;
        A(node(c + 1, r), node(c + 1, r)) += flux;
      }
      if (r < nz) {  // vertical edge downwards: cells left and right
        double flux = 0.0, mass = 0.0;
        for (int cc : {c - 1, c})
          if (cc >= 1 && cc <= nx - 1) {
            flux += cond(cc, r) * dx(cc) / (2.0 * dz(r));
            mass += k2 * cond(cc, r) * dx(cc) * dz(r) / 16.0;
          }
        couple(node(c, r), node(c, r + 1), -flux + mass);
        A(node(c, r), node(c, r)) += flux;
        A(node(c, r + 1), node(c, r + 1)) += flux;
      }
    }
  for (int r = 1; r < nz; ++r)
    for (int c = 1; c < nx; ++c)
      for (int a : {node(c, r), node(c + 1, r), node(c, r + 1), node(c + 1, r + 1)})
        A(a, a) += k2 * cond(c, r) * dx(c) * dz(r) / 8.0;

  const double xs = m.X[nx / 2 - 1];
  auto robin = [&](int a, int b, double s, double len, double x, double z, bool side) {
    double hd = std::fabs(x - xs), rad = std::hypot(hd, z), t = k * rad;
    double q = t >= 2.0 ? k : k * std::cyl_bessel_k(1.0, t) / std::cyl_bessel_k(0.0, t);
    double w = s * len * q * (side ? hd : z) / rad;
    A(a, a) += 3.0 * w / 8.0;
    A(b, b) += 3.0 * w / 8.0;
    couple(a, b, w / 8.0);
  };
  for (int r = 1; r < nz; ++r) {
    double zmid = 0.5 * (m.Z[r - 1] + m.Z[r]);
    robin(node(1, r), node(1, r + 1), cond(1, r), dz(r), m.X[0], zmid, true);
    robin(node(nx, r), node(nx, r + 1), cond(nx - 1, r), dz(r), m.X[nx - 1], zmid, true);
  }
  for (int c = 1; c < nx; ++c)
    robin(node(c, nz), node(c + 1, nz), cond(c, nz - 1), dx(c), 0.5 * (m.X[c - 1] + m.X[c]), m.Z[nz - 1], false);
  return A;
}

Mesh linemesh(float (*cond)(int, int)) {
  return fdtest::makemesh(fdtest::linecolumns(6, 2, 7), fdtest::normalrows(4), cond);
}

TEST(FdAssembly, HomogeneousMeshMatchesTheEdgeByEdgeMatrix) {
  Mesh m = linemesh([](int, int) { return 0.01f; });
  Factor f;
  ASSERT_EQ(f.setup(m.nx, m.nz), 0);
  for (double k : {0.002, 0.05, 0.7, 8.0}) {
    SCOPED_TRACE("k " + std::to_string(k));
    ASSERT_EQ(f.assemble(m, k), 0);
    Eigen::MatrixXd ours = storedmatrix(f);
    Eigen::MatrixXd ref = referencematrix(m, k);
    const double scale = ref.cwiseAbs().maxCoeff();
    for (int a = 0; a < f.neqns; ++a)
      for (int b = 0; b < f.neqns; ++b)
        ASSERT_NEAR(ours(a, b), ref(a, b), 1e-6 * std::fabs(ref(a, b)) + 1e-7 * scale) << "nodes " << a + 1 << " " << b + 1;
  }
}

// Away from the left, right and bottom edges the flux terms cancel, so a row
// sums to k^2 times a quarter of the conductivity-weighted area of its cells.
TEST(FdAssembly, InteriorRowSumsAreTheMassTerm) {
  Mesh m = linemesh([](int c, int r) { return 0.002f * (1 + (c * 7 + r * 3) % 11); });
  Factor f;
  ASSERT_EQ(f.setup(m.nx, m.nz), 0);
  const double k = 1.3;
  ASSERT_EQ(f.assemble(m, k), 0);
  Eigen::MatrixXd A = storedmatrix(f);
  for (int r = 1; r < m.nz; ++r)
    for (int c = 2; c < m.nx; ++c) {
      double mass = 0.0;
      for (int cc : {c - 1, c})
        for (int rr : {r - 1, r})
          if (rr >= 1) mass += k * k * m.cell(cc, rr) * m.dx[cc - 1] * m.dz[rr - 1] / 4.0;
      const int a = m.node(c, r) - 1;
      EXPECT_NEAR(A.row(a).sum(), mass, 1e-6 * A.row(a).cwiseAbs().sum()) << "node (" << c << ", " << r << ")";
    }
}

TEST(FdAssembly, NodeAmongZeroConductivityCellsFailsTheFactorisation) {
  Mesh m = linemesh([](int c, int r) { return (c == 8 || c == 9) && (r == 3 || r == 4) ? 0.0f : 0.01f; });
  Factor f;
  ASSERT_EQ(f.setup(m.nx, m.nz), 0);
  ASSERT_EQ(f.assemble(m, 0.1), 0);
  Eigen::MatrixXd A = storedmatrix(f);
  const int isolated = m.node(9, 4);
  EXPECT_EQ(A.row(isolated - 1).cwiseAbs().maxCoeff(), 0.0);
  EXPECT_GT(A(m.node(8, 4) - 1, m.node(8, 4) - 1), 0.0);  // the cells beyond still count
  EXPECT_EQ(f.factorise(), f.invp[isolated]);
}

TEST(FdAssembly, SingleColumnAndSingleRowMeshesAssemble) {
  for (auto [nx, nz] : {std::pair{1, 6}, std::pair{7, 1}}) {
    SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(nz));
    Mesh m = fdtest::makemesh(std::vector<float>(nx - 1, 0.5f), std::vector<float>(nz - 1, 0.5f),
                              [](int, int) { return 0.01f; });
    Factor f;
    ASSERT_EQ(f.setup(nx, nz), 0);
    std::fill(f.diag.begin(), f.diag.end(), 9.0f);
    EXPECT_EQ(f.assemble(m, 0.5), 0);
    for (int i = 1; i <= f.neqns; ++i) EXPECT_EQ(f.diag[i], 0.0f);  // no cells, nothing to couple
  }
}

// A structure that lacks one grid pair: the pair is reported and the assembly
// says so, although later pairs are stored fine.
TEST(FdAssembly, PairWithoutSlotIsReportedEvenWhenLaterPairsSucceed) {
  const int nx = 5, nz = 4, n = nx * nz;
  std::vector<int> xadj(n + 2), adjncy(4 * n + 1);
  gridgraph(nx, nz, xadj.data(), adjncy.data());
  // Drop the edge between nodes 1 and 2 from the graph.
  std::vector<int> xadj2(n + 2), adj2(1, 0);
  for (int a = 1; a <= n; ++a) {
    xadj2[a] = static_cast<int>(adj2.size());
    for (int j = xadj[a]; j < xadj[a + 1]; ++j)
      if (!((a == 1 && adjncy[j] == 2) || (a == 2 && adjncy[j] == 1))) adj2.push_back(adjncy[j]);
  }
  xadj2[n + 1] = static_cast<int>(adj2.size());
  Factor f;
  f.neqns = n;
  std::vector<int> mask(n + 2), xls(n + 2), ls(n + 2);
  f.perm.assign(n + 1, 0);
  f.invp.assign(n + 1, 0);
  gennd(n, xadj2.data(), adj2.data(), mask.data(), f.perm.data(), xls.data(), ls.data());
  invperm(n, f.perm.data(), f.invp.data());
  f.xlnz.assign(n + 2, 0);
  f.xnzsub.assign(n + 2, 0);
  f.nzsub.assign(8 * n + 1, 0);
  std::vector<int> r1(n + 1), r2(n + 1), r3(n + 1);
  int cap = 8 * n;
  ASSERT_EQ(smbfct(n, xadj2.data(), adj2.data(), f.perm.data(), f.invp.data(), f.xlnz.data(), &f.maxlnz,
                   f.xnzsub.data(), f.nzsub.data(), &cap, r1.data(), r2.data(), r3.data()),
            0);
  const int p1 = f.invp[1], p2 = f.invp[2];
  ASSERT_EQ(f.slot(std::max(p1, p2), std::min(p1, p2)), nullptr) << "fill restored the pair; pick another";
  f.lnz.assign(f.maxlnz + 1, 0.0f);
  f.diag.assign(n + 1, 0.0f);

  Mesh m = fdtest::makemesh(std::vector<float>(nx - 1, 0.5f), std::vector<float>(nz - 1, 0.5f),
                            [](int, int) { return 0.01f; });
  EXPECT_EQ(f.assemble(m, 0.5), 1);
  EXPECT_EQ(setentry(f.lnz.data(), 2, 1, 1.0, f.diag.data(), f.xlnz.data(), f.nzsub.data(), f.xnzsub.data(),
                     f.invp.data()),
            1);
  EXPECT_STREQ(currentstatustext(), "Error at point 2 1\n");
}

}  // namespace
