// IP conversions in both directions for every form, the no-value result,
// and rounding through printed text.
#include <gtest/gtest.h>

#include <cmath>

#include "data/ipconvert.h"
#include "data/survey.h"

namespace {

struct IpCase {
  const char* id;
  int iptype;
  float v, ares, p1, p2, scale;
  double m;  // expected chargeability, worked out independently
  double tol;
};

TEST(IpConvert, ToChargeabilityAndBack) {
  const IpCase cases[] = {
      {"mV/V", 1, 25, 100, 0, 1, 1000, 0.025, 1e-9},
      {"msec with ASP", 1, 30, 100, 0, 1, 1537.8788f, 30 / 1537.8788, 1e-7},
      {"phase angle, mrad", 4, 12, 100, 0, 1, 1000, 0.012, 1e-9},
      {"metal factor", 2, 50, 200, 0, 1, 1000, 0.1, 1e-8},
      {"PFE at 1 and 4 Hz", 3, 5, 100, 1, 4, 1000, 1.32 * std::log(1.05) / std::log(4.0), 1e-7},
      {"PFE, unusable frequencies", 3, 5, 100, 0, 4, 1000, 0.05 / 1.05, 1e-7},
      {"PFE, reversed frequencies", 3, 5, 100, 4, 1, 1000, 0.05 / 1.05, 1e-7},
      {"no IP type", 0, 0.3f, 100, 0, 1, 1000, 0.3, 1e-7},
  };
  for (const IpCase& c : cases) {
    SCOPED_TRACE(c.id);
    const float m = iptochg(c.v, c.ares, c.iptype, c.p1, c.p2, c.scale);
    EXPECT_NEAR(m, c.m, c.tol);
    const float back = chgtoip(m, c.ares, c.iptype, c.p1, c.p2, c.scale);
    EXPECT_NEAR(back, c.v, 2e-5 * std::fabs(c.v));
  }
  EXPECT_NEAR(iptochg(5, 100, 3, 1, 4, 1000), 0.046457, 1e-6);
}

TEST(IpConvert, RoundTripOverARangeOfValues) {
  for (int iptype = 1; iptype <= 4; ++iptype) {
    for (float v = -40; v <= 80; v += 7.5f) {
      SCOPED_TRACE(testing::Message() << "type " << iptype << " value " << v);
      const float m = iptochg(v, 150, iptype, 0.5f, 8, 1000);
      ASSERT_GT(m, -1);
      ASSERT_LT(m, 1);
      EXPECT_NEAR(chgtoip(m, 150, iptype, 0.5f, 8, 1000), v, 1e-4 + 2e-5 * std::fabs(v));
    }
  }
}

TEST(IpConvert, PercentFrequencyEffectWithoutAValue) {
  // Unusable frequencies and a chargeability of 1 or more give the no-value mark.
  EXPECT_EQ(chgtoip(1.0f, 100, 3, 0, 4, 1000), kIpNoValue);
  EXPECT_EQ(chgtoip(1.5f, 100, 3, 2, 2, 1000), kIpNoValue);
  EXPECT_NE(chgtoip(0.99f, 100, 3, 0, 4, 1000), kIpNoValue);
  // With usable frequencies a huge chargeability falls back to 100 m / (1 - m).
  EXPECT_NEAR(chgtoip(14.0f, 100, 3, 1, 4, 1000), 100.0 * 14 / (1 - 14), 1e-3);
  // A ratio of frequencies of 200 or more uses the same fallback.
  EXPECT_NEAR(chgtoip(0.5f, 100, 3, 1, 200, 1000), 100.0, 1e-4);
}

TEST(IpConvert, ShortFormsUseTheScaleOfTheDataSet) {
  const float saved = survey.ipscale;
  survey.ipscale = 1537.8788f;
  const float m = iptochg(30, 100, 1, 0, 1);
  const float back = chgtoip(m, 100, 1, 0, 1);
  survey.ipscale = saved;
  EXPECT_NEAR(m, 30 / 1537.8788, 1e-7);
  EXPECT_NEAR(back, 30, 1e-4);
}

TEST(IpConvert, RoundingThroughPrintedText) {
  const struct {
    float (*op)(float);
    float x;
    float want;
  } cases[] = {
      {round3, 2.34567f, 2.346f},
      {round1, 0.05f, 0.1f},     // the float 0.05 lies just above 0.05
      {round1, 0.25f, 0.2f},     // an exact half prints to the even digit
      {round1, 0.35f, 0.3f},     // the float 0.35 lies just below 0.35
      {round1, -0.05f, -0.1f},
      {round3, 1.0005f, 1.0f},   // the float 1.0005 lies just below
      {round4, 0.12345f, 0.1235f},
      {round4, 1.00005f, 1.0f},  // the float 1.00005 lies just below
      {round3, -7.0f, -7.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(c.x), c.want) << c.x;
  EXPECT_TRUE(std::isinf(round1(INFINITY)));
}

}  // namespace
