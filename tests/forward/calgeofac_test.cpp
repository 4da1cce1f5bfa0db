// Geometric factors: the analytic surface factors of every array, buried
// electrodes against the image-source formula, the water-layer modes, the
// general array (missing electrodes, no signal, electrodes at one position)
// and the reciprocal surface factors.
#include "forward/calgeofac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/headless/headless.h"

namespace {

constexpr double kPi = 3.14159265358979;

// A standard-array data set of one datum per (a, n) row, electrode depths
// given per electrode position.
struct StandardData {
  std::vector<int> E, a;
  std::vector<float> n, ares, second, sfac, depth;
  StandardData(const std::vector<std::pair<int, int>>& an, float h = 0.0f) {
    for (auto [aa, nn] : an) {
      E.push_back(3);
      a.push_back(aa);
      n.push_back(static_cast<float>(nn));
    }
    const size_t m = E.size();
    ares.assign(m, 1.0f);
    second.assign(m, 0.0f);
    sfac.assign(m, 0.0f);
    depth.assign(200, h);
  }
  float run(int mode, int wkflag, int earray, float d = 0.0f) {
    return calgeofac(mode, sfac.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, wkflag, second.data(), depth.data(), ares.data(), static_cast<int>(E.size()), E.data(),
                     a.data(), n.data(), earray, d);
  }
};

TEST(ModelGeoFactor, SurfaceFactorsOfEveryArray) {
  // Resistance mode with unit resistances gives K itself.
  struct Case { const char* id; int earray; double (*K)(double a, double n, double d); };
  const Case cases[] = {
      {"wenner", 1, [](double a, double, double) { return 2 * kPi * a; }},
      {"wenner gamma", 3, [](double a, double, double) { return 3 * kPi * a; }},
      {"pole-pole", 4, [](double a, double, double) { return 2 * kPi * a; }},
      {"dipole-dipole", 5, [](double a, double n, double) { return kPi * n * (n + 1) * (n + 2) * a; }},
      {"pole-dipole", 6, [](double a, double n, double) { return 2 * kPi * n * (n + 1) * a; }},
      {"wenner-schlumberger", 7, [](double a, double n, double) { return kPi * n * (n + 1) * a; }},
      // Half the ordinary factor 2 pi a L / (L - a): the potential line is at the surface too.
      {"equatorial", 8,
       [](double a, double, double d) {
         const double L = std::hypot(a, d);
         return kPi * a * L / (L - a);
       }},
  };
  const std::vector<std::pair<int, int>> an = {{1, 1}, {2, 1}, {1, 3}, {3, 2}, {2, 6}, {5, 4}};
  for (const Case& c : cases) {
    StandardData s(an);
    const float mean = s.run(1, 0, c.earray, 2.0f);
    double logsum = 0;
    for (size_t i = 0; i < an.size(); ++i) {
      const double want = c.K(an[i].first, an[i].second, 2.0);
      EXPECT_NEAR(s.second[i], want, 2e-6 * want) << c.id << " a " << an[i].first << " n " << an[i].second;
      EXPECT_NEAR(s.sfac[i], kPi * kPi / want, 2e-6 * kPi * kPi / want) << c.id;  // pi S / 4 with S = 4 pi / K
      logsum += std::log(want);
    }
    EXPECT_NEAR(mean, std::exp(logsum / an.size()), 1e-5 * mean) << c.id;
  }
}

TEST(ModelGeoFactor, BuriedElectrodesFollowTheImageSources) {
  // Wenner electrodes all at depth h: K = 4 pi / [2 (1/a + 1/sqrt(a^2 + 4h^2))
  // - 2 (1/(2a) + 1/sqrt(4a^2 + 4h^2))].
  for (float h : {0.5f, 2.0f}) {
    StandardData s({{1, 1}, {3, 1}}, h);
    s.run(1, 2, 1);
    for (int i = 0; i < 2; ++i) {
      const double a = s.a[i];
      const double S = 2 * (1 / a + 1 / std::sqrt(a * a + 4 * h * h)) - 2 * (1 / (2 * a) + 1 / std::sqrt(4 * a * a + 4 * h * h));
      EXPECT_NEAR(s.second[i], 4 * kPi / S, 1e-5 * 4 * kPi / S) << h << " " << a;
    }
  }
  // Dipole-dipole at depth h: pairs n a, twice (n + 1) a, and (n + 2) a apart.
  auto t = [](double r, double h) { return 1 / r + 1 / std::sqrt(r * r + 4 * h * h); };
  StandardData dd({{1, 1}, {2, 3}}, 1.5f);
  dd.run(1, 2, 5);
  for (int i = 0; i < 2; ++i) {
    const double a = dd.a[i], n = dd.n[i];
    const double S = t(n * a, 1.5) - 2 * t((n + 1) * a, 1.5) + t((n + 2) * a, 1.5);
    EXPECT_NEAR(dd.second[i], 4 * kPi / S, 1e-5 * 4 * kPi / S) << "dipole-dipole " << i;
  }
  // Reverse pole-dipole (n = -2, a = 1, E = 3): P2 = 3, P1 = 4, C1 = 6; only C1 is buried.
  StandardData rev({{1, -2}});
  rev.depth[5] = 2.0f;
  rev.run(1, 2, 6);
  EXPECT_NEAR(rev.second[0], 4 * kPi / (t(2, 1) - t(3, 1)), 1e-5);
  // A pole-pole pair takes the mean depth of its two electrodes (0 and 2: 1).
  StandardData pp({{2, 1}});
  pp.depth[2] = 0.0f;  // electrode 3
  pp.depth[4] = 2.0f;  // electrode 5
  pp.run(1, 2, 4);
  EXPECT_NEAR(pp.second[0], 4 * kPi / (1 / 2.0 + 1 / std::sqrt(4.0 + 4.0)), 1e-5);
  // Floating electrodes in resistance mode leave the images out: the surface factor.
  StandardData fl({{2, 1}}, 3.0f);
  fl.run(1, 3, 1);
  EXPECT_NEAR(fl.second[0], 4 * kPi, 1e-5);
}

TEST(ModelGeoFactor, WaterLayerModes) {
  StandardData w({{1, 1}, {2, 1}});
  w.ares = {50.0f, 80.0f};
  EXPECT_EQ(w.run(0, 2, 1), 0.0f);
  EXPECT_FLOAT_EQ(w.second[0], 1.0f);
  EXPECT_FLOAT_EQ(w.ares[1], 80.0f);

  StandardData eq({{1, 1}});
  eq.ares = {50.0f};
  eq.run(0, 2, 8, 1.0f);
  EXPECT_FLOAT_EQ(eq.second[0], 0.5f);
  EXPECT_FLOAT_EQ(eq.ares[0], 100.0f);

  StandardData buried({{1, 1}}, 1.0f);
  buried.ares = {50.0f};
  buried.run(0, 1, 1);
  const double S = 2 * (1 + 1 / std::sqrt(5.0)) - 2 * (0.5 + 1 / std::sqrt(8.0));
  EXPECT_NEAR(buried.second[0], 50.0 * (4 * kPi / S) / (2 * kPi), 1e-4);
  EXPECT_EQ(buried.ares[0], 50.0f) << "wkflag 1 keeps the data";
  buried.run(0, 3, 1);
  EXPECT_EQ(buried.second[0], 50.0f);
}

TEST(ModelGeoFactor, WennerSchlumbergerBeepsOnce) {
  plat::headless::reset();
  StandardData s({{1, 1}, {1, 2}});
  s.run(0, 2, 7);
  EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);
  plat::headless::reset();
}

// A general-array data set of four-electrode data.
struct GeneralData {
  std::vector<int> nelec;
  std::vector<float> xc1, zc1, xc2, zc2, xp1, zp1, xp2, zp2, ares, second, sfac;
  void add(int ne, float c1, float c2, float p1, float p2, float z = 0.0f, float value = 1.0f) {
    nelec.push_back(ne);
    xc1.push_back(c1);
    xc2.push_back(c2);
    xp1.push_back(p1);
    xp2.push_back(p2);
    for (auto* v : {&zc1, &zc2, &zp1, &zp2}) v->push_back(z);
    ares.push_back(value);
    second.push_back(-1.0f);
    sfac.push_back(0.0f);
  }
  float run(int mode, int wkflag = 0) {
    return calgeofac(mode, sfac.data(), nelec.data(), xc1.data(), zc1.data(), xc2.data(), zc2.data(), xp1.data(),
                     zp1.data(), xp2.data(), zp2.data(), wkflag, second.data(), nullptr, ares.data(),
                     static_cast<int>(ares.size()), nullptr, nullptr, nullptr, 11, 0.0f);
  }
};

TEST(ModelGeoFactor, GeneralArray) {
  GeneralData g;
  g.add(4, 0, 3, 1, 2);  // a Wenner datum, a = 1
  g.add(2, 0, 0, 2, 0);  // pole-pole, a = 2: the missing electrodes are far away
  g.run(1);
  EXPECT_NEAR(g.second[0], 2 * kPi, 1e-5);
  // S = 1 - 1e-5: the far pairs each add 2 / 200000.
  EXPECT_NEAR(g.second[1], 4 * kPi / (1 - 1e-5), 1e-5);

  // Potential electrodes on the perpendicular bisector: no signal, skipped;
  // with no datum left the mean is 1.
  GeneralData none;
  none.add(4, 0, 2, 1, 1, 0.0f);
  none.zp2[0] = 0.5f;
  EXPECT_EQ(none.run(1), 1.0f);
  EXPECT_EQ(none.second[0], -1.0f) << "a skipped datum gets no result";

  // Two electrodes at one position: a tiny but finite factor, as if 0.001 apart.
  GeneralData same;
  same.add(2, 1.0f, 0, 1.0f, 0);
  same.run(1);
  ASSERT_TRUE(std::isfinite(same.second[0]));
  EXPECT_NEAR(same.second[0], 2 * kPi * 0.001, 1e-6);
  same.run(0, 2);
  EXPECT_TRUE(std::isfinite(same.second[0]));
}

TEST(ModelGeoFactor, ReciprocalSurfaceFactors) {
  const std::vector<int> E = {1, 1, 1}, a = {1, 2, 3};
  const std::vector<float> n = {1, 2, -3};
  struct Case { int earray; double (*K)(double, double); };
  const Case cases[] = {
      {1, [](double a, double) { return 2 * kPi * a; }},
      {4, [](double a, double) { return 2 * kPi * a; }},
      {3, [](double a, double) { return 3 * kPi * a; }},
      {6, [](double a, double n) { return 2 * kPi * std::fabs(n) * (std::fabs(n) + 1) * a; }},
      {5, [](double a, double n) { return kPi * n * (n + 1) * (n + 2) * a; }},
      {8, [](double a, double) { const double H = std::hypot(a, 1.5); return 2 * kPi * a * H / (H - a); }},
  };
  for (const Case& c : cases) {
    std::vector<float> out(3);
    calinvgeofac(out.data(), 3, E.data(), a.data(), n.data(), c.earray, 1.5f);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(out[i], 1 / c.K(a[i], n[i]), 1e-6 / c.K(a[i], n[i])) << c.earray;
  }
  std::vector<float> ws(1);
  const int one = 1, two = 2;
  const float n3 = 3;
  calinvgeofac(ws.data(), 1, &one, &two, &n3, 7, 0);
  EXPECT_NEAR(ws[0], 1 / (kPi * 12 * 2), 1e-8);
}

}  // namespace
