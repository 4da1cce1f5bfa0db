// The starting model: the largest electrode separation, the homogeneous start
// with its misfit, the fixed regions and the time-lapse region weights.
#include <cmath>
#include <memory>

#include "invert/drivertestutil.h"
#include "invert/startmodel.h"

namespace {

using resultstest::SmallRun;
using resultstest::StdDatum;

struct SepCase {
  const char* what;
  int earray;
  int iss;
  std::vector<StdDatum> data;  // the last datum's spacing is the base of the rule
  int sepmax;
};

TEST(SepMax, TakesTheLongestDatumOfEachArrayType) {
  const std::vector<SepCase> cases = {
      {"Wenner: 2a of the last datum", kWenner, 20, {{1, 1, 1, {10}}, {1, 3, 1, {10}}}, 6},
      {"Wenner Beta: 3a", kWennerBeta, 20, {{1, 2, 1, {10}}}, 6},
      {"Wenner Gamma: 3a", kWennerGamma, 20, {{1, 2, 1, {10}}}, 6},
      {"pole-pole: a", kPolePole, 20, {{1, 5, 1, {10}}}, 5},
      {"dipole-dipole: (n + 2) a over all data", kDipoleDipole, 30, {{1, 2, 6, {10}}, {1, 3, 1, {10}}}, 16},
      {"pole-dipole: (|n| + 1) a, reverse too", kPoleDipole, 30, {{9, 2, -5, {10}}, {1, 1, 2, {10}}}, 12},
      {"Wenner-Schlumberger: (n + 1) a", kWennerSchlumberger, 30, {{1, 1, 4, {10}}, {1, 2, 1, {10}}}, 5},
      {"never above iss - 1", kDipoleDipole, 8, {{1, 2, 6, {10}}}, 7},
      {"Wenner never above iss - 1", kWenner, 6, {{1, 3, 1, {10}}}, 5},
  };
  for (const SepCase& c : cases) {
    SCOPED_TRACE(c.what);
    SmallRun r(1);
    r.head("sep", c.earray, 1.0f, 0.0f);
    r.standard(c.data);
    r.s.iss = c.iss;
    EXPECT_EQ(computesepmax(r.s), c.sepmax);
  }
}

class StartModelTest : public drivertest::DriverTest {
 protected:
  // A run with its model, calculated values and block weights committed as
  // the set-up leaves them.
  DriverRun& start() {
    run_ = std::make_unique<DriverRun>(DriverKind::resistivity, call());
    DriverRun& run = *run_;
    const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
    EXPECT_TRUE(commit(run, run.a.calc, m));
    EXPECT_TRUE(commit(run, run.a.dataweight, m));
    EXPECT_TRUE(commit(run, run.a.model, n));
    EXPECT_TRUE(commit(run, run.a.blockweight, n + 1));
    EXPECT_TRUE(commit(run, run.a.tlblockweight, n + 1));
    for (size_t i = 0; i < m; ++i) run.a.dataweight[i] = 1.0f;
    for (size_t b = 0; b <= n; ++b) run.a.blockweight[b] = 1.0f;
    return run;
  }
  void TearDown() override {
    if (run_) driverexit(*run_);
    DriverTest::TearDown();
  }
  std::unique_ptr<DriverRun> run_;
};

TEST_F(StartModelTest, HomogeneousDataStartAtTheirValueWithNoMisfit) {
  for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = 100.0f;
  DriverRun& run = start();
  homogeneousstart(run);
  EXPECT_NEAR(run.sumrt, 100.0f, 1e-3f);
  EXPECT_NEAR(run.rmslog, 0.0f, 1e-5f);
  for (int b = 0; b < run.nblocks; ++b) EXPECT_NEAR(run.a.model[static_cast<size_t>(b)], 100.0f, 1e-3f);
}

TEST_F(StartModelTest, LogMisfitIsRootMeanSquareOrMeanAbsolute) {
  // A third of the data at 100 e^0.6, a third at 100 e^-0.6, a third at 100:
  // geometric mean 100; RMS sqrt(16 x 0.36 / 24) = 0.4899, mean |r| 0.4.
  const float f[3] = {std::exp(0.6f), std::exp(-0.6f), 1.0f};
  ASSERT_EQ(line.s.mdata, 24);
  for (int i = 0; i < 24; ++i) line.s.ares[static_cast<size_t>(i)] = 100.0f * f[i % 3];
  for (int meanabs : {0, 1}) {
    DriverRun& run = start();
    run.meanabs = meanabs;
    homogeneousstart(run);
    EXPECT_NEAR(run.sumrt, 100.0f, 1e-2f);
    EXPECT_NEAR(run.rmslog, meanabs ? 0.4f : std::sqrt(0.24f), 1e-4f);
    EXPECT_NEAR(run.a.calc[0], 100.0f, 1e-2f);
    driverexit(run);
    run_.reset();
  }
}

TEST_F(StartModelTest, ApparentResistivityStartLeavesOutZeroData) {
  for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = i % 2 ? 50.0f : 200.0f;
  line.s.ares[5] = 0.0f;  // one missing odd datum: 12 at 200, 11 at 50
  invset.invvariable = 2;
  DriverRun& run = start();
  homogeneousstart(run);
  EXPECT_NEAR(run.sumrt, std::exp((12 * std::log(200.0) + 11 * std::log(50.0)) / 23), 1e-2);
}

TEST_F(StartModelTest, FixedRegionTakesTheGeometricMeanOfItsShare) {
  // Layer 1 blocks span x -30..3, 3..6, 6..9, 9..39 unit spacings, z 0..0.5.
  // The region x 4.5..10, z -1..1 (file metres: unit spacing 2) covers half
  // of block 2, all of block 3 and a 1/30 of block 4.
  SurveyData& s = line.s;
  s.nregions = 1;
  const float x[4] = {9, 20, 20, 9}, z[4] = {-2, -2, 2, 2};
  for (int v = 0; v < 4; ++v) s.regx[static_cast<size_t>(v)] = x[v], s.regz[static_cast<size_t>(v)] = z[v];
  s.regnvert[0] = 4;
  s.regres[0] = 100.0f;
  s.regweight[0] = 5.0f;
  DriverRun& run = start();
  for (int b = 0; b < run.nblocks; ++b) run.a.model[static_cast<size_t>(b)] = 10.0f;
  applyfixedregions(run);
  EXPECT_NEAR(run.a.model[0], 10.0f, 1e-4f);
  EXPECT_NEAR(run.a.blockweight[0], 1.0f, 1e-6f);
  EXPECT_NEAR(run.a.model[1], 31.62f, 0.01f);
  EXPECT_NEAR(run.a.blockweight[1], 0.5f * 5.0f + 0.5f, 1e-4f);
  EXPECT_NEAR(run.a.model[2], 100.0f, 1e-3f);
  EXPECT_NEAR(run.a.blockweight[2], 5.0f, 1e-4f);
  EXPECT_NEAR(run.a.model[3], 10.0f * std::pow(10.0f, 1.0f / 30.0f), 1e-3f);
  // Layer 2 (z 0.5..1.05) lies half inside the region's depth.
  const float wide = run.a.model[5];
  EXPECT_GT(wide, 10.0f);
  EXPECT_LT(wide, 100.0f);
}

TEST_F(StartModelTest, TimeLapseRegionWeights) {
  // The same region as the fixed one: block 3 (all inside) takes the
  // region's weight, block 2 (half) mixes it with the outside weight.
  line.s.ntime = 2;
  const float x[4] = {9, 20, 20, 9}, z[4] = {-2, -2, 2, 2}, w[1] = {0.1f};
  const int nv[1] = {4};
  DriverRun& run = start();
  ASSERT_EQ(run.ntimes, 2);
  run.call.tlweight = 1.0f;
  run.call.nregions = 1;
  run.call.tlregx = x;
  run.call.tlregz = z;
  run.call.tlregnv = nv;
  run.call.tlregweight = w;
  applytimeweights(run);
  EXPECT_NEAR(run.a.tlblockweight[0], 1.0f, 1e-6f);
  EXPECT_NEAR(run.a.tlblockweight[1], 0.5f * 1.0f + 0.5f * 0.1f, 1e-4f);
  EXPECT_NEAR(run.a.tlblockweight[2], 0.1f, 1e-6f);
}

}  // namespace

namespace {

// Water layer: the start is the geometric mean of the data under the
// factors of electrodes at the water depth h, K / Ks, with K = 4 pi / S from
// the image terms 1/r + 1/sqrt(r^2 + 4 h^2) of the four Wenner pairs.
float wennerratio(float a, float h) {
  auto t = [h](double r) { return 1.0 / r + 1.0 / std::sqrt(r * r + 4.0 * h * h); };
  const double S = 2.0 * (t(a) - t(2.0 * a));
  return static_cast<float>((4.0 * M_PI / S) / (2.0 * M_PI * a));
}

TEST_F(StartModelTest, WaterLayerDataStartFromTheirConvertedMean) {
  for (int wk : {1, 2}) {
    SCOPED_TRACE(wk);
    for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = 40.0f + static_cast<float>(i);
    const std::vector<float> before(line.s.ares.begin(), line.s.ares.begin() + line.s.mdata);
    line.s.wkflag = wk;
    DriverRun& run = start();
    ASSERT_TRUE(commit(run, run.a.waterdepth, static_cast<size_t>(run.iss) + 1));
    for (int e = 0; e <= run.iss; ++e) run.a.waterdepth[static_cast<size_t>(e)] = 0.7f;
    const float value = waterstart(run);
    double converted = 0, plain = 0;
    for (int i = 0; i < run.mdata; ++i) {
      const float r = wennerratio(static_cast<float>(line.s.spacunits[static_cast<size_t>(i)]), 0.7f);
      converted += std::log(before[static_cast<size_t>(i)] * r) / run.mdata;
      plain += std::log(before[static_cast<size_t>(i)]) / run.mdata;
      // Flag 2: the data themselves are divided by the factor for good.
      EXPECT_NEAR(line.s.ares[static_cast<size_t>(i)], wk == 1 ? before[static_cast<size_t>(i)]
                                                               : before[static_cast<size_t>(i)] / r,
                  1e-3f * before[static_cast<size_t>(i)]);
    }
    EXPECT_NEAR(value, std::exp(wk == 1 ? converted : plain), 1e-3 * value);
    EXPECT_EQ(run.wkflag, 1);
    // The water value replaces the data's own mean as the start.
    homogeneousstart(run, value);
    EXPECT_FLOAT_EQ(run.sumrt, value);
    EXPECT_FLOAT_EQ(run.a.model[0], value);
    driverexit(run);
    run_.reset();
  }
}

TEST_F(StartModelTest, WaterBottomGivenPerElectrodeStartsFromTheDataAsTheyAre) {
  // kalvrn7 takes the geometric mean of the data themselves and leaves the
  // data and the water flag alone, for either flag; kalvrn8 has no such case
  // and takes the mean of the converted values as without the flag.
  struct Case {
    DriverKind kind;
    int wkflag;
    bool plain;
  };
  const Case cases[] = {{DriverKind::resistivity, 1, true}, {DriverKind::resistivity, 2, true},
                        {DriverKind::ip, 1, false}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << (tc.kind == DriverKind::ip ? "kalvrn8 " : "kalvrn7 ") << tc.wkflag);
    for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = 40.0f + static_cast<float>(i);
    const std::vector<float> before(line.s.ares.begin(), line.s.ares.begin() + line.s.mdata);
    line.s.wkflag = tc.wkflag;
    line.s.waterbottom = 1;
    run_ = std::make_unique<DriverRun>(tc.kind, call());
    DriverRun& run = *run_;
    ASSERT_TRUE(commit(run, run.a.waterdepth, static_cast<size_t>(run.iss) + 1));
    for (int e = 0; e <= run.iss; ++e) run.a.waterdepth[static_cast<size_t>(e)] = 0.7f;
    const float value = waterstart(run);
    double converted = 0, plain = 0;
    for (int i = 0; i < run.mdata; ++i) {
      const float r = wennerratio(static_cast<float>(line.s.spacunits[static_cast<size_t>(i)]), 0.7f);
      converted += std::log(before[static_cast<size_t>(i)] * r) / run.mdata;
      plain += std::log(before[static_cast<size_t>(i)]) / run.mdata;
      EXPECT_EQ(line.s.ares[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
    }
    EXPECT_NEAR(value, std::exp(tc.plain ? plain : converted), 1e-3 * value);
    EXPECT_EQ(run.wkflag, tc.wkflag);
    driverexit(run);
    run_.reset();
  }
}

}  // namespace
