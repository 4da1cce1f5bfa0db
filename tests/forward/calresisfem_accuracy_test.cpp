// Apparent resistivities of the finite-element modelling against analytic
// values (half-space at every level, two layers, a vertical contact, remote
// electrodes off the line, thin conductive water), against the
// finite-difference modelling of the same mesh, and on a mesh raised as a
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "frame/layeredearth.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "femsurvey.h"
#include "femwater.h"
#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "platform/headless/headless.h"

namespace {

using fdsurvey::Datum;
using femsurvey::FemLine;

class FemAccuracy : public fdsurvey::ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    plat::headless::usefakeclock(0);  // the error waits take no time
  }
  // Runs the finite-element modelling without the Jacobian; fails the test
  // on a non-zero result.
  void model(FemLine& l) {
    l.jacpath = tmp_.file("gradarra.dat");
    ASSERT_EQ(calresisfem(l.prepare(0)), 0);
  }
};

// Largest error of every datum against expect(i), relative to expect(i) or
// to a fixed scale, with the datum that shows it printed.
double worsterror(const FemLine& l, const std::function<double(int)>& expect, double bound, const char* what,
                  double scale = 0) {
  double worst = 0;
  int at = 0;
  for (int i = 0; i < l.mdata(); ++i) {
    const double err = std::fabs(l.appres[i] - expect(i)) / (scale > 0 ? scale : std::fabs(expect(i)));
    if (err > worst) worst = err, at = i;
    EXPECT_LT(err, bound) << what << ": a " << l.data[i].a << " n " << l.data[i].n << " e " << l.data[i].e << ": "
                          << l.appres[i] << " against " << expect(i);
  }
  std::printf("%s: %d data, worst relative error %.3g (a %d n %g e %d)\n", what, l.mdata(), worst, l.data[at].a,
              static_cast<double>(l.data[at].n), l.data[at].e);
  return worst;
}

TEST_F(FemAccuracy, HalfSpaceEveryLevel) {
  const int iss = 32;
  const struct {
    const char* name;
    int earray;
    std::vector<Datum> data;
    double bound;
  } cases[] = {
      {"Wenner", 1, fdsurvey::alllevels(1, iss), 0.045},
      {"dipole-dipole", 5, fdsurvey::alllevels(5, iss, 4, 8), 0.055},
      {"pole-pole", 4, fdsurvey::alllevels(4, iss), 0.055},
      {"pole-dipole", 6, fdsurvey::alllevels(6, iss, 3, 8), 0.045},
      {"reversed pole-dipole", 6, femsurvey::reversed(fdsurvey::alllevels(6, iss, 3, 8)), 0.045},
      {"Wenner-Schlumberger", 7, fdsurvey::alllevels(7, iss, 3, 6), 0.045},
  };
  for (const auto& hc : cases) {
    SCOPED_TRACE(hc.name);
    FemLine l = femsurvey::femline(iss, hc.earray, hc.data, 12);
    l.setmodel([](float, float) { return 100.0f; });
    model(l);
    worsterror(l, [](int) { return 100.0; }, hc.bound, hc.name);
  }
}

TEST_F(FemAccuracy, TwoLayerEarthFollowsTheImageSeries) {
  const int iss = 32;
  const struct {
    float rho1, rho2;
    double bound;
  } cases[] = {{100.0f, 1000.0f, 0.03}, {100.0f, 10.0f, 0.05}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.rho2);
    std::vector<Datum> data;  // the middle of the line, a = 1 .. 10
    for (int a = 1; a <= 10; ++a) data.push_back({(iss - 3 * a + 1) / 2, a, 1.0f});
    FemLine l = femsurvey::femline(iss, 1, data, 12);
    const float h = l.zd[3];  // a layer boundary, so a row of nodes
    l.setmodel([&](float, float z) { return z < h ? tc.rho1 : tc.rho2; });
    model(l);
    char what[64];
    std::snprintf(what, sizeof what, "two layers %g/%g, a/h %.2f to %.2f", tc.rho1, tc.rho2, 1 / h, 10 / h);
    worsterror(l, [&](int i) { return fdsurvey::twolayerwenner(tc.rho1, tc.rho2, h, l.data[i].a); }, tc.bound, what);
  }
}

TEST_F(FemAccuracy, VerticalContactProfile) {
  const int iss = 32;
  const double xc = 15.5;  // half-way between electrodes 16 and 17
  const struct {
    float rho1, rho2;
    int a;
    double bound;
  } cases[] = {{100.0f, 1000.0f, 1, 0.05}, {100.0f, 1000.0f, 3, 0.01}, {1000.0f, 100.0f, 2, 0.025}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.a);
    std::vector<Datum> data;
    for (int e = 1; e + 3 * tc.a <= iss; ++e) data.push_back({e, tc.a, 1.0f});
    FemLine l = femsurvey::femline(iss, 1, data, 12);
    l.setmodel([&](float x, float) { return x < xc ? tc.rho1 : tc.rho2; });
    model(l);
    char what[64];
    std::snprintf(what, sizeof what, "vertical contact %g/%g, a %d", tc.rho1, tc.rho2, tc.a);
    worsterror(
        l,
        [&](int i) {
          return fdsurvey::analyticappres(1, l.data[i], [&](int c, int p) {
            return fdsurvey::contactpotential(tc.rho1, tc.rho2, xc, c - 1.0, p - 1.0);
          });
        },
        tc.bound, what);
  }
}

// Remote electrodes off the line over a half-space of rho: the pole-pole value
// is rho a (1/a - 1/r(C2, P1) - 1/r(C1, P2) + 1/r(C2, P2)) with 3-D distances,
// the pole-dipole value its three-electrode counterpart. A remote electrode
// that gets no mesh node loses its terms. Errors are relative to rho: at the
// longest spacings the remote terms cancel most of the value.
TEST_F(FemAccuracy, RemoteElectrodesOffTheLine) {
  const int iss = 16;
  const double rho = 100.0;
  struct Case {
    const char* name;
    int earray;
    float cx, cy, px, py;  // C2 and P2: x from electrode 1, distance off the line
    bool c2placed;
    double bound;
  };
  const Case cases[] = {
      {"pole-pole", 4, -4.0f, 10.0f, 19.0f, -15.0f, true, 0.03},
      {"pole-pole, C2 on a column", 4, -3.375f, 6.0f, 18.375f, 8.0f, true, 0.03},
      {"pole-dipole", 6, -4.0f, 10.0f, 0.0f, 0.0f, true, 0.045},
      {"pole-pole, C2 at the left edge", 4, -30.0f, 10.0f, 19.0f, -15.0f, false, 0.03},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    const std::vector<Datum> data = fdsurvey::alllevels(tc.earray, iss, tc.earray == 4 ? 1000 : 3, 6);
    FemLine l = femsurvey::femline(iss, tc.earray, data, 8, 1);
    l.remote = 1;
    l.remcx = tc.cx, l.remcy = tc.cy, l.rempx = tc.px, l.rempy = tc.py;
    l.setmodel([&](float, float) { return static_cast<float>(rho); });
    model(l);
    auto dist = [](double xa, double ya, double xb, double yb) { return std::hypot(xa - xb, ya - yb); };
    const double c2 = tc.c2placed ? 1.0 : 0.0;
    worsterror(
        l,
        [&](int i) {
          const fdsurvey::Electrodes el = fdsurvey::electrodes(tc.earray, l.data[i]);
          const double xc1 = el.c1 - 1.0, xp1 = el.p1 - 1.0;
          if (tc.earray == 4) {
            const double a = xp1 - xc1;
            return rho * a *
                   (1.0 / a - c2 / dist(tc.cx, tc.cy, xp1, 0) - 1.0 / dist(xc1, 0, tc.px, tc.py) +
                    c2 / dist(tc.cx, tc.cy, tc.px, tc.py));
          }
          const double xp2 = el.p2 - 1.0, n = l.data[i].n, a = l.data[i].a;
          const double g = 1.0 / (xp1 - xc1) - 1.0 / (xp2 - xc1) - c2 / dist(tc.cx, tc.cy, xp1, 0) +
                           c2 / dist(tc.cx, tc.cy, xp2, 0);
          return rho * 2.0 * M_PI * n * (n + 1) * a * g / (2.0 * M_PI);
        },
        tc.bound, tc.name, rho);
  }
}

// Both modellings on one mesh with a conductive and a resistive block.
TEST_F(FemAccuracy, AgreesWithTheFiniteDifferenceModelling) {
  const int iss = 24;
  const struct {
    const char* name;
    int earray;
    std::vector<Datum> data;
  } cases[] = {
      {"Wenner", 1, fdsurvey::alllevels(1, iss)},
      {"dipole-dipole", 5, fdsurvey::alllevels(5, iss, 3, 6)},
      {"pole-pole", 4, fdsurvey::alllevels(4, iss)},
      {"pole-dipole", 6, fdsurvey::alllevels(6, iss, 3, 6)},
      {"reversed pole-dipole", 6, femsurvey::reversed(fdsurvey::alllevels(6, iss, 3, 6))},
      {"Wenner-Schlumberger", 7, fdsurvey::alllevels(7, iss, 3, 5)},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FemLine l = femsurvey::femline(iss, tc.earray, tc.data, 8);
    l.setmodel([](float x, float z) {
      if (x > 5 && x < 9 && z > 0.5f && z < 2.0f) return 10.0f;
      if (x > 14 && x < 18 && z > 0.8f && z < 2.5f) return 1000.0f;
      return 100.0f;
    });
    l.jacpath = tmp_.file("gradarra.dat");
    ASSERT_EQ(calresis(l.Line::prepare(0)), 0);
    const std::vector<float> fd = l.appres;
    model(l);
    char what[64];
    std::snprintf(what, sizeof what, "finite elements against differences, %s", tc.name);
    worsterror(l, [&](int i) { return static_cast<double>(fd[i]); }, 0.025, what);
  }
}

// A mesh moved up as a whole (uniform distortion: every node 0.7331 spacings
// higher, as equal electrode elevations give it) is the flat mesh again, to
// the rounding of the shifted depths.
TEST_F(FemAccuracy, RaisedMeshGivesTheFlatValues) {
  const int iss = 20;
  for (int earray : {1, 5}) {
    SCOPED_TRACE(earray);
    FemLine l = femsurvey::femline(iss, earray, fdsurvey::alllevels(earray, iss, 4, 4), 8);
    l.setmodel([](float x, float z) { return x > 6 && x < 10 && z > 0.6f && z < 2.0f ? 20.0f : 100.0f; });
    model(l);
    const std::vector<float> flat = l.appres;
    for (float& d : l.nodedepth) d -= 0.7331f;
    model(l);
    worsterror(l, [&](int i) { return static_cast<double>(flat[i]); }, 3e-5, "raised mesh against the flat one");
  }
}

// Sea water (0.2 ohm.m) a hundredth to a tenth of a unit spacing deep over a
// ground 50 to 1000 times as resistive, on the water rows the drivers lay,
// with the electrodes on the water bottom or floating on its surface. The
// rows at the water bottom are 0.25 h^2 thick, so under the wide outer
// columns their nodes' diagonal entries are millions of times the ground's:
// the single-precision factorisation lost the ground's pivots ("Error in
// calculating potential values!") in the first four cases and gave values
// 52 % and 7 % off in the last two. The modelling gives the surface
// geometric factor times the potential difference, so the reference is that
// of the closed forms: for electrodes on the bottom of a layer with an
// insulating surface the bottom potential, for floating electrodes the
// two-layer surface potential. The bound is the mesh's: two node columns
// per spacing put a = 1 within 4.5 % of a half-space (HalfSpaceEveryLevel),
// and these cases measure 1.3 to 4.6 %.
TEST_F(FemAccuracy, ThinConductiveWaterFollowsTheClosedForms) {
  const int iss = 24;
  const struct {
    const char* name;
    float h, rho2;
    bool floating;
  } cases[] = {
      {"water bottom, h 0.03, contrast 50", 0.03f, 10.0f, false},
      {"water bottom, h 0.1, contrast 1000", 0.1f, 200.0f, false},
      {"water bottom, h 0.03, contrast 4000", 0.03f, 800.0f, false},
      {"floating, h 0.06, contrast 200", 0.06f, 40.0f, true},
      {"water bottom, h 0.01, contrast 1000", 0.01f, 200.0f, false},
      {"floating, h 0.1, contrast 50", 0.1f, 10.0f, true},
  };
  const double rho1 = 0.2;
  std::vector<Datum> data;  // the middle of the line, a = 1 .. 7
  for (int a = 1; a <= 7; ++a) data.push_back({(iss - 3 * a + 1) / 2, a, 1.0f});
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FemLine l = femwater::waterline(iss, 1, data, 10, tc.h, tc.floating);
    l.setmodel([&](float, float z) { return z < tc.h ? static_cast<float>(rho1) : tc.rho2; });
    model(l);
    const double h = tc.h, rho2 = tc.rho2;
    auto potential = [&](const layered::Point& p, const layered::Point& q) {
      return tc.floating ? layered::surfacepotential(rho1, rho2, h, p, q) : layered::bottompotential(rho1, rho2, h, p, q);
    };
    auto unit = [](const layered::Point& p, const layered::Point& q) {
      return layered::surfacepotential(1.0, 1.0, 1.0, p, q);
    };
    worsterror(
        l,
        [&](int i) {
          const fdsurvey::Electrodes e = fdsurvey::electrodes(1, l.data[i]);
          auto at = [](int k) { return layered::Point{k - 1.0, 0, 0}; };
          return layered::apparent(layered::Reading{at(e.c1), at(e.c2), at(e.p1), at(e.p2)}, potential, unit);
        },
        0.05, tc.name);
  }
}

}  // namespace
