// The envelope solvers against Eigen's dense factorisations: random sparse
// symmetric matrices whose last node couples back to the first (as the
// closing sector of a cylinder mesh does), real and complex symmetric.
#include "sip/envelope.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace {

using cd = std::complex<double>;

// A sparse symmetric matrix in envelope form with its dense copy.
struct Problem {
  int n = 0;
  // All index arrays count from 1: the neighbours of row i are adjncy entries xadj[i-1] to
  // xadj[i]-1, and its envelope entries run from xenv[i-1] to xenv[i]-1, so xadj and xenv hold n +
  // 1 values.
  std::vector<int> xadj, adjncy, perm, invp, xenv;
  int band = 0, size = 0;
  // Real and imaginary parts share one xenv. The solvers factor these floats in place; dense and
  // denseim keep the unfactored matrix for the reference.
  std::vector<float> diag, env, diagim, envim;
  Eigen::MatrixXd dense, denseim;
};

// Neighbours of node i: i +- 1 and i +- 3 within the matrix, and the ring
// closing pair (1, n); values random, the real diagonal dominant. With
// complex set the imaginary parts are a tenth of that size.
Problem make(int n, unsigned seed, bool complex) {
  Problem p;
  p.n = n;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  p.dense = Eigen::MatrixXd::Zero(n, n);
  p.denseim = Eigen::MatrixXd::Zero(n, n);
  // Pairs outside the matrix are dropped, so the loop below can run to the last row. Accepted
  // pairs draw from the generator, twice with complex set, so the order of the calls fixes the
  // values.
  auto link = [&](int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= n || b >= n) return;
    const double v = u(gen);
    p.dense(a, b) = p.dense(b, a) = v;
    if (complex) p.denseim(a, b) = p.denseim(b, a) = 0.1 * u(gen);
  };
  for (int i = 0; i < n; ++i) {
    link(i, i + 1);
    // Only even i link to i + 3, so, counted from 0, row 3 reaches back to column 0 but row 2 only
    // to column 1. The check of a refused entry relies on that gap.
    if (i % 2 == 0) link(i, i + 3);
  }
  link(0, n - 1);
  for (int i = 0; i < n; ++i) {
    // The diagonal is still zero here, so the sum covers the off-diagonal entries alone. The
    // result exceeds it by at least 1, which makes the real matrix positive definite and lets
    // Cholesky succeed.
    p.dense(i, i) = p.dense.row(i).cwiseAbs().sum() + 1.0 + 0.5 * std::fabs(u(gen));
    if (complex) p.denseim(i, i) = 0.1 * u(gen);
  }
  // The adjacency, 1-based.
  p.xadj.push_back(1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j)
      if (j != i && (p.dense(i, j) != 0 || p.denseim(i, j) != 0)) p.adjncy.push_back(j + 1);
    p.xadj.push_back(static_cast<int>(p.adjncy.size()) + 1);
  }
  // The identity ordering keeps envelope row i equal to matrix row i, so the tests can index diag
  // and xenv by matrix row.
  for (int i = 1; i <= n; ++i) {
    p.perm.push_back(i);
    p.invp.push_back(i);
  }
  p.xenv.resize(static_cast<size_t>(n) + 1);
  p.size = envsetup(n, p.xadj.data(), p.adjncy.data(), p.perm.data(), p.invp.data(), p.xenv.data(), &p.band);
  // Envelope positions whose matrix entry is zero are skipped by the loop below, so they must
  // start at zero.
  p.diag.assign(static_cast<size_t>(n), 0);
  p.diagim.assign(static_cast<size_t>(n), 0);
  p.env.assign(static_cast<size_t>(p.size), 0);
  p.envim.assign(static_cast<size_t>(p.size), 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      // A zero pair may lie outside the envelope, where envij returns 1 and would fail the check.
      if (p.dense(i, j) == 0 && p.denseim(i, j) == 0) continue;
      EXPECT_EQ(envij(i + 1, j + 1, static_cast<float>(p.dense(i, j)), p.diag.data(), p.env.data(), p.invp.data(),
                      p.xenv.data()),
                0);
      EXPECT_EQ(envij(i + 1, j + 1, static_cast<float>(p.denseim(i, j)), p.diagim.data(), p.envim.data(),
                      p.invp.data(), p.xenv.data()),
                0);
    }
  return p;
}

std::vector<float> randomrhs(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> b(static_cast<size_t>(n));
  for (float& x : b) x = u(gen);
  return b;
}

TEST(SipEnvelope, RealSolveMatchesDenseCholesky) {
  for (unsigned seed : {1u, 2u, 3u}) {
    Problem p = make(17, seed, false);
    // The ring closure reaches from the last row back to column 1.
    EXPECT_EQ(p.xenv[17] - p.xenv[16], 16);
    EXPECT_EQ(p.band, 16);
    std::vector<float> b = randomrhs(17, seed + 10);
    Eigen::VectorXd bd(17);
    for (int i = 0; i < 17; ++i) bd[i] = b[static_cast<size_t>(i)];
    // With the identity ordering and a positive diagonal the Cholesky factor is unique, so its
    // diagonal can be compared element by element with what envfac leaves in diag.
    const Eigen::LLT<Eigen::MatrixXd> llt(p.dense);
    const Eigen::VectorXd want = llt.solve(bd);
    const Eigen::MatrixXd lower = llt.matrixL();

    ASSERT_EQ(envfac(17, p.xenv.data(), p.env.data(), p.diag.data()), 0);
    for (int i = 0; i < 17; ++i) EXPECT_NEAR(p.diag[static_cast<size_t>(i)], lower(i, i), 1e-5 * lower(i, i));
    // Both substitutions need the factor left by envfac and overwrite b, which ends as the
    // solution.
    envfwd(17, p.xenv.data(), p.env.data(), p.diag.data(), b.data());
    envbck(17, p.xenv.data(), p.env.data(), p.diag.data(), b.data(), 1);
    for (int i = 0; i < 17; ++i) EXPECT_NEAR(b[static_cast<size_t>(i)], want[i], 1e-5) << seed << " " << i;
  }
}

TEST(SipEnvelope, ComplexSolveMatchesDenseLu) {
  for (unsigned seed : {4u, 5u}) {
    Problem p = make(15, seed, true);
    std::vector<float> bre = randomrhs(15, seed + 20), bim = randomrhs(15, seed + 30);
    Eigen::MatrixXcd a(15, 15);
    Eigen::VectorXcd bd(15);
    for (int i = 0; i < 15; ++i) {
      bd[i] = cd(bre[static_cast<size_t>(i)], bim[static_cast<size_t>(i)]);
      for (int j = 0; j < 15; ++j) a(i, j) = cd(p.dense(i, j), p.denseim(i, j));
    }
    // The matrix is complex symmetric but not Hermitian, so Eigen's LLT does not apply and a
    // general LU gives the reference.
    const Eigen::VectorXcd want = a.partialPivLu().solve(bd);
    ASSERT_EQ(envfacsip(15, p.xenv.data(), p.env.data(), p.envim.data(), p.diag.data(), p.diagim.data()), 0);
    envfwdsip(15, p.xenv.data(), p.env.data(), p.envim.data(), p.diag.data(), p.diagim.data(), bre.data(),
              bim.data());
    envbcksip(15, p.xenv.data(), p.env.data(), p.envim.data(), p.diag.data(), p.diagim.data(), bre.data(),
              bim.data(), 1);
    for (int i = 0; i < 15; ++i) {
      EXPECT_NEAR(bre[static_cast<size_t>(i)], want[i].real(), 1e-5) << seed << " " << i;
      EXPECT_NEAR(bim[static_cast<size_t>(i)], want[i].imag(), 1e-5) << seed << " " << i;
    }
  }
}

TEST(SipEnvelope, ComplexPivotWithNegativeRealPartTakesThePrincipalRoot) {
  // Row 1: d = -2 + i; the root of the one-argument arctangent would square to -d.
  Problem p = make(6, 7, true);
  // Row 1 has nothing to its left, so its pivot is the stored entry itself. Envelope and dense
  // copy change together to keep both solutions on the same matrix.
  p.diag[0] = -2.0f;
  p.diagim[0] = 1.0f;
  p.dense(0, 0) = -2.0;
  p.denseim(0, 0) = 1.0;
  std::vector<float> bre = randomrhs(6, 8), bim = randomrhs(6, 9);
  Eigen::MatrixXcd a(6, 6);
  Eigen::VectorXcd bd(6);
  for (int i = 0; i < 6; ++i) {
    bd[i] = cd(bre[static_cast<size_t>(i)], bim[static_cast<size_t>(i)]);
    for (int j = 0; j < 6; ++j) a(i, j) = cd(p.dense(i, j), p.denseim(i, j));
  }
  const Eigen::VectorXcd want = a.partialPivLu().solve(bd);
  ASSERT_EQ(envfacsip(6, p.xenv.data(), p.env.data(), p.envim.data(), p.diag.data(), p.diagim.data()), 0);
  // The root of row 1 squares to d.
  const cd r(p.diag[0], p.diagim[0]);
  // The modulus of -2 + i is 2.236, so the principal root is about 0.344 + 1.455i; its square has
  // real part 0.118 - 2.118 = -2 and imaginary part 2 * 0.344 * 1.455 = 1.
  EXPECT_NEAR((r * r).real(), -2.0, 1e-5);
  EXPECT_NEAR((r * r).imag(), 1.0, 1e-5);
  envfwdsip(6, p.xenv.data(), p.env.data(), p.envim.data(), p.diag.data(), p.diagim.data(), bre.data(), bim.data());
  envbcksip(6, p.xenv.data(), p.env.data(), p.envim.data(), p.diag.data(), p.diagim.data(), bre.data(), bim.data(),
            1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(bre[static_cast<size_t>(i)], want[i].real(), 1e-5) << i;
    EXPECT_NEAR(bim[static_cast<size_t>(i)], want[i].imag(), 1e-5) << i;
  }
}

TEST(SipEnvelope, ComplexTwinsWithZeroImaginaryPartsAreTheRealRoutines) {
  Problem p = make(13, 11, false);
  // The copies must be taken before envfac overwrites p.env and p.diag with the factor.
  std::vector<float> env = p.env, diag = p.diag, envim(p.env.size(), 0.0f), diagim(p.diag.size(), 0.0f);
  ASSERT_EQ(envfac(13, p.xenv.data(), p.env.data(), p.diag.data()), 0);
  ASSERT_EQ(envfacsip(13, p.xenv.data(), env.data(), envim.data(), diag.data(), diagim.data()), 0);
  // Equality is exact: with zero imaginary parts the complex routine must round just as the real
  // one does, so reordering a sum in either can break this.
  EXPECT_EQ(env, p.env);
  EXPECT_EQ(diag, p.diag);
  std::vector<float> b = randomrhs(13, 12), bre = b, bim(13, 0.0f);
  envfwd(13, p.xenv.data(), p.env.data(), p.diag.data(), b.data());
  envbck(13, p.xenv.data(), p.env.data(), p.diag.data(), b.data(), 1);
  envfwdsip(13, p.xenv.data(), env.data(), envim.data(), diag.data(), diagim.data(), bre.data(), bim.data());
  envbcksip(13, p.xenv.data(), env.data(), envim.data(), diag.data(), diagim.data(), bre.data(), bim.data(), 1);
  EXPECT_EQ(bre, b);
  for (float v : bim) EXPECT_EQ(v, 0.0f);
}

TEST(SipEnvelope, EdgeCases) {
  // A diagonal matrix: no envelope; root and division element by element.
  {
    // Equal xadj entries mean that no row has neighbours, so adjncy and env can be null. band
    // starts at -1 to show that envsetup writes the 0.
    const int xadj[] = {1, 1, 1, 1}, perm[] = {1, 2, 3}, invp[] = {1, 2, 3};
    int xenv[4], band = -1;
    EXPECT_EQ(envsetup(3, xadj, nullptr, perm, invp, xenv, &band), 0);
    EXPECT_EQ(band, 0);
    // The roots are 2, 3 and 4, and each substitution divides by them once: 8 / 2 / 2 = 2, 9 / 3 /
    // 3 = 1, 4 / 4 / 4 = 0.25.
    float diag[] = {4, 9, 16}, rhs[] = {8, 9, 4};
    ASSERT_EQ(envfac(3, xenv, nullptr, diag), 0);
    EXPECT_EQ(diag[1], 3.0f);
    envfwd(3, xenv, nullptr, diag, rhs);
    envbck(3, xenv, nullptr, diag, rhs, 1);
    EXPECT_FLOAT_EQ(rhs[0], 2.0f);
    EXPECT_FLOAT_EQ(rhs[1], 1.0f);
    EXPECT_FLOAT_EQ(rhs[2], 0.25f);
    // A pivot that is not positive fails at its row.
    float bad[] = {4, 9, -1};
    EXPECT_EQ(envfac(3, xenv, nullptr, bad), 3);
    float first[] = {0, 9, 1};
    EXPECT_EQ(envfac(3, xenv, nullptr, first), 1);
    // NaN compares false with everything, so a check written as pivot <= 0 would let it pass.
    float nan[] = {4, std::numeric_limits<float>::quiet_NaN(), 1};
    EXPECT_EQ(envfac(3, xenv, nullptr, nan), 2);
    float re[] = {4, 0, 1}, im[] = {0, 0, 1};
    EXPECT_EQ(envfacsip(3, xenv, nullptr, nullptr, re, im), 2);
  }
  // Leading zero rows are never read: their envelope is poisoned.
  {
    Problem p = make(12, 21, false);
    ASSERT_EQ(envfac(12, p.xenv.data(), p.env.data(), p.diag.data()), 0);
    std::vector<float> b = randomrhs(12, 22);
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = 0;
    std::vector<float> clean = b;
    envfwd(12, p.xenv.data(), p.env.data(), p.diag.data(), clean.data());
    std::vector<float> env = p.env, diag = p.diag;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rows 1 to 4 hold 0, 1, 1 and 3 envelope entries, 5 in all; k counts from 1, hence the k - 1.
    for (int k = p.xenv[0]; k < p.xenv[4]; ++k) env[static_cast<size_t>(k - 1)] = nan;
    for (int i = 0; i < 4; ++i) diag[static_cast<size_t>(i)] = nan;
    envfwd(12, p.xenv.data(), env.data(), diag.data(), b.data());
    // NaN is unequal to itself, so a poisoned value reaching b would fail this comparison. Later
    // rows may reach back to columns 1 to 4, but there they meet the zeros of b.
    EXPECT_EQ(b, clean);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[static_cast<size_t>(i)], 0.0f);
  }
  // An entry outside the envelope is refused and changes nothing.
  {
    Problem p = make(10, 31, false);
    // Row 3's envelope starts at column 2 (its neighbours 2 and 4); (3, 1) lies outside.
    ASSERT_EQ(p.xenv[3] - p.xenv[2], 1);
    const std::vector<float> env = p.env, diag = p.diag;
    EXPECT_EQ(envij(3, 1, 5.0f, p.diag.data(), p.env.data(), p.invp.data(), p.xenv.data()), 1);
    // By symmetry (1, 3) names the same element, so it must be refused in this order too.
    EXPECT_EQ(envij(1, 3, 5.0f, p.diag.data(), p.env.data(), p.invp.data(), p.xenv.data()), 1);
    EXPECT_EQ(p.env, env);
    EXPECT_EQ(p.diag, diag);
  }
}

}  // namespace
