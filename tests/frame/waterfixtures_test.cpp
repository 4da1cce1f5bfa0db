// Underwater lines with electrodes on the water bottom, their readings the
// exact data of two layers (waterdata.h), inverted by whole batch runs on
// the finite-difference road (the default of a flat line) and on the
// finite-element road (topography modelling asked for): the run ends
// cleanly, the data fit, and the ground under the middle of the line comes
// back. Thin conductive water over resistive ground is where the modelling
// loses its pivots; floating electrodes over deep water are in
// floatingrows_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "frame/batchfixture.h"
#include "frame/groundunder.h"
#include "frame/waterdata.h"
#include "invert/resultsscan.h"
#include "state/inversionsettings.h"

namespace frametest {
namespace {

using waterdata::Array;
using waterdata::Layout;

// Wenner spacings 1 to 6 on 24 electrodes, four iterations.
constexpr int kElectrodes = 24;
constexpr int kLevels = 6;
constexpr int kIterations = 4;

struct Case {
  const char* name;
  Layout layout;
  double spacing;                     // metres
  double rhowater, rhoground, depth;  // ohm.m, ohm.m, metres
  bool fem;                           // the finite-element road
  float rms;                          // the last iteration's misfit at most, percent
  double factor;                      // the ground found within this factor of the truth, either way
};

// Tolerances. The readings are exact: the misfit left is the part of the
// mesh's modelling error (a few per cent at most on lines like these, see
// waterdata_test.cpp) that no smooth earth takes up, well under 1 %. Where
// the ground is resolved it comes back as the homogeneous earth it is,
// within that error and the smoothing's spread into the deeper layers:
// 10 % in every layer under the middle of the line. Under 0.1 unit
// spacings of water 1000 times as conductive as the ground the current
// keeps to the water and the readings hold little of the ground, so there
// the check is its size, within a factor of 2: a factorisation that loses
// the ground's pivots ends the run, or returns a ground three to four
// times too resistive at a misfit near 1 % without a word.
const Case kCases[] = {
    // A sea cable at 5 m spacing under 0.5 m of sea water, exact geometric factor.
    {"SeaCableFiniteDifferences", Layout::bottomexact, 5.0, 0.2, 5, 0.5, false, 1.0f, 1.1},
    {"SeaCableFiniteElements", Layout::bottomexact, 5.0, 0.2, 5, 0.5, true, 1.0f, 1.1},
    // A river line at 2 m spacing under 0.12 m of fresh water, surface factor.
    {"RiverLineFiniteDifferences", Layout::bottomsurface, 2.0, 30, 300, 0.12, false, 1.0f, 1.1},
    {"RiverLineFiniteElements", Layout::bottomsurface, 2.0, 30, 300, 0.12, true, 1.0f, 1.1},
    // Sea water 0.1 m deep at 1 m spacing over ground of 250 ohm.m, surface factor.
    {"ThinWaterContrast1000FiniteDifferences", Layout::bottomsurface, 1.0, 0.25, 250, 0.1, false, 1.0f, 2.0},
    {"ThinWaterContrast1000FiniteElements", Layout::bottomsurface, 1.0, 0.25, 250, 0.1, true, 1.0f, 2.0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WaterFixtures : public BatchFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(WaterFixtures, ExactDataInvertToTheGroundUnderTheWater) {
  const Case& c = GetParam();
  const std::string data = home.file("water.dat"), results = home.file("water.inv");
  spit(data, waterdata::file(c.layout, Array::wenner, kElectrodes, c.spacing, kLevels, c.rhowater, c.rhoground,
                             c.depth));
  EXPECT_EQ(commandline("1\n" + job(c.name, data, results, c.fem ? "Yes" : "No", "", kIterations, "0.1")), 0)
      << hl::transcripttext();
  EXPECT_EQ(invset.usefem, c.fem ? 1 : 0) << "the road the job took";
  const resultsscan::Scan scan = resultsscan::scanfile(results);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_EQ(scan.iterations.size(), static_cast<size_t>(kIterations)) << hl::transcripttext();
  for (const resultsscan::Block& b : scan.iterations)
    for (float v : b.model[0]) ASSERT_TRUE(std::isfinite(v) && v > 0) << "iteration " << b.number << ": " << v;
  const resultsscan::Block& last = scan.iterations.back();
  ASSERT_FALSE(last.misfit.empty());
  EXPECT_LT(last.misfit[0], c.rms) << "RMS misfit, percent";
  const float middle = static_cast<float>((kElectrodes - 1) * c.spacing / 2);
  const std::vector<float> ground = groundunder(last, middle);
  ASSERT_FALSE(ground.empty());
  for (size_t l = 0; l < ground.size(); ++l) {
    const double ratio = ground[l] / c.rhoground;
    EXPECT_TRUE(ratio < c.factor && ratio > 1 / c.factor)
        << "layer " << l + 1 << ": " << ground[l] << " ohm.m for " << c.rhoground;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, WaterFixtures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frametest
