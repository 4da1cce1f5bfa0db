// Setmodel: invariants of the layout for every array type, the worked examples
// (first layer, extended model, single-datum levels, more layers than the
// support file holds, equatorial data), the retry that allows more blocks
// than data, and the failures (support file, boundary table, no arrangement).
#include "forward/setmodel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "forward/layerdepths.h"
#include "modeltestsets.h"
#include "platform/headless/headless.h"
#include "state/inversionsettings.h"

namespace {

using modeltest::DataSet;
using modeltest::makeset;
using modeltest::pairs;
using modeltest::checklayout;
using modeltest::entry;

struct ModelLayout : ::testing::Test {
  modeltest::SupportFolder folder;
  ModelGeometry g;
  InversionSettings set;
  char path[256] = {};
  SetmodelCall call;
  void SetUp() override {
    ASSERT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0);
    setinvdefaults(set);
    call.progdir = folder.dir().c_str();
    call.pdfilename = path;
    call.pdsize = sizeof path;
  }
  int lay(const DataSet& s) { return Setmodel(g, set, s.view(), call); }
};

TEST_F(ModelLayout, InvariantsForEveryArrayType) {
  struct Case {
    const char* id;
    int earray, iss;
    std::vector<std::pair<int, int>> an;
    int incrm = 0, blockwidth = 1;
  };
  const std::vector<Case> cases = {
      {"wenner", 1, 21, pairs({1, 2, 3, 4, 5, 6}, {1})},
      {"wenner 25 %", 1, 40, pairs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1}), 1},
      {"wenner gamma", 3, 21, pairs({1, 2, 3, 4, 5, 6}, {1})},
      {"pole-pole", 4, 21, pairs({1, 2, 3, 4, 5, 6, 7, 8}, {1})},
      {"dipole-dipole", 5, 25, pairs({1, 2}, {1, 2, 3, 4, 5, 6})},
      {"dipole-dipole long", 5, 64, pairs({1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8})},
      {"pole-dipole", 6, 25, pairs({1, 2}, {1, 2, 3, 4, 5, 6})},
      {"wenner-schlumberger", 7, 25, pairs({1, 2}, {1, 2, 3, 4})},
      {"equatorial", 8, 21, pairs({1, 2, 3, 4, 5, 6}, {1})},
      {"wenner width 3", 1, 40, pairs({1, 2, 3, 4, 5, 6, 7, 8}, {1}), 0, 3},
  };
  for (const Case& c : cases) {
    setinvdefaults(set);
    set.incrm = c.incrm;
    set.blockwidth = c.blockwidth;
    const DataSet s = makeset(c.earray, c.iss, c.an, 1.5f);
    ASSERT_EQ(lay(s), 0) << c.id;
    checklayout(g, c.iss, c.id);
    EXPECT_EQ(set.allowmore, 0) << c.id << ": complete data need no retry";
    EXPECT_LE(g.nblocks, s.mdata()) << c.id;
    EXPECT_GE(g.nlayers, 4) << c.id;
  }
}

TEST_F(ModelLayout, FirstLayerFollowsThePlottingPositions) {
  // Wenner on 21 electrodes: the data lie from x = 1 + 1.5 to 18 + 1.5, so
  // the first layer has inner boundaries 3 .. 19, 18 blocks.
  ASSERT_EQ(lay(makeset(1, 21, pairs({1, 2, 3, 4, 5, 6}, {1}))), 0);
  EXPECT_EQ(g.nblay[0], 18);
  for (int j = 2; j <= 18; ++j) EXPECT_EQ(entry(g, j, 1), j + 1) << j;
  EXPECT_EQ(entry(g, 19, 1), 51);
  EXPECT_EQ(std::string(path), folder.dir() + "gradwen.10");
  // The deepest layers reach only the middle of the line.
  EXPECT_GT(entry(g, 2, g.nlayers), entry(g, 2, 1));
}

TEST_F(ModelLayout, ExtendedModelCoversTheLine) {
  set.allowmore = 1;  // room for more blocks than data
  set.extmod = 1;
  const DataSet s = makeset(1, 21, pairs({1, 2, 3, 4, 5, 6}, {1}));
  ASSERT_EQ(lay(s), 0);
  checklayout(g, 21, "width 1");
  for (int k = 1; k <= g.nlayers; ++k) {
    ASSERT_EQ(g.nblay[k - 1], 20) << k;
    for (int j = 2; j <= 20; ++j) EXPECT_EQ(entry(g, j, k), j) << k;
  }
  EXPECT_EQ(g.nblocks, g.nlayers * 20);

  set.blockwidth = 2;
  ASSERT_EQ(lay(s), 0);
  for (int k = 1; k <= g.nlayers; ++k) {
    ASSERT_EQ(g.nblay[k - 1], 10) << k;
    for (int j = 2; j <= 10; ++j) EXPECT_EQ(entry(g, j, k), 2 * j - 1) << k;  // 3, 5, ..., 19
  }
}

TEST_F(ModelLayout, DeepestLevelOfOneDatum) {
  DataSet s = makeset(1, 21, pairs({1, 2, 3, 4}, {1}));
  s.firstelec.push_back(1);  // one datum of a = 6: a level of its own at x = 10
  s.spac.push_back(6);
  s.nfac.push_back(1.0f);
  s.levcount.push_back(1);
  ASSERT_EQ(lay(s), 0);
  checklayout(g, 21, "one datum");
  EXPECT_EQ(g.nblay[g.nlayers - 1], 1) << "a layer reached only by the single datum has no width";

  set.allowmore = 1;
  ASSERT_EQ(lay(s), 0);
  checklayout(g, 21, "one datum, allowmore");
  // The layer takes the range of the layer above, narrowed by 1 at each end
  // (before smoothing widens it again by at most half the step).
  const int last = g.nlayers, nb = g.nblay[last - 1];
  EXPECT_GT(nb, 3);
  EXPECT_GT(entry(g, 2, last), entry(g, 2, last - 1));
  EXPECT_LT(entry(g, nb, last), entry(g, g.nblay[last - 2], last - 1));
}

TEST_F(ModelLayout, MoreLayersThanTheSupportFileHolds) {
  // A file of five depths; deep pole-pole data need about eight layers.
  modeltest::writesupportfile(folder.dir() + "gradtwo.10", 4, 150, 180, 65, {0.0f, 0.84f, 1.68f, 2.6f, 3.6f});
  ASSERT_EQ(lay(makeset(4, 30, pairs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1}))), 0);
  EXPECT_EQ(set.incrm, 2);
  EXPECT_GT(g.nlayers, 4);
  checklayout(g, 30, "extrapolated");
  EXPECT_FLOAT_EQ(g.zd[5], 3.6f + 1.1f * (3.6f - 2.6f));
}

TEST_F(ModelLayout, EquatorialDataNeedNoSupportFile) {
  const std::string empty = folder.dir() + "none/";
  call.progdir = empty.c_str();
  ASSERT_EQ(lay(makeset(8, 21, pairs({1, 2, 3, 4, 5, 6}, {1}), 2.0f)), 0);
  EXPECT_EQ(set.incrm, 2);
  checklayout(g, 21, "equatorial");
}

// Depths given (incrm 2) with a first layer of 5 unit spacings under data
// that reach 0.512: the count of steps A to D would end at one layer, yet
// the model has the two the forward mesh needs, the second under the first.
TEST_F(ModelLayout, ShallowDataStillGetTwoLayers) {
  set.incrm = 2;
  for (int k = 0; k <= g.nlayersmax + 2; ++k) g.zd[k] = 5.0f * static_cast<float>(k);
  const DataSet s = makeset(1, 30, pairs({1}, {1}));
  ASSERT_EQ(lay(s), 0);
  EXPECT_EQ(g.nlayers, 2);
  checklayout(g, 30, "shallow");
  EXPECT_FLOAT_EQ(g.zd[2], 10.0f);
}

TEST_F(ModelLayout, TooManyMissingDataRetryWithMoreBlocks) {
  // Two data per spacing, at the two ends of the line: 20 data over 41
  // electrodes cannot be laid out with fewer blocks than data.
  const DataSet s = modeltest::sparseset();
  ASSERT_EQ(lay(s), 0);
  EXPECT_EQ(set.allowmore, 1) << "the retry switches allowmore on for good";
  EXPECT_GT(g.nblocks, s.mdata());
  checklayout(g, 41, "retry");

  // Without room for that many blocks the retry fails too.
  set.allowmore = 0;
  g.maxblocks = 30;
  EXPECT_EQ(lay(s), 1);
  EXPECT_EQ(g.nblocks, 0);
  EXPECT_EQ(set.allowmore, 1);
}

TEST_F(ModelLayout, FailuresLeaveNoLayout) {
  const DataSet s = makeset(5, 25, pairs({1, 2}, {1, 2, 3, 4, 5, 6}));
  const std::string empty = folder.dir() + "none/";
  call.progdir = empty.c_str();
  EXPECT_EQ(lay(s), 2) << "missing support file";
  EXPECT_EQ(g.nblocks, 0);
  call.progdir = folder.dir().c_str();

  // The first layer needs entries 1 .. 24 of its column: a table of 10
  // entries stops at an inner boundary, one of 23 at the closing entry.
  for (int xbmax : {10, 23}) {
    g.xbmax = xbmax;
    EXPECT_EQ(lay(s), 1) << xbmax;
    EXPECT_EQ(g.nblocks, 0) << xbmax;
  }
}

TEST_F(ModelLayout, GeneralArrayWithAnArrangementFillsTheFloatTable) {
  DataSet s = makeset(1, 21, pairs({1, 2, 3, 4, 5, 6}, {1}));
  ModelDataSet d = s.view();
  d.earray = 11;
  d.earray2 = 1;
  ASSERT_EQ(Setmodel(g, set, d, call), 0);
  for (int k = 1; k <= g.nlayers; ++k)
    for (int j = 1; j <= g.nblay[k - 1] + 1; ++j)
      EXPECT_EQ(g.xblockf[cmidx(j, k, g.stride)], static_cast<float>(entry(g, j, k))) << k << " " << j;
}

TEST_F(ModelLayout, SetsWithMissingDataKeepTheInvariants) {
  // Seeded random data sets of every array type, with a random share of
  // their data missing and random layout options.
  std::mt19937 rng(7);
  const int arrays[] = {1, 3, 4, 5, 6, 7, 8};
  plat::headless::reset();
  plat::headless::usefakeclock();  // failures pause six seconds
  for (int it = 0; it < 400; ++it) {
    const int earray = arrays[rng() % 7];
    const int iss = 8 + static_cast<int>(rng() % 60);
    const DataSet full = makeset(earray, iss, pairs({1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}), 1.5f);
    DataSet s = full;
    s.firstelec.clear();
    s.spac.clear();
    s.nfac.clear();
    s.levcount.clear();
    const unsigned keep = rng() % 100;
    size_t i = 0;
    for (int count : full.levcount) {
      s.levcount.push_back(0);
      for (int k = 0; k < count; ++k, ++i)
        if (k == 0 || rng() % 100 < keep) {
          s.firstelec.push_back(full.firstelec[i]);
          s.spac.push_back(full.spac[i]);
          s.nfac.push_back(full.nfac[i]);
          ++s.levcount.back();
        }
    }
    ASSERT_EQ(allocmodelgeometry(g, 28, 150, 200 + static_cast<int>(rng() % 3000)), 0);
    setinvdefaults(set);
    set.blockwidth = 1 + static_cast<int>(rng() % 4);
    set.extmod = rng() % 5 == 0;
    set.allowmore = rng() % 4 == 0;
    set.samewidth = rng() % 3 == 0;
    set.incrm = static_cast<int>(rng() % 3);
    set.depthfactor = 1.0f + static_cast<float>(rng() % 3);
    setdepths(0, earray, g.zd.data(), 30);  // the given depths of incrm 2
    call.batch = 1;
    const std::string id = "set " + std::to_string(it);
    if (lay(s) != 0) continue;  // no arrangement within maxblocks: reported, nothing laid out
    checklayout(g, iss, id);
    EXPECT_LE(g.nblocks, g.maxblocks) << id;
    if (::testing::Test::HasFailure()) break;
  }
  plat::headless::reset();
}

}  // namespace
