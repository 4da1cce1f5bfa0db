// Apparent resistivities and chargeabilities of simple earths by closed
// forms, with no part of the program's modelling: a two-layer earth for
// electrodes on its surface (the image series), a homogeneous half-space for
// electrodes anywhere in it (one image), and Seigel's rule for the apparent
// chargeability of a layered earth from the derivatives of the closed form.
#pragma once

#include <cmath>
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

// Potential at q of a unit current entering at p, both on the surface:
// rho1 / 2 pi [1/r + 2 sum k^n / sqrt(r^2 + (2nh)^2)], k = (rho2 - rho1) / (rho2 + rho1).
inline double surfacepotential(const Earth& e, const Point& p, const Point& q) {
  const double r = distance(p, q);
  const double k = (e.rho2 - e.rho1) / (e.rho2 + e.rho1);
  double sum = 1.0 / r, kn = 1.0;
  for (int n = 1; n <= 4000 && std::fabs(kn) > 1e-14; ++n) {
    kn *= k;
    const double d = 2.0 * n * e.h;
    sum += 2.0 * kn / std::sqrt(r * r + d * d);
  }
  return e.rho1 / (2.0 * M_PI) * sum;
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
double difference(const Reading& r, Potential v) {
  double sum = v(r.c1, r.p1);
  if (r.p2) sum -= v(r.c1, *r.p2);
  if (r.c2) sum -= v(*r.c2, r.p1);
  if (r.c2 && r.p2) sum += v(*r.c2, *r.p2);
  return sum;
}

// The apparent resistivity of a reading: its potential difference over that
// of the same electrodes on a half-space of 1 ohm.m (unit).
template <class Potential, class Unit>
double apparent(const Reading& r, Potential potential, Unit unit) {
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
