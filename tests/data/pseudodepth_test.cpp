// Pseudodepth tables and look-up, equatorial and general-array pseudodepths,
// plotting positions of data and blocks, and electrode x look-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "data/numeric.h"
#include "data/pseudodepth.h"

namespace {

std::vector<float> table(void (*fill)(float*)) {
  // Entry 49 and everything past 51 hold garbage that must never be read.
  std::vector<float> t(kDoiBufferSize, std::numeric_limits<float>::quiet_NaN());
  fill(t.data());
  return t;
}

TEST(PseudodepthTables, ContinuedEntriesMatchThePrintedValues) {
  const std::vector<float> dd = table(doitabdd);
  for (int n = 17; n <= 49; ++n) EXPECT_NEAR(dd[n - 1], 4.08 + 0.18 * (n - 17), 4e-6) << n;
  const double pd17to49[] = {6.67850,  7.04159,  7.40468,  7.76777,  8.13086,  8.49395,  8.85704,
                             9.22013,  9.58322,  9.94631,  10.30940, 10.67249, 11.03558, 11.39867,
                             11.76176, 12.12485, 12.48794, 12.85102, 13.21411, 13.57720, 13.94029,
                             14.30338, 14.66647, 15.02956, 15.39265, 15.75574, 16.11883, 16.48192,
                             16.84501, 17.20810, 17.57119, 17.93428, 18.29737};
  const std::vector<float> pd = table(doitabpd), ws = table(doitabws);
  for (int n = 17; n <= 49; ++n) {
    EXPECT_NEAR(pd[n - 1], pd17to49[n - 17], 6e-6) << n;
    EXPECT_EQ(ws[n - 1], pd[n - 1]) << n;
  }
  EXPECT_TRUE(std::isnan(dd[49]));  // entry 49 is left alone
  EXPECT_EQ(dd[50], 0.153f);
  EXPECT_EQ(pd[51], 0.298f);
}

TEST(PseudodepthTables, LookUpAtAndBetweenEntries) {
  const std::vector<float> t = table(doitabdd);
  const struct {
    float n;
    double want;
  } cases[] = {{1, t[0]},   {2, t[1]},   {16, t[15]}, {48, t[47]},
               {1.5f, (double{t[0]} + t[1]) / 2},   {0.5f, t[51]}, {0.25f, t[50]},
               {0.75f, (double{t[51]} + t[0]) / 2}, {17, 4.08}, {0.125f, 0.153 - 0.101 / 2}};
  for (const auto& c : cases) EXPECT_NEAR(doifac(t.data(), c.n), c.want, 5e-6) << c.n;
}

// n factors from 49 on continue the table's step instead of reading the
// unset entry 49 or whatever lies beyond the table.
TEST(PseudodepthTables, FactorsAboveTheTableContinueItsStep) {
  for (auto fill : {doitabdd, doitabpd}) {
    std::vector<float> t = table(fill);
    const std::vector<float> before = t;
    const double step = (double{t[15]} - t[14]) - 0.02;
    EXPECT_EQ(doifac(t.data(), 49), t[48]);
    EXPECT_NEAR(doifac(t.data(), 49.5f), t[48] + 0.5 * step, 1e-5);
    EXPECT_NEAR(doifac(t.data(), 60), t[48] + 11 * step, 1e-4);
    EXPECT_NEAR(doifac(t.data(), 1e7f), t[48] + (1e7 - 49) * step, 1.0);
    EXPECT_TRUE(std::isinf(doifac(t.data(), INFINITY)));
    EXPECT_EQ(std::memcmp(t.data(), before.data(), t.size() * sizeof(float)), 0);
  }
  const std::vector<float> dd = table(doitabdd);
  EXPECT_NEAR(doifac(dd.data(), 60), 11.82, 1e-4);
}

TEST(PseudodepthSingle, EquatorialFactorAtTheRangeEnds) {
  // Each range starts where the one before ends (the factor is continuous).
  const struct {
    float r;
    double f;
  } cases[] = {{0.25f, 0.162}, {0.5f, 0.27}, {1, 0.451}, {2, 0.809}, {3, 1.18},
               {4, 1.556},     {5, 1.935},   {6, 2.315}, {10, 2.315 + 1.525}, {1.5f, 0.63}};
  for (const auto& c : cases) {
    EXPECT_NEAR(doifaceq(c.r * 2.0f, 2.0f), 2.0 * c.f, 2e-6) << c.r;
    EXPECT_NEAR(doifaceq(c.r, 1.0f), c.f, 1e-6) << c.r;
  }
}

// Median depth by bisection in double precision: an independent route to
// the root that gendepth finds by regula falsi.
double mediandepth(double r1, double r2, double r3, double r4) {
  const double K = 0.5 * (1 / r1 - 1 / r2 - 1 / r3 + 1 / r4);
  auto f = [&](double z) {
    auto s = [&](double r) { return 1 / std::sqrt(r * r + 4 * z * z); };
    return K - (s(r1) - s(r2) - s(r3) + s(r4));
  };
  double lo = 1e-6, hi = 1e3;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) < 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(PseudodepthSingle, GeneralArrayMedianDepth) {
  EXPECT_FLOAT_EQ(gendepth(3.0f, 0, 0, 0, 2), static_cast<float>(0.84133 * 3.0));
  // Arrangements whose median depths are the first entries of the tables.
  const struct {
    const char* id;
    float r1, r2, r3, r4;
    int nelec;
    double tablevalue;
  } cases[] = {
      {"Wenner a=1", 1, 2, 2, 1, 4, 0.51902},
      {"Wenner-Schlumberger n=2", 2, 3, 3, 2, 4, 0.92492},
      {"dipole-dipole n=1", 1, 2, 2, 3, 4, 0.416},
      {"dipole-dipole n=2", 2, 3, 3, 4, 4, 0.697},
      {"pole-dipole n=1", 1, 2, 200000, 300000, 3, 0.51902},
      {"pole-dipole n=3", 3, 4, 200000, 300000, 3, 1.31764},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const float z = gendepth(c.r1, c.r2, c.r3, c.r4, c.nelec);
    EXPECT_NEAR(z, mediandepth(c.r1, c.r2, c.r3, c.r4), 1e-4);
    EXPECT_NEAR(z, c.tablevalue, 3e-3);
  }
}

TEST(PseudodepthPositions, DataLocationsOfEachArray) {
  std::vector<float> dd = table(doitabdd), pd = table(doitabpd);
  const struct {
    const char* id;
    int earray, first, a;
    float n;
    float x;       // calpslocx: electrode 1 at 1
    double depth;
  } cases[] = {
      {"Wenner", 1, 3, 2, 1, 6, 1.024},
      {"Wenner Gamma", 3, 1, 1, 1, 2.5f, 0.585},
      {"pole-pole", 4, 2, 3, 1, 3.5f, 0.867 * 3},
      {"dipole-dipole n=1.5", 5, 3, 2, 1.5f, 6.5f, 2 * (double{dd[0]} + dd[1]) / 2},
      {"reverse pole-dipole", 6, 1, 1, -2, 2.5f, pd[1]},
      {"pole-dipole n=3", 6, 4, 2, 3, 8, 2 * double{pd[2]}},
      {"Wenner-Schlumberger n=2", 7, 1, 1, 2, 3.5f, pd[1]},
      {"equatorial", 8, 5, 2, 1, 6, 0.451 * 2},
      {"general array default", 11, 2, 1, 1, 3.5f, 0.512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    float x = 0, psd = 0;
    calpslocx(1, &x, &psd, &c.first, &c.a, &c.n, c.earray, 2.0f, 0);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_NEAR(psd, c.depth, 2e-6);
  }
}

TEST(PseudodepthPositions, DataAndBlockPositionsOfASection) {
  // 11 electrodes 2 m apart from x = 10; three layers of 4, 2 and 1 blocks.
  const int ld = 13, nlayers = 3, nblay[] = {4, 2, 1};
  std::vector<int> xblock(ld * nlayers, 0);
  const int layer1[] = {-29, 3, 5, 8, 41}, layer2[] = {-29, 6, 41}, layer3[] = {-29, 41};
  for (int j = 1; j <= 5; ++j) xblock[cmidx(j, 1, ld)] = layer1[j - 1];
  for (int j = 1; j <= 3; ++j) xblock[cmidx(j, 2, ld)] = layer2[j - 1];
  for (int j = 1; j <= 2; ++j) xblock[cmidx(j, 3, ld)] = layer3[j - 1];
  const float zd[] = {0, 0.5f, 1.05f, 1.655f};
  const int first[] = {3, 2}, a[] = {2, 1};
  const float n[] = {1, 1};
  float xd[2], psd[2], xb[7], zb[7];
  ASSERT_EQ(setpsdepth(nullptr, 11, ld, zd, 2.0f, 2, first, 1, 1, a, n, nlayers, nblay, 10.0f, xd, psd,
                       xb, zb, xblock.data(), nullptr, nullptr, 0),
            0);
  EXPECT_FLOAT_EQ(xd[0], 5.0f);  // electrode 1 at 0
  EXPECT_FLOAT_EQ(psd[0], 1.024f);
  EXPECT_FLOAT_EQ(xd[1], 2.5f);
  // Layer 1: inner boundaries 2, 4, 7 (unit spacings from electrode 1); the
  // outer blocks mirror their neighbours.
  const float wantx[] = {1, 3, 5.5f, 8.5f,
                         // layer 2: middle of the line -+ the last spacing of layer 1
                         2, 8,
                         // layer 3: one block in the middle
                         5};
  const float wantz[] = {0.25f, 0.25f, 0.25f, 0.25f, 0.775f, 0.775f, 1.3525f};
  for (int b = 0; b < 7; ++b) {
    EXPECT_NEAR(xb[b], wantx[b], 1e-6) << b;
    EXPECT_NEAR(zb[b], wantz[b], 1e-6) << b;
  }
}

TEST(PseudodepthPositions, GeneralArrayBlocksAndPrecomputedData) {
  const int ld = 6, nblay[] = {3};
  std::vector<float> xbf(ld, 0);
  xbf[cmidx(2, 1, ld)] = 2.5f;
  xbf[cmidx(3, 1, ld)] = 4.0f;
  const float zd[] = {0, 1};
  const float pre[] = {0.7f, 1.4f, 3.25f, 6.5f};  // two pseudodepths, then two x
  float xd[2], psd[2], xb[3], zb[3];
  ASSERT_EQ(setpsdepth(pre, 6, ld, zd, 1.5f, 2, nullptr, 11, 0, nullptr, nullptr, 1, nblay, 0, xd, psd, xb,
                       zb, nullptr, xbf.data(), nullptr, 0),
            0);
  EXPECT_EQ(psd[0], 0.7f);
  EXPECT_EQ(psd[1], 1.4f);
  EXPECT_EQ(xd[0], 3.25f);
  EXPECT_EQ(xd[1], 6.5f);
  // Fractional boundaries 2.5 and 4.0 lie 1.5 and 3.0 from electrode 1.
  EXPECT_FLOAT_EQ(xb[0], 0.75f);
  EXPECT_FLOAT_EQ(xb[1], 2.25f);
  EXPECT_FLOAT_EQ(xb[2], 3.75f);
  EXPECT_FLOAT_EQ(zb[0], 0.5f);
}

TEST(PseudodepthElectrodes, XAtFractionalElectrodeNumbers) {
  const float xel[] = {50, 40, 30, 20, 10};  // last electrode first: electrode 1 is 10
  const struct {
    float v;
    float pos, posm;
  } cases[] = {{3.0f, 30, 30},  {3.5f, 35, 35},   {3.005f, 30, 30}, {0.5f, 10, 15},
               {0.995f, 10, 10}, {-2.0f, 10, 15},  {1.0f, 10, 10},   {5.0f, 50, 50},
               {5.5f, 50, 50},  {1e10f, 50, 50}};
  for (const auto& c : cases) {
    const float tab[] = {0, 0, 0, c.v};  // element (2, 2) of a 2 x 2 table
    EXPECT_FLOAT_EQ(xelecpos(tab, 2, 2, 2, xel, 5), c.pos) << c.v;
    EXPECT_FLOAT_EQ(xelecposm(tab, 2, 2, 2, xel, 5), c.posm) << c.v;
  }
}

}  // namespace
