// Layer depths: the default series, the support-file depth list with its
// extrapolation, the equatorial series, and unreadable support files.
#include "forward/layerdepths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modeltestsets.h"

namespace {

using modeltest::generatordepths;
// The depth vectors below have kLayersMax + 5 = 33 entries: 0 to 28 for the layers, then spare
// ones, because modeldepths goes on to entry nlayersmax + 2 = 30.
constexpr int kLayersMax = 28;

TEST(ModelLayerDepths, DefaultSeriesOfEachModeAndArray) {
  struct Row { int incrm, earray; double scale; };
  const Row rows[] = {{0, 1, 1.0}, {1, 1, 1.0}, {0, 4, 0.86 / 0.512}, {1, 5, 0.35 / 0.512},
                      {0, 6, 0.42 / 0.512}, {7, 7, 1.0}};  // any mode but 1 is the 10 % series
  for (const Row& r : rows) {
    // The fill value -1 cannot be a depth, so an entry that still holds it was not written.
    std::vector<float> zd(kLayersMax + 5, -1.0f);
    setdepths(r.incrm, r.earray, zd.data(), kLayersMax);
    const std::vector<double> want = generatordepths(r.incrm == 1, r.scale, kLayersMax + 1);
    // The tolerance is relative to the expected depth, so an expected 0 at the surface has to be
    // met exactly.
    for (int k = 0; k <= kLayersMax; ++k)
      EXPECT_NEAR(zd[k], want[k], 2e-6 * want[k]) << "incrm " << r.incrm << " earray " << r.earray << " k " << k;
    EXPECT_EQ(zd[kLayersMax + 1], -1.0f) << "only entries 0 .. nlayersmax are written";
  }
  std::vector<float> zd(kLayersMax + 5);
  setdepths(0, 1, zd.data(), kLayersMax);
  // The first two steps are both 0.5, and from the third on each is 1.1 times the one before:
  // 0.55, 0.605, 0.6655, which gives 1.55, 2.155 and 2.8205.
  const float hand[] = {0.0f, 0.5f, 1.0f, 1.55f, 2.155f, 2.8205f};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(zd[k], hand[k]) << k;
}

// The test framework builds a new fixture for each test, so zd starts at zero and info is fresh.
// path receives the name of the support file that was looked for.
struct ModelDepthFolder : ::testing::Test {
  modeltest::SupportFolder folder;
  char path[256] = {};
  std::vector<float> zd = std::vector<float>(kLayersMax + 5, 0.0f);
  DepthStepInfo info;
  // incrm is passed by reference because modeldepths may change the mode, as it does for the
  // equatorial array. The result is 0 on success and 2 when the support file cannot be used.
  int run(int& incrm, int earray, const std::string& dir) {
    return modeldepths(incrm, earray, dir.c_str(), path, sizeof path, zd.data(), kLayersMax, 0, nullptr, info);
  }
};

TEST_F(ModelDepthFolder, FileDepthsThenTheSeriesContinued) {
  for (int incrm : {0, 1}) {
    // run gets a copy, so that incrm still holds the requested mode for the checks that follow.
    int mode = incrm;
    ASSERT_EQ(run(mode, 6, folder.dir()), 0);
    EXPECT_EQ(mode, incrm);
    EXPECT_EQ(std::string(path), folder.dir() + (incrm ? "gradpdi.25" : "gradpdi.10"));
    EXPECT_EQ(info.nlayersm, 20) << "21 depths, the first 0";
    EXPECT_EQ(info.nlayersmax1, 24);
    // Extrapolation continues the file's geometric series up to nlayersmax + 2.
    const std::vector<double> want = generatordepths(incrm == 1, 0.42 / 0.512, kLayersMax + 3);
    // The file supplies entries 0 to 20, so 21 to 30 test the extrapolation. The tolerance is ten
    // times that of the directly computed series.
    for (int k = 0; k <= kLayersMax + 2; ++k) EXPECT_NEAR(zd[k], want[k], 2e-5 * want[k]) << incrm << " " << k;
  }
}

TEST_F(ModelDepthFolder, EquatorialArrayComputesItsDepthsWithoutAFile) {
  // No support file can be read from this folder, so a result of 0 shows that the depths were
  // computed.
  const std::string empty = folder.dir() + "none/";
  int incrm = 0;
  ASSERT_EQ(run(incrm, 8, empty), 0);
  // Mode 2 is the one in which a call keeps the depths it finds in zd, as GivenDepthsAreKept
  // shows.
  EXPECT_EQ(incrm, 2);
  EXPECT_EQ(info.nlayersm, kLayersMax);
  const std::vector<double> want = generatordepths(false, 0.4 / 0.512, kLayersMax + 1);
  for (int k = 0; k <= kLayersMax; ++k) EXPECT_NEAR(zd[k], want[k], 2e-6 * want[k]) << k;
  // The entry after the last layer lies 1.25 times the last step deeper, not the 1.1 times of the
  // series.
  EXPECT_NEAR(zd[kLayersMax + 1], want[kLayersMax] + 1.25 * (want[kLayersMax] - want[kLayersMax - 1]),
              1e-4 * want[kLayersMax]);
}

TEST_F(ModelDepthFolder, GivenDepthsAreKept) {
  // Even steps of 0.3 fit neither growing series, so depths that were computed again would show.
  // The comparison can be exact because both sides evaluate the same float product.
  for (int k = 0; k < kLayersMax + 5; ++k) zd[k] = 0.3f * k;
  int incrm = 2;
  ASSERT_EQ(run(incrm, 1, folder.dir() + "none/"), 0);
  EXPECT_EQ(incrm, 2);
  EXPECT_EQ(info.nlayersm, kLayersMax);
  for (int k = 0; k < kLayersMax + 5; ++k) EXPECT_EQ(zd[k], 0.3f * k);
}

TEST_F(ModelDepthFolder, MissingOrDamagedFilesAreUnreadable) {
  const std::vector<float> good = {0.0f, 0.5f, 1.0f, 1.55f};
  struct Case { const char* id; int nl, maxelec, reclen, nrec; std::vector<float> depths; };
  // A file of nl layers needs nl + 1 depths, so the four good ones serve three layers and fall
  // short for 24. The 3e38 still fits a float; it is the next depth, at least 6e38, that passes
  // the limit of about 3.4e38.
  const Case cases[] = {
      {"zero layers", 0, 150, 180, 130, good},
      {"negative layer count", -3, 150, 180, 130, good},
      {"no electrodes", 3, 0, 30, 130, good},
      {"depth list cut short", 24, 150, 180, 130, good},
      {"no positive depth", 3, 150, 180, 130, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"not starting at the surface", 3, 150, 180, 130, {0.2f, 0.5f, 1.0f, 1.55f}},
      {"depths beyond the float range", 2, 150, 180, 130, {0.0f, 0.5f, 3e38f}},
      // A step of one unit in the last place: continued, it falls below the
      // rounding and the series stops growing.
      {"depths below the float resolution", 2, 150, 180, 130, {0.0f, 2.3509886e-38f, 2.3509887e-38f}},
  };
  for (const Case& c : cases) {
    modeltest::writesupportfile(folder.dir() + "gradwen.10", c.nl, c.maxelec, c.reclen, c.nrec, c.depths);
    int incrm = 0;
    EXPECT_EQ(run(incrm, 1, folder.dir()), 2) << c.id;
    // A refused file leaves the caller's mode as it was.
    EXPECT_EQ(incrm, 0) << c.id;
  }
  int incrm = 1;
  EXPECT_EQ(run(incrm, 4, folder.dir() + "none/"), 2) << "missing file";
}

TEST_F(ModelDepthFolder, ShortListAndDepthsThatStopGrowing) {
  // Four depths, the fifth not deeper: the file supplies three layers, the
  // rest continue its last step by 10 %.
  modeltest::writesupportfile(folder.dir() + "gradwen.10", 6, 150, 180, 130,
                              {0.0f, 0.5f, 1.0f, 1.6f, 1.6f, 2.0f, 0.0f});
  int incrm = 0;
  ASSERT_EQ(run(incrm, 2, folder.dir()), 0);
  EXPECT_EQ(info.nlayersm, 3);
  // The last valid step is 1.6 - 1.0 = 0.6, so entry 4 is 1.6 + 0.66 = 2.26 and entry 5 is 2.26 +
  // 0.726 = 2.986. The 2.0 further down the list is not used.
  EXPECT_FLOAT_EQ(zd[4], 1.6f + 1.1f * 0.6f);
  EXPECT_FLOAT_EQ(zd[5], zd[4] + 1.1f * (zd[4] - 1.6f));
}

}  // namespace
