// The Cole-Cole response and its derivatives against the closed form in
// complex long double, and the normalisation and misfit of complex data on a
// hand-computed case.
#include "sip/colecole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using cld = std::complex<long double>;

// rho0 [1 - m (1 - 1 / (1 + (i w tau)^c))], w = 6.2831855 f.
cld closedform(long double rho0, long double m, long double tau, long double c, long double f) {
  // DC is answered directly: z tends to 0 there for c > 0, which leaves rho0, and no complex power
  // of zero has to be evaluated.
  if (f <= 0) return {rho0, 0};
  const long double w = 6.2831855L * f;
  // Principal branch: for x = w tau > 0 this is x^c (cos(c pi/2) + i sin(c pi/2)).
  const cld z = std::pow(cld(0, w * tau), c);
  return rho0 * (1.0L - m * (1.0L - 1.0L / (1.0L + z)));
}

struct Case {
  float rho0, m, tau, c, f;
};

TEST(SipColeCole, ResponseMatchesTheClosedForm) {
  const Case cases[] = {
      {100, 0.2f, 0.1f, 0.5f, 0},          // DC
      {100, 0.0f, 0.1f, 0.5f, 3},          // no chargeability
      {50, 0.3f, 1 / 6.2831855f, 1, 1},    // c = 1, w tau = 1
      {10, 0.1f, 1e-4f, 0.1f, 0.5f},   {10, 0.5f, 1e-4f, 1.0f, 1000}, {250, 0.25f, 0.01f, 0.3f, 10},
      {250, 0.8f, 1.0f, 0.7f, 0.125f}, {1, 0.4f, 100, 0.2f, 0.01f},    {1, 0.4f, 100, 0.9f, 2},
  };
  for (const Case& k : cases) {
    float im, amp, phase, sre, sim;
    const float re = colecole(k.rho0, k.m, k.tau, k.c, k.f, &im, &amp, &phase, &sre, &sim);
    const cld rho = closedform(k.rho0, k.m, k.tau, k.c, k.f);
    const long double a = std::abs(rho);
    // Relative to the amplitude, not to each part, because the imaginary part can be far smaller
    // than the real one.
    const double tol = 2e-6 * static_cast<double>(a);
    SCOPED_TRACE(testing::Message() << k.rho0 << " " << k.m << " " << k.tau << " " << k.c << " " << k.f);
    EXPECT_NEAR(re, static_cast<double>(rho.real()), tol);
    EXPECT_NEAR(im, static_cast<double>(rho.imag()), tol);
    EXPECT_NEAR(amp, static_cast<double>(a), tol);
    // Milliradians with the sign turned, so a negative imaginary part over a positive real part
    // gives a positive phase.
    EXPECT_NEAR(phase, static_cast<double>(-1000 * std::atan(rho.imag() / rho.real())), 2e-3);
    // sre and sim are the parts of 1 / rho = conj(rho) / |rho|^2, hence the opposite sign of sim
    // and a tolerance that goes with 1 / a.
    EXPECT_NEAR(sre, static_cast<double>(rho.real() / (a * a)), 2e-6 / static_cast<double>(a));
    EXPECT_NEAR(sim, static_cast<double>(-rho.imag() / (a * a)), 2e-6 / static_cast<double>(a));
    if (k.f == 0 || k.m == 0) {
      EXPECT_FLOAT_EQ(re, k.rho0);
      EXPECT_EQ(im, 0.0f);
      EXPECT_EQ(phase, 0.0f);
    }
  }
  // c = 1 and w tau = 1: Re rho0 (1 - m / 2), Im -rho0 m / 2.
  float im, amp, phase, sre, sim;
  const float re = colecole(50, 0.3f, 1 / 6.2831855f, 1, 1, &im, &amp, &phase, &sre, &sim);
  EXPECT_NEAR(re, 50 * (1 - 0.15), 1e-4);
  EXPECT_NEAR(im, -50 * 0.15, 1e-4);
  EXPECT_NEAR(phase, -1000 * std::atan(-0.3 / 1.7), 1e-3);
  EXPECT_GT(phase, 0.0f);  // capacitive
}

TEST(SipColeCole, NegativeRealPartKeepsTheOneArgumentPhase) {
  float im, amp, phase, sre, sim;
  // With m above 1 the high-frequency limit rho0 (1 - m) is -5; w tau is about 62832 here, close
  // enough to that limit for a negative real part.
  const float re = colecole(10, 1.5f, 100, 0.5f, 100, &im, &amp, &phase, &sre, &sim);
  ASSERT_LT(re, 0.0f);
  // 1000 pi / 2 rounded up. A two-argument arctangent would give about 3133 here instead of about
  // -8.5.
  EXPECT_LE(std::fabs(phase), 1570.8f);
  EXPECT_NEAR(phase, -1000 * std::atan(static_cast<double>(im) / re), 1e-2);
}

// Central differences of the closed form in long double.
struct Numeric {
  long double re, im, amp, phase;
};
// which indexes the columns of p: 0 rho0, 1 m, 2 tau, 3 c. The step is a fraction of the
// parameter, so it suits a tau of 1e-4 as well as one of 100, but a parameter of zero would end in
// a division by zero.
Numeric partial(const Case& k, int which) {
  const long double h = 1e-6L;
  long double p[2][4] = {{k.rho0, k.m, k.tau, k.c}, {k.rho0, k.m, k.tau, k.c}};
  const long double step = h * p[0][which];
  p[0][which] += step;
  p[1][which] -= step;
  cld v[2];
  for (int s = 0; s < 2; ++s) v[s] = closedform(p[s][0], p[s][1], p[s][2], p[s][3], k.f);
  auto phase = [](cld z) { return -1000 * std::atan(z.imag() / z.real()); };
  const long double d = 2 * step;
  return {(v[0].real() - v[1].real()) / d, (v[0].imag() - v[1].imag()) / d,
          (std::abs(v[0]) - std::abs(v[1])) / d, (phase(v[0]) - phase(v[1])) / d};
}

// Bound: 1e-5 of the derivative plus 1e-6 of its scale (rho0 or 1000 for the
// phase, per second of tau for the tau derivatives).
void expectnear(float got, long double want, long double scale) {
  // The absolute part carries the check where a derivative passes near zero and the relative part
  // shrinks to nothing.
  EXPECT_NEAR(got, static_cast<double>(want), static_cast<double>(1e-5L * std::fabs(want) + 1e-6L * scale));
}

TEST(SipColeCole, DerivativesMatchCentralDifferences) {
  const Case cases[] = {{100, 0.2f, 0.1f, 0.5f, 3},  {50, 0.3f, 1 / 6.2831855f, 1, 1}, {10, 0.1f, 1e-4f, 0.1f, 0.5f},
                        {10, 0.5f, 1e-4f, 1.0f, 1000}, {250, 0.8f, 1.0f, 0.7f, 0.125f}, {1, 0.4f, 100, 0.2f, 0.01f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rho0 << " " << k.m << " " << k.tau << " " << k.c << " " << k.f);
    ColeColeDerivs d;
    const float re = colecolederiv(k.rho0, k.m, k.tau, k.c, k.f, &d);
    const cld rho = closedform(k.rho0, k.m, k.tau, k.c, k.f);
    EXPECT_NEAR(re, static_cast<double>(rho.real()), 2e-6 * k.rho0);
    EXPECT_NEAR(d.im, static_cast<double>(rho.imag()), 2e-6 * k.rho0);
    const Numeric t = partial(k, 2), c = partial(k, 3);
    // For rho0 10 and tau 1e-4, st is 1e5, so the absolute part of the bound is 0.1.
    const long double st = k.rho0 / k.tau, sp = 1000.0L / k.tau;
    expectnear(d.dre_dtau, t.re, st);
    expectnear(d.dim_dtau, t.im, st);
    expectnear(d.damp_dtau, t.amp, st);
    expectnear(d.dphase_dtau, t.phase, sp);
    expectnear(d.dre_dc, c.re, k.rho0);
    expectnear(d.dim_dc, c.im, k.rho0);
    expectnear(d.damp_dc, c.amp, k.rho0);
    expectnear(d.dphase_dc, c.phase, 1000);
    // The m and rho0 derivatives from the response itself.
    EXPECT_NEAR(d.dre_dm, (re - k.rho0) / k.m, 1e-5 * k.rho0 / k.m);
    // The imaginary part is proportional to m and the whole response to rho0, so plain quotients
    // are exact derivatives. This needs m != 0 in every case of the table.
    EXPECT_NEAR(d.dim_dm, d.im / k.m, 1e-5 * k.rho0 / k.m);
    EXPECT_NEAR(d.dre_drho0, re / k.rho0, 1e-6);
    EXPECT_NEAR(d.dim_drho0, d.im / k.rho0, 1e-6);
  }
}

TEST(SipColeCole, DerivativesAtDcAreZeroButTheRho0One) {
  ColeColeDerivs d;
  EXPECT_EQ(colecolederiv(80, 0.3f, 0.5f, 0.6f, 0, &d), 80.0f);
  const float values[] = {d.im,          d.phase,      d.dre_dtau,   d.dre_dc,  d.dim_dtau, d.dim_dc,
                          d.damp_dtau,   d.damp_dc,    d.dphase_dtau, d.dphase_dc, d.dre_dm, d.dim_dm,
                          d.dim_drho0};
  for (float v : values) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(d.amp, 80.0f);
  EXPECT_EQ(d.dre_drho0, 1.0f);
}

TEST(SipColeCole, NormalisedValuesAndComplexMisfit) {
  // Two data at two frequencies, frequency-major.
  const float re[] = {90, 80, 70, 60}, im[] = {-10, -5, -20, -2.5f}, dc[] = {100, 50};
  float nre[4], nim[4];
  chargesip(2, re, im, nre, nim, dc, 2);
  // Real parts become 1 - re / dc and imaginary parts -im / dc, with dc reused for each frequency:
  // entry 2 is datum 0 again, 1 - 70 / 100 = 0.3 and 20 / 100 = 0.2.
  const float wantre[] = {0.1f, -0.6f, 0.3f, -0.2f}, wantim[] = {0.1f, 0.1f, 0.2f, 0.05f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(nre[i], wantre[i], 1e-6) << i;
    EXPECT_NEAR(nim[i], wantim[i], 1e-6) << i;
  }

  const float ore[] = {1, 2, 3, 4}, oim[] = {0.5f, 0.5f, -1, 1}, cre[] = {1, 1, 1, 1}, cim[] = {0, 0, 0, 0};
  float resid[8];
  // Squared differences: 0 + 1 + 4 + 9 = 14 real and 0.25 + 0.25 + 1 + 1 = 2.5 imaginary, averaged
  // over all 8 values.
  EXPECT_NEAR(calrmsip(2, 2, ore, oim, cre, cim, resid), std::sqrt(16.5 / 8), 1e-6);
  const float want[] = {0, 1, 2, 3, 0.5f, 0.5f, -1, 1};  // real differences first
  // Exact comparison works because these differences are whole numbers and halves, which float
  // holds without rounding.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(resid[i], want[i]) << i;
  EXPECT_EQ(calrmsip(2, 2, ore, oim, ore, oim, resid), 0.0f);
}

}  // namespace
