// IP parameter transforms and bounded updates on hand-worked cases.
#include "invert/ipparam.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum class Op { param, update, bor };

struct Case {
  const char* id;
  Op op;
  int transform;
  float chg, par, change;   // inputs (change unused by ipparam)
  float wantchg, wantpar;   // expected ipchg and ippar afterwards
};

// A sentinel parameter that must survive the linear update untouched.
constexpr float kUntouched = 7.25f;

const Case kCases[] = {
    // ipparam: the logarithm floors m <= 0 at 1e-7 in ipchg itself: ln 1e-7 = -16.1181
    {"log of 0", Op::param, 2, 0.0f, 0, 0, 1e-7f, -16.118096f},
    {"log of negative", Op::param, 2, -0.2f, 0, 0, 1e-7f, -16.118096f},
    {"log of 0.05", Op::param, 2, 0.05f, 0, 0, 0.05f, -2.995732f},
    {"sqrt keeps a negative", Op::param, 1, -0.01f, 0, 0, -0.01f, -0.01f},
    {"sqrt of 0.25", Op::param, 1, 0.25f, 0, 0, 0.25f, 0.5f},
    {"linear", Op::param, 0, 0.3f, 0, 0, 0.3f, 0.3f},
    // ipupdatep: the bounds act on the chargeability, never on the parameter
    {"sqrt to -0.5", Op::update, 1, 0.0625f, -0.25f, -0.25f, 0.25f, -0.5f},
    {"sqrt to 0", Op::update, 1, 0.0625f, 0.25f, -0.25f, 1e-6f, 0.0f},
    {"sqrt to 1.0", Op::update, 1, 0.25f, 0.5f, 0.5f, 0.9f, 1.0f},
    {"sqrt inside", Op::update, 1, 0.04f, 0.2f, 0.1f, 0.09f, 0.3f},
    {"log to 0", Op::update, 2, 0.5f, -0.5f, 0.5f, 0.9f, 0.0f},
    {"log to ln 0.1", Op::update, 2, 0.05f, -2.995732f, 0.693147f, 0.1f, -2.302585f},
    {"linear above", Op::update, 0, 0.85f, kUntouched, 0.1f, 0.9f, kUntouched},
    {"linear below", Op::update, 0, 0.05f, kUntouched, -0.1f, 1e-6f, kUntouched},
    {"linear at the bound", Op::update, 0, 0.9f, kUntouched, 0.0f, 0.9f, kUntouched},
    // ipupdatebor: the parameter is bounded, the chargeability is its square
    {"bor above", Op::bor, 0, 0.64f, 0.8f, 0.1f, 0.7225f, 0.85f},
    {"bor below", Op::bor, 0, 0.25f, -0.5f, -0.5f, 0.7225f, -0.85f},
    {"bor to 0", Op::bor, 0, 0.01f, 0.1f, -0.1f, 0.0f, 0.0f},
};

TEST(IpParam, HandWorkedTransformsAndUpdates) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    // Two copies, the second with the other element changed, so that a
    // routine that reads or writes past its element shows.
    float chg[2] = {c.chg, 0.125f};
    float par[2] = {c.par, 0.5f};
    const float change[2] = {c.change, 0.0f};
    switch (c.op) {
      case Op::param: ipparam(c.transform, 1, chg, par); break;
      case Op::update: ipupdatep(c.transform, 1, chg, par, change); break;
      case Op::bor: ipupdatebor(1, chg, par, change); break;
    }
    EXPECT_NEAR(chg[0], c.wantchg, 2e-7f + 2e-6f * std::fabs(c.wantchg));
    EXPECT_NEAR(par[0], c.wantpar, 2e-6f * (1 + std::fabs(c.wantpar)));
    EXPECT_EQ(chg[1], 0.125f);
    EXPECT_EQ(par[1], 0.5f);
  }
}

TEST(IpParam, BoundsAreExactAndEmptyCountsChangeNothing) {
  // The clamped chargeabilities are the bounds themselves, not near them.
  float chg[3] = {0.85f, 0.05f, 0.3f};
  float par[3] = {0, 0, 0};
  const float change[3] = {0.1f, -0.1f, 0.0f};
  ipupdatep(0, 3, chg, par, change);
  EXPECT_EQ(chg[0], 0.9f);
  EXPECT_EQ(chg[1], 0.000001f);
  EXPECT_EQ(chg[2], 0.3f);

  float keep[1] = {-1.0f}, keeppar[1] = {3.0f};
  const float d[1] = {1.0f};
  for (int count : {0, -4}) {
    ipparam(2, count, keep, keeppar);
    ipupdatep(1, count, keep, keeppar, d);
    ipupdatebor(count, keep, keeppar, d);
  }
  EXPECT_EQ(keep[0], -1.0f);
  EXPECT_EQ(keeppar[0], 3.0f);
}

TEST(IpParam, RoundTripThroughEachTransform) {
  // ipparam then a zero update gives the chargeability back for every
  // transform, over the range the bounds allow.
  for (int t : {0, 1, 2}) {
    for (float m : {1e-5f, 0.001f, 0.03f, 0.2f, 0.5f, 0.89f}) {
      float chg = m, par = 0, zero = 0;
      ipparam(t, 1, &chg, &par);
      ipupdatep(t, 1, &chg, &par, &zero);
      EXPECT_NEAR(chg, m, 4e-7f * m) << "transform " << t << " m " << m;
    }
  }
}

}  // namespace
