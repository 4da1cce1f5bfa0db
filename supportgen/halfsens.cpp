// Point sensitivity of a surface electrode pair over a homogeneous half-space.
//
// For unit current and unit resistivity the sensitivity of the potential at
// the electrode at x = r (current at x = 0) to the resistivity at the point
// (x, y, z) is (r1 . r2) / (4 pi^2 R1^3 R2^3), r1 and r2 the vectors from the
// two electrodes. A block of the model is unbounded across the line, so the
// kernel is that integrand integrated over y, which has a closed form in the
// complete elliptic integrals K and E.
#include <cmath>

#include "supportgen/supportgen.h"

float halfsens(double x, double z, double r) {
  const double pi = 3.1415927;
  const double p = x * x + z * z;
  const double q = (x - r) * (x - r) + z * z;
  const double r1 = std::sqrt(p);
  const double r2 = std::sqrt(q);
  double s;
  if (r1 == r2) {
    // Midway between the electrodes the elliptic form divides by zero; there
    // the y-integral reduces to elementary terms.
    const double rr = r1;
    s = (1.0 / (2.0 * rr * rr * rr) - 3.0 * x * r / (8.0 * rr * rr * rr * rr * rr)) / (4.0 * pi);
  } else {
    const double a = p > q ? p : q;  // larger squared distance
    const double b = p > q ? q : p;  // smaller squared distance
    const double rm = std::sqrt(a);
    const double k = std::sqrt(a - b) / rm;
    double bigk;
    const double bige = ellipke(k, &bigk);
    const double t1 = 2.0 * (a * bige - b * bigk) / (rm * b * (a - b));
    double t2 = 2.0 * ((a + b) * bige - 2.0 * b * bigk) / (rm * b * (a - b) * (a - b));
    t2 *= r1 < r2 ? (x - r) * r : -x * r;
    s = (t1 + t2) / (4.0 * pi * pi);
  }
  return static_cast<float>(s);
}
