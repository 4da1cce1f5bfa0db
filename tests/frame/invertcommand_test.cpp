// The inversion command: the driver each kind of data set goes to, the topography preparation, the layout made once, and the results file recorded after the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/ipconvert.h"
#include "data/pseudodepth.h"
#include "data/readertestutil.h"
#include "data/progress.h"
#include "forward/modelgeometry.h"
#include "forward/scmap.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "frame/sctransform.h"

namespace frametest {
namespace {

// The minimum is applied to one series before multiplying by the number of series: 120 is raised
// to 150 and three series then take 450, not 360. At 200 the minimum has no effect, so two series
// take 400.
TEST(SortedSetup, WorkArraysHoldAtLeast150EntriesPerSeries) {
  EXPECT_EQ(sortedsetupsize(120, 1), 150);
  EXPECT_EQ(sortedsetupsize(200, 1), 200);
  EXPECT_EQ(sortedsetupsize(120, 3), 450);
  EXPECT_EQ(sortedsetupsize(200, 2), 400);
}

// Pole-dipole readings of different geometry whose pseudodepths round to
// one value get levels of their own in the sorted set-up, as the reader
// gives them; the forward and reverse readings of one geometry share one.
class SortedLevelsTest : public CommandFixture {};

TEST_F(SortedLevelsTest, EachGeometryHasALevelOfItsOwn) {
  // Two geometries (a, n) of one rounded pseudodepth, from the depth table
  // (n in quarters with n a whole: the whole n factors give none).
  float table[kDoiBufferSize] = {};
  doitabpd(table);
  std::map<float, std::vector<std::pair<int, float>>> bydepth;
  // q counts n in quarters, so n runs from 1.0 to 15.0 for spacings of 1 to 8.
  for (int a = 1; a <= 8; ++a)
    for (int q = 4; q <= 60; ++q) {
      const float n = 0.25f * static_cast<float>(q);
      // Only pairs whose product a * n is a whole number stay. With a = 2 and q = 6, n is 1.5 and
      // 12 divides by 4, so the pair is kept; with a = 1 the same n is dropped.
      if ((q * a) % 4 != 0) continue;
      // The rounded depth is the key, so geometries that differ only beyond the rounding meet in
      // one group. As a is the outer loop, each group lists its geometries in ascending a, which
      // the later check that the smaller spacing comes first relies on.
      bydepth[round3(doifac(table, n) * static_cast<float>(a))].push_back({a, n});
    }
  std::vector<std::pair<int, float>> pair;
  // The map is walked from the shallowest depth, and pair.empty() keeps the first group with two
  // or more geometries from being overwritten by deeper ones.
  for (const auto& [depth, geometries] : bydepth)
    if (geometries.size() >= 2 && pair.empty()) pair.assign(geometries.begin(), geometries.begin() + 2);
  ASSERT_EQ(pair.size(), 2u);

  // Both geometries forward and reverse at five places each, interleaved.
  std::string data;
  int count = 0;
  // Five places, two geometries and two directions give 20 lines, hence 10 readings for each of
  // the two levels expected below. A negative n marks the reverse reading.
  for (int k = 0; k < 5; ++k)
    for (const auto& [a, n] : pair)
      for (const int sign : {1, -1}) {
        char line[64];
        std::snprintf(line, sizeof line, "%d.0,%d.0,%.2f,%.2f\n", 30 + k, a, static_cast<double>(sign * n),
                      50.0 + k + 3 * a + sign * n);
        data += line;
        ++count;
      }
  readertest::Reader r;
  ASSERT_EQ(r.text("Equal depths\n1.0\n6\n" + std::to_string(count) + "\n0\n0\n" + data + "0\n0\n0\n0\n0\n"), 1)
      << r.ui.dump();
  const SurveyData& s = r.s;
  // Without reverse readings in the data, the check that both directions share a level would pass
  // without testing anything.
  ASSERT_GT(s.nreverse, 0);

  SortedLevels lv;
  ASSERT_TRUE(sortedlevels(s, lv, w));
  ASSERT_EQ(lv.nlevels, 2);
  // Multisets compare the readings regardless of order but still count duplicates, so a reading
  // lost, doubled or altered by the sorting shows up.
  std::multiset<std::tuple<int, int, float>> sorted, read;
  // The levels lie one after another in the arrays of lv; start is the index of a level's first
  // reading and moves on by that level's count.
  int start = 0;
  for (int l = 0; l < lv.nlevels; ++l) {
    const int t = lv.counts[l];
    EXPECT_EQ(t, 10) << l;
    for (int q = 0; q < t; ++q) {
      const int i = start + q;
      EXPECT_EQ(lv.spac[i], lv.spac[start]) << i;
      // The sign of n is left out of the comparison because forward and reverse readings share the
      // level. The stored factors keep their sign, which the multiset comparison at the end
      // checks.
      EXPECT_EQ(std::fabs(lv.nfac[i]), std::fabs(lv.nfac[start])) << i;
      if (q > 0) {
        EXPECT_GE(lv.first[i], lv.first[i - 1]) << i;
      }
      sorted.insert({lv.first[i], lv.spac[i], lv.nfac[i]});
    }
    start += t;
  }
  EXPECT_EQ(lv.spac[0], pair[0].first);  // the smaller spacing first
  for (int i = 0; i < s.mdata; ++i) read.insert({s.firstelec[i], s.spacunits[i], s.nfac[i]});
  EXPECT_EQ(sorted, read);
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

// The working positions and the map are members, so repeated calls within one test write into the
// same objects and a result left by an earlier call can be noticed.
class Topography : public CommandFixture {
 protected:
  SurveyData s;
  InversionSettings set;
  std::vector<float> ex, ez;  // the working electrode positions
  ScMap map;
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
  preparetopography(s, set, t, ex, ez, map, w);
  const std::vector<float> first = ez;
  // A straight slope rotated onto its own trend lies flat at the origin's level.
  for (size_t i = 0; i < t.ztopow.size(); ++i) EXPECT_NEAR(t.ztopow[i], t.ztopow[0], 1e-4f) << i;
  EXPECT_NEAR(t.trendangle, std::atan(0.5f), 1e-5f);
  // The distance along the slope is kept by the rotation.
  EXPECT_NEAR(t.xtopow[4] - t.xtopow[0], std::hypot(16.0f, 8.0f), 1e-3f);
  EXPECT_EQ(set.usefem, 1);
  preparetopography(s, set, t, ex, ez, map, w);
  EXPECT_EQ(ez, first);  // never from already rotated values
  // The last electrode is at x = 16, so its kept elevation must still be 10 + 0.5 * 16 = 18 after
  // two calls.
  EXPECT_FLOAT_EQ(t.zelec0[4], 18.0f);
  EXPECT_TRUE(boxtexts().empty());
}

TEST_F(Topography, WaterOverTopographyIsModelledWithoutRotation) {
  TopographyState t = slope();
  s.wkflag = 1;
  set.tcal = 0;
  preparetopography(s, set, t, ex, ez, map, w);
  EXPECT_EQ(set.tcal, 3);
  EXPECT_EQ(set.usefem, 1);
  // Exact equality is meant here: the positions are copied without a rotation, although SetUp asks
  // for the least-squares trend.
  EXPECT_EQ(ez, t.zelec0);
  EXPECT_EQ(ex, t.xelec0);
  EXPECT_TRUE(boxtexts().empty());
}

TEST_F(Topography, DisabledModellingAsksAndEachAnswerIsKept) {
  // The order matters: ez is not cleared between the rounds, so the check that "No" leaves it
  // empty needs that answer to come first.
  for (int answer : {plat::kIdNo, plat::kIdYes}) {
    SCOPED_TRACE(answer);
    TopographyState t = slope();
    set.tcal = 0;
    set.usefem = 0;
    hl::cleartranscript();
    // The answer has to be waiting before the call, because the question is asked inside
    // preparetopography. Clearing the transcript beforehand lets each round count its own single
    // box.
    hl::answermessagebox(answer);
    preparetopography(s, set, t, ex, ez, map, w);
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quit batch routine?");
    // The 33 characters are the first line of the message with its line break; the rest of the
    // text is not checked.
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

// Kept copies of a hill of 13 points from x = 0 to 24, last point first as
// the topography set-up keeps them, with electrodes every 2 from x0 to x1.
TopographyState hill(float x0, float x1) {
  TopographyState t;
  for (int i = 12; i >= 0; --i) {
    const float x = 2.0f * static_cast<float>(i);
    t.xtopo0.push_back(x);
    // The bump is symmetric about x = 12, where the ground reaches 20 + 3 + 1.2 = 24.2. The term
    // 0.1 x tilts the whole hill, so there is a trend to remove.
    t.ztopo0.push_back(20.0f + 3.0f * std::exp(-0.02f * (x - 12.0f) * (x - 12.0f)) + 0.1f * x);
  }
  t.ntopo0 = 13;
  // The small margin keeps the electrode at x0 itself in the loop if the repeated subtraction
  // rounds slightly below it. From 22 down to 2 this gives 11 electrodes.
  for (float x = x1; x >= x0 - 1e-3f; x -= 2.0f) {
    t.xelec0.push_back(x);
    t.zelec0.push_back(20.0f + 3.0f * std::exp(-0.02f * (x - 12.0f) * (x - 12.0f)) + 0.1f * x);
  }
  return t;
}

TEST_F(Topography, SchwarzChristoffelMethodsMapTheElectrodesFirst) {
  for (int tcal : {5, 1}) {
    SCOPED_TRACE(tcal);
    TopographyState t = hill(2, 22);
    set.tcal = tcal;
    set.usefem = 0;
    preparetopography(s, set, t, ex, ez, map, w);
    EXPECT_EQ(set.tcal, tcal);
    EXPECT_EQ(set.usefem, 1);
    const int iss = static_cast<int>(t.xelec0.size());
    ASSERT_EQ(map.elec.size(), static_cast<size_t>(iss));
    ASSERT_EQ(map.elecnorm.size(), static_cast<size_t>(iss));
    EXPECT_FLOAT_EQ(map.elecnorm.front(), 0.0f);
    // The normalised positions run from 0 to the number of electrodes less one, here 10, so their
    // mean spacing is 1 although single gaps may differ.
    EXPECT_NEAR(map.elecnorm.back(), static_cast<float>(iss - 1), 1e-4f);
    // The map takes each electrode's transformed position back onto the
    // electrode on the trend-free ground.
    for (int i = 0; i < iss; ++i) {
      float z = 0;
      // invsc returns the x position and hands back the elevation through z, so one call checks
      // both coordinates.
      const float x = invsc(map.elec[static_cast<size_t>(i)], 0.0f, map.x.data(), map.wx.data(), map.wy.data(),
                            map.ang.data(), map.ax, map.ay, map.ntopo, z);
      EXPECT_NEAR(x, ex[static_cast<size_t>(i)], 0.05f) << i;
      EXPECT_NEAR(z, ez[static_cast<size_t>(i)], 0.05f) << i;
      if (i > 0) {
        EXPECT_GT(map.elecnorm[static_cast<size_t>(i)], map.elecnorm[static_cast<size_t>(i - 1)]);
      }
    }
    EXPECT_EQ(dataset.scelecx, map.elecnorm);
    EXPECT_TRUE(boxtexts().empty());
  }
  // Other methods take no map.
  TopographyState t = hill(2, 22);
  // The map is still filled from the loop above, so finding it empty afterwards shows that the
  // call clears an old map and does not merely skip building a new one.
  set.tcal = 4;
  preparetopography(s, set, t, ex, ez, map, w);
  EXPECT_TRUE(map.elec.empty());
  dataset = DataSetState{};
}

TEST_F(Topography, ElectrodeBeyondTheTopographyFallsBackToTheUniformGrid) {
  // The topography ends at x = 24, which leaves the electrodes at 26, 28 and 30 outside it.
  TopographyState t = hill(2, 30);
  set.tcal = 5;
  set.usefem = 0;
  preparetopography(s, set, t, ex, ez, map, w);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kScOutsideText);
  EXPECT_EQ(boxes[0].caption, "Error Message");
  EXPECT_EQ(set.tcal, 2);
  EXPECT_EQ(set.usefem, 1);
  EXPECT_TRUE(map.elec.empty());
  // The uniform grid still inverts with the trend removed from the kept copies.
  ASSERT_EQ(ez.size(), t.zelec0.size());
  EXPECT_NE(t.trendangle, 0.0f);
  dataset = DataSetState{};
}

// ---- the driver dispatch ------------------------------------------------------------------------

class DriverDispatch : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    auto recorder = [this](const char* name) {
      // The recorder reads resultpath when it is called, not when it is installed, so a test can
      // set the path after SetUp. It holds a pointer to the fixture and must not outlive it.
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
    // The recorders point to this fixture, so they are replaced before it is destroyed. The survey
    // and data set are shared with other tests and are put back for the same reason.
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
  // Rows with two properties show which one decides: IP values with three time series go to
  // kalvrn7, with a reference model to deconsip, and in boreholes to deconbor4.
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
  // resultpath is still empty here, so the driver hands back an empty name and the earlier folder
  // and file must stay.
  dispatchdriver(w);  // no results file given
  EXPECT_EQ(mainframe.outputdir, "/earlier/");
  EXPECT_EQ(mainframe.recentfile, "/earlier/data.dat");
  resultpath = "/survey/line 3/result.inv";
  dispatchdriver(w);
  EXPECT_EQ(mainframe.outputdir, "/survey/line 3/");
  EXPECT_EQ(mainframe.recentfile, resultpath);
}

TEST_F(DriverDispatch, OnlyTheSchwarzChristoffelMethodsReceiveTheMap) {
  const int iss = survey.iss;
  survey.iss = 4;
  // The map counts as belonging to the line when it has as many electrodes as survey.iss, here 4.
  // Raising iss to 5 further down makes the same map foreign, even for a method that uses one.
  dataset.scmap.elec.assign(4, 1.0f);
  const ScMap* seen = nullptr;
  inversiondrivers.kalvrn7 = [&seen](InversionRun run) {
    seen = run.scmap;
    return 1;
  };
  for (int tcal : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(tcal);
    invset.tcal = tcal;
    seen = nullptr;
    dispatchdriver(w);
    EXPECT_EQ(seen, tcal == 1 || tcal == 5 ? &dataset.scmap : nullptr);
  }
  // A map of another line is not handed over.
  survey.iss = 5;
  invset.tcal = 5;
  dispatchdriver(w);
  EXPECT_EQ(seen, nullptr);
  survey.iss = iss;
  invset.tcal = 0;
}

// The datum-count check of a borehole layout, the layout replaced by a
// recorder that lays out a given number of blocks.
TEST_F(DriverDispatch, BoreholeLayoutNeedsEnoughDatumPoints) {
  struct Case {
    const char* name;
    int allowmore, boremodel, nblocks, result;
    const char* box;  // nullptr: inverted
  };
  // Every case has 30 data. 40 blocks are too many unless allowmore is set, and 25 are few enough.
  // The last row would pass on both counts, so only the layout's nonzero result refuses it.
  const Case cases[] = {
      {"half-size model, too few data", 0, 1, 40, 0, "Insufficient number of datum\npoints for halfsize option!"},
      {"standard model, too few data", 0, 0, 40, 0, "Insufficient number of datum points!"},
      {"more blocks allowed", 1, 1, 40, 0, nullptr},
      {"enough data", 0, 0, 25, 0, nullptr},
      {"failed layout", 1, 0, 25, 1, "Insufficient number of datum points!"},
  };
  const SurveyData keptsurvey = survey;
  const ModelGeometry keptmodel = modelgeom;
  // The installed layout is kept because the recorder refers to local variables of this test and
  // must be gone when it returns.
  const BoreholeLayoutFn installedlayout = setmodelbor4hook;
  int layouts = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    setmodelbor4hook = [&k, &layouts](SurveyData&, int) {
      ++layouts;
      modelgeom.nblocks = k.nblocks;
      return k.result;
    };
    mainframe.dataok = 1;
    mainframe.datacount = survey.mdata = 30;
    survey.repstate = 0;
    dataset.boreflag = 1;
    invset.allowmore = k.allowmore;
    invset.boremodel = k.boremodel;
    called.clear();
    hl::cleartranscript();
    command(501);
    if (k.box) {
      EXPECT_TRUE(called.empty());
      EXPECT_EQ(boxtexts(), std::vector<std::string>{k.box});
      EXPECT_EQ(dataset.layoutstatus, 1);
      // A refusal also puts the model option back to 0, whereas an accepted layout leaves it as
      // set.
      EXPECT_EQ(invset.boremodel, 0);
    } else {
      EXPECT_EQ(called, std::vector<std::string>{"deconbor4"});
      EXPECT_TRUE(boxtexts().empty());
      EXPECT_EQ(invset.boremodel, k.boremodel);
    }
  }
  // Borehole data are laid out anew at every inversion.
  EXPECT_EQ(layouts, 5);
  setmodelbor4hook = installedlayout;
  survey = keptsurvey;
  modelgeom = keptmodel;
  invset.allowmore = 0;
  invset.boremodel = 0;
}

TEST_F(DriverDispatch, ANewInversionStartsWithoutTheLastOnesCompletionLine) {
  const SurveyData keptsurvey = survey;
  const ModelGeometry keptmodel = modelgeom;
  mainframe.dataok = 1;
  mainframe.datacount = survey.mdata = 30;
  survey.repstate = 0;
  survey.ntopo = 0;
  modelgeom.nblocks = 20;  // laid out before: no new layout
  std::string atstart;
  // The status is read inside the driver, since the text at that moment is what counts and not
  // what the command leaves afterwards.
  inversiondrivers.kalvrn7 = [&atstart](InversionRun) {
    atstart = currentstatustext();
    return 0;
  };
  showstatus("Inversion Completed");
  command(501);
  EXPECT_EQ(atstart, "Inversion status window");
  survey = keptsurvey;
  modelgeom = keptmodel;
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
