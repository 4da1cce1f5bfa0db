// The topography commands: refusals without topography and for cross-borehole data, the trend plot from the kept copies, and the Schwarz-Christoffel set-up of 543 with its two failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/survey.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "frame/topocommands.h"
#include "lsq/lsqtestutil.h"

namespace frametest {
namespace {

// Survey, topography and data-set state are globals that outlive a test, so the fixture saves or
// clears what its tests change. A test builds its ground with ground(), queues dialog answers,
// runs a command by number and then reads boxes, status lines and state.
class TopoCommands : public CommandFixture {
 protected:
  // The four survey fields are saved before the Wenner defaults overwrite them; saving later would
  // make TearDown restore the test's own values.
  void SetUp() override {
    CommandFixture::SetUp();
    keep.earray = survey.earray;
    keep.ntopo = survey.ntopo;
    keep.iss = survey.iss;
    keep.unitspac = survey.unitspac;
    survey.earray = kWenner;
    survey.unitspac = 1.0f;
  }
  // The saved fields go back, while the electrode count and the topography and data-set state are
  // reset to empty, so kept copies from one test cannot reach the next.
  void TearDown() override {
    survey.earray = keep.earray;
    survey.ntopo = keep.ntopo;
    survey.iss = keep.iss;
    survey.unitspac = keep.unitspac;
    survey.nsurfelec = 0;
    topostate = TopographyState{};
    dataset = DataSetState{};
    dataset.scmap = ScMap{};
    CommandFixture::TearDown();
  }
  // Kept copies of a ground z(x) with points every 2 m from 0 to 2 (n - 1)
  // and electrodes at the given x, both stored last first as the set-up
  // keeps them.
  template <class Ground>
  void ground(int n, const std::vector<float>& elec, Ground z) {
    TopographyState& t = topostate;
    t = TopographyState{};
    // Counting down stores the far end first: n = 12 gives x = 22, 20, ..., 0.
    for (int i = n - 1; i >= 0; --i) {
      const float x = 2.0f * static_cast<float>(i);
      t.xtopo0.push_back(x);
      t.ztopo0.push_back(z(x));
    }
    t.ntopo0 = n;
    // The index is unsigned, so it is tested before it is decremented: the body sees size - 1 down
    // to 0, and an empty list makes no pass.
    for (size_t i = elec.size(); i-- > 0;) {
      t.xelec0.push_back(elec[i]);
      t.zelec0.push_back(z(elec[i]));
    }
    // These counts must agree with the lengths of the vectors filled above.
    survey.ntopo = n;
    survey.iss = static_cast<int>(elec.size());
  }
  // For example, electrodes(10, 1, 2) gives 1, 3, ..., 19, which lies inside the 0 to 22 m of a
  // 12-point ground.
  static std::vector<float> electrodes(int iss, float first, float step) {
    std::vector<float> e;
    for (int i = 0; i < iss; ++i) e.push_back(first + step * static_cast<float>(i));
    return e;
  }
  static std::vector<std::string> statuslines() { return hl::texts(plat::EventKind::status); }
  // Compares whole status lines; a line that merely contains the text does not count.
  static bool said(const std::string& text) {
    for (const std::string& s : statuslines())
      if (s == text) return true;
    return false;
  }
  // With no clicks the dialog is accepted as it opens; otherwise the listed controls are clicked
  // before OK.
  static plat::DialogAnswer ok(std::vector<int> clicks = {}) {
    plat::DialogAnswer a;
    a.clicks = std::move(clicks);
    a.press = plat::kIdOk;
    return a;
  }

  struct {
    int earray, ntopo, iss;
    float unitspac;
  } keep{};
  lsqtest::SettingsGuard guard;
};

// The two refusals differ only in where the line breaks, and boxes are compared exactly, so 541
// needs its own text.
constexpr const char* kNoTopography = "Hello! This data set does not have\ntopography information.";
constexpr const char* kNoTopography541 = "Hello! This data set does not\nhave topography information.";
constexpr const char* kNotBorehole = "Hello, this option is not relevant\nfor cross-borehole data.";

TEST_F(TopoCommands, RefusalsWithoutTopographyAndForCrossBoreholeData) {
  struct Case {
    int id, earray, ntopo;
    const char* text;
  };
  // One topography point counts as none. The cross-borehole rows have 12 points, so their refusal
  // can come only from the array type.
  const Case cases[] = {
      {523, kWenner, 1, kNoTopography},  {543, kWenner, 1, kNoTopography},
      {541, kWenner, 1, kNoTopography541}, {541, kCrossBorehole, 12, kNotBorehole},
      {543, kCrossBorehole, 12, kNotBorehole},
  };
  for (const Case& k : cases) {
    // Packs both inputs into one number: command 543 shows as 54300 plus the array number.
    SCOPED_TRACE(k.id * 100 + k.earray);
    survey.earray = k.earray;
    survey.ntopo = k.ntopo;
    hl::cleartranscript();
    command(k.id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{k.text});
    EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
    // A refused command is still recorded as the last one.
    EXPECT_EQ(mainframe.lastcmd, k.id);
  }
  // 543 hides the Status window it showed.
  EXPECT_FALSE(plat::iswindowvisible(statuswnd.wnd));
}

TEST_F(TopoCommands, CrossBoreholeDataShowTheSurfaceElectrodesWithoutATrend) {
  survey.earray = kCrossBorehole;
  // Only the first six entries count; the two trailing zeros pad the arrays.
  survey.nsurfelec = 6;
  survey.xsurf = {0, 2, 4, 6, 8, 10, 0, 0};
  survey.zsurf = {5, 6, 7, 6, 5, 4, 0, 0};
  // Starts at 1 so that the 0 expected below proves the command switched the trend off.
  invset.toptrend = 1;
  command(523);
  EXPECT_EQ(invset.toptrend, 0);
  EXPECT_GT(drawnpixels(), 100);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
}

TEST_F(TopoCommands, RepeatedTrendPlotsStartFromTheKeptCopies) {
  ground(12, electrodes(10, 1, 2), [](float x) { return 10.0f + 0.5f * x; });
  // Snapshot taken before the first plot, to show that neither run alters the kept copies.
  const TopographyState kept = topostate;
  invset.toptrend = 1;
  command(523);
  const std::vector<float> first = topostate.ztopow;
  // A straight slope lies flat once its least-squares line is removed.
  for (float z : first) EXPECT_NEAR(z, first[0], 1e-3f);
  // The angle is in radians: a slope of 0.5 gives about 0.4636.
  EXPECT_NEAR(topostate.trendangle, std::atan(0.5f), 1e-5f);
  EXPECT_GT(drawnpixels(), 100);
  command(523);
  // Exact equality is intended: the second run repeats the same arithmetic on the same kept
  // heights.
  EXPECT_EQ(topostate.ztopow, first);
  EXPECT_EQ(topostate.ztopo0, kept.ztopo0);
  EXPECT_EQ(topostate.xelec0, kept.xelec0);
  EXPECT_EQ(dataset.eleczw.size(), kept.zelec0.size());
}

TEST_F(TopoCommands, FlatGroundMapsTheElectrodesToTheirNumbers) {
  // Electrodes every 2 m from 1 m on over flat ground: along the transformed
  // surface they lie at 0, 1, ..., iss - 1.
  ground(12, electrodes(10, 1, 2), [](float) { return 0.0f; });
  // Both values differ from those expected afterwards, so the test sees the command change them.
  invset.tcal = 4;
  invset.usefem = 0;
  hl::answerdialog("TopoDiaBox", ok({1500}));  // no topographic modelling
  command(543);
  EXPECT_EQ(invset.tcal, 0);
  EXPECT_EQ(invset.usefem, 1);
  ASSERT_EQ(dataset.scelecx.size(), 10u);
  // Electrode i stands at 1 + 2i m, so the one at 19 m must map to 9.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(dataset.scelecx[static_cast<size_t>(i)], i, 2e-3f) << i;
  EXPECT_EQ(dataset.scmap.elecnorm, dataset.scelecx);
  EXPECT_TRUE(said("Topographic calculations with S-C trans. completed!"));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_FALSE(plat::iswindowvisible(statuswnd.wnd));
}

TEST_F(TopoCommands, TheTwoFailuresOfTheTransformation) {
  // An electrode beyond the last topography point.
  ground(8, electrodes(8, 1, 2), [](float x) { return 0.1f * x; });
  // Index 0 is the last electrode because the copies are stored last first; the ground ends at 14
  // m.
  topostate.xelec0[0] = 30.0f;  // the last electrode
  invset.tcal = 1;
  hl::answerdialog("TopoDiaBox", ok());
  command(543);
  ASSERT_EQ(boxtexts().size(), 1u) << hl::transcripttext();
  // Finding the text at position 0 checks only how the message begins.
  EXPECT_EQ(boxtexts()[0].rfind("The first or last (or both) electrode(s)\n", 0), 0u);
  EXPECT_EQ(invset.tcal, 0);

  // Two electrodes at one place: the positions do not increase.
  ground(8, {1, 3, 5, 5, 9, 11}, [](float x) { return 0.1f * x; });
  // Starting from 5 tells this failure's result, 2, from the 0 that the first failure leaves.
  invset.tcal = 5;
  invset.usefem = 0;
  // Without this the box of the first failure would still be counted below.
  hl::cleartranscript();
  hl::answerdialog("TopoDiaBox", ok());
  command(543);
  ASSERT_EQ(boxtexts().size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxtexts()[0].rfind("There was an error in calculating the topographic factors", 0), 0u);
  EXPECT_EQ(invset.tcal, 2);
  EXPECT_EQ(invset.usefem, 0);
}

TEST_F(TopoCommands, TrendChoiceGoesOnIntoTheModellingSetUpWhenItIsOn) {
  ground(12, electrodes(10, 1, 2), [](float x) { return 10.0f + 0.5f * x; });
  // tcal 0: the trend chosen is only plotted.
  invset.tcal = 0;
  invset.toptrend = 1;
  hl::answerdialog("StopoDiaBox", ok({2832}));
  command(541);
  EXPECT_EQ(invset.toptrend, 2);
  EXPECT_EQ(msgline1, "Least-squares straight line is removed.");
  EXPECT_TRUE(boxtexts().empty());
  // Still 541, so the modelling set-up was not entered.
  EXPECT_EQ(mainframe.lastcmd, 541);

  // tcal 4: the notice, then 543 with its dialog and the distorted grid.
  invset.tcal = 4;
  hl::cleartranscript();
  // Both answers are queued beforehand because the single command 541 opens the two dialogs in
  // turn.
  hl::answerdialog("StopoDiaBox", ok());
  hl::answerdialog("TopoDiaBox", ok());
  command(541);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"The program will now recalculate the\ntopographic modelling parameters."});
  std::vector<std::string> dialogs;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::dialog)) dialogs.push_back(e.caption);
  EXPECT_EQ(dialogs, (std::vector<std::string>{"StopoDiaBox", "TopoDiaBox"}));
  EXPECT_TRUE(said("Topographic modelling calculations completed!"));
  EXPECT_EQ(invset.usefem, 1);
  // The last command is now 543, unlike in the plot-only half above.
  EXPECT_EQ(mainframe.lastcmd, 543);
}

}  // namespace
}  // namespace frametest
