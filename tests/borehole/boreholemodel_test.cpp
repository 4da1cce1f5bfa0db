// Cross-borehole block layout and mesh against values worked by hand from the
// layout rules: blocks per layer, columns, rows, node depths, layers, block
// corners, electrode nodes, boreholes of different depths and the
// topography shift.
#include "borehole/boreholemodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/tracelog.h"
#include "forward/modelgeometry.h"
#include "platform/headless/headless.h"
#include "state/inversionsettings.h"

namespace {

// A survey of evenly spaced surface electrodes and boreholes of the same
// electrode count.
struct Survey {
  // Borehole electrodes of the whole survey lie in bx and bz one borehole after another, and nb
  // holds how many belong to each, so the sum of nb is the length of bx and of bz.
  std::vector<float> sx, sz, bx, bz;
  std::vector<int> nb;
  // Surface electrodes stand at x = 0, 1, 2 and so on at z 0, so an electrode's index equals its x
  // and the expected values can be read as either.
  Survey(int surface, std::vector<std::pair<float, std::vector<float>>> boreholes) {
    for (int i = 0; i < surface; ++i) sx.push_back(static_cast<float>(i)), sz.push_back(0);
    for (const auto& [x, depths] : boreholes) {
      nb.push_back(static_cast<int>(depths.size()));
      for (float z : depths) bx.push_back(x), bz.push_back(z);
    }
  }
  // The result only points into this survey's vectors and owns nothing, so the survey must outlive
  // it and its vectors must not grow while it is in use.
  BoreholeElectrodes electrodes() const {
    BoreholeElectrodes e;
    e.isstop = static_cast<int>(sx.size());
    e.surfx = sx.data(), e.surfz = sz.data();
    e.nbore = static_cast<int>(nb.size());
    e.nborelec = nb.data(), e.borex = bx.data(), e.borez = bz.data();
    return e;
  }
};

// Depths 1, 2 .. n; no electrode lies at depth 0, where the surface electrodes are.
std::vector<float> depthsof(int n) {
  std::vector<float> d;
  for (int i = 1; i <= n; ++i) d.push_back(static_cast<float>(i));
  return d;
}

// The standard layout has one block per surface interval and one layer per borehole electrode: 10
// surface electrodes and 8 depths give 9 x 8 = 72 blocks. The half-size layout doubles the layers
// to 16, and its column count also depends on where the boreholes stand: 16 columns for boreholes
// at 3 and 7, 20 for 3 and 9. Positions then step by 0.5, for example from 2.0 to 2.0 + 15 x 0.5 =
// 9.5.
TEST(BoreholeLayout, BlocksPerLayerAndTheirPositions) {
  struct Case {
    const char* id;
    int surface;
    float x1, x2;
    int boremodel, nx, nlayers;
    float start, step;
  } cases[] = {
      {"standard 10 + 8", 10, 2, 7, 0, 9, 8, 1.0f, 1.0f},
      {"half-size, boreholes at 3 and 7 of 12", 12, 3, 7, 1, 16, 16, 2.0f, 0.5f},
      {"half-size, boreholes at 2 and 7 of 12", 12, 2, 7, 1, 20, 16, 1.0f, 0.5f},
      {"half-size, boreholes at 3 and 9 of 12", 12, 3, 9, 1, 20, 16, 1.0f, 0.5f},
  };
  for (const auto& c : cases) {
    const Survey s(c.surface, {{c.x1, depthsof(8)}, {c.x2, depthsof(8)}});
    BoreholeModel m;
    EXPECT_EQ(setmodelbor4(s.electrodes(), c.boremodel, 500, 0, 3000, m), 0) << c.id;
    EXPECT_EQ(m.nlayers, c.nlayers) << c.id;
    EXPECT_EQ(m.nblocks, c.nx * c.nlayers) << c.id;
    EXPECT_EQ(m.stride, c.surface + 2) << c.id;
    // The size must be right before the loops below, since a wrong layer count would make the
    // position index l * nx + k meaningless.
    ASSERT_EQ(m.nblay.size(), static_cast<size_t>(c.nlayers));
    for (int n : m.nblay) EXPECT_EQ(n, c.nx) << c.id;
    EXPECT_EQ(m.xlocbor, (std::vector<int>{static_cast<int>(c.x1), static_cast<int>(c.x2)})) << c.id;
    // The first and the last layer stand for all: with nx blocks in every layer, a wrong offset
    // would show in the last one.
    for (int l : {0, c.nlayers - 1})
      for (int k = 0; k < c.nx; ++k)
        EXPECT_FLOAT_EQ(m.blockpos[static_cast<size_t>(l * c.nx + k)], c.start + c.step * k) << c.id;
  }
}

TEST(BoreholeLayout, NearestElectrodeKeepsTheFirstOfTwo) {
  const Survey s(10, {{3.5f, depthsof(2)}, {6.6f, depthsof(2)}});
  BoreholeModel m;
  setmodelbor4(s.electrodes(), 0, 100, 0, 100, m);
  EXPECT_EQ(m.xlocbor, (std::vector<int>{3, 7}));
}

// With allowmore 0 the data count is the limit and equality still passes: 72 blocks fit 72 data
// but not 71. With allowmore 1 only the capacity counts, again with equality allowed. A refused
// layout returns 1.
TEST(BoreholeLayout, TooManyBlocksForTheData) {
  const Survey s(10, {{2, depthsof(8)}, {7, depthsof(8)}});  // 72 blocks
  struct Case {
    int mdata, allowmore, capacity, want;
  } cases[] = {{72, 0, 3000, 0}, {71, 0, 3000, 1}, {71, 1, 72, 0}, {71, 1, 71, 1}};
  for (const auto& c : cases) {
    BoreholeModel m;
    EXPECT_EQ(setmodelbor4(s.electrodes(), 0, c.mdata, c.allowmore, c.capacity, m), c.want)
        << c.mdata << " " << c.allowmore << " " << c.capacity;
  }
}

// This form reads its electrodes from a SurveyData and its permission for extra blocks from
// invset, and leaves the layout both in modelgeom and in boreholemodel.
TEST(BoreholeLayout, SeamFormFillsTheModelGeometry) {
  SurveyData s;
  Capacities cap;
  cap.maxdata = cap.maxdatamem = 200;
  ASSERT_EQ(allocsurvey(s, cap), 0);
  // modelgeom and invset are shared by the whole test program, so both values are kept here,
  // before anything changes them, and put back at the end.
  ModelGeometry saved = modelgeom;
  const int savedallow = invset.allowmore;
  ASSERT_EQ(allocmodelgeometry(modelgeom, 28, 150, 3000), 0);
  const Survey t(12, {{3, depthsof(20)}, {7, depthsof(20)}});
  s.nsurfelec = 12;
  s.nbore = 2;
  s.mdata = 200;
  for (int i = 0; i < 12; ++i) s.xsurf[static_cast<size_t>(i)] = t.sx[static_cast<size_t>(i)];
  s.nbelec[0] = s.nbelec[1] = 20;
  for (size_t i = 0; i < t.bx.size(); ++i) s.xbore[i] = t.bx[i], s.zbore[i] = t.bz[i];
  // 640 blocks against 200 data pass only with this setting.
  invset.allowmore = 1;
  // Half-size: 40 layers of 16 blocks, more layers than the surface table holds.
  EXPECT_EQ(setmodelbor4(s, 1), 0);  // more blocks than data, within the capacity
  EXPECT_EQ(modelgeom.nlayers, 40);
  EXPECT_EQ(modelgeom.nblocks, 640);
  // 22 is two more than the 20 electrodes of a borehole. In the layout cases above the surface
  // line has more electrodes than a borehole, and there the stride is two more than the surface
  // count.
  EXPECT_EQ(modelgeom.stride, 22);
  EXPECT_EQ(modelgeom.nblay[39], 16);
  EXPECT_EQ(boreholemodel.nblocks, 640);
  s.mdata = 640;
  EXPECT_EQ(setmodelbor4(s, 0), 0);
  // 11 surface intervals times 20 depths; the second call must replace the 640 blocks of the
  // first.
  EXPECT_EQ(modelgeom.nblocks, 220);
  modelgeom = saved;
  invset.allowmore = savedallow;
}

// ---- the mesh ------------------------------------------------------------------------

// Two boreholes at x 1 and 5 of seven surface electrodes (x 0..6).
BoreholeModel mesh(const Survey& s, int nodesper, int boremodel, BoreholeMeshKind kind = BoreholeMeshKind::general,
                   int tflag = 0, const float* elev = nullptr) {
  // The layout comes first because the mesh is added to the same model. The limits of 1000 data
  // and 1000 blocks keep the block check out of the way: the largest layout built here has 10 x 6
  // = 60 blocks.
  BoreholeModel m;
  setmodelbor4(s.electrodes(), boremodel, 1000, 0, 1000, m);
  setmeshbor(s.electrodes(), nodesper, boremodel, kind, tflag, elev, m);
  return m;
}

// Node depths of one column from the surface down. Columns and rows count from 1, so row r is at
// index r - 1 of the result.
std::vector<float> column(const BoreholeModel& m, int c) {
  std::vector<float> d;
  for (int r = 1; r <= m.nrow; ++r) d.push_back(m.z(c, r));
  return d;
}

// Compares only as many rows as are wanted, so a list may stop early and an empty one checks
// nothing but lets the case run. The tolerance grows with depth, from 1e-5 at the surface to about
// 3e-4 at 28.4, to allow for float rounding of the summed steps.
void expectcolumn(const std::vector<float>& got, const std::vector<double>& want, const char* id) {
  ASSERT_GE(got.size(), want.size()) << id;
  for (size_t r = 0; r < want.size(); ++r) EXPECT_NEAR(got[r], want[r], 1e-5 * (1 + want[r])) << id << " row " << r + 1;
}

// Tests that count beeps or write a trace need a fresh recorder and tracing switched off at the
// start, and must not leave their trace file name to the next test.
class BoreholeMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    traceflag = 0;
  }
  void TearDown() override {
    traceflag = 0;
    tracefile = savedtrace_;
  }
  // Set when the fixture is constructed, so it holds the name from before the test body redirects
  // the trace.
  std::string savedtrace_ = tracefile;
};

// The gaps 1, 1 and 1.5 are uneven on purpose of the checks: a mix-up of two intervals changes the
// expected depths.
const std::vector<float> kDepths = {1, 2, 3.5f};

TEST_F(BoreholeMesh, ColumnsGrowByHalfOnBothSides) {
  const Survey s(7, {{1, kDepths}, {5, kDepths}});
  for (int np : {2, 4}) {
    const BoreholeModel m = mesh(s, np, 0);
    // Six surface intervals of np columns, one closing column and 11 outer columns on each side: 6
    // np + 1 + 22, which is 35 for np 2 and 47 for np 4.
    ASSERT_EQ(m.ncol, np * 6 + 23);
    EXPECT_EQ(m.x(1, 1), 0.0f);
    const double inner = 1.0 / np;
    // Spacings outward from the first and from the last electrode.
    const double out[11] = {1, 1, 1.5, 2.25, 3.375, 5.0625, 7.59375, 11.390625, 17.0859375, 25.62890625,
                            38.443359375};
    // The first electrode is in column 12 and the last in column 12 + 6 np. Mesh x starts at 0 at
    // the left edge, not at the first electrode, so spacings are compared instead of positions.
    for (int k = 0; k < 11; ++k) {
      EXPECT_NEAR(m.x(12 - k, 1) - m.x(11 - k, 1), inner * out[k], 1e-4) << np << " left " << k;
      const int c = 12 + 6 * np + k;
      EXPECT_NEAR(m.x(c + 1, 1) - m.x(c, 1), inner * out[k], 1e-4) << np << " right " << k;
    }
    for (int c = 12; c < 12 + 6 * np; ++c) EXPECT_NEAR(m.x(c + 1, 5) - m.x(c, 5), inner, 1e-5);
    EXPECT_NEAR(m.xlastcol - m.xfirstcol, 6, 1e-5);
  }
}

TEST_F(BoreholeMesh, RowsAndDepthsOfTheFirstColumn) {
  const Survey s(7, {{1, kDepths}, {5, kDepths}});
  const Survey deep(7, {{1, {3.5f, 4.5f, 5.5f}}, {5, {3.5f, 4.5f, 5.5f}}});
  const std::vector<double> top2 = {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.75, 3.5};
  struct Case {
    const char* id;
    const Survey& s;
    int np, boremodel;
    BoreholeMeshKind kind;
    // Row count: 4 intervals down to the first electrode, np per gap between electrodes, then 8
    // rows below in the standard mesh. For np 2 that is 1 + 4 + 2 x 2 + 8 = 17. Half-size takes 11
    // rows below, or 12 when the first electrode is deeper than 3, and the two-borehole half-size
    // mesh takes 9.
    int nrow;
    // Below the last electrode the last spacing is repeated, twice in the standard mesh and four
    // times at half-size, and then grows by 1.5: 0.75, 0.75, 1.125, 1.6875. The last two steps of
    // the general half-size mesh grow by 1.95 instead: 5.695, 11.106, 21.656.
    std::vector<double> depths;  // from row 1
    // The top row of each layer, then the bottom row of the mesh as a closing entry, so three
    // layers give four values. At half-size a layer starts at every electrode row and half-way
    // between.
    std::vector<int> layertop;
  } cases[] = {
      {"standard, 2 per interval", s, 2, 0, BoreholeMeshKind::general, 17,
       {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.75, 3.5, 4.25, 5, 6.125, 7.8125, 10.34375, 14.140625, 19.8359375,
        28.37890625},
       {1, 5, 7, 17}},
      {"standard, 4 per interval", s, 4, 0, BoreholeMeshKind::general, 21,
       {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.375, 2.75, 3.125, 3.5, 3.875, 4.25, 4.8125, 5.65625},
       {1, 5, 9, 21}},
      {"half-size, 2 per interval", s, 2, 1, BoreholeMeshKind::general, 20,
       {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.75, 3.5, 4.25, 5, 5.75, 6.5, 7.625, 9.3125, 11.84375, 15.640625,
        21.3359375, 32.441796875, 54.09822265625},
       {1, 3, 5, 6, 7, 8, 20}},
      {"half-size, 4 per interval", s, 4, 1, BoreholeMeshKind::general, 24, {}, {1, 3, 5, 7, 9, 11, 24}},
      {"half-size, first electrode below 3", deep, 2, 1, BoreholeMeshKind::general, 21,
       {0, 0.875, 1.75, 2.625, 3.5, 4, 4.5, 5, 5.5}, {1, 3, 5, 6, 7, 8, 21}},
      {"two-borehole half-size", s, 2, 1, BoreholeMeshKind::twoborehole, 18,
       {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.75, 3.5, 4.25, 5, 5.75, 6.5, 7.625, 9.3125, 11.84375, 15.640625,
        21.3359375},
       {1, 3, 5, 6, 7, 8, 18}},
      {"two-borehole standard", s, 2, 0, BoreholeMeshKind::twoborehole, 17, {}, {1, 5, 7, 17}},
  };
  for (const auto& c : cases) {
    const BoreholeModel m = mesh(c.s, c.np, c.boremodel, c.kind);
    EXPECT_EQ(m.nrow, c.nrow) << c.id;
    expectcolumn(column(m, 1), c.depths, c.id);
    EXPECT_EQ(m.layertop, c.layertop) << c.id;
    // Equal borehole depths: every column equals the first.
    for (int col = 2; col <= m.ncol; ++col) EXPECT_EQ(column(m, col), column(m, 1)) << c.id << " column " << col;
  }
  // Equal borehole depths must stay silent; the test with different depths expects a beep.
  EXPECT_TRUE(plat::headless::entries(plat::EventKind::beep).empty());
}

// With one electrode there is no gap to take the next spacing from. A quarter of the depth, 2 / 4
// = 0.5, is used twice and then grows by 1.5 to 0.75 and 1.125. Rows: 5 down to the electrode and
// 8 below make 13.
TEST_F(BoreholeMesh, SingleElectrodeBoreholeStepsOnByAQuarterOfItsDepth) {
  const Survey s(7, {{1, {2}}, {5, {2}}});
  const BoreholeModel m = mesh(s, 2, 0);
  EXPECT_EQ(m.nrow, 13);
  expectcolumn(column(m, 1), {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.75, 4.875}, "one electrode");
}

TEST_F(BoreholeMesh, BlockCornersAndElectrodeNodes) {
  const Survey s(7, {{1, kDepths}, {5, kDepths}});
  {
    const BoreholeModel m = mesh(s, 2, 0);
    ASSERT_EQ(m.nblocks, 18);
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 6; ++k) EXPECT_EQ(m.blockleft[static_cast<size_t>(l * 6 + k)], k == 0 ? 1 : 12 + 2 * k);
    // Corners run top left, bottom left, bottom right, top right. Their x is counted from the
    // first electrode, so block 0 starts at 0 although its left mesh column is 1, far outside the
    // electrodes. Block 8 is the third of layer 2: x 2 to 3, z 1 to 2.
    struct Corner {
      int block;
      float x[4], z[4];
    } corners[] = {
        {0, {0, 0, 1, 1}, {0, 1, 1, 0}},
        {5, {5, 5, 6, 6}, {0, 1, 1, 0}},
        {8, {2, 2, 3, 3}, {1, 2, 2, 1}},
        {17, {5, 5, 6, 6}, {2, 3.5f, 3.5f, 2}},  // the last layer ends nodesper rows below its top
    };
    for (const auto& c : corners)
      for (int q = 0; q < 4; ++q) {
        EXPECT_NEAR(m.cornerx[static_cast<size_t>(4 * c.block + q)], c.x[q], 1e-5) << c.block << " " << q;
        EXPECT_NEAR(m.cornerz[static_cast<size_t>(4 * c.block + q)], c.z[q], 1e-6) << c.block << " " << q;
      }
    // The drawn corners end at the deepest electrode, while the mesh itself goes on to 28.4.
    EXPECT_FLOAT_EQ(m.zmaxcorner, 3.5f);
    const int nrow = m.nrow;
    // Nodes are numbered down each column from 1: nrow * (column - 1) + row. With 17 rows the
    // first surface electrode is 17 x 11 + 1 = 188 and the first borehole electrode, column 14 and
    // row 5, is 17 x 13 + 5 = 226. Surface electrodes come first, then each borehole from the top.
    std::vector<int> want;
    for (int i = 0; i < 7; ++i) want.push_back(nrow * (12 + 2 * i - 1) + 1);
    for (int col : {14, 22})
      for (int k = 0; k < 3; ++k) want.push_back(nrow * (col - 1) + 5 + 2 * k);
    EXPECT_EQ(m.elecnode, want);
  }
  {
    // Half-size: blocks half a spacing wide from the second electrode, half layers.
    const BoreholeModel m = mesh(s, 2, 1);
    // Eight half-width blocks between x 1 and 5, and a full-width block at either end.
    ASSERT_EQ(m.nblay[0], 10);
    const std::vector<int> left = {1, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(m.blockleft[static_cast<size_t>(10 + k)], left[static_cast<size_t>(k)]);
    const size_t b = 4 * (10 * 1 + 2);  // layer 2, third block: x 1.5 .. 2, rows 3 .. 5
    EXPECT_NEAR(m.cornerx[b], 1.5, 1e-5);
    EXPECT_NEAR(m.cornerx[b + 2], 2.0, 1e-5);
    EXPECT_NEAR(m.cornerz[b], 0.5, 1e-6);
    EXPECT_NEAR(m.cornerz[b + 1], 1.0, 1e-6);
    const size_t last = 4 * (10 * 5 + 9);  // last layer: rows 8 .. 10
    // The last half layer starts half-way between the electrodes at 2 and 3.5 and still spans two
    // rows, so it ends at 4.25, one row below the deepest electrode.
    EXPECT_NEAR(m.cornerz[last], 2.75, 1e-6);
    EXPECT_NEAR(m.cornerz[last + 1], 4.25, 1e-6);
    EXPECT_NEAR(m.cornerx[last + 2], 6.0, 1e-5);
  }
}

TEST_F(BoreholeMesh, ColumnsBetweenBoreholesOfDifferentDepthsFollowBoth) {
  tracefile = ::testing::TempDir() + "borehole_mesh_trace.txt";
  // A file left by an earlier run could otherwise satisfy the text search below.
  std::remove(tracefile.c_str());
  traceflag = 1;
  const Survey s(7, {{1, kDepths}, {5, {1.5f, 2.5f, 4}}});
  const BoreholeModel m = mesh(s, 2, 0);
  // Off again at once, so that the mesh built at the end of the test writes no trace.
  traceflag = 0;
  EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);
  const std::vector<double> first = {0,     0.25, 0.5,   0.75,    1,         1.5,        2,          2.75,
                                     3.5,   4.25, 5,     6.125,   7.8125,    10.34375,   14.140625, 19.8359375,
                                     28.37890625 + 0.5};  // lowered by the deeper second borehole
  // Left of the first borehole's column and at it: the first borehole.
  for (int c : {1, 13, 14}) expectcolumn(column(m, c), first, "first borehole");
  // Half-way (column 18): electrodes at 1.25, 2.25, 3.75; below shifted by 0.25.
  std::vector<double> half = {0, 0.3125, 0.625, 0.9375, 1.25, 1.75, 2.25, 3, 3.75};
  for (int r = 10; r <= 16; ++r) half.push_back(first[static_cast<size_t>(r - 1)] + 0.25);
  // The bottom row is level across the mesh and takes no shift of its own.
  half.push_back(first[16]);
  expectcolumn(column(m, 18), half, "half-way");
  // The second borehole's column and everything right of it.
  for (int c : {22, 23, 35}) {
    const std::vector<float> col = column(m, c);
    EXPECT_NEAR(col[4], 1.5, 1e-6);
    EXPECT_NEAR(col[6], 2.5, 1e-6);
    EXPECT_NEAR(col[8], 4.0, 1e-6);
    EXPECT_NEAR(col[9], first[9] + 0.5, 1e-5);
    EXPECT_NEAR(col[16], first[16], 1e-4);
  }
  std::ifstream in(tracefile);
  std::stringstream text;
  text << in.rdbuf();
  const std::string t = text.str();
  // The numbers follow from the mesh: 35 columns x 17 rows = 595 nodes, and row 9 of column 18 is
  // at 3.75.
  for (const char* line : {"kbore 1 xlocbor1 1 xlocbor2 5\n", "Last borehole\n", "z1     1.00 z2     1.50\n",
                           "znode     1.25\n", "znodek     3.75\n",
                           "Node depths for multiple boreholes, issbor1 3 ifirst 12 nenodes 595 isstop 7 l 17 n 35\n",
                           "   9   18    3.750\n", "Node number of electrodes\nSurface electrodes\n",
                           "Borehole 2 electrodes xlocbor1 5 j 22 issbor 3"})
    EXPECT_NE(t.find(line), std::string::npos) << line;
  std::remove(tracefile.c_str());

  // The two-borehole driver's mesh never lowers the deepest node.
  const BoreholeModel two = mesh(s, 2, 0, BoreholeMeshKind::twoborehole);
  EXPECT_NEAR(two.z(1, two.nrow), 28.37890625, 1e-4);
  // The interpolation between the boreholes is the same as in the general mesh; only the bottom
  // differs.
  EXPECT_NEAR(two.z(18, 5), 1.25, 1e-6);
}

TEST_F(BoreholeMesh, TopographyShiftsEveryColumnButTheDeepestNode) {
  const Survey s(7, {{1, kDepths}, {5, kDepths}});
  // One elevation per surface electrode. Depth counts downwards, so a positive elevation reduces
  // z.
  const float elev[7] = {0.2f, -0.1f, 0, 0.3f, 0, 0, -0.4f};
  const BoreholeModel flat = mesh(s, 2, 0);
  const BoreholeModel none = mesh(s, 2, 0, BoreholeMeshKind::general, 0, elev);
  // With the flag at 0 the elevations are ignored even when they are passed.
  EXPECT_EQ(none.nodedepth, flat.nodedepth);
  const BoreholeModel m = mesh(s, 2, 0, BoreholeMeshKind::general, 1, elev);
  // Between electrodes the shift is interpolated: column 13 takes (0.2 - 0.1) / 2 = 0.05. Columns
  // outside the line take the shift of the nearest end electrode.
  struct Case {
    int col;
    double shift;
  } cases[] = {{1, 0.2}, {11, 0.2}, {12, 0.2}, {13, 0.05}, {14, -0.1}, {17, 0.15}, {18, 0.3}, {24, -0.4}, {35, -0.4}};
  // The bottom row stays level and is lowered by 0.4, the depth of the lowest electrode below
  // elevation 0.
  const double deepest = flat.z(1, flat.nrow) + 0.4;
  for (const auto& c : cases) {
    for (int r = 1; r < m.nrow; ++r) EXPECT_NEAR(m.z(c.col, r), flat.z(c.col, r) - c.shift, 1e-5) << c.col << " " << r;
    EXPECT_NEAR(m.z(c.col, m.nrow), deepest, 1e-4) << c.col;
  }
  // The two-borehole driver's mesh has no topography shift.
  const BoreholeModel two = mesh(s, 2, 0, BoreholeMeshKind::twoborehole, 1, elev);
  EXPECT_EQ(two.nodedepth, flat.nodedepth);
}

}  // namespace
