// The complex band factorisation and substitutions against Eigen's dense LU
// of the same complex symmetric matrices, against the real band solver when
// the imaginary parts are 0, and their failing pivots.
#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

#include "forward/bandsolve.h"
#include "platform/headless/headless.h"
#include "sip/bandsolvesip.h"

namespace {

using Cd = std::complex<double>;

// A complex symmetric band matrix in both forms: the band arrays (filled
// through bandidx) and the dense matrix they stand for.
struct ComplexBand {
  int n = 0, m = 0;
  std::vector<double> re, im;
  Eigen::MatrixXcd dense;

  ComplexBand(int order, int half)
      : n(order), m(half), re(static_cast<size_t>(order) * (half + 1), 0.0), im(re.size(), 0.0),
        dense(Eigen::MatrixXcd::Zero(order, order)) {}
  void set(int i, int j, double r, double q) {
    re[bandidx(i, j, m + 1)] = r;
    im[bandidx(i, j, m + 1)] = q;
    dense(i - 1, j - 1) = dense(j - 1, i - 1) = Cd(r, q);
  }
};

// Random entries with a dominant real diagonal; imscale scales the imaginary
// parts (0: a real matrix).
ComplexBand randomband(int n, int m, unsigned seed, float imscale) {
  ComplexBand b(n, m);
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= std::min(n, i + m); ++j) b.set(i, j, u(gen), imscale * u(gen));
  for (int i = 1; i <= n; ++i) b.set(i, i, 2.0f * m + 1.0f + u(gen), imscale * u(gen));
  return b;
}

class BandSolveSip : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::reset(); }
};

TEST_F(BandSolveSip, SolvesAgreeWithEigen) {
  const struct {
    int n, m;
    unsigned seed;
  } cases[] = {{1, 1, 1}, {7, 2, 2}, {40, 5, 3}, {120, 11, 4}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.n);
    ComplexBand b = randomband(tc.n, tc.m, tc.seed, 0.4f);
    const Eigen::PartialPivLU<Eigen::MatrixXcd> lu(b.dense);
    ASSERT_EQ(bandsolvesip(b.n, b.re.data(), b.im.data(), b.m), 0);

    std::mt19937 gen(tc.seed + 100);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<double> xr(b.n), xi(b.n);
    Eigen::VectorXcd rhs(b.n);
    for (int i = 0; i < b.n; ++i) {
      xr[i] = u(gen), xi[i] = u(gen);
      rhs(i) = Cd(xr[i], xi[i]);
    }
    const Eigen::VectorXcd want = lu.solve(rhs);
    solvebndsip(b.re.data(), b.im.data(), b.n, xr.data(), xi.data(), b.m, 1, 1);
    for (int i = 0; i < b.n; ++i) {
      EXPECT_NEAR(xr[i], want(i).real(), 1e-13 * (1 + std::abs(want(i)))) << i;
      EXPECT_NEAR(xi[i], want(i).imag(), 1e-13 * (1 + std::abs(want(i)))) << i;
    }
  }
}

// A point source at row s solved forward from s and back to e gives rows
// e .. n of the full solve.
TEST_F(BandSolveSip, PrunedSolveMatchesTheFullSolve) {
  ComplexBand b = randomband(90, 9, 7, 0.3f);
  const Eigen::PartialPivLU<Eigen::MatrixXcd> lu(b.dense);
  ASSERT_EQ(bandsolvesip(b.n, b.re.data(), b.im.data(), b.m), 0);
  const struct {
    int s, e;
  } cases[] = {{1, 1}, {20, 30}, {45, 46}, {89, 90}, {90, 90}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.s);
    std::vector<double> xr(b.n, 0.0), xi(b.n, 0.0);
    xr[tc.s - 1] = 1.0;
    Eigen::VectorXcd rhs = Eigen::VectorXcd::Zero(b.n);
    rhs(tc.s - 1) = 1.0;
    const Eigen::VectorXcd want = lu.solve(rhs);
    solvebndsip(b.re.data(), b.im.data(), b.n, xr.data(), xi.data(), b.m, tc.s, tc.e);
    for (int i = tc.e - 1; i < b.n; ++i) {
      EXPECT_NEAR(xr[i], want(i).real(), 1e-13) << i;
      EXPECT_NEAR(xi[i], want(i).imag(), 1e-13) << i;
    }
  }
}

// With zero imaginary parts the factor and the solution are those of the
// real band solver, and the imaginary parts stay 0.
TEST_F(BandSolveSip, RealMatrixGivesTheRealFactor) {
  ComplexBand b = randomband(60, 7, 11, 0.0f);
  std::vector<double> real = b.re;
  ASSERT_EQ(factoribnd(b.n, real.data(), b.m), 0);
  ASSERT_EQ(bandsolvesip(b.n, b.re.data(), b.im.data(), b.m), 0);
  for (size_t p = 0; p < real.size(); ++p) {
    EXPECT_NEAR(b.re[p], real[p], 1e-14 * (1 + std::fabs(real[p]))) << p;
    EXPECT_EQ(b.im[p], 0.0) << p;
  }
  std::vector<double> rr(b.n, 0.0), xr(b.n, 0.0), xi(b.n, 0.0);
  rr[9] = xr[9] = 1.0;
  solvebnd(real.data(), b.n, rr.data(), b.m, 10, 12);
  solvebndsip(b.re.data(), b.im.data(), b.n, xr.data(), xi.data(), b.m, 10, 12);
  for (int i = 11; i < b.n; ++i) {
    EXPECT_NEAR(xr[i], rr[i], 1e-14 * (1 + std::fabs(rr[i]))) << i;
    EXPECT_EQ(xi[i], 0.0) << i;
  }
}

// The root of a pivot with a negative real part is the principal root: the
// factor of a 1 x 1 matrix squares back to it.
TEST_F(BandSolveSip, PivotRootIsPrincipal) {
  const struct {
    double re, im;
  } cases[] = {{4.0, 0.0}, {3.0, 4.0}, {-3.0, 4.0}, {-3.0, -4.0}, {0.5, -2.0}};
  for (const auto& tc : cases) {
    double r = tc.re, i = tc.im;
    ASSERT_EQ(bandsolvesip(1, &r, &i, 1), 0);
    EXPECT_GE(r, 0.0);
    EXPECT_NEAR(r * r - i * i, tc.re, 1e-14);
    EXPECT_NEAR(2 * r * i, tc.im, 1e-14);
  }
}

// The first row whose reduced pivot has a zero real part, or is not a number,
// fails with a beep, whatever its imaginary part.
TEST_F(BandSolveSip, FailingPivotGivesItsRow) {
  // Row 2 has the pivot 1 and U(2, 3) = 1, so row 3's pivot 1 + 3i loses 1
  // and keeps only its imaginary part.
  ComplexBand b(5, 2);
  for (int i = 1; i <= 5; ++i) b.set(i, i, 4.0f, 0.5f);
  b.set(2, 2, 1.0f, 0.0f);
  b.set(2, 3, 1.0f, 0.0f);
  b.set(3, 3, 1.0f, 3.0f);
  ASSERT_EQ(bandsolvesip(b.n, b.re.data(), b.im.data(), b.m), 3);
  EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);

  ComplexBand z(3, 1);
  z.set(1, 1, 0.0f, 2.0f);
  z.set(2, 2, 1.0f, 0.0f);
  z.set(3, 3, 1.0f, 0.0f);
  EXPECT_EQ(bandsolvesip(z.n, z.re.data(), z.im.data(), z.m), 1);

  ComplexBand q(3, 1);
  for (int i = 1; i <= 3; ++i) q.set(i, i, 1.0f, 0.0f);
  q.set(2, 2, std::nan(""), 0.0);
  EXPECT_EQ(bandsolvesip(q.n, q.re.data(), q.im.data(), q.m), 2);
}

}  // namespace
