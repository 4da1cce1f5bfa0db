// Complete elliptic integrals: Bulirsch's general integral cel and K, E from it.
#include <cmath>

#include "supportgen/supportgen.h"

double cel(double kc, double p, double a, double b, int* error) {
  if (error) *error = 0;
  if (kc == 0.0) {
    if (error) *error = 1;
    return 0.0;
  }
  // Relative accuracy of the stopping test; the Landen steps converge
  // quadratically, so this gives about seven digits.
  const double accuracy = 0.0003;
  kc = std::fabs(kc);
  double e = kc;
  double em = 1.0;

  // Bring p to a positive value: for p <= 0 the integral is first rewritten
  // with a positive parameter and changed coefficients a and b.
  if (p > 0.0) {
    p = std::sqrt(p);
    b /= p;
  } else {
    double f = kc * kc;
    double q = 1.0 - f;
    const double g = 1.0 - p;
    f -= p;
    q *= b - a * p;
    p = std::sqrt(f / g);
    a = (a - b) / g;
    b = -q / (g * g * p) + a * p;
  }

  // Landen (arithmetic-geometric) iteration on kc, carrying a, b and p along.
  for (;;) {
    const double f = a;
    a += b / p;
    double g = e / p;
    b += f * g;
    b += b;
    p += g;
    g = em;
    em += kc;
    if (std::fabs(g - kc) <= g * accuracy) break;
    kc = std::sqrt(e);
    kc += kc;
    e = kc * em;
  }
  return 1.5707963267949 * (b + a * em) / (em * (em + p));
}

double ellipke(double k, double* bigk) {
  const double kc = std::sqrt(1.0 - k * k);
  *bigk = cel(kc, 1.0, 1.0, 1.0, nullptr);
  return cel(kc, 1.0, 1.0, kc * kc, nullptr);
}
