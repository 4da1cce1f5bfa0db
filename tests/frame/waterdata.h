// Survey data files of a line over water whose readings are the exact data
// of two layers: water of rhowater and depth h over ground of rhoground.
// Three layouts:
// - bottomsurface: the electrodes on the water bottom, a water layer
//   section with the surface geometric factor flag. The file's value is
//   Ks dV/I with Ks the factor of the array on the surface (2 pi a for
//   Wenner): the modelling forms its values with Ks from the potentials of
//   electrodes on the bottom of the water, and the data stay as read.
// - bottomexact: the same with the exact geometric factor flag. The file's
//   value is K dV/I with K the factor of the electrodes h below an
//   insulating surface in one medium (4 pi / sum of +-(1/r + 1/sqrt(r^2 +
//   4 h^2))): the inversion divides each value by K / Ks before it fits
//   the modelling's Ks dV/I.
// - floating: floating electrodes on the surface of water of constant depth
//   h (two water-depth points), Ks dV/I of electrodes on the surface.
// The potentials are the closed forms of layeredearth.h, so a correct
// modelling reproduces the data to the mesh's accuracy.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "frame/layeredearth.h"

namespace waterdata {

enum class Layout { bottomsurface, bottomexact, floating };
enum class Array { wenner, dipoledipole };

// One reading of a standard array: the first (leftmost) electrode's x, the
// spacing a and n factor (dipole-dipole), all in metres but n, and the
// value the file holds.
struct Datum {
  double x = 0, a = 0;
  int n = 1;
  double rho = 0;
};

namespace detail {

inline std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// The electrodes of the reading at electrodes e, spacing a and n (in
// electrode steps) of spacing metres, at depth z below the water surface
// (0: on it).
inline layered::Reading electrodes(Array array, int e, int a, int n, double spacing, double z) {
  auto at = [&](int k) { return layered::Point{k * spacing, 0, z}; };
  if (array == Array::wenner) return {at(e), at(e + 3 * a), at(e + a), at(e + 2 * a)};
  return {at(e + a), at(e), at(e + (n + 1) * a), at(e + (n + 2) * a)};
}

// The array's factor on the surface of a half-space.
inline double surfacefactor(Array array, int a, int n, double spacing) {
  const double am = a * spacing;
  return array == Array::wenner ? 2.0 * M_PI * am : M_PI * n * (n + 1.0) * (n + 2.0) * am;
}

}  // namespace detail

// The readings of n electrodes spacing metres apart from x = 0: Wenner
// spacings a = 1 .. levels; dipole-dipole levels of n = 1 .. 6 at a = 1,
// then n = 1 .. 6 at a = 2 and so on, as far as the line reaches. Depth h
// of the water in metres.
inline std::vector<Datum> readings(Layout layout, Array array, int electrodes, double spacing, int levels,
                                   double rhowater, double rhoground, double h) {
  std::vector<Datum> out;
  const double z = layout == Layout::floating ? 0.0 : h;
  for (int level = 1; level <= levels; ++level) {
    const int a = array == Array::wenner ? level : 1 + (level - 1) / 6;
    const int n = array == Array::wenner ? 1 : 1 + (level - 1) % 6;
    const int span = array == Array::wenner ? 3 * a : (n + 2) * a;
    for (int e = 0; e + span < electrodes; ++e) {
      const layered::Reading r = detail::electrodes(array, e, a, n, spacing, z);
      double dv = 0, k = detail::surfacefactor(array, a, n, spacing);
      if (layout == Layout::floating) {
        dv = layered::difference(r, [&](const layered::Point& p, const layered::Point& q) {
          return layered::surfacepotential(rhowater, rhoground, h, p, q);
        });
      } else {
        dv = layered::difference(r, [&](const layered::Point& p, const layered::Point& q) {
          return layered::bottompotential(rhowater, rhoground, h, p, q);
        });
        // The factor of the same electrodes buried h deep in 1 ohm.m under
        // an insulating surface: its reading is 1 / K.
        if (layout == Layout::bottomexact)
          k = 1.0 / layered::difference(r, [](const layered::Point& p, const layered::Point& q) {
                return layered::buriedpotential(1.0, p, q);
              });
      }
      out.push_back({e * spacing, a * spacing, n, k * dv});
    }
  }
  return out;
}

// The survey data file of those readings (apparent resistivities, first
// electrode's x given) with the water section of the layout.
inline std::string file(Layout layout, Array array, int electrodes, double spacing, int levels, double rhowater,
                        double rhoground, double h) {
  using detail::fmt;
  const std::vector<Datum> data = readings(layout, array, electrodes, spacing, levels, rhowater, rhoground, h);
  const bool wenner = array == Array::wenner;
  std::string t = std::string(layout == Layout::floating ? "Floating electrodes" : "Electrodes on the water bottom") +
                  (wenner ? ", Wenner" : ", dipole-dipole") + "\n" + fmt("%.4f", spacing) + (wenner ? "\n1\n" : "\n3\n") +
                  std::to_string(data.size()) + "\n0\n0\n";
  for (const Datum& d : data)
    t += fmt("%.4f", d.x) + "," + fmt("%.4f", d.a) + (wenner ? "" : "," + std::to_string(d.n)) + "," +
         fmt("%.7g", d.rho) + "\n";
  const double last = (electrodes - 1) * spacing;
  // No topography, no fixed region; then the water.
  t += "0\n0\n";
  if (layout == Layout::floating) {
    // The water bottom h under the surface at elevation 0 along the line, the
    // first electrode over the first point.
    t += "3\n2\n" + fmt("%.4f", 0.0) + "," + fmt("%.6g", -h) + "," + fmt("%.7g", rhowater) + "\n" + fmt("%.4f", last) +
         "," + fmt("%.6g", -h) + "," + fmt("%.7g", rhowater) + "\n1\n";
  } else {
    // The ground of the flat line at elevation 0, the water surface h above.
    t += "1\n" + fmt("%.7g", rhowater) + "," + fmt("%.4f", 0.0) + "," + fmt("%.4f", last) + "," + fmt("%.6g", h) +
         (layout == Layout::bottomsurface ? ",1\n" : ",0\n");
  }
  t += "0\n0\n";
  // The reader takes files of 500 bytes and more.
  if (t.size() < 600) t.append(600 - t.size(), ' ');
  return t;
}

}  // namespace waterdata
