// Band matrix storage, the Cholesky factor and the two substitutions, against
// Eigen's dense factor and solves, also on the matrix of thin conductive water.
#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "forward/bandsolve.h"
#include "forward/assemfem.h"
#include "forward/calresisfem.h"
#include "femwater.h"
#include "platform/headless/headless.h"

namespace {

// A band matrix in both forms: the band array (filled through bandidx) and
// the dense double matrix it stands for.
struct Band {
  int n = 0, m = 0;
  std::vector<double> a;
  Eigen::MatrixXd dense;

  Band(int order, int half) : n(order), m(half), a(static_cast<size_t>(order) * (half + 1), 0.0),
                              dense(Eigen::MatrixXd::Zero(order, order)) {}
  // Adds v to (i, j) and (j, i), 1-based, |i - j| <= m.
  void add(int i, int j, double v) {
    a[bandidx(i, j, m + 1)] += v;
    dense(i - 1, j - 1) = a[bandidx(i, j, m + 1)];
    dense(j - 1, i - 1) = dense(i - 1, j - 1);
  }
};

// A random symmetric band matrix made positive definite by its diagonal.
Band randomband(int n, int m, unsigned seed) {
  Band b(n, m);
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= std::min(n, i + m); ++j) b.add(i, j, u(gen));
  for (int i = 1; i <= n; ++i) b.add(i, i, 2.0f * m + 1.0f + u(gen));
  return b;
}

// The matrix of a small finite-element mesh (nx x nz nodes, a distorted
// column of depths, conductivities varying by cell) at wavenumber k, from the
// element values, with a diagonal term on the side and bottom nodes in place
// of the mixed boundary condition: half-bandwidth nz, numbered column by column.
Band assembledband(int nx, int nz, double k) {
  Band b(nx * nz, nz);
  for (int c = 1; c < nx; ++c)
    for (int r = 1; r < nz; ++r) {
      auto depth = [&](int cc, int rr) { return 0.3 * (rr - 1) * (1.0 + 0.05 * rr) + 0.02 * (cc % 3); };
      const FemElementOf<double> v = femelementof<double>(0.5 + 0.1 * (c % 2), depth(c, r), depth(c + 1, r),
                                                          depth(c, r + 1), depth(c + 1, r + 1), k);
      const double s = 0.01 * (1 + (c + r) % 4);
      const int n1 = (c - 1) * nz + r, n2 = n1 + nz, n3 = n1 + 1, n4 = n2 + 1;
      b.add(n1, n1, s * v.v11);
      b.add(n1, n2, s * v.v12);
      b.add(n1, n3, s * v.v13);
      b.add(n2, n2, s * v.v22);
      b.add(n2, n3, s * v.v23);
      b.add(n2, n4, s * v.v24);
      b.add(n3, n3, s * v.v33);
      b.add(n3, n4, s * v.v34);
      b.add(n4, n4, s * v.v44);
    }
  for (int c = 1; c <= nx; ++c)
    for (int r = 2; r <= nz; ++r)
      if (c == 1 || c == nx || r == nz) b.add((c - 1) * nz + r, (c - 1) * nz + r, 0.002);
  return b;
}

// The dense upper factor U stored in a factored band array.
Eigen::MatrixXd upperof(const Band& b, const std::vector<double>& f) {
  Eigen::MatrixXd u = Eigen::MatrixXd::Zero(b.n, b.n);
  for (int i = 1; i <= b.n; ++i)
    for (int j = i; j <= std::min(b.n, i + b.m); ++j) u(i - 1, j - 1) = f[bandidx(i, j, b.m + 1)];
  return u;
}

class BandSolve : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::reset(); }
};

TEST(BandStorage, PositionsOfTheUpperTriangleRowByRow) {
  EXPECT_EQ(bandidx(3, 5, 4), 10);
  EXPECT_EQ(bandidx(5, 3, 4), 10);
  for (int c : {1, 4, 22}) EXPECT_EQ(bandidx(1, 1, c), 0);
  // Every element of a 7 x 7 matrix with half-bandwidth 2 has its own place,
  // row i starting at (i - 1)(m + 1) with the diagonal.
  for (int i = 1; i <= 7; ++i)
    for (int j = i; j <= i + 2; ++j) EXPECT_EQ(bandidx(i, j, 3), (i - 1) * 3 + (j - i)) << i << "," << j;
  // 64-bit positions for meshes past 2^31 values.
  EXPECT_EQ(bandidx(100000, 100000, 30000), int64_t{99999} * 30000);
}

TEST_F(BandSolve, FactorAndSolvesMatchEigen) {
  struct Case {
    const char* name;
    Band band;
  };
  Case cases[] = {{"1x1", randomband(1, 3, 1)},          {"m beyond n", randomband(5, 8, 2)},
                  {"random 40/6", randomband(40, 6, 3)}, {"random 120/13", randomband(120, 13, 4)},
                  {"assembled k 0.002", assembledband(9, 6, 0.002)}, {"assembled k 3", assembledband(9, 6, 3.0)}};
  for (Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const Band& b = tc.band;
    std::vector<double> f = b.a;
    ASSERT_EQ(factoribnd(b.n, f.data(), b.m), 0);
    Eigen::LLT<Eigen::MatrixXd> llt(b.dense);
    const Eigen::MatrixXd uref = llt.matrixU();
    const Eigen::MatrixXd u = upperof(b, f);
    EXPECT_LT((u - uref).norm(), 1e-13 * uref.norm());

    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> x(b.n);
    Eigen::VectorXd rd(b.n);
    for (int i = 0; i < b.n; ++i) rd(i) = x[i] = d(gen);
    const Eigen::VectorXd xref = llt.solve(rd);
    solvebnd(f.data(), b.n, x.data(), b.m, 1, 1);
    double err = 0;
    for (int i = 0; i < b.n; ++i) err = std::max(err, std::fabs(x[i] - xref(i)));
    EXPECT_LT(err, 1e-12 * xref.cwiseAbs().maxCoeff());
  }
}

TEST_F(BandSolve, StartAndStopRowsShortenTheSubstitutions) {
  // A unit source at row s solved from row s and stopped at row e: rows
  // e..n equal the full solve, rows s..e-1 hold y of U^T y = b, rows before s
  // stay 0.
  const Band b = assembledband(12, 7, 0.5);
  std::vector<double> f = b.a;
  ASSERT_EQ(factoribnd(b.n, f.data(), b.m), 0);
  const Eigen::MatrixXd u = upperof(b, f);
  for (auto [s, e] : {std::pair{1, 1}, {20, 1}, {20, 31}, {40, 40}, {b.n, b.n}}) {
    SCOPED_TRACE("s " + std::to_string(s) + " e " + std::to_string(e));
    std::vector<double> full(b.n, 0.0), part(b.n, 0.0);
    full[s - 1] = part[s - 1] = 1.0;
    solvebnd(f.data(), b.n, full.data(), b.m, 1, 1);
    solvebnd(f.data(), b.n, part.data(), b.m, s, e);
    for (int i = e; i <= b.n; ++i) EXPECT_EQ(part[i - 1], full[i - 1]) << i;
    Eigen::VectorXd unit = Eigen::VectorXd::Zero(b.n);
    unit(s - 1) = 1.0;
    const Eigen::VectorXd y = u.transpose().triangularView<Eigen::Lower>().solve(unit);
    for (int i = 1; i < e; ++i) EXPECT_NEAR(part[i - 1], y(i - 1), 1e-13 * y.cwiseAbs().maxCoeff()) << i;
    for (int i = 1; i < std::min(s, e); ++i) EXPECT_EQ(part[i - 1], 0.0) << i;
  }
}

TEST_F(BandSolve, BatchedSolvesGiveEachLaneTheSingleSolvesValues) {
  // Unit sources at increasing rows, one per lane (the last lanes empty), as
  // the modelling batches them: the batch starts at the first source's row
  // and stops at the row after it; every lane equals its own single solve,
  // bit for bit, from that stop row on.
  const Band b = assembledband(14, 6, 0.5);
  std::vector<double> f = b.a;
  ASSERT_EQ(factoribnd(b.n, f.data(), b.m), 0);
  const int rows[] = {13, 25, 26, 40, 61, 70};
  const int lanes = 6, start = rows[0], stop = 19;
  std::vector<double> x(static_cast<size_t>(b.n) * kBandBatch, 0.0);
  for (int q = 0; q < lanes; ++q) x[static_cast<size_t>(rows[q] - 1) * kBandBatch + q] = 1.0;
  solvebndbatch(f.data(), b.n, x.data(), b.m, start, stop);
  for (int q = 0; q < kBandBatch; ++q) {
    std::vector<double> one(b.n, 0.0);
    if (q < lanes) {
      one[rows[q] - 1] = 1.0;
      const int e = q + 1 < lanes ? rows[q + 1] : rows[q];
      solvebnd(f.data(), b.n, one.data(), b.m, rows[q], e);
    }
    const int from = q < lanes ? (q + 1 < lanes ? rows[q + 1] : rows[q]) : 1;
    for (int i = from; i <= b.n; ++i)
      ASSERT_EQ(x[static_cast<size_t>(i - 1) * kBandBatch + q], one[i - 1]) << "lane " << q << " row " << i;
  }
}

TEST_F(BandSolve, NonPositivePivotReturnsTwoAfterOneBeep) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> a;  // 3 x 3, half-bandwidth 1
  };
  const Case cases[] = {
      {"zero first pivot", {0, 1, 4, 1, 4, 0}},
      {"negative after elimination", {1, 2, 1, 0, 4, 0}},  // 1 - 2 x 2 < 0 in row 2
      {"zero after elimination", {1, 1, 1, 1, 9, 0}},
      {"not a number", {4, 1, nan, 1, 4, 0}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    plat::headless::cleartranscript();
    std::vector<double> a = tc.a;
    EXPECT_EQ(factoribnd(3, a.data(), 1), 2);
    EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);
  }
  std::vector<double> one = {4.0, 7.0};  // 1 x 1: the element right of the diagonal is not scaled
  EXPECT_EQ(factoribnd(1, one.data(), 1), 0);
  EXPECT_EQ(one[0], 2.0);
  EXPECT_EQ(one[1], 7.0);
}

// Sea water (0.2 ohm.m) 0.03 unit spacings deep over a ground 4000 times as
// resistive, on the water rows and columns the drivers lay, electrodes on
// the water bottom, at the smallest wavenumber of the modelling and a middle
// one. The rows at the water bottom are 0.25 h^2 thick, so the nodes there
// under the wide outer columns get diagonal entries 1e9 times the smallest,
// and a ground node's pivot is what is left of its own entry once their
// couplings are taken off. Eigen's single-precision factor of the same
// matrix shows that the fixture is sharp: it fails at the small wavenumber
// and is 10 % off at the middle one. The band factor and a solve for a unit
// source at an electrode match Eigen's double ones to what the conditioning
// leaves two double factors (1e-6 at the small wavenumber).
TEST_F(BandSolve, ThinConductiveWaterKeepsItsPivots) {
  femsurvey::FemLine l = femwater::waterline(8, 1, {{1, 1, 1.0f}}, 6, 0.03f, false);
  l.setmodel([](float, float z) { return z < 0.03f ? 0.2f : 800.0f; });
  const int nx = l.mesh.nx, nz = l.mesh.nz, n = nx * nz;
  const struct {
    double k;
    bool singlefails;
  } cases[] = {{0.002, true}, {0.5, false}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.k);
    Band b(n, nz);
    const float x0 = l.mesh.X[static_cast<size_t>(nx / 2 - 1)];
    assemfem(nx, nz, l.mesh.X.data(), l.nodedepth.data(), l.mesh.sigma.data(), tc.k, x0, 0.03f, b.a.data(), nullptr,
             false);
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= std::min(n, i + nz); ++j)
        b.dense(i - 1, j - 1) = b.dense(j - 1, i - 1) = b.a[bandidx(i, j, nz + 1)];
    ASSERT_GT(b.dense.diagonal().maxCoeff(), 1e8 * b.dense.diagonal().minCoeff());

    const Eigen::LLT<Eigen::MatrixXd> llt(b.dense);
    ASSERT_EQ(llt.info(), Eigen::Success);
    const Eigen::VectorXd uref = Eigen::MatrixXd(llt.matrixU()).diagonal();
    const Eigen::LLT<Eigen::MatrixXf> single(b.dense.cast<float>());
    if (tc.singlefails) {
      EXPECT_NE(single.info(), Eigen::Success);
    } else {
      ASSERT_EQ(single.info(), Eigen::Success);
      const Eigen::VectorXd us = Eigen::MatrixXf(single.matrixU()).diagonal().cast<double>();
      EXPECT_GT((us - uref).cwiseQuotient(uref).cwiseAbs().maxCoeff(), 0.05);
    }

    std::vector<double> f = b.a;
    ASSERT_EQ(factoribnd(n, f.data(), nz), 0);
    for (int i = 1; i <= n; ++i)
      ASSERT_NEAR(f[bandidx(i, i, nz + 1)], uref(i - 1), 1e-5 * uref(i - 1)) << "row " << i;
    const int source = nz * (l.eleccol(4) - 1) + 1 + l.elecrow[0];
    std::vector<double> v(n, 0.0);
    v[source - 1] = 1.0;
    solvebnd(f.data(), n, v.data(), nz, source, 1);
    const Eigen::VectorXd vref = llt.solve(Eigen::VectorXd::Unit(n, source - 1));
    for (int i = 0; i < n; ++i) ASSERT_NEAR(v[i], vref(i), 1e-5 * vref.cwiseAbs().maxCoeff()) << "row " << i + 1;
  }
}

}  // namespace
