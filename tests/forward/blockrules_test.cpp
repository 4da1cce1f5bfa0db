// The block-shaping rules of the model layout, on hand-made boundary tables:
// halving, the first coarsening pass, smoothing between layers, block widths
// and equal widths within the block capacity.
#include "forward/blockrules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A boundary table of up to six layers on iss electrodes.
struct Table {
  std::vector<int> xb, nblay;
  BlockTable t;
  explicit Table(int iss, int layers = 6) : xb(static_cast<size_t>(iss + 2) * layers, 0), nblay(layers + 5, 0) {
    t.xb = xb.data();
    t.nblay = nblay.data();
    t.stride = iss + 2;
    t.xbmax = static_cast<int>(xb.size());
    t.iss = iss;
  }
  void set(int k, std::vector<int> inner) { ASSERT_EQ(t.setlayer(k, inner), 0); }
  std::vector<int> inner(int k) const { return t.inner(k); }
};

std::vector<int> range(int a, int b, int step = 1) {
  std::vector<int> v;
  for (int x = a; x <= b; x += step) v.push_back(x);
  return v;
}

TEST(ModelBlockRules, HalvingKeepsTheEndsAndSkipsEveryOther) {
  struct Case { int nb; std::vector<int> want; };
  // Inner boundary j is 10 j, so the kept entries can be read off.
  const Case cases[] = {
      {8, {20, 40, 60, 80}},                 // even: b2, b4, b6, b8
      {9, {20, 40, 50, 60, 70, 90}},         // w 7: one pair step, three single steps, one pair step
      {11, {20, 40, 60, 70, 90, 110}},       // w 9: two pair steps, one single, two pair steps
  };
  for (const Case& c : cases) {
    Table tb(200);
    tb.set(1, range(20, 10 * c.nb, 10));
    int V = c.nb;
    halvelayer(tb.t, 1, V);
    EXPECT_EQ(tb.inner(1), c.want) << c.nb;
    EXPECT_EQ(V, static_cast<int>(c.want.size()) + 1) << c.nb;
  }
}

TEST(ModelBlockRules, FirstCoarseningPassByExcessOfBlocks) {
  // Layer 3 of ten blocks (inner boundaries 5 .. 13); layers 1 and 2 are
  // not touched by this pass. V counts 60 blocks in all.
  struct Case { const char* id; int mdata; std::vector<int> want; };
  const Case cases[] = {
      {"excess above nb: steps 3, 2, 3", 40, {5, 8, 10, 13}},
      {"full two-step pattern: four steps of 2", 53, {5, 7, 9, 11, 13}},
      {"partial pattern: 2, four steps of 1, 2", 58, {5, 7, 8, 9, 10, 11, 13}},
  };
  for (const Case& c : cases) {
    Table tb(30);
    tb.set(1, range(2, 26));  // 26 blocks
    tb.set(2, range(3, 25));  // 24 blocks
    tb.set(3, range(5, 13));  // 10 blocks
    int V = 60;
    coarsenpass1(tb.t, 3, c.mdata, static_cast<float>(c.mdata), V);
    EXPECT_EQ(tb.inner(3), c.want) << c.id;
    EXPECT_EQ(V, 50 + static_cast<int>(c.want.size()) + 1) << c.id;
    EXPECT_EQ(tb.nblay[1], 24) << c.id;
  }
}

TEST(ModelBlockRules, LaterLayersOfTheFirstPassUseTheSecondMiddleRule) {
  Table tb(30);
  tb.set(1, range(2, 20));
  tb.set(2, range(2, 20));
  tb.set(3, range(4, 11));   // turn 2: nb 9, u 7 -> k 1, m 3: steps 2, 3, 2
  tb.set(4, range(4, 5));    // turn 1: u 1 -> one block
  tb.set(5, range(6, 7));    // turn 0: one block
  int V = tb.t.total(5);
  coarsenpass1(tb.t, 5, 30, 30.0f, V);
  EXPECT_EQ(tb.nblay[4], 1);
  EXPECT_EQ(tb.nblay[3], 1);
  EXPECT_EQ(tb.inner(3), (std::vector<int>{4, 6, 9, 11}));
  EXPECT_EQ(V, tb.t.total(5));
}

TEST(ModelBlockRules, SmoothingMovesBoundariesOutwards) {
  Table tb(30);
  tb.set(1, range(3, 18));
  tb.set(2, range(9, 14));  // 7 blocks; first boundary 6 right of the layer above, last 4 left
  smoothlayers(tb.t, 2);
  // Left: e = 6 moves the first boundary 3 left and the second 6/4 = 1 left;
  // right: f = 4 moves the last 2 right and the last but one 1 right.
  EXPECT_EQ(tb.inner(2), (std::vector<int>{6, 9, 11, 12, 14, 16}));
  EXPECT_EQ(tb.inner(1), range(3, 18)) << "the wider layer above stays";

  // The other way round: the upper layer widens towards the lower one.
  Table up(30);
  up.set(1, range(10, 14));
  up.set(2, range(4, 20));
  smoothlayers(up.t, 2);
  EXPECT_EQ(up.inner(1), (std::vector<int>{7, 10, 12, 14, 17}));
  EXPECT_EQ(up.inner(2), range(4, 20));
}

TEST(ModelBlockRules, BlockWidthRebuildsFromTheOuterBoundaries) {
  Table tb(30);
  tb.set(1, range(3, 19));  // 18 blocks
  tb.set(2, range(5, 6));   // 3 blocks
  tb.set(3, {});            // one block stays
  int failk = 0, pos = 0;
  ASSERT_EQ(applyblockwidth(tb.t, 3, 0, 4, &failk, &pos), 0);
  EXPECT_EQ(tb.inner(1), (std::vector<int>{3, 7, 11, 15, 19}));
  EXPECT_EQ(tb.inner(2), (std::vector<int>{5})) << "fewer blocks than the width: two blocks";
  EXPECT_EQ(tb.nblay[2], 1);
}

TEST(ModelBlockRules, EqualWidthsStayWithinTheBlockCapacity) {
  Table tb(30);
  tb.set(1, {3, 9, 15, 21});  // 5 blocks, 20 when made equal
  tb.set(2, {5, 11, 17});     // 4 blocks, 14 when made equal
  EXPECT_EQ(equalwidths(tb.t, 2, 1, 100), 34);
  EXPECT_EQ(tb.inner(1), range(3, 21));

  Table small(30);
  small.set(1, {3, 9, 15, 21});
  small.set(2, {5, 11, 17});
  // Room for 30 blocks: the first layer can be rebuilt (20 + 4), the second not.
  EXPECT_EQ(equalwidths(small.t, 2, 1, 30), 24);
  EXPECT_EQ(small.inner(2), (std::vector<int>{5, 11, 17}));

  Table wide(30);
  wide.set(1, {3, 21});  // s = 20, width 3: q = 6 + 1 + 1 = 8 blocks, last boundary 21
  EXPECT_EQ(equalwidths(wide.t, 1, 3, 100), 8);
  EXPECT_EQ(wide.inner(1), (std::vector<int>{3, 6, 9, 12, 15, 18, 21}));
}

TEST(ModelBlockRules, TableTooSmallIsReported) {
  Table tb(30, 2);
  tb.t.xbmax = 10;
  int pos = 0;
  EXPECT_EQ(tb.t.setlayer(1, range(2, 20), &pos), 1);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(tb.t.setlayer(1, range(2, 10), &pos), 2) << "closing entry at position 10";
  EXPECT_EQ(tb.t.setlayer(1, range(2, 9), &pos), 0);
}

}  // namespace
