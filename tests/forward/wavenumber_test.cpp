// Wavenumber transform: sine and cosine integrals against quadrature, the
// spline integration on functions with known integrals, and the transforms of
// K0(k r), whose inverse is 1 / (2 r), on a line, at an offset, for point
// pairs and for cross-borehole pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "forward/wavenumber.h"
#include "platform/memory.h"

namespace {

// Integral from 0 to x of sin(t)/t (or of (cos(t) - 1)/t) by 5-point
// Gauss-Legendre panels of width 0.05, in extended precision.
long double quadrature(long double x, bool cosine) {
  static const long double node[5] = {-0.9061798459386640L, -0.5384693101056831L, 0.0L, 0.5384693101056831L,
                                      0.9061798459386640L};
  static const long double weight[5] = {0.2369268850561891L, 0.4786286704993665L, 0.5688888888888889L,
                                        0.4786286704993665L, 0.2369268850561891L};
  const int n = static_cast<int>(std::fabs(x) / 0.05L) + 1;
  const long double h = x / n;
  long double sum = 0.0L;
  for (int i = 0; i < n; ++i)
    for (int g = 0; g < 5; ++g) {
      long double t = h * (i + 0.5L * (node[g] + 1.0L));
      sum += weight[g] * (cosine ? (std::cos(t) - 1.0L) / t : std::sin(t) / t) * h * 0.5L;
    }
  return sum;
}

double siref(double x) { return static_cast<double>(quadrature(x, false)); }
double ciref(double x) {
  return static_cast<double>(0.5772156649015328606L + std::log(std::fabs(static_cast<long double>(x))) +
                             quadrature(std::fabs(x), true));
}

TEST(FdSici, MatchesQuadrature) {
  for (double x : {0.01, -0.3, 0.5, 1.0, 2.5, 3.99, 4.0, 4.01, 6.0, -7.0, 10.0, 25.0, 60.0, 200.0}) {
    SCOPED_TRACE("x " + std::to_string(x));
    float ci = 0.0f;
    float si = sici(static_cast<float>(x), &ci);
    EXPECT_NEAR(si, siref(x), 3e-7 * std::max(1.0, std::fabs(siref(x))));
    EXPECT_NEAR(ci, ciref(x), 2e-6);
  }
}

// Both forms meet at 4: the series at 4 and the asymptotic form one step
// above agree to single precision, and so do the auxiliary functions.
TEST(FdSici, SeriesAndAsymptoticFormsMeetAtFour) {
  const float above = std::nextafter(4.0f, 5.0f);
  float ci4 = 0.0f, ciabove = 0.0f;
  float si4 = sici(4.0f, &ci4);
  float siabove = sici(above, &ciabove);
  EXPECT_NEAR(si4, siabove, 1e-6);
  EXPECT_NEAR(ci4, ciabove, 2e-6);
  EXPECT_NEAR(sicif(4.0f), sicif(above), 2e-6);
  EXPECT_NEAR(sicig(4.0f), sicig(above), 2e-6);
  // f and g rebuild Si and Ci on either side.
  for (float x : {2.0f, 4.0f, 9.0f}) {
    float ci = 0.0f;
    float si = sici(x, &ci);
    EXPECT_NEAR(si, 1.5707963f - sicif(x) * std::cos(x) - sicig(x) * std::sin(x), 2e-6);
    EXPECT_NEAR(ci, sicif(x) * std::sin(x) - sicig(x) * std::cos(x), 2e-6);
  }
}

// ---- spline integration ------------------------------------------------------------

// The default wavenumbers: nw values from kmin to kmax evenly in ln k.
std::vector<double> wavenumbers(int nw = 10, double kmin = 0.002, double kmax = 8.0) {
  std::vector<double> k(nw);
  for (int i = 0; i < nw; ++i) k[i] = std::exp(std::log(kmin) + i * (std::log(kmax) - std::log(kmin)) / (nw - 1));
  return k;
}

std::vector<float> asfloat(const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); }

TEST(FdSplineLogk, IntegratesExponentialsAndConstantsExactly) {
  std::vector<float> k = asfloat(wavenumbers());
  const int nw = static_cast<int>(k.size());
  struct Case {
    const char* name;
    double a, c;  // V = a exp(-c k)
    int usable;   // leading values kept
  } cases[] = {{"exponential", 3.0, 0.7, nw}, {"steep", 1e-3, 4.0, nw}, {"constant", 2.5, 0.0, nw},
               {"two usable values", 3.0, 0.7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> v(nw);
    for (int i = 0; i < nw; ++i) v[i] = i < c.usable ? static_cast<float>(c.a * std::exp(-c.c * k[i])) : 0.0f;
    const double kend = k[c.usable - 1];
    double exact = k[0] * static_cast<double>(v[0]);
    exact += c.c == 0.0 ? c.a * (kend - k[0]) : c.a / c.c * (std::exp(-c.c * k[0]) - std::exp(-c.c * kend));
    EXPECT_NEAR(splinelogk(k.data(), v.data(), nw, 4), exact, 2e-6 * exact);
  }
}

TEST(FdSplineLogk, WithoutTwoUsableValuesOnlyTheFirstPieceCounts) {
  std::vector<float> k = asfloat(wavenumbers());
  std::vector<float> tiny(k.size(), 1e-37f);
  EXPECT_EQ(splinelogk(k.data(), tiny.data(), 10, 4), k[0] * 1e-37f);
  std::vector<float> one(k.size(), 0.0f);
  one[0] = 5.0f;
  EXPECT_EQ(splinelogk(k.data(), one.data(), 10, 4), k[0] * 5.0f);
}

// ---- transforms of K0 ----------------------------------------------------------------

// Transform-domain potential of a unit source on the line: K0(k d).
float k0(double k, double d) { return static_cast<float>(std::cyl_bessel_k(0.0, k * d)); }

// Pair table of a line in production order (row order 0) or pair order (1).
std::vector<float> pairtable(int iss, int sepmax, int roworder, const std::vector<double>& k, int* npairs) {
  std::vector<std::pair<int, int>> pairs;
  if (roworder == 0) {
    for (int j = 2; j <= iss; ++j)
      for (int i = std::max(1, j - sepmax); i < j; ++i) pairs.emplace_back(i, j);
  } else {
    for (int i = 1; i < iss; ++i)
      for (int j = i + 1; j <= std::min(iss, i + sepmax); ++j) pairs.emplace_back(i, j);
  }
  *npairs = static_cast<int>(pairs.size());
  std::vector<float> t(pairs.size() * k.size());
  for (size_t w = 0; w < k.size(); ++w)
    for (size_t p = 0; p < pairs.size(); ++p) t[p + pairs.size() * w] = k0(k[w], pairs[p].second - pairs[p].first);
  return t;
}

std::vector<int> offsets(int iss, int sepmax) {
  std::vector<int> off(iss + 1, 0);
  for (int i = 2; i <= iss; ++i) off[i] = off[i - 1] + std::min(sepmax, iss - (i - 1));
  return off;
}

// The spline transform gives 1 / (2 d) within 1 % up to 10 spacings with the
// default wavenumbers (measured: at most 0.75 %); the offset form gives the
// line-minus-offset difference within 2 % of the line value, in either row
// order.
TEST(FdWavenumber, InverseOfK0GivesHalfTheInverseDistance) {
  const int iss = 12, sepmax = 10;
  std::vector<double> k = wavenumbers();
  std::vector<int> off = offsets(iss, sepmax);
  for (int order : {0, 1}) {
    for (float y0 : {0.0f, 1.5f}) {
      int npairs = 0;
      std::vector<float> table = pairtable(iss, sepmax, order, k, &npairs);
      ASSERT_EQ(npairs, off[iss] + 0);
      std::vector<float> out(npairs + 1, -1.0f);
      ASSERT_EQ(potinvk(y0, off.data(), sepmax, order, table.data(), out.data(), iss, 10, k.data(), 4, npairs), 0);
      const bool offset = y0 != 0.0f;
      for (int i = 1; i < iss; ++i)
        for (int j = i + 1; j <= std::min(iss, i + sepmax); ++j) {
          SCOPED_TRACE("order " + std::to_string(order) + " y0 " + std::to_string(y0) + " pair " +
                       std::to_string(i) + "," + std::to_string(j));
          double d = j - i;
          double line = 0.5 / d;
          double want = offset ? line - 0.5 / std::hypot(d, static_cast<double>(y0)) : line;
          EXPECT_NEAR(out[off[i] + (j - i)], want, (offset ? 0.02 : 0.01) * line);
        }
    }
  }
}

TEST(FdWavenumber, TransformsWithoutWorkMemoryReturnOneAndWriteNothing) {
  const int iss = 5, sepmax = 4;
  std::vector<double> kd = wavenumbers();
  std::vector<float> k = asfloat(kd);
  std::vector<int> off = offsets(iss, sepmax);
  int npairs = 0;
  std::vector<float> table = pairtable(iss, sepmax, 1, kd, &npairs);
  std::vector<float> out(npairs + 1, -1.0f), q(25, -1.0f), r(25, -1.0f);
  plat::failallocsafter(0);
  int rc1 = potinvk(0.0f, off.data(), sepmax, 1, table.data(), out.data(), iss, 10, kd.data(), 4, npairs);
  int rc2 = potinvkbor(sepmax, 8, 5, 0.0f, table.data(), q.data(), r.data(), iss, 10, k.data(), 4, npairs);
  plat::failallocsafter(-1);
  EXPECT_EQ(rc1, 1);
  EXPECT_EQ(rc2, 1);
  EXPECT_EQ(out, std::vector<float>(npairs + 1, -1.0f));
  EXPECT_EQ(q, std::vector<float>(25, -1.0f));
}

// A row whose values stay equal makes every exponential piece flat (c = 0):
// it integrates as a constant and gives the hand-worked value.
TEST(FdWavenumber, FlatExponentialPieceIntegratesAsAConstant) {
  std::vector<double> k = wavenumbers();
  const float v = 0.8f, y0 = 2.0f;
  // Pair (1, 11) of a line of 11 electrodes: u = sqrt(4 + 100) puts the
  // wavenumbers from the fifth on beyond the cut-off u k < 0.5, so the last
  // six pieces are exponential (and the first ones flat in ln k).
  const int iss = 11, sepmax = 10;
  std::vector<int> off = offsets(iss, sepmax);
  int npairs = 0;
  std::vector<float> table = pairtable(iss, sepmax, 0, k, &npairs);
  const int row = npairs - 10;  // pair (1, 11): first of the last right electrode's rows
  for (int w = 0; w < 10; ++w) table[row + npairs * w] = v;
  std::vector<float> out(npairs + 1, 0.0f);
  ASSERT_EQ(potinvk(y0, off.data(), sepmax, 0, table.data(), out.data(), iss, 10, k.data(), 4, npairs), 0);
  const double k1 = k[0], kn = k[9];
  double i0 = k1 * (v + 1.0) + v * (kn - k1);
  double iy = (v * std::sin(y0 * k1) + siref(y0 * k1)) / y0 + v * (std::sin(y0 * kn) - std::sin(y0 * k1)) / y0;
  double want = (i0 - iy) / M_PI;
  float got = out[off[1] + 10];
  ASSERT_TRUE(std::isfinite(got));
  EXPECT_NEAR(got, want, 1e-5 * std::fabs(want));
}

// Remote electrodes: the potential at an offset y from the line is
// 1 / (2 sqrt(d^2 + y^2)); offsets up to 0.02 count as on the line.
TEST(FdWavenumber, PointPairsGiveThePotentialAtTheirOffset) {
  std::vector<double> kd = wavenumbers();
  std::vector<float> k = asfloat(kd);
  struct Pair {
    float d, y;
  } pairs[] = {{1.0f, 0.0f}, {2.0f, 0.01f}, {3.0f, -0.015f}, {1.0f, 1.0f}, {2.0f, 3.0f}, {4.0f, -2.0f}, {0.5f, 6.0f}};
  const int np = static_cast<int>(std::size(pairs));
  std::vector<float> table(np * 10), u(np), y(np);
  for (int p = 0; p < np; ++p) {
    u[p] = std::hypot(pairs[p].d, pairs[p].y);
    y[p] = pairs[p].y;
    for (int w = 0; w < 10; ++w) table[p + np * w] = k0(kd[w], pairs[p].d);
  }
  ASSERT_EQ(potinvkpt(u.data(), table.data(), y.data(), np, 10, k.data(), 4, np), 0);
  for (int p = 0; p < np; ++p) {
    SCOPED_TRACE("d " + std::to_string(pairs[p].d) + " y " + std::to_string(pairs[p].y));
    double want = 0.5 / (std::fabs(pairs[p].y) > 0.02f ? std::hypot(pairs[p].d, pairs[p].y) : pairs[p].d);
    EXPECT_NEAR(y[p], want, 0.02 * want);
  }
}

TEST(FdWavenumber, CrossBoreholePairsFillBothTrianglesWithinSepmax) {
  std::vector<double> kd = wavenumbers();
  std::vector<float> k = asfloat(kd);
  const int ne = 6, sepmax = 3, ld = 8;
  const int npairs = ne * (ne - 1) / 2;
  std::vector<float> table(npairs * 10);
  for (int w = 0, p = 0; w < 10; ++w, p = 0)
    for (int i = 1; i < ne; ++i)
      for (int j = i + 1; j <= ne; ++j, ++p) table[p + npairs * w] = k0(kd[w], j - i);
  const float sentinel = -7.0f;
  std::vector<float> q(ld * ne, sentinel), r(ld * ne, sentinel);
  ASSERT_EQ(potinvkbor(sepmax, 8, ld, 0.0f, table.data(), q.data(), r.data(), ne, 10, k.data(), 4, npairs), 0);
  for (int i = 1; i <= ne; ++i)
    for (int j = 1; j <= ne; ++j) {
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      const float qv = q[(j - 1) * ld + (i - 1)], rv = r[(j - 1) * ld + (i - 1)];
      const int d = std::abs(i - j);
      if (d == 0 || d > sepmax) {
        EXPECT_EQ(qv, sentinel);
        EXPECT_EQ(rv, sentinel);
        continue;
      }
      EXPECT_NEAR(qv, 0.5 / d, 0.01 * 0.5 / d);
      // Offset t = 1 for a non-positive offset.
      EXPECT_NEAR(rv, 0.5 / d - 0.5 / std::hypot(d, 1.0), 0.02 * 0.5 / d);
    }
}

}  // namespace
