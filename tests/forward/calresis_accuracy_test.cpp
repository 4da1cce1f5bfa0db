// Apparent resistivities of calresis against analytic values: a homogeneous
// half-space for five arrays at every level of a 32-electrode line, a
// two-layer earth (image series, Wenner), a vertical contact (images) and a
// thin conductive water layer (image series, electrodes on its bottom or
// floating).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/membudget.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "forward/fwdmesh.h"
#include "frame/layeredearth.h"
#include "lsq/lsqtestutil.h"
#include "state/inversionsettings.h"

namespace {

using fdsurvey::Datum;

class CalresisAccuracy : public fdsurvey::ModellingTest {
 protected:
  // Runs the forward modelling without the Jacobian; fails the test on a
  // non-zero result.
  void model(fdsurvey::Line& l) {
    l.jacpath = tmp_.file("gradarra.dat");
    FwdCall& c = l.prepare(0);
    ASSERT_EQ(calresis(c), 0);
  }
};

struct HalfSpaceCase {
  const char* name;
  int earray;
  int amax, nmax;
  double bound;  // largest relative error of any datum
};

TEST_F(CalresisAccuracy, HalfSpaceEveryLevel) {
  const HalfSpaceCase cases[] = {
      {"Wenner", 1, 1000, 1, 0.045},      {"dipole-dipole", 5, 4, 8, 0.06},
      {"pole-pole", 4, 1000, 1, 0.065},   {"pole-dipole", 6, 3, 8, 0.045},
      {"Wenner-Schlumberger", 7, 3, 6, 0.045},
  };
  for (const HalfSpaceCase& hc : cases) {
    SCOPED_TRACE(hc.name);
    const int iss = 32;
    fdsurvey::Line l = fdsurvey::makeline(iss, hc.earray, fdsurvey::alllevels(hc.earray, iss, hc.amax, hc.nmax), 12);
    l.setmodel([](float, float) { return 100.0f; });
    model(l);
    double worst = 0;
    int at = 0;
    for (int i = 0; i < l.mdata(); ++i) {
      const double err = std::fabs(l.appres[i] / 100.0 - 1.0);
      if (err > worst) worst = err, at = i;
      EXPECT_LT(err, hc.bound) << "a " << l.data[i].a << " n " << l.data[i].n << " e " << l.data[i].e << ": "
                               << l.appres[i];
    }
    std::printf("half-space %s: %d data, worst relative error %.4f (a %d n %g e %d)\n", hc.name, l.mdata(), worst,
                l.data[at].a, static_cast<double>(l.data[at].n), l.data[at].e);
  }
}

TEST_F(CalresisAccuracy, TwoLayerEarthFollowsTheImageSeries) {
  const int iss = 32;
  const struct {
    float rho1, rho2;
    double bound;
  } cases[] = {{100.0f, 1000.0f, 0.03}, {100.0f, 10.0f, 0.05}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.rho2);
    fdsurvey::Line l = fdsurvey::makeline(iss, 1, fdsurvey::alllevels(1, iss), 12);
    const float h = l.zd[3];  // a layer boundary, so a row of nodes
    l.setmodel([&](float, float z) { return z < h ? tc.rho1 : tc.rho2; });
    model(l);
    double worst = 0;
    for (int a = 1; a <= 10; ++a) {
      const double expect = fdsurvey::twolayerwenner(tc.rho1, tc.rho2, h, a);
      for (int i = 0; i < l.mdata(); ++i) {
        if (l.data[i].a != a || l.data[i].e != (iss - 3 * a + 1) / 2) continue;  // the middle of the line
        const double err = std::fabs(l.appres[i] / expect - 1.0);
        worst = std::max(worst, err);
        EXPECT_LT(err, tc.bound) << "a/h " << a / h << ": " << l.appres[i];
      }
    }
    std::printf("two layers %g/%g, h %g, a/h %.2f to %.2f: worst relative error %.4f\n", tc.rho1, tc.rho2, h, 1 / h,
                10 / h, worst);
  }
}

TEST_F(CalresisAccuracy, VerticalContactProfile) {
  const int iss = 32;
  const double xc = 15.5;  // half-way between electrodes 16 and 17
  const struct {
    float rho1, rho2;
    int a;
    double bound;
  } cases[] = {{100.0f, 1000.0f, 1, 0.05}, {100.0f, 1000.0f, 3, 0.01}, {1000.0f, 100.0f, 2, 0.02}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.a);
    std::vector<Datum> data;
    for (int e = 1; e + 3 * tc.a <= iss; ++e) data.push_back({e, tc.a, 1.0f});
    fdsurvey::Line l = fdsurvey::makeline(iss, 1, data, 12);
    l.setmodel([&](float x, float) { return x < xc ? tc.rho1 : tc.rho2; });
    model(l);
    double worst = 0;
    for (int i = 0; i < l.mdata(); ++i) {
      const double expect = fdsurvey::analyticappres(1, l.data[i], [&](int c, int p) {
        return fdsurvey::contactpotential(tc.rho1, tc.rho2, xc, c - 1.0, p - 1.0);
      });
      const double err = std::fabs(l.appres[i] / expect - 1.0);
      worst = std::max(worst, err);
      EXPECT_LT(err, tc.bound) << "e " << l.data[i].e << ": " << l.appres[i];
    }
    std::printf("vertical contact %g/%g, a %d: worst relative error %.4f\n", tc.rho1, tc.rho2, tc.a, worst);
  }
}

// Sea water (0.2 ohm.m) a few hundredths of a unit spacing deep over ground
// 50 to 1000 times as resistive, on the water rows the modelling lays
// (waternodes), dipole-dipole data (a to 4, n to 8) of electrodes on the
// water bottom or floating on its surface. The single-precision
// factorisation met a pivot that was not positive in the first three cases
// ("GS Calculation error at point ...") and was 28 % off in the fourth. The
// closed forms are the image series of the two layers; calresis gives the
// potential difference times the surface geometric factor whatever the
// layout (the exact factor of water-bottom data is turned into the surface
// one when the data are read), so that is the reference. The bound is the
// half-space bound of this array on the same mesh (0.06; two node columns
// per spacing leave a few percent of discretisation error in the nearest
// readings, water or not).
TEST_F(CalresisAccuracy, ThinConductiveWaterFollowsTheClosedForm) {
  const struct {
    const char* id;
    float h;
    double contrast;
    bool floating;
  } cases[] = {
      {"bottom, 0.03 deep, ground 50 times the water", 0.03f, 50, false},
      {"bottom, 0.06 deep, ground 1000 times the water", 0.06f, 1000, false},
      {"floating, 0.04 deep, ground 200 times the water", 0.04f, 200, true},
      {"bottom, 0.1 deep, ground 1000 times the water", 0.1f, 1000, false},
  };
  const int iss = 32;
  const double rho1 = 0.2;
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.id);
    const double rho2 = rho1 * tc.contrast;
    fdsurvey::Line l = fdsurvey::makeline(iss, 5, fdsurvey::alllevels(5, iss, 4, 8), 12);
    float depth[kMaxWaterRows];
    const int nwater = waternodes(tc.h, depth);
    std::vector<float> dz;
    for (int i = 0; i + 1 < nwater; ++i) dz.push_back(depth[i + 1] - depth[i]);
    dz.push_back(tc.h - depth[nwater - 1]);
    for (float s : fdtest::normalrows(12)) dz.push_back(s);
    l.mesh = fdtest::makemesh(fdtest::linecolumns(iss, fdsurvey::kNodesPer, fdsurvey::kEnds), dz, [&](int, int r) {
      return static_cast<float>(r <= nwater ? 1.0 / rho1 : 1.0 / rho2);
    });
    l.elecrow.assign(iss, tc.floating ? 0 : nwater);  // the surface row, or the water bottom's
    model(l);
    double worst = 0;
    for (int i = 0; i < l.mdata(); ++i) {
      const double expect = fdsurvey::analyticappres(5, l.data[i], [&](int c, int p) {
        const layered::Point a{c - 1.0, 0, 0}, b{p - 1.0, 0, 0};
        return tc.floating ? layered::surfacepotential(rho1, rho2, tc.h, a, b)
                           : layered::bottompotential(rho1, rho2, tc.h, a, b);
      });
      const double err = std::fabs(l.appres[i] / expect - 1.0);
      worst = std::max(worst, err);
      EXPECT_LT(err, 0.06) << "a " << l.data[i].a << " n " << l.data[i].n << " e " << l.data[i].e << ": "
                           << l.appres[i] << " against " << expect;
    }
    std::printf("%s: worst relative error %.4f\n", tc.id, worst);
  }
}

}  // namespace
