// Reference values of the half-space sensitivity by direct numerical integration.
//
// These take the route the generator does not: the three-dimensional
// sensitivity (r1 . r2) / (4 pi^2 R1^3 R2^3) of a current electrode at x = 0
// and a potential electrode at x = r on the surface, integrated along y by
// brute force instead of through elliptic integrals, and over (x, z) with a
// composite rule of fixed textbook nodes instead of the generator's tables;
// and the closed-form total of a whole layer.
#pragma once

#include <cmath>

namespace pdref {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// The point sensitivity at (x, z) integrated over y from -inf to inf. The
// substitution y = c tan t maps the line onto (0, pi/2) (the integrand is even)
// and leaves a smooth integrand, summed by the midpoint rule with n points.
inline long double pointsens(long double x, long double z, long double r, int n = 4000) {
  const long double p = x * x + z * z;
  const long double q = (x - r) * (x - r) + z * z;
  const long double c = std::sqrt(p < q ? p : q);
  const long double h = kPi / 2 / n;
  long double sum = 0;
  for (int i = 0; i < n; ++i) {
    const long double t = (i + 0.5L) * h;
    const long double sec = 1 / std::cos(t);
    const long double y = c * std::tan(t);
    const long double y2 = y * y;
    const long double num = x * (x - r) + y2 + z * z;
    const long double den = std::pow(p + y2, 1.5L) * std::pow(q + y2, 1.5L);
    sum += num / den * c * sec * sec;
  }
  return 2 * sum * h / (4 * kPi * kPi);
}

// Integral of pointsens over the block [x1, x2] x [z1, z2], split into m x m
// sub-blocks each summed with the three-point Gauss rule. For blocks that do
// not touch an electrode.
inline long double blocksens(double x1, double x2, double z1, double z2, double r, int m = 8,
                             int ny = 2000) {
  const long double node[3] = {-std::sqrt(0.6L), 0.0L, std::sqrt(0.6L)};
  const long double weight[3] = {5.0L / 9, 8.0L / 9, 5.0L / 9};
  const long double hx = (x2 - x1) / static_cast<long double>(m);
  const long double hz = (z2 - z1) / static_cast<long double>(m);
  long double sum = 0;
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v) {
          const long double x = x1 + hx * (a + (node[u] + 1) / 2);
          const long double z = z1 + hz * (b + (node[v] + 1) / 2);
          sum += weight[u] * weight[v] * pointsens(x, z, r, ny);
        }
  return sum * hx * hz / 4;
}

// Integral of the point sensitivity over the whole layer z1 < z < z2 under
// the line (all x). By Green's identity the sensitivity of the region below
// depth Z is 2 pi / sqrt(r^2 + 4 Z^2) / (4 pi^2); the layer is the difference.
inline long double layertotal(long double r, long double z1, long double z2) {
  return (1 / std::sqrt(r * r + 4 * z1 * z1) - 1 / std::sqrt(r * r + 4 * z2 * z2)) / (2 * kPi);
}

// Far-field part of layertotal outside |x - r/2| > xfar on both sides, from the
// dipole-free leading term 1 / (8 pi ((x - r/2)^2 + z^2)^(3/2)) of the
// sensitivity far from the pair (first-order terms cancel by the symmetry of
// the pair about its middle).
inline long double layertail(long double xfar, long double z1, long double z2) {
  auto g = [xfar](long double z) {
    return z == 0 ? 0.0L : (std::sqrt(xfar * xfar + z * z) - xfar) / (xfar * z);
  };
  return (g(z2) - g(z1)) / (4 * kPi);
}

}  // namespace pdref
