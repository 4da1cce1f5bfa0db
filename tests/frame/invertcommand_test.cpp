// The inversion command: the driver each kind of data set goes to, the topography preparation, the layout made once, and the results file recorded after the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forward/modelgeometry.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"

namespace frametest {
namespace {

TEST(SortedSetup, WorkArraysHoldAtLeast150EntriesPerSeries) {
  EXPECT_EQ(sortedsetupsize(120, 1), 150);
  EXPECT_EQ(sortedsetupsize(200, 1), 200);
  EXPECT_EQ(sortedsetupsize(120, 3), 450);
  EXPECT_EQ(sortedsetupsize(200, 2), 400);
}

// ---- the topography preparation ------------------------------------------------------------

// Kept copies of a straight slope z = 10 + 0.5 x with electrodes on it.
TopographyState slope() {
  TopographyState t;
  for (int i = 0; i < 5; ++i) {
    const float x = 4.0f * static_cast<float>(i);
    t.xtopo0.push_back(x);
    t.ztopo0.push_back(10.0f + 0.5f * x);
    t.xelec0.push_back(x);
    t.zelec0.push_back(10.0f + 0.5f * x);
  }
  t.ntopo0 = 5;
  return t;
}

class Topography : public CommandFixture {
 protected:
  SurveyData s;
  InversionSettings set;
  std::vector<float> ex, ez;  // the working electrode positions
  void SetUp() override {
    CommandFixture::SetUp();
    s.ntopo = 5;
    s.tflag = 1;
    set.toptrend = 1;  // least-squares line
  }
};

TEST_F(Topography, TrendIsRemovedFromTheKeptCopiesAtEveryInversion) {
  TopographyState t = slope();
  set.tcal = 4;
  preparetopography(s, set, t, ex, ez, w);
  const std::vector<float> first = ez;
  // A straight slope rotated onto its own trend lies flat at the origin's level.
  for (size_t i = 0; i < t.ztopow.size(); ++i) EXPECT_NEAR(t.ztopow[i], t.ztopow[0], 1e-4f) << i;
  EXPECT_NEAR(t.trendangle, std::atan(0.5f), 1e-5f);
  // The distance along the slope is kept by the rotation.
  EXPECT_NEAR(t.xtopow[4] - t.xtopow[0], std::hypot(16.0f, 8.0f), 1e-3f);
  EXPECT_EQ(set.usefem, 1);
  preparetopography(s, set, t, ex, ez, w);
  EXPECT_EQ(ez, first);  // never from already rotated values
  EXPECT_FLOAT_EQ(t.zelec0[4], 18.0f);
  EXPECT_TRUE(boxtexts().empty());
}

TEST_F(Topography, WaterOverTopographyIsModelledWithoutRotation) {
  TopographyState t = slope();
  s.wkflag = 1;
  set.tcal = 0;
  preparetopography(s, set, t, ex, ez, w);
  EXPECT_EQ(set.tcal, 3);
  EXPECT_EQ(set.usefem, 1);
  EXPECT_EQ(ez, t.zelec0);
  EXPECT_EQ(ex, t.xelec0);
  EXPECT_TRUE(boxtexts().empty());
}

TEST_F(Topography, DisabledModellingAsksAndEachAnswerIsKept) {
  for (int answer : {plat::kIdNo, plat::kIdYes}) {
    SCOPED_TRACE(answer);
    TopographyState t = slope();
    set.tcal = 0;
    set.usefem = 0;
    hl::cleartranscript();
    hl::answermessagebox(answer);
    preparetopography(s, set, t, ex, ez, w);
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quit batch routine?");
    EXPECT_EQ(boxes[0].text.substr(0, 33), "Your data set has topography but\n");
    if (answer == plat::kIdNo) {
      EXPECT_EQ(set.tcal, 0);
      EXPECT_EQ(set.usefem, 0);
      EXPECT_TRUE(ez.empty());
    } else {
      EXPECT_EQ(set.tcal, 2);
      EXPECT_EQ(set.usefem, 1);
      EXPECT_NEAR(t.trendangle, std::atan(0.5f), 1e-5f);
    }
  }
}

// ---- the driver dispatch ------------------------------------------------------------------------

class DriverDispatch : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    auto recorder = [this](const char* name) {
      return [this, name](InversionRun run) {
        called.push_back(name);
        if (run.resultfile) *run.resultfile = resultpath;
        return 1;
      };
    };
    inversiondrivers.kalvrn7 = recorder("kalvrn7");
    inversiondrivers.kalvrn8 = recorder("kalvrn8");
    inversiondrivers.deconsip = recorder("deconsip");
    inversiondrivers.deconbor4 = recorder("deconbor4");
    saved = survey.iptype;
  }
  void TearDown() override {
    inversiondrivers = InversionDrivers{};
    survey.iptype = saved;
    survey.sipform = 0;
    survey.cylflag = 0;
    survey.ntime = 1;
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }
  std::vector<std::string> called;
  std::string resultpath;
  int saved = 0;
};

TEST_F(DriverDispatch, EachKindOfDataSetGoesToItsDriver) {
  struct Case {
    const char* name;
    int iptype, ntime, sipform, cylflag, refmodel, boreflag;
    const char* driver;
  };
  const Case cases[] = {
      {"no IP values", 0, 1, 0, 0, 0, 0, "kalvrn7"},
      {"time-lapse without IP", 0, 3, 0, 0, 0, 0, "kalvrn7"},
      {"IP values", 1, 1, 0, 0, 0, 0, "kalvrn8"},
      {"time-lapse with IP values", 1, 3, 0, 0, 0, 0, "kalvrn7"},
      {"spectral IP", 1, 1, 2, 0, 0, 0, "deconsip"},
      {"cylinder", 0, 1, 0, 1, 0, 0, "deconsip"},
      {"reference model", 0, 1, 0, 0, 1, 0, "deconsip"},
      {"reference model with IP", 1, 1, 0, 0, 1, 0, "deconsip"},
      {"cross-borehole with IP", 1, 1, 0, 0, 0, 1, "deconbor4"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    survey.iptype = k.iptype;
    survey.ntime = k.ntime;
    survey.sipform = k.sipform;
    survey.cylflag = k.cylflag;
    invset.refmodel = k.refmodel;
    dataset.boreflag = k.boreflag;
    called.clear();
    dispatchdriver(w);
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], k.driver);
  }
}

TEST_F(DriverDispatch, ResultsFileBecomesTheRecentFileAndItsFolderTheOutputFolder) {
  mainframe.outputdir = "/earlier/";
  mainframe.recentfile = "/earlier/data.dat";
  mainframe.resultfile.clear();
  dispatchdriver(w);  // no results file given
  EXPECT_EQ(mainframe.outputdir, "/earlier/");
  EXPECT_EQ(mainframe.recentfile, "/earlier/data.dat");
  resultpath = "/survey/line 3/result.inv";
  dispatchdriver(w);
  EXPECT_EQ(mainframe.outputdir, "/survey/line 3/");
  EXPECT_EQ(mainframe.recentfile, resultpath);
}

TEST_F(DriverDispatch, InversionWithoutDataIsRefused) {
  mainframe.dataok = 0;
  mainframe.datacount = 0;
  command(501);
  EXPECT_TRUE(called.empty());
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "You must first read in a data file!");
}

}  // namespace
}  // namespace frametest
