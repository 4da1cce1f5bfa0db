// Geometric factors of buried electrodes against the half-space potential of
// a unit current computed here in double from image sources.
#include "borehole/geofacbor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Pt {
  double x, z;
};

// Potential at p of a unit current at c in a half-space of 1 ohm.m: the
// source and its image in the surface; an electrode on the surface (z <= 0)
// is its own image.
double potential(Pt c, Pt p) {
  const double r = std::hypot(c.x - p.x, c.z - p.z);
  if (c.z <= 0 || p.z <= 0) return 2 / (4 * M_PI * r);
  return (1 / r + 1 / std::hypot(c.x - p.x, c.z + p.z)) / (4 * M_PI);
}

struct Datum {
  const char* id;
  int nelec;
  Pt c1, c2, p1, p2;
};

double reference(const Datum& d) {
  double v = potential(d.c1, d.p1);
  if (d.nelec >= 3) v -= potential(d.c1, d.p2);
  if (d.nelec == 4) v += potential(d.c2, d.p2) - potential(d.c2, d.p1);
  return v;
}

struct Factors {
  std::vector<float> g;
  int result;
};

Factors run(const std::vector<Datum>& data, int invvariable) {
  const size_t m = data.size();
  std::vector<float> xc1(m), zc1(m), xc2(m), zc2(m), xp1(m), zp1(m), xp2(m), zp2(m);
  std::vector<int> nelec(m);
  for (size_t i = 0; i < m; ++i) {
    const Datum& d = data[i];
    nelec[i] = d.nelec;
    xc1[i] = static_cast<float>(d.c1.x), zc1[i] = static_cast<float>(d.c1.z);
    xc2[i] = static_cast<float>(d.c2.x), zc2[i] = static_cast<float>(d.c2.z);
    xp1[i] = static_cast<float>(d.p1.x), zp1[i] = static_cast<float>(d.p1.z);
    xp2[i] = static_cast<float>(d.p2.x), zp2[i] = static_cast<float>(d.p2.z);
  }
  Factors r;
  r.g.assign(m, -1.0f);
  r.result = geofacbor(r.g.data(), xc1.data(), zc1.data(), xc2.data(), zc2.data(), xp1.data(), zp1.data(),
                       xp2.data(), zp2.data(), nelec.data(), static_cast<int>(m), invvariable);
  return r;
}

TEST(BoreholeGeofac, MatchesTheImageSourcePotential) {
  const Pt far{0, 0};
  const std::vector<Datum> data = {
      {"surface pair 3 apart", 2, {1, 0}, far, {4, 0}, far},
      {"cross-hole pair at depth 2.5", 2, {2, 2.5}, far, {8, 2.5}, far},
      {"surface to borehole", 2, {0, 0}, far, {2, 3}, far},
      {"pole-dipole across", 3, {2, 1}, far, {8, 2}, {8, 4}},
      {"dipole-dipole across", 4, {2, 1}, {2, 2}, {8, 3}, {8, 5}},
      {"in-hole Wenner", 4, {2, 1}, {2, 4}, {2, 2}, {2, 3}},
      {"surface current, buried potentials", 4, {0, 0}, {3, 0}, {5, 2}, {5, 6}},
      {"electrode above the surface", 2, {2, -0.5}, far, {6, 3}, far},
  };
  const Factors r = run(data, 0);
  EXPECT_EQ(r.result, 0);
  for (size_t i = 0; i < data.size(); ++i) {
    const double want = reference(data[i]);
    // Float rounding of pair terms near 1 / (4 pi) bounds the error of a
    // difference of them.
    EXPECT_NEAR(r.g[i], want, 2e-6 * std::fabs(want) + 3e-8) << data[i].id;
  }
  // The two closed forms.
  EXPECT_NEAR(r.g[0], 1 / (2 * M_PI * 3), 1e-7);
  EXPECT_NEAR(r.g[1], (1 / 6.0 + 1 / std::sqrt(36 + 4 * 2.5 * 2.5)) / (4 * M_PI), 1e-7);
}

TEST(BoreholeGeofac, SymmetricDatumVanishesOnlyForLogarithms) {
  // Potential electrodes on the mid-plane of the current electrodes.
  const std::vector<Datum> data = {{"normal", 2, {0, 0}, {0, 0}, {2, 0}, {0, 0}},
                                   {"symmetric", 4, {2, 1}, {8, 1}, {5, 1}, {5, 3}}};
  for (int invvariable : {0, 1, 2}) {
    const Factors r = run(data, invvariable);
    EXPECT_EQ(r.result, invvariable == 0 ? 1 : 0) << invvariable;
    EXPECT_NEAR(r.g[1], 0.0f, 1e-7) << "stored either way";
    EXPECT_GT(r.g[0], 0.0f);
  }
}

}  // namespace
