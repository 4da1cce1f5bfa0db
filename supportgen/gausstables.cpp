// Gauss-Legendre tables, the weight products of the three block rules and the
// Gauss integration of the point sensitivity over a rectangular block.
#include <cassert>
#include <cmath>

#include "supportgen/supportgen.h"

namespace {

// Points along x and in depth of the rules 1 (blocks touching an electrode
// near the surface), 2 (blocks near an electrode) and 3 (far blocks).
constexpr int kRuleNx[4] = {0, 8, 4, 3};
constexpr int kRuleNz[4] = {0, 7, 3, 3};

// Legendre polynomial P_n(t) and its derivative, by the three-term recurrence.
void legendre(int n, long double t, long double* value, long double* slope) {
  long double p0 = 1.0L;
  long double p1 = t;
  for (int m = 2; m <= n; ++m) {
    const long double p2 = ((2 * m - 1) * t * p1 - (m - 1) * p0) / m;
    p0 = p1;
    p1 = p2;
  }
  *value = p1;
  *slope = n * (t * p1 - p0) / (t * t - 1.0L);
}

}  // namespace

int gaussrulenx(int rule) {
  assert(rule >= 1 && rule <= 3);
  return kRuleNx[rule];
}

int gaussrulenz(int rule) {
  assert(rule >= 1 && rule <= 3);
  return kRuleNz[rule];
}

void gausstab(double* nodes, double* weights) {
  for (int n = 2; n <= 10; ++n) {
    for (int i = 1; i <= n; ++i) {
      // Newton's method on P_n from the classical estimate of the i-th root,
      // in extended precision so the double results are correctly rounded.
      long double t = -std::cos(3.14159265358979323846L * (i - 0.25L) / (n + 0.5L));
      long double value = 0, slope = 1;
      for (int it = 0; it < 100; ++it) {
        legendre(n, t, &value, &slope);
        const long double dt = value / slope;
        t -= dt;
        if (std::fabs(dt) < 1e-19L) break;
      }
      legendre(n, t, &value, &slope);
      nodes[gaussindex(n, i)] = static_cast<double>(t);
      weights[gaussindex(n, i)] = static_cast<double>(2.0L / ((1.0L - t * t) * slope * slope));
    }
  }
}

void gausspairs(const double* weights, double* pairs) {
  for (int rule = 1; rule <= 3; ++rule) {
    const int nx = kRuleNx[rule];
    const int nz = kRuleNz[rule];
    for (int b = 1; b <= nz; ++b)
      for (int a = 1; a <= nx; ++a)
        pairs[gausspairindex(rule, a, b)] = weights[gaussindex(nx, a)] * weights[gaussindex(nz, b)];
  }
}

float gaussmap(double t, double span, double sum) {
  return static_cast<float>((span * t + sum) / 2.0);
}

float gaussblock(int rule, int j, double x1, double x2, double z1, double z2,
                 const double* nodes, const double* pairs) {
  const int nx = gaussrulenx(rule);
  const int nz = gaussrulenz(rule);
  const double dx = x2 - x1;
  const double dz = z2 - z1;
  double sum = 0.0;
  for (int a = 1; a <= nx; ++a) {
    const float u = gaussmap(nodes[gaussindex(nx, a)], dx, x1 + x2);
    for (int b = 1; b <= nz; ++b) {
      const float v = gaussmap(nodes[gaussindex(nz, b)], dz, z1 + z2);
      sum += halfsens(u, v, j) * pairs[gausspairindex(rule, a, b)];
    }
  }
  return static_cast<float>(dx * dz / 4.0 * sum);
}
