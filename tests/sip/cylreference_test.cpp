// The two references for resistances round a cylinder that the modelling and
// inversion tests lean on, checked by routes of their own: the disk series
// against the Bessel functions and against the half-space as the ring grows,
// and the polar finite volumes against the series.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "sip/cylpolarfd.h"
#include "sip/cyltestmesh.h"

namespace {

using Four = std::array<int, 4>;

// R_m(k) = I_m(k) / (k I_m'(k)) of the continued fraction against the
// library's I_m, with I_m' = (I_{m-1} + I_{m+1}) / 2.
TEST(SipCylinderReferences, DiskRatiosAreThoseOfTheBesselFunctions) {
  for (double k : {0.05, 0.7, 3.0, 12.0, 40.0}) {
    const std::vector<double> rm = cyltest::diskratios(k, 60);
    for (int m : {0, 1, 2, 7, 25, 60}) {
      const double im = std::cyl_bessel_i(m, k);
      const double slope = m == 0 ? std::cyl_bessel_i(1, k)
                                  : 0.5 * (std::cyl_bessel_i(m - 1, k) + std::cyl_bessel_i(m + 1, k));
      EXPECT_NEAR(rm[static_cast<size_t>(m)] / (im / (k * slope)), 1.0, 1e-10) << "k " << k << " m " << m;
    }
  }
}

// Readings of neighbouring electrodes on rings of 50 and 100 round a cylinder
// of 0.05 m and 100 ohm.m against the same readings on a half-space,
// rho / (2 pi) (1/r11 - 1/r12 - 1/r21 + 1/r22) with the chords as the
// distances. The cylinder holds less ground than the half-space, so its
// resistances stand above, by a part that halves as the ring doubles
// (measured 4.5 % and 2.2 % for Wenner, 2.7 % and 1.4 % for dipole-dipole);
// twice the ratio of 100 less that of 50 is 1 within 0.06 %. A factor of pi
// or 2 too many or too few in the series or its transform fails at once.
TEST(SipCylinderReferences, ResistancesTendToTheHalfSpaceOnALargeRing) {
  const double rho = 100, radius = 0.05;
  struct Case {
    const char* name;
    Four e;  // C1, C2, P1, P2
  };
  const Case cases[] = {{"Wenner", {1, 4, 2, 3}}, {"dipole-dipole", {2, 1, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double ratio[2] = {};
    for (int i = 0; i < 2; ++i) {
      const int n = 50 * (i + 1);
      cyltest::SeriesRule rule;
      rule.umax = 2.0 * n;  // the chord of neighbours is 2 pi / n radii
      rule.mmax = 32 * n;
      rule.h = 0.5;
      const double r = cyltest::diskresistances(n, {c.e}, rho, radius, rule)[0];
      auto chord = [&](int a, int b) { return 2 * radius * std::fabs(std::sin(M_PI * (b - a) / n)); };
      const Four& e = c.e;
      const double half = rho / (2 * M_PI) * (1 / chord(e[0], e[2]) - 1 / chord(e[0], e[3]) -
                                              1 / chord(e[1], e[2]) + 1 / chord(e[1], e[3]));
      ratio[i] = r / half;
    }
    EXPECT_GT(ratio[0], ratio[1]);
    EXPECT_GT(ratio[1], 1.0);
    EXPECT_LT(ratio[1], 1.03);
    EXPECT_NEAR(2 * ratio[1] - ratio[0], 1.0, 0.003) << ratio[0] << " " << ratio[1];
  }
}

// The polar finite volumes (8 cells an electrode interval, 24 rings, as the
// inversion tests make a sector's data with) on a homogeneous core against
// the series: Wenner a = 1 to 3 and dipole-dipole n = 1 to 4 round 12
// electrodes, radius 0.05 m, 100 ohm.m. Measured within 0.11 % (the closest
// electrodes farthest); bound 0.5 %.
TEST(SipCylinderReferences, PolarFiniteVolumesMatchTheSeriesOnAHomogeneousCore) {
  constexpr int n = 12;
  const double rho = 100, radius = 0.05;
  auto ring = [](int e) { return (e - 1) % n + 1; };
  std::vector<Four> readings;
  for (int a = 1; a <= 3; ++a) readings.push_back({1, ring(1 + 3 * a), ring(1 + a), ring(1 + 2 * a)});
  for (int k = 1; k <= 4; ++k) readings.push_back({6, 5, ring(6 + k), ring(7 + k)});
  const cyltest::PolarGrid grid(n, 8, 24, [rho](double, double) { return rho; });
  const std::vector<double> fd = cyltest::polarresistances(grid, readings, radius);
  const std::vector<double> series = cyltest::diskresistances(n, readings, rho, radius);
  for (size_t i = 0; i < readings.size(); ++i) EXPECT_NEAR(fd[i] / series[i], 1.0, 0.005) << "reading " << i;
}

}  // namespace
