// Band matrix storage, the single-precision Cholesky factor and the two
// substitutions, against Eigen's dense factor and solves.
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
#include "platform/headless/headless.h"

namespace {

// A band matrix in both forms: the band array (filled through bandidx) and
// the dense double matrix it stands for.
struct Band {
  int n = 0, m = 0;
  std::vector<float> a;
  Eigen::MatrixXd dense;

  Band(int order, int half) : n(order), m(half), a(static_cast<size_t>(order) * (half + 1), 0.0f),
                              dense(Eigen::MatrixXd::Zero(order, order)) {}
  // Adds v to (i, j) and (j, i), 1-based, |i - j| <= m.
  void add(int i, int j, float v) {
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
Band assembledband(int nx, int nz, float k) {
  Band b(nx * nz, nz);
  for (int c = 1; c < nx; ++c)
    for (int r = 1; r < nz; ++r) {
      auto depth = [&](int cc, int rr) { return 0.3f * (rr - 1) * (1.0f + 0.05f * rr) + 0.02f * (cc % 3); };
      const FemElement v = femelement(0.5f + 0.1f * (c % 2), depth(c, r), depth(c + 1, r), depth(c, r + 1),
                                      depth(c + 1, r + 1), k);
      const float s = 0.01f * (1 + (c + r) % 4);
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
      if (c == 1 || c == nx || r == nz) b.add((c - 1) * nz + r, (c - 1) * nz + r, 0.002f);
  return b;
}

// The dense upper factor U stored in a factored band array.
Eigen::MatrixXd upperof(const Band& b, const std::vector<float>& f) {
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
                  {"assembled k 0.002", assembledband(9, 6, 0.002f)}, {"assembled k 3", assembledband(9, 6, 3.0f)}};
  for (Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const Band& b = tc.band;
    std::vector<float> f = b.a;
    ASSERT_EQ(factoribnd(b.n, f.data(), b.m), 0);
    Eigen::LLT<Eigen::MatrixXd> llt(b.dense);
    const Eigen::MatrixXd uref = llt.matrixU();
    const Eigen::MatrixXd u = upperof(b, f);
    EXPECT_LT((u - uref).norm(), 2e-5 * uref.norm());

    std::mt19937 gen(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> rhs(b.n);
    Eigen::VectorXd rd(b.n);
    for (int i = 0; i < b.n; ++i) rd(i) = rhs[i] = d(gen);
    const Eigen::VectorXd xref = llt.solve(rd);
    std::vector<float> xs = rhs, xd = rhs;
    std::vector<double> work(b.n);
    solvebnd(f.data(), b.n, xs.data(), b.m, 1, 1);
    solvebndd(f.data(), b.n, xd.data(), b.m, 1, 1, work.data());
    double es = 0, ed = 0, sd = 0;
    for (int i = 0; i < b.n; ++i) {
      es = std::max(es, std::fabs(xs[i] - xref(i)));
      ed = std::max(ed, std::fabs(xd[i] - xref(i)));
      sd = std::max(sd, static_cast<double>(std::fabs(xs[i] - xd[i])));
    }
    const double scale = xref.cwiseAbs().maxCoeff();
    EXPECT_LT(es, 2e-5 * scale);
    EXPECT_LT(ed, 2e-5 * scale);  // the factor is single precision either way
    EXPECT_LT(sd, 2e-6 * scale);  // and the two substitutions agree to single precision
  }
}

TEST_F(BandSolve, StartAndStopRowsShortenTheSubstitutions) {
  // A unit source at row s solved from row s and stopped at row e: rows
  // e..n equal the full solve, rows s..e-1 hold y of U^T y = b, rows before s
  // stay 0.
  const Band b = assembledband(12, 7, 0.5f);
  std::vector<float> f = b.a;
  ASSERT_EQ(factoribnd(b.n, f.data(), b.m), 0);
  const Eigen::MatrixXd u = upperof(b, f);
  std::vector<double> work(b.n);
  for (int precision : {0, 1}) {
    for (auto [s, e] : {std::pair{1, 1}, {20, 1}, {20, 31}, {40, 40}, {b.n, b.n}}) {
      SCOPED_TRACE("precision " + std::to_string(precision) + " s " + std::to_string(s) + " e " + std::to_string(e));
      std::vector<float> full(b.n, 0.0f), part(b.n, 0.0f);
      full[s - 1] = part[s - 1] = 1.0f;
      if (precision == 0) {
        solvebnd(f.data(), b.n, full.data(), b.m, 1, 1);
        solvebnd(f.data(), b.n, part.data(), b.m, s, e);
      } else {
        solvebndd(f.data(), b.n, full.data(), b.m, 1, 1, work.data());
        solvebndd(f.data(), b.n, part.data(), b.m, s, e, work.data());
      }
      for (int i = e; i <= b.n; ++i) EXPECT_EQ(part[i - 1], full[i - 1]) << i;
      Eigen::VectorXd unit = Eigen::VectorXd::Zero(b.n);
      unit(s - 1) = 1.0;
      const Eigen::VectorXd y = u.transpose().triangularView<Eigen::Lower>().solve(unit);
      for (int i = 1; i < e; ++i) EXPECT_NEAR(part[i - 1], y(i - 1), 1e-5 * y.cwiseAbs().maxCoeff()) << i;
      for (int i = 1; i < std::min(s, e); ++i) EXPECT_EQ(part[i - 1], 0.0f) << i;
    }
  }
}

TEST_F(BandSolve, BatchedSolvesGiveEachLaneTheSingleSolvesValues) {
  // Unit sources at increasing rows, one per lane (the last lanes empty), as
  // the modelling batches them: the batch starts at the first source's row
  // and stops at the row after it; every lane equals its own single solve,
  // bit for bit, from that stop row on.
  const Band b = assembledband(14, 6, 0.5f);
  std::vector<float> f = b.a;
  ASSERT_EQ(factoribnd(b.n, f.data(), b.m), 0);
  const int rows[] = {13, 25, 26, 40, 61, 70};
  const int lanes = 6, start = rows[0], stop = 19;
  std::vector<double> work(static_cast<size_t>(b.n) * kBandBatch);
  for (int precision : {0, 1}) {
    SCOPED_TRACE(precision);
    std::vector<float> x(static_cast<size_t>(b.n) * kBandBatch, 0.0f);
    for (int q = 0; q < lanes; ++q) x[static_cast<size_t>(rows[q] - 1) * kBandBatch + q] = 1.0f;
    if (precision == 0) solvebndbatch(f.data(), b.n, x.data(), b.m, start, stop);
    else solvebnddbatch(f.data(), b.n, x.data(), b.m, start, stop, work.data());
    for (int q = 0; q < kBandBatch; ++q) {
      std::vector<float> one(b.n, 0.0f);
      if (q < lanes) {
        one[rows[q] - 1] = 1.0f;
        const int e = q + 1 < lanes ? rows[q + 1] : rows[q];
        if (precision == 0) solvebnd(f.data(), b.n, one.data(), b.m, rows[q], e);
        else solvebndd(f.data(), b.n, one.data(), b.m, rows[q], e, work.data());
      }
      const int from = q < lanes ? (q + 1 < lanes ? rows[q + 1] : rows[q]) : 1;
      for (int i = from; i <= b.n; ++i)
        ASSERT_EQ(x[static_cast<size_t>(i - 1) * kBandBatch + q], one[i - 1]) << "lane " << q << " row " << i;
    }
  }
}

TEST_F(BandSolve, NonPositivePivotReturnsTwoAfterOneBeep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> a;  // 3 x 3, half-bandwidth 1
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
    std::vector<float> a = tc.a;
    EXPECT_EQ(factoribnd(3, a.data(), 1), 2);
    EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);
  }
  std::vector<float> one = {4.0f, 7.0f};  // 1 x 1: the element right of the diagonal is not scaled
  EXPECT_EQ(factoribnd(1, one.data(), 1), 0);
  EXPECT_EQ(one[0], 2.0f);
  EXPECT_EQ(one[1], 7.0f);
}

}  // namespace
