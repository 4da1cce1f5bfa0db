// General-array model layout (block counts with whole, half and double
// intervals, depth series of each mode) and block groups of sharp boundaries.
#include <gtest/gtest.h>

#include <vector>

#include "data/numeric.h"
#include "forward/setmodel.h"
#include "state/inversionsettings.h"

namespace {

struct ModelGeneral : ::testing::Test {
  ModelGeometry g;
  InversionSettings set;
  void SetUp() override {
    ASSERT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0);
    setinvdefaults(set);
  }
  float entry(int j, int k) const { return g.xblockf[cmidx(j, k, g.stride)]; }
};

TEST_F(ModelGeneral, BlocksOfWholeHalfAndDoubleIntervals) {
  struct Case { const char* id; int iss, blockwidth, boremodel, B; float first, step, closing; };
  const Case cases[] = {
      {"whole intervals", 25, 1, 0, 24, 2.0f, 1.0f, 64.0f},
      {"half intervals", 25, 1, 1, 46, 2.0f, 0.5f, 64.0f},
      {"double intervals", 25, 2, 0, 12, 3.0f, 2.0f, 63.0f},
      {"double width, short line", 7, 2, 0, 6, 2.0f, 1.0f, 46.0f},
      {"double width overrides half", 25, 2, 1, 12, 3.0f, 2.0f, 63.0f},
  };
  for (const Case& c : cases) {
    set.blockwidth = c.blockwidth;
    set.boremodel = c.boremodel;
    ASSERT_EQ(setmodelgen(g, set, c.iss, 3.0f), 0) << c.id;
    EXPECT_EQ(g.stride, c.B + 2) << c.id;
    EXPECT_EQ(g.nblocks, g.nlayers * c.B) << c.id;
    for (int k = 1; k <= g.nlayers; ++k) {
      ASSERT_EQ(g.nblay[k - 1], c.B) << c.id;
      EXPECT_EQ(entry(1, k), -40.0f) << c.id;
      for (int j = 2; j <= c.B; ++j) EXPECT_EQ(entry(j, k), c.first + c.step * (j - 2)) << c.id << " " << j;
      EXPECT_EQ(entry(c.B + 1, k), c.closing) << c.id;
    }
  }
}

TEST_F(ModelGeneral, DepthsGrowToTheTargetDepth) {
  set.firstlayer = 0.5f;
  set.layerfactor = 1.2f;
  set.depthfactor = 1.0f;
  set.incrm = 0;  // second layer as thick as the first
  ASSERT_EQ(setmodelgen(g, set, 25, 4.0f), 0);
  const double want[] = {0.0, 0.5, 1.0, 1.6, 2.32, 3.184, 4.2208};
  ASSERT_EQ(g.nlayers, 6);
  for (int k = 0; k <= 6; ++k) EXPECT_NEAR(g.zd[k], want[k], 1e-5) << k;

  set.incrm = 1;  // second layer 1.1 times the first, growing from there
  ASSERT_EQ(setmodelgen(g, set, 25, 4.0f), 0);
  const double want25[] = {0.0, 0.5, 1.05, 1.71, 2.502, 3.4524, 4.59288};
  ASSERT_EQ(g.nlayers, 6);
  for (int k = 0; k <= 6; ++k) EXPECT_NEAR(g.zd[k], want25[k], 1e-5) << k;

  // A first layer below the target depth still gets a second layer under
  // it (the forward mesh needs two), layerfactor times thicker.
  set.incrm = 2;
  set.firstlayer = 1.5f;
  ASSERT_EQ(setmodelgen(g, set, 25, 1.0f), 0);
  ASSERT_EQ(g.nlayers, 2);
  EXPECT_NEAR(g.zd[1], 1.5, 1e-6);
  EXPECT_NEAR(g.zd[2], 1.5 + 1.5 * 1.2, 1e-5);
  EXPECT_EQ(g.nblocks, 2 * 24);

  set.firstlayer = 0.5f;
  set.layerfactor = 1.0f;
  ASSERT_EQ(setmodelgen(g, set, 25, 1000.0f), 0);
  EXPECT_EQ(g.nlayers, 28) << "never more than nlayersmax";
}

TEST_F(ModelGeneral, TooManyBlocksOrTooSmallATable) {
  g.maxblocks = 50;
  EXPECT_EQ(setmodelgen(g, set, 25, 3.0f), 1);
  EXPECT_EQ(entry(2, g.nlayers), 2.0f) << "the tables are filled all the same";

  ModelGeometry small;
  ASSERT_EQ(allocmodelgeometry(small, 28, 10, 5000), 0);
  small.xbmax = 12 * 28;  // the table of 10 electrodes alone (the allocation leaves room for cylinder rings)
  set.boremodel = 1;                                        // 46 blocks, stride 48
  EXPECT_EQ(setmodelgen(small, set, 25, 10.0f), 1) << "about ten layers of 48 entries";
}

// A model of five layers (depths 0, 1, 2, 3, 4, 6) and four blocks per layer
// (boundaries 3, 6, 9 on 11 electrodes): block centres x = 1, 3.5, 6.5, 8.5.
struct ModelGroups : ::testing::Test {
  ModelGeometry g;
  std::vector<int> group;
  void SetUp() override {
    ASSERT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0);
    const float zd[] = {0, 1, 2, 3, 4, 6};
    for (int k = 0; k <= 5; ++k) g.zd[k] = zd[k];
    g.nlayers = 5;
    g.nblocks = 20;
    g.stride = 13;
    for (int k = 1; k <= 5; ++k) {
      g.nblay[k - 1] = 4;
      const int e[] = {-29, 3, 6, 9, 41};
      for (int j = 1; j <= 5; ++j) g.xblock[cmidx(j, k, g.stride)] = e[j - 1];
    }
    group.assign(20, -1);
  }
};

TEST_F(ModelGroups, CountsTheBoundariesAboveEachBlockCentre) {
  const int none[] = {0};
  setgroups(g, 11, 1, nullptr, 1, none, nullptr, nullptr, group.data());
  EXPECT_EQ(group, std::vector<int>(20, 0));

  // Boundary 1 level at depth 3 over the whole line; boundary 2 from (0, 1)
  // down to (5, 6), ending at x = 5.
  const int npts[] = {2, 2};
  const float bx[] = {0, 10, 0, 5};
  const float bz[] = {3, 3, 1, 6};
  setgroups(g, 11, 1, nullptr, 3, npts, bx, bz, group.data());
  // Depth of boundary 2 at x = 1: 2; at x = 3.5: 4.5; beyond x = 5 none.
  const std::vector<int> want = {
      0, 0, 0, 0,  // centre depth 0.5
      0, 0, 0, 0,  // 1.5
      1, 0, 0, 0,  // 2.5: below boundary 2 at x = 1 only
      2, 1, 1, 1,  // 3.5: below boundary 1 everywhere, boundary 2 at x = 1
      2, 2, 1, 1,  // 5: boundary 2 at x = 3.5 too, not right of its end
  };
  EXPECT_EQ(group, want);
}

TEST_F(ModelGroups, GeneralArrayCentresFromElectrodePositions) {
  // Electrodes at x = 0, 1, 2, 4, 8 (the table runs last electrode first);
  // one layer of three blocks with boundaries 2 and 3.5 (halfway between
  // electrodes 3 and 4): centres 0.75, 2 and 5.5.
  const float xelec[] = {8, 4, 2, 1, 0};
  g.nlayers = 1;
  g.nblocks = 3;
  g.stride = 5;
  g.nblay[0] = 3;
  const float e[] = {-40, 2, 3.5f, 43.5f};
  for (int j = 1; j <= 4; ++j) g.xblockf[cmidx(j, 1, g.stride)] = e[j - 1];
  const int npts[] = {2};
  const float bx[] = {0, 2.5f};
  const float bz[] = {0.2f, 0.2f};
  setgroups(g, 5, 11, xelec, 2, npts, bx, bz, group.data());
  EXPECT_EQ(group[0], 1);
  EXPECT_EQ(group[1], 1);
  EXPECT_EQ(group[2], 0);
  EXPECT_EQ(groupofpoint(-0.5f, 5.0f, 2, npts, bx, bz), 0) << "left of x = 0 is never counted";
}

}  // namespace
