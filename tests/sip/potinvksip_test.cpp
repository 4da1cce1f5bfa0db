// The inverse wavenumber transforms of complex potentials against the cosine
// transform of K0: integral over k of K0(k h) cos(k y) = pi / (2 sqrt(h^2 + y^2)),
// so (1/pi) times it is 1 / (2 sqrt(h^2 + y^2)), at the ten wavenumbers of the
// modelling; and their sign and cut-off rules.
#include "sip/potinvksip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "forward/calresisfem.h"
#include "forward/wavenumber.h"

namespace {

constexpr int kWaves = 10;

std::vector<float> wavenumbers() {
  std::vector<double> k(kWaves);
  std::vector<float> dk(kWaves), w(kWaves), kf(kWaves);
  femwavenumbers(0.002f, 8.0f, kWaves, 0, k.data(), dk.data(), w.data());
  for (int i = 0; i < kWaves; ++i) kf[i] = static_cast<float>(k[i]);
  return kf;
}

// K0(k h) at the wavenumbers, times scale.
std::vector<float> series(const std::vector<float>& k, double h, double scale = 1.0) {
  std::vector<float> v(k.size());
  for (size_t i = 0; i < k.size(); ++i) v[i] = static_cast<float>(scale * std::cyl_bessel_k(0.0, k[i] * h));
  return v;
}

// Interleaves series into a table with the given stride (series s at s,
// value w at s + stride w).
std::vector<float> table(const std::vector<std::vector<float>>& rows) {
  const size_t stride = rows.size();
  std::vector<float> t(stride * kWaves);
  for (size_t s = 0; s < stride; ++s)
    for (int w = 0; w < kWaves; ++w) t[s + stride * w] = rows[s][w];
  return t;
}

// Three electrodes, pairs (1,2), (1,3), (2,3) at the distances h; each pair
// matrix value is about 1 / (2h). Ten wavenumbers from 0.002 to 8 miss the
// tail beyond 8 and model the values between them by a spline: within 1 %
// from h = 1 to h = 10.
TEST(PotPairSip, PairsGiveTheInverseDistance) {
  const std::vector<float> k = wavenumbers();
  const double h[3] = {1.0, 3.0, 10.0};
  std::vector<std::vector<float>> re, im;
  for (double d : h) {
    re.push_back(series(k, d));
    im.push_back(series(k, d, -0.05));
  }
  const std::vector<float> tre = table(re), tim = table(im);
  std::vector<float> vre(9, -7.0f), vim(9, -7.0f);
  potpairsip(tre.data(), tim.data(), vre.data(), vim.data(), 3, kWaves, k.data(), 3);
  const int at[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(h[p]);
    const int i = at[p][0], j = at[p][1];
    const float want = static_cast<float>(0.5 / h[p]);
    EXPECT_NEAR(vre[i + 3 * j], want, 0.01f * want);
    std::printf("pair at %g: relative error %.4f\n", h[p], vre[i + 3 * j] / want - 1.0f);
    EXPECT_EQ(vre[j + 3 * i], vre[i + 3 * j]);
    EXPECT_NEAR(vim[i + 3 * j], -0.05f * vre[i + 3 * j], 1e-6f * want);
    EXPECT_EQ(vim[j + 3 * i], vim[i + 3 * j]);
  }
  for (int d = 0; d < 3; ++d) EXPECT_EQ(vre[d * 4], -7.0f);  // diagonal untouched
}

// A negated series gives the negated value; values that turn non-positive,
// or fall below 1e-10 of the second value, end the series there.
TEST(PotPairSip, SignAndCutOff) {
  const std::vector<float> k = wavenumbers();
  const std::vector<float> base = series(k, 2.0);
  auto value = [&](const std::vector<float>& v, int nk) {
    std::vector<float> vre(4), vim(4);
    potpairsip(v.data(), v.data(), vre.data(), vim.data(), 2, nk, k.data(), 1);
    return vre[2];
  };
  const float full = value(base, kWaves);
  std::vector<float> neg = base;
  for (float& x : neg) x = -x;
  EXPECT_EQ(value(neg, kWaves), -full);

  const float four = value(base, 4);
  // The last tail is below 1e-10 of the second value but not of the third.
  for (float tail : {0.0f, -1.0f, 1e-11f * base[1], 1e-10f * std::sqrt(base[1] * base[2])}) {
    SCOPED_TRACE(tail);
    std::vector<float> cut = base;
    cut[4] = tail;
    cut[6] = 5.0f;  // ignored after the cut
    EXPECT_EQ(value(cut, kWaves), four);
  }
  EXPECT_LT(four, full);  // the four values miss a real part of the integral
  EXPECT_EQ(value(std::vector<float>(kWaves, 0.0f), kWaves), 0.0f);
}

// Remote entries off the line: the potential at in-line distance h and
// off-line distance y, about 1 / (2 sqrt(h^2 + y^2)): within 2 % at ten
// wavenumbers (the model takes the values below the first wavenumber as
// v1 - ln(k / k1) and stops at the last).
TEST(PotInvkSip, RemoteEntriesGiveTheInverseDistance) {
  const std::vector<float> k = wavenumbers();
  const struct {
    double h, y;
    double tol;
  } cases[] = {{1.0, 0.0, 0.02}, {1.0, 3.0, 0.02}, {4.0, 6.0, 0.02}, {2.0, 12.0, 0.02}, {0.5, 0.01, 0.02}};
  std::vector<std::vector<float>> re, im;
  std::vector<float> rho, y;
  for (const auto& tc : cases) {
    re.push_back(series(k, tc.h));
    im.push_back(series(k, tc.h, -0.05));
    rho.push_back(static_cast<float>(std::hypot(tc.h, tc.y)));
    y.push_back(static_cast<float>(tc.y));
  }
  const int n = static_cast<int>(rho.size());
  const std::vector<float> tre = table(re), tim = table(im);
  std::vector<float> ore(n), oim(n);
  potinvksip(rho.data(), tre.data(), tim.data(), ore.data(), oim.data(), y.data(), n, kWaves, k.data(), n);
  for (int e = 0; e < n; ++e) {
    SCOPED_TRACE(e);
    const double want = 0.5 / std::hypot(cases[e].h, cases[e].y);
    EXPECT_NEAR(ore[e], want, cases[e].tol * want);
    std::printf("remote at %g, %g: relative error %.4f\n", cases[e].h, cases[e].y, ore[e] / want - 1.0);
    // The imaginary series, -0.05 times the real one, gives -0.05 times its value.
    EXPECT_NEAR(oim[e], -0.05f * ore[e], 1e-6f * ore[e]);
    // A negative real series gives the negated value.
    std::vector<float> flipped = re[e];
    for (float& x : flipped) x = -x;
    float neg = 0.0f, dummy = 0.0f;
    potinvksip(&rho[e], flipped.data(), flipped.data(), &neg, &dummy, &y[e], 1, kWaves, k.data(), 1);
    EXPECT_EQ(neg, -ore[e]);
  }
}

// (1/pi) times the integral of the piecewise model, in double, for a
// switching distance that puts every interval in the exponential form:
// k1 v1 for the first piece (no offset), or with an offset y the piece
// v1 - ln(k / k1) under the cosine, then v exp(-lambda (k - kj)) between
// the wavenumbers.
double exponentialform(const std::vector<float>& k, const std::vector<float>& v, double y) {
  double sum = 0.0;
  const double k1 = k[0], v1 = v[0];
  if (y == 0.0) {
    sum = k1 * v1;
  } else {
    double si = 0.0;  // Si(y k1) by its power series
    const double t = y * k1;
    double term = t;
    for (int n = 0; n < 20; ++n) {
      si += term / (2 * n + 1);
      term *= -t * t / ((2 * n + 2) * (2 * n + 3));
    }
    sum = (v1 * std::sin(y * k1) + si) / y;
  }
  for (int j = 0; j + 1 < kWaves; ++j) {
    const double ka = k[j], kb = k[j + 1], va = v[j], vb = v[j + 1];
    const double lambda = std::log(va / vb) / (kb - ka);
    if (y == 0.0) {
      sum += (va - vb) / lambda;
    } else {
      const double den = lambda * lambda + y * y;
      sum += (vb * (y * std::sin(y * kb) - lambda * std::cos(y * kb)) -
              va * (y * std::sin(y * ka) - lambda * std::cos(y * ka))) /
             den;
    }
  }
  return sum / M_PI;
}

// No wavenumber below the switch (k1 rho >= 0.5): every interval takes the
// exponential form; an offset of at most 0.02 drops the cosine.
TEST(PotInvkSip, FormsOfTheModel) {
  const std::vector<float> k = wavenumbers();
  const std::vector<float> v = series(k, 3.0);
  auto remote = [&](float rho, float y) {
    float re = 0.0f, im = 0.0f;
    potinvksip(&rho, v.data(), v.data(), &re, &im, &y, 1, kWaves, k.data(), 1);
    EXPECT_EQ(re, im);
    return re;
  };
  EXPECT_NEAR(remote(300.0f, 0.0f), exponentialform(k, v, 0.0), 2e-6);
  EXPECT_NEAR(remote(300.0f, 5.0f), exponentialform(k, v, 5.0), 2e-6);
  EXPECT_EQ(remote(3.0f, 0.02f), remote(3.0f, 0.0f));
  EXPECT_EQ(remote(3.0f, -0.02f), remote(3.0f, 0.0f));
  EXPECT_NE(remote(3.0f, 0.021f), remote(3.0f, 0.0f));
}

// A series of zeros (a remote electrode that is missing, or the imaginary
// part of a model without polarisation) gives 0.
TEST(PotInvkSip, ZeroSeriesGivesZero) {
  const std::vector<float> k = wavenumbers();
  const std::vector<float> zero(kWaves, 0.0f);
  float rho = 4.0f, y = 3.0f, re = 1.0f, im = 1.0f;
  potinvksip(&rho, zero.data(), zero.data(), &re, &im, &y, 1, kWaves, k.data(), 1);
  EXPECT_EQ(re, 0.0f);
  EXPECT_EQ(im, 0.0f);
}

}  // namespace
