// Apparent resistivities and chargeabilities of simple earths by closed
// forms, with no part of the program's modelling: a two-layer earth for
// electrodes on its surface (the image series, for real resistivities or,
// at one frequency in the quasi-static limit, complex ones), a homogeneous
// half-space for electrodes anywhere in it (one image), and Seigel's rule
// for the apparent chargeability of a layered earth from the derivatives of
// the closed form.
#pragma once

#include <cmath>
#include <complex>
#include <optional>

namespace layered {

// A point in metres: x along the line, y across it, z depth below the
// surface (0 on it).
struct Point {
  double x = 0, y = 0, z = 0;
};

// rho1 over rho2 below the depth h (metres); m1 and m2 the layers'
// chargeabilities (fractions). A half-space: rho2 = rho1.
struct Earth {
  double rho1 = 100, rho2 = 100, h = 1;
  double m1 = 0, m2 = 0;
};

// The electrodes of one reading; c2 or p2 absent: at infinity.
struct Reading {
  Point c1;
  std::optional<Point> c2;
  Point p1;
  std::optional<Point> p2;
};

inline double distance(const Point& a, const Point& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The image sum S = sum over n >= 1 of k^(n - 1) / sqrt(r^2 + (2nh)^2),
// taken until what is left is below 1e-13 of the whole: the terms after n
// are at most |k|^n / (1 - |k|) / sqrt(r^2 + (2nh)^2) together, so a
// contrast near 1 (k = 0.9995 for a ground 4000 times the water) sums its
// long tail instead of stopping at a fixed count.
template <class K>
K imagesum(K k, double r, double h) {
  const double ak = std::abs(k);
  K sum = 0.0, kn = 1.0;  // kn = k^(n - 1)
  for (long n = 1; n <= 50000000; ++n) {
    const double d = 2.0 * n * h;
    const double f = 1.0 / std::sqrt(r * r + d * d);
    sum += kn * f;
    kn *= k;
    const double left = std::abs(kn) * f / (1.0 - ak);
    if (left < 1e-13 * (1.0 / r + std::abs(sum))) break;
  }
  return sum;
}

// Potential at q of a unit current entering at p, both on the surface of
// rho1 over rho2 below h: rho1 / 2 pi [1/r + 2 sum k^n / sqrt(r^2 +
// (2nh)^2)], k = (rho2 - rho1) / (rho2 + rho1). Rho is double or
// std::complex<double> (|k| < 1 for resistivities of positive real part).
template <class Rho>
Rho surfacepotential(Rho rho1, Rho rho2, double h, const Point& p, const Point& q) {
  const double r = distance(p, q);
  const Rho k = (rho2 - rho1) / (rho2 + rho1);
  return rho1 / (2.0 * M_PI) * (1.0 / r + 2.0 * k * imagesum(k, r, h));
}

// Potential at q of a unit current entering at p, both on the bottom of a
// water layer rho1 of depth h (its surface insulating) over ground rho2:
// rho1 rho2 / (2 pi (rho1 + rho2)) [1/r + (1 + k) sum k^(n-1) / sqrt(r^2 +
// (2nh)^2)], k as above. The Hankel transform of the layer's potential
// with the source on the interface gives the kernel rho1 rho2 cosh(lh) /
// (rho1 cosh(lh) + rho2 sinh(lh)), whose expansion in e^(-2lh) is this
// series. Checks: h -> 0 gives the half-space rho2 / (2 pi r); rho1 = rho2
// the buried source with its image; h -> infinity the interface of two
// half-spaces, 1 / (2 pi r (1/rho1 + 1/rho2)).
inline double bottompotential(double rho1, double rho2, double h, const Point& p, const Point& q) {
  const double r = distance(p, q);
  const double k = (rho2 - rho1) / (rho2 + rho1);
  return rho1 * rho2 / (2.0 * M_PI * (rho1 + rho2)) * (1.0 / r + (1.0 + k) * imagesum(k, r, h));
}

inline double surfacepotential(const Earth& e, const Point& p, const Point& q) {
  return surfacepotential(e.rho1, e.rho2, e.h, p, q);
}

// Potential at q of a unit current at p, both anywhere in a half-space of
// rho: the source and its image above the surface.
inline double buriedpotential(double rho, const Point& p, const Point& q) {
  const Point image{p.x, p.y, -p.z};
  return rho / (4.0 * M_PI) * (1.0 / distance(p, q) + 1.0 / distance(image, q));
}

// The potential difference of a reading for a unit current, with
// potential(p, q) the potential at q of a unit current at p.
template <class Potential>
auto difference(const Reading& r, Potential v) {
  auto sum = v(r.c1, r.p1);
  if (r.p2) sum -= v(r.c1, *r.p2);
  if (r.c2) sum -= v(*r.c2, r.p1);
  if (r.c2 && r.p2) sum += v(*r.c2, *r.p2);
  return sum;
}

// The apparent resistivity of a reading: its potential difference over that
// of the same electrodes on a half-space of 1 ohm.m (unit).
template <class Potential, class Unit>
auto apparent(const Reading& r, Potential potential, Unit unit) {
  return difference(r, potential) / difference(r, unit);
}

// The potential difference of a reading on the surface of the two-layer
// earth for a unit current (its resistance).
inline double resistance(const Earth& e, const Reading& r) {
  return difference(r, [&](const Point& p, const Point& q) { return surfacepotential(e, p, q); });
}

// Apparent resistivity of a reading on the surface of the two-layer earth.
inline double twolayer(const Earth& e, const Reading& r) {
  const Earth unit{1, 1, 1};
  return apparent(
      r, [&](const Point& p, const Point& q) { return surfacepotential(e, p, q); },
      [&](const Point& p, const Point& q) { return surfacepotential(unit, p, q); });
}

// Complex apparent resistivity of a reading on the surface of two layers of
// complex resistivities rho1 and rho2 (the values of one frequency).
inline std::complex<double> twolayer(std::complex<double> rho1, std::complex<double> rho2, double h,
                                     const Reading& r) {
  const Earth unit{1, 1, 1};
  return apparent(
      r, [&](const Point& p, const Point& q) { return surfacepotential(rho1, rho2, h, p, q); },
      [&](const Point& p, const Point& q) { return surfacepotential(unit, p, q); });
}

// Apparent resistivity of any reading on a half-space of rho (rho itself,
// reached through the potentials so that a wrong geometry shows).
inline double halfspace(double rho, const Reading& r) {
  return apparent(
      r, [&](const Point& p, const Point& q) { return buriedpotential(rho, p, q); },
      [&](const Point& p, const Point& q) { return buriedpotential(1.0, p, q); });
}

// Seigel's rule: m_a = m1 dln(rho_a)/dln(rho1) + m2 dln(rho_a)/dln(rho2),
// the derivatives by central differences of the closed form.
inline double chargeability(const Earth& e, const Reading& r) {
  const double eps = 1e-4;
  auto dlog = [&](bool first) {
    Earth up = e, down = e;
    (first ? up.rho1 : up.rho2) *= 1.0 + eps;
    (first ? down.rho1 : down.rho2) *= 1.0 - eps;
    return (std::log(twolayer(up, r)) - std::log(twolayer(down, r))) / (std::log1p(eps) - std::log1p(-eps));
  };
  return e.m1 * dlog(true) + e.m2 * dlog(false);
}

}  // namespace layered
