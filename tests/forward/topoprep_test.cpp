// Topography preparation: horizontal positions from distances along the
// ground, the surface-electrode conversion, the model topography arrays of a
// survey line (with floating electrodes), and the removal of the trend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "data/tracelog.h"
#include "forward/topoprep.h"
#include "forward/topoprofile.h"

namespace {

using Floats = std::vector<float>;

void expectfloats(const Floats& got, const Floats& want, float tol, const std::string& what) {
  ASSERT_GE(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

TEST(TopoProfile, HorizontalPositionsFromSurfaceDistances) {
  struct Case {
    const char* id;
    Floats s, z, x;
  };
  const Case cases[] = {
      {"3-4-5 steps", {0, 5, 10}, {0, 3, 3}, {0, 4, 9}},
      {"rise above the distance advances by the distance", {0, 5, 7}, {0, 6, 6}, {0, 5, 7}},
      {"rise equal to the distance", {2, 4}, {1, 3}, {2, 4}},
      {"first position kept, falling ground", {10, 15, 28}, {9, 5, 0}, {10, 13, 25}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.s.size());
    Floats x(n);
    surftohoriz(n, c.s.data(), c.z.data(), x.data());
    expectfloats(x, c.x, 1e-5f, c.id);
    Floats inplace = c.s;  // the same array in and out
    surftohoriz(n, inplace.data(), c.z.data(), inplace.data());
    expectfloats(inplace, c.x, 1e-5f, std::string(c.id) + " in place");
  }
}

TEST(TopoProfile, SurfaceDistancesRoundTrip) {
  // A rough profile: distances along it and back give the positions again.
  const Floats x = {-3, -1.5f, 0, 0.25f, 2, 7, 7.5f, 12};
  const Floats z = {4, 3, 4.5f, 4.4f, 1, 1, 3, 2.5f};
  Floats d(x.size()), back(x.size());
  horiztosurf(8, x.data(), z.data(), d.data());
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_NEAR(d[1], std::hypot(1.5f, 1.0f), 1e-6f);
  Floats shifted = d;
  for (float& v : shifted) v += x[0];  // distances measured from the first point's position
  surftohoriz(8, shifted.data(), z.data(), back.data());
  expectfloats(back, x, 2e-5f, "round trip");
}

TEST(TopoPrep, SurfaceElectrodePositions) {
  struct Case {
    const char* id;
    int mode;
    Floats x, z;
    float mean;
    Floats hx, rz;
  };
  const Case cases[] = {
      {"mode 0 leaves everything", 0, {0, 1, 2}, {10, 12, 14}, 0.0f, {0, 1, 2}, {10, 12, 14}},
      {"mode 1 reduces to the mean", 1, {0, 1, 2}, {10, 12, 14}, 12.0f, {0, 1, 2}, {-2, 0, 2}},
      {"mode 2 converts distances", 2, {0, 5, 10}, {0, 3, 3}, 2.0f, {0, 4, 9}, {-2, 1, 1}},
  };
  for (const Case& c : cases) {
    Floats hx(3), rz(3), conv(3);
    int zero = 7;
    // Listed positions: 0.0005 from point 2, 0.002 from point 3, far from any.
    const Floats listed = {c.x[1] + 0.0005f, c.x[2] - 0.002f, 100.0f};
    const float mean = settopodist(c.mode, 3, c.x.data(), c.z.data(), hx.data(), rz.data(), zero, 3, listed.data(),
                                   conv.data());
    EXPECT_FLOAT_EQ(mean, c.mean) << c.id;
    EXPECT_EQ(zero, 0) << c.id;
    expectfloats(hx, c.hx, 1e-5f, c.id);
    expectfloats(rz, c.rz, 1e-5f, c.id);
    EXPECT_FLOAT_EQ(conv[0], c.hx[1]) << c.id;
    EXPECT_FLOAT_EQ(conv[1], listed[1]) << c.id;
    EXPECT_FLOAT_EQ(conv[2], 100.0f) << c.id;
  }
  // Two surface points within 0.001 of one listed position: the later wins.
  const Floats x = {0, 5, 5.0008f}, z = {0, 3, 3.0f};
  Floats hx(3), rz(3), conv(1);
  int zero = 1;
  const float at = 5.0004f;
  settopodist(2, 3, x.data(), z.data(), hx.data(), rz.data(), zero, 1, &at, conv.data());
  EXPECT_FLOAT_EQ(conv[0], hx[2]);
}

TEST(TopoTrend, FitTypes) {
  struct Case {
    const char* id;
    int type;
    Floats x, z;
    float slope, intercept;
  };
  const Case cases[] = {
      {"mean of a line", kTrendMean, {0, 1, 2}, {1, 3, 5}, 0.0f, 3.0f},
      {"least squares of a line", kTrendLine, {0, 1, 2}, {1, 3, 5}, 2.0f, 1.0f},
      {"end points of a line", kTrendEnds, {0, 1, 2}, {1, 3, 5}, 2.0f, 1.0f},
      {"any other type is the end points", 7, {0, 1, 2}, {1, 3, 5}, 2.0f, 1.0f},
      // By hand: xm 4/3, zm 5/3, Sxz 11, Sxx 10: s = 13/14, b = 3/7.
      {"least squares off the line", kTrendLine, {0, 1, 3}, {0, 2, 3}, 13.0f / 14.0f, 3.0f / 7.0f},
      {"end points off the line", kTrendEnds, {0, 1, 3}, {0, 2, 3}, 1.0f, 0.0f},
      {"mean off the line", kTrendMean, {0, 1, 3}, {0, 2, 3}, 0.0f, 5.0f / 3.0f},
  };
  for (const Case& c : cases) {
    float slope = -99.0f;
    const float b = fittrend(c.x.data(), c.z.data(), static_cast<int>(c.x.size()), slope, c.type);
    EXPECT_NEAR(slope, c.slope, 1e-6f) << c.id;
    EXPECT_NEAR(b, c.intercept, 1e-6f) << c.id;
  }
}

TEST(TopoTrend, RemovalOfTheDiagonal) {
  Floats x = {0, 10}, z = {0, 10};
  float X = 5, Z = 5, theta = 5;
  const float t = remtrend(0, X, Z, theta, 0.0f, x.data(), z.data(), 2, 1.0f, kTrendLine);
  EXPECT_NEAR(t, 0.78539816f, 1e-6f);
  EXPECT_FLOAT_EQ(theta, t);
  EXPECT_NEAR(X, 0.0f, 1e-6f);
  EXPECT_NEAR(Z, 0.0f, 1e-6f);
  expectfloats(x, {0.0f, 14.142136f}, 2e-5f, "x");
  expectfloats(z, {0.0f, 0.0f}, 2e-5f, "z");

  // Mode 1 moves electrodes with the stored origin and angle, whatever b, s
  // and type say beyond s being non-zero.
  Floats ex = {5, 10, 2}, ez = {5, 10, 3};
  remtrend(1, X, Z, theta, 99.0f, ex.data(), ez.data(), 3, 1.0f, kTrendEnds);
  expectfloats(ex, {7.0710678f, 14.142136f, 3.5355339f}, 2e-5f, "electrode x");
  expectfloats(ez, {0.0f, 0.0f, 0.70710678f}, 2e-5f, "electrode z");
}

TEST(TopoTrend, RemovalIsARigidMotionThatFlattensTheTrend) {
  // An irregular rising profile, last point first as the model keeps it.
  const Floats x0 = {40, 33, 27, 20, 16, 11, 5, 2, 0}, z0 = {21, 17, 18, 12, 11, 6, 5, 1, 2};
  for (int type : {kTrendMean, kTrendLine, kTrendEnds}) {
    SCOPED_TRACE(type);
    Floats x = x0, z = z0;
    const int n = static_cast<int>(x.size());
    float s = 0, X = 0, Z = 0, theta = 0;
    const float b = fittrend(x.data(), z.data(), n, s, type);
    remtrend(0, X, Z, theta, b, x.data(), z.data(), n, s, type);
    // Distances between points are unchanged.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        EXPECT_NEAR(std::hypot(x[i] - x[j], z[i] - z[j]), std::hypot(x0[i] - x0[j], z0[i] - z0[j]), 2e-5f);
    if (type == kTrendEnds) {
      EXPECT_NEAR(z.front(), 0.0f, 1e-5f);
      EXPECT_NEAR(z.back(), 0.0f, 1e-5f);
    } else {
      double mean = 0;
      for (float v : z) mean += v / n;
      EXPECT_NEAR(mean, 0.0, 1e-5);
    }
    // Electrodes standing on points 2, 5 and 7 land where those points land.
    Floats ex = {x0[1], x0[4], x0[6]}, ez = {z0[1], z0[4], z0[6]};
    remtrend(1, X, Z, theta, b, ex.data(), ez.data(), 3, s, type);
    expectfloats(ex, {x[1], x[4], x[6]}, 1e-5f, "electrode x");
    expectfloats(ez, {z[1], z[4], z[6]}, 1e-5f, "electrode z");
  }
}

// The topography list of a line and the model arrays it gives.
struct TopoLine {
  int wkflag = 0, tflag = 1, iss = 3, xtelec1 = 1, ntopo = 0;
  float xfirst = 0, unitspac = 1;
  Floats xtopo, ztopo, wdres;
  ModelTopo mt;
  TopoLine(Floats x, Floats z, Floats w = {}) : ntopo(static_cast<int>(x.size())) {
    xtopo = x;
    ztopo = z;
    wdres = w.empty() ? Floats(x.size(), 0.0f) : w;
    for (Floats* a : {&xtopo, &ztopo, &wdres}) a->resize(12, -777.0f);
    mt.allocate(12);
  }
  int run(const float* offset = nullptr) {
    return setopomix(wkflag, xfirst, unitspac, iss, tflag, xtelec1, ntopo, xtopo.data(), ztopo.data(), wdres.data(),
                     static_cast<int>(xtopo.size()), offset, mt);
  }
  // What the main frame does before a trend removal: model x and z from the copies.
  void restore(int count) {
    for (int i = 0; i < count; ++i) {
      mt.x[i] = mt.xcopy[i];
      mt.z[i] = mt.zcopy[i];
    }
    for (int i = 0; i < iss; ++i) {
      mt.elecx[i] = mt.elecxcopy[i];
      mt.elecz[i] = mt.eleczcopy[i];
    }
  }
};

TEST(SetopoMix, HorizontalPositions) {
  TopoLine t({0, 2, 3, 5, 9}, {1, 2, 4, 4, 0});
  t.xtelec1 = 2;
  ASSERT_EQ(t.run(), 5);
  EXPECT_EQ(t.ntopo, 5);
  expectfloats(t.mt.sdist, {0, std::sqrt(5.0f), std::sqrt(5.0f) + std::sqrt(5.0f), 2 * std::sqrt(5.0f) + 2,
                            2 * std::sqrt(5.0f) + 2 + std::sqrt(32.0f)},
               1e-5f, "surface distance");
  expectfloats(t.mt.x, {9, 5, 3, 2, 0}, 0, "model x");
  expectfloats(t.mt.z, {0, 4, 4, 2, 1}, 0, "model z");
  expectfloats(t.mt.elecxwork, {2, 3, 5}, 0, "electrode x work");
  expectfloats(t.mt.elecx, {5, 3, 2}, 0, "electrode x");
  expectfloats(t.mt.elecz, {4, 4, 2}, 0, "electrode z");
  t.restore(5);
  expectfloats(t.mt.x, {9, 5, 3, 2, 0}, 0, "restored model x");
  expectfloats(t.mt.elecz, {4, 4, 2}, 0, "restored electrode z");
}

TEST(SetopoMix, SurfaceDistances) {
  TopoLine t({0, 5, 10, 13}, {0, 3, 3, 7});
  t.tflag = 2;
  t.iss = 4;
  ASSERT_EQ(t.run(), 4);
  expectfloats(t.mt.sdist, {0, 5, 10, 13}, 0, "surface distance as given");
  // 3 along and 4 up: the rise advances by the distance.
  expectfloats(t.mt.x, {12, 9, 4, 0}, 1e-5f, "model x");
  expectfloats(t.mt.z, {7, 3, 3, 0}, 0, "model z");
  expectfloats(t.mt.elecxwork, {0, 4, 9, 12}, 1e-5f, "electrode x work");
  expectfloats(t.mt.elecx, {12, 9, 4, 0}, 1e-5f, "electrode x");
  expectfloats(t.mt.xcopy, {12, 9, 4, 0}, 1e-5f, "copy of model x");
}

// Water-depth profile at x 10, 12, 16 under floating electrodes from x 11
// every 2 (offsets 0, 1, 2, 3): the last two stand beyond the last point.
TopoLine waterline(int tflag) {
  TopoLine t({10, 12, 16}, {-1, -3, -5}, {20, 30, 50});
  t.wkflag = 3;
  t.tflag = tflag;
  t.iss = 4;
  t.xtelec1 = 3;
  t.xfirst = 11;
  t.unitspac = 2;
  return t;
}

// The trace lines a call writes while tracing is on.
template <class F>
std::string tracedlines(F call) {
  const int flag = traceflag;
  const std::string file = tracefile;
  tracefile = ::testing::TempDir() + "topoprep_trace.txt";
  std::remove(tracefile.c_str());
  traceflag = 1;
  call();
  std::ifstream in(tracefile);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(tracefile.c_str());
  traceflag = flag;
  tracefile = file;
  return text.str();
}

TEST(SetopoMix, FloatingElectrodes) {
  TopoLine t = waterline(1);
  int n = 0;
  const std::string trace = tracedlines([&] { n = t.run(); });
  EXPECT_EQ(trace.rfind("setopomix xtopo ztopo tflag 1\nset_float_topo yelec i,j,fvalue,yelec[i],wxs[j]\n", 0), 0u)
      << trace;
  ASSERT_EQ(n, 4) << "one point per electrode";
  EXPECT_EQ(t.ntopo, 4);
  EXPECT_EQ(t.xtelec1, 1);
  // Electrodes at 11, 13, 15, 17: halfway, a quarter, three quarters, beyond.
  const Floats zelec = {-2, -3.5f, -4.5f, -5}, welec = {25, 35, 45, 50};
  expectfloats(t.xtopo, {11, 13, 15, 17}, 0, "rebuilt x");
  expectfloats(t.ztopo, zelec, 1e-6f, "rebuilt elevations");
  expectfloats(t.wdres, welec, 1e-5f, "rebuilt water resistivities");
  expectfloats(t.mt.welecres, welec, 1e-5f, "water resistivity of the electrodes");
  expectfloats(t.mt.x, {17, 15, 13, 11}, 0, "model x");
  expectfloats(t.mt.z, {-5, -4.5f, -3.5f, -2}, 1e-6f, "model z");
  expectfloats(t.mt.elecxwork, {11, 13, 15, 17}, 0, "electrode x work");
  expectfloats(t.mt.elecx, {17, 15, 13, 11}, 0, "electrode x");
  expectfloats(t.mt.elecz, {-5, -4.5f, -3.5f, -2}, 1e-6f, "electrode z");
  const float leg = std::hypot(2.0f, 1.5f);
  expectfloats(t.mt.sdist, {0, leg, leg + std::hypot(2.0f, 1.0f), leg + std::hypot(2.0f, 1.0f) + std::hypot(2.0f, 0.5f)},
               1e-5f, "surface distance");
  // Restoring from the copies with the count returned gives the profile in use.
  Floats inuse(t.mt.x.begin(), t.mt.x.begin() + 4), inusez(t.mt.z.begin(), t.mt.z.begin() + 4);
  std::fill(t.mt.x.begin(), t.mt.x.end(), 0.0f);
  std::fill(t.mt.z.begin(), t.mt.z.end(), 0.0f);
  t.restore(4);
  expectfloats(t.mt.x, inuse, 0, "restored model x");
  expectfloats(t.mt.z, inusez, 0, "restored model z");
  expectfloats(t.mt.elecz, {-5, -4.5f, -3.5f, -2}, 1e-6f, "restored electrode z");

  // Distances along the ground mean nothing once the list is rebuilt from
  // the electrodes' horizontal positions.
  TopoLine alongground = waterline(2);
  ASSERT_EQ(alongground.run(), 4);
  EXPECT_EQ(alongground.mt.x, t.mt.x);
  EXPECT_EQ(alongground.mt.sdist, t.mt.sdist);

  // Electrode positions given as offsets: before the first point, and on a point.
  TopoLine u({10, 12, 16}, {-1, -3, -5}, {20, 30, 50});
  u.wkflag = 3;
  u.iss = 2;
  const Floats offsets = {-4, 8};  // x 6 and 12 with spacing 0.5 from x 8
  u.xfirst = 8;
  u.unitspac = 0.5f;
  ASSERT_EQ(u.run(offsets.data()), 2);
  expectfloats(u.mt.elecx, {12, 6}, 0, "electrode x from offsets");
  expectfloats(u.mt.elecz, {-3, -1}, 0, "electrode z from offsets");
  expectfloats(u.mt.welecres, {20, 30}, 0, "water resistivity from offsets");
}

TEST(SetopoMix, FloatingElectrodesOfTheFixture) {
  readertest::Reader r;
  ASSERT_EQ(r.fixture("water_floating.dat"), 1) << r.ui.dump();
  SurveyData& s = r.s;
  ASSERT_EQ(s.wkflag, 3);
  ModelTopo mt;
  mt.allocate(s.cap.maxtopo);
  const int n = setopomix(s.wkflag, s.xfirst, s.unitspac, s.iss, s.tflag, s.xtelec1, s.ntopo, s.xtopo.data(),
                          s.ztopo.data(), s.wdres.data(), static_cast<int>(s.xtopo.size()), nullptr, mt);
  ASSERT_EQ(n, s.iss);
  ASSERT_GT(n, 20);
  // The profile is straight: z = -1 - 0.1 x and the water resistivity 20 + x.
  for (int i = 0; i < n; ++i) {
    const float x = s.xfirst + i * s.unitspac;
    EXPECT_FLOAT_EQ(mt.elecxwork[i], x) << i;
    EXPECT_NEAR(mt.elecz[n - 1 - i], -1.0f - 0.1f * x, 1e-5f) << i;
    EXPECT_NEAR(mt.welecres[i], 20.0f + x, 1e-4f) << i;
  }
}

TEST(SetopoMix, ListThatCannotServeTheLine) {
  struct Case {
    const char* id;
    int wkflag, iss, xtelec1;
  };
  const Case cases[] = {
      {"electrodes beyond the last point", 0, 3, 3},
      {"first electrode before the list", 0, 2, 0},
      {"no electrode", 0, 0, 1},
      {"more floating electrodes than the list holds", 3, 13, 1},
  };
  for (const Case& c : cases) {
    TopoLine t({0, 1, 2, 3}, {0, 1, 1, 0});
    t.wkflag = c.wkflag;
    t.iss = c.iss;
    t.xtelec1 = c.xtelec1;
    const Floats x0 = t.xtopo;
    EXPECT_EQ(t.run(), -1) << c.id;
    EXPECT_EQ(t.ntopo, 4) << c.id;
    EXPECT_EQ(t.xtopo, x0) << c.id;
    EXPECT_EQ(t.mt.x[0], 0.0f) << c.id;
  }
}

}  // namespace
