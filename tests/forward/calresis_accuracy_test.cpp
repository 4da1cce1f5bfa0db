// Apparent resistivities of calresis against analytic values: a homogeneous
// half-space for five arrays at every level of a 32-electrode line, a
// two-layer earth (image series, Wenner) and a vertical contact (images).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/membudget.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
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

}  // namespace
