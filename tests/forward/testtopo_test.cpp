// The Schwarz-Christoffel set-up of the test topography: the surface boundary runs through the points themselves, deeper boundaries lie lower and smoother, and a list too short for a map is refused.
#include "forward/testtopo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(TestTopography, MappedBoundariesFollowTheGroundAndFlattenWithDepth) {
  TestTopography t;
  testtopo(t);
  ASSERT_EQ(t.x.size(), static_cast<size_t>(kTestTopoPoints));
  const std::vector<float> x0 = t.x, z0 = t.z;
  const int n = kTestTopoPoints, per = t.nlayers + 1;
  std::vector<float> zg(static_cast<size_t>(n * per));
  ScSetup sc;
  ASSERT_EQ(settoposc(sc, n, t.x.data(), t.z.data(), t.nlayers, t.zd.data(), zg.data()), 1);
  // The tables are left last point first.
  EXPECT_EQ(t.x.front(), x0.back());
  EXPECT_EQ(t.z.front(), z0.back());

  double sum = 0;
  for (float z : z0) sum += z;
  EXPECT_NEAR(sc.avgelevation, sum / n, 1e-4);
  // A line of 66 unit spacings with gentle relief keeps about its length.
  EXPECT_NEAR(sc.sfac, 1.0f, 0.05f);

  const auto range = [&](int j) {
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < n; ++i) {
      lo = std::min(lo, zg[static_cast<size_t>(i * per + j)]);
      hi = std::max(hi, zg[static_cast<size_t>(i * per + j)]);
    }
    return hi - lo;
  };
  for (int i = 0; i < n; ++i) {
    const float* g = &zg[static_cast<size_t>(i * per)];
    // The surface is the ground itself.
    EXPECT_NEAR(g[0], z0[static_cast<size_t>(i)], 2e-3f) << i;
    for (int j = 1; j < per; ++j) EXPECT_LT(g[j], g[j - 1]) << i << " " << j;
  }
  // At the level end of the line the boundaries lie their depth below the ground.
  for (int j = 1; j < per; ++j) EXPECT_NEAR(zg[static_cast<size_t>(j)], z0[0] - t.zd[static_cast<size_t>(j)], 0.15f) << j;
  // Relief fades with depth.
  EXPECT_LT(range(per - 1), 0.8f * range(0));
}

TEST(TestTopography, FewerThanThreePointsHaveNoMap) {
  std::vector<float> x = {0, 1}, z = {5, 6}, zd = {0, 1}, zg(4, -1.0f);
  ScSetup sc;
  sc.sfac = 7;
  EXPECT_EQ(settoposc(sc, 2, x.data(), z.data(), 1, zd.data(), zg.data()), 0);
  EXPECT_EQ(sc.sfac, 7);
  EXPECT_EQ(x, (std::vector<float>{0, 1}));
}

}  // namespace
