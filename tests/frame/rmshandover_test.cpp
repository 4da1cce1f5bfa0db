// Command 1131 of the Display Sections Window through the headless backend: its two refusals, the misfits of the series shown handed to the statistics window it opens, a second 1131 while that window is open, the save of the set trimmed there at the next paint, and the misfit where the logarithm has no value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/readertestutil.h"
#include "dataedit/statrmswindow.h"
#include "display/displaystate.h"
#include "display/rmshandover.h"
#include "frame/displayfixture.h"
#include "frame/editedfile.h"
#include "platform/system.h"
#include "state/rmsflags.h"

namespace frametest {
namespace {

const char* const kNoCalculated =
    "Hello, there are no calculated apparent\nresistivity values to generate the error analysis!";
const char* const kNoData = "Hello, you must first read in a data\nfile with the inversion results!";

class RmsHandOverTest : public DisplayWindowFixture {
 protected:
  void TearDown() override {
    DisplayWindowFixture::TearDown();
    statmisfit = nullptr;
    statcount = 0;
    keepflags.clear();
  }
  // The window after its first paint, with a clean transcript.
  plat::Window openread() {
    const plat::Window d = open();
    hl::cleartranscript();
    return d;
  }
};

TEST_F(RmsHandOverTest, RefusesWithoutCalculatedValuesOrData) {
  // Nothing read: the second message.
  plat::Window d = openread();
  windowcommand(d, kCmdRmsStatistics);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kNoData});
  EXPECT_EQ(plat::findwindow("StatRmsWindow"), nullptr);
  plat::destroywindow(d);

  // A data-only results file: the first.
  readitest::WrittenRun run;
  mainframe.recentfile = writerun(run, readitest::wennerline(), 0);
  d = openread();
  ASSERT_EQ(displaywin.mdata, 24);
  ASSERT_EQ(displaywin.niter, 0);
  windowcommand(d, kCmdRmsStatistics);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kNoCalculated);
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_TRUE(hl::entries(plat::EventKind::beep).empty());
  EXPECT_EQ(plat::findwindow("StatRmsWindow"), nullptr);
  EXPECT_EQ(rmswinopen, 0);
}

TEST_F(RmsHandOverTest, HandsTheMisfitsOfTheSeriesShownAndOpensTheWindowOnce) {
  readitest::WrittenRun run;
  mainframe.recentfile = writerun(run, readitest::timelapseline());
  const plat::Window d = openread();
  ASSERT_EQ(displaywin.ntimes, 3);
  displaywin.tindex = 2;  // the third series is shown
  mainframe.splicekept = 1;
  windowcommand(d, kCmdRmsStatistics);
  const plat::Window s = plat::findwindow("StatRmsWindow");
  ASSERT_NE(s, nullptr) << hl::transcripttext();
  EXPECT_EQ(plat::windowtext(s), std::string(kProgramTitle) + "- RMS Error Analysis Window");
  EXPECT_EQ(plat::getparent(s), d);
  EXPECT_EQ(displaywin.hstat, s);
  EXPECT_EQ(displaywin.curcmd, kCmdRmsStatistics);
  EXPECT_EQ(displaywin.iteration, 2);
  EXPECT_EQ(mainframe.splicekept, 0);
  EXPECT_EQ(rmswinopen, 1);
  // Calculated = measured x factor(2, 2) in every datum of the third series.
  ASSERT_EQ(statcount, 24);
  const float want = static_cast<float>(std::fabs(std::log(1.0 / readitest::WrittenRun::factor(2, 2))));
  for (int i = 0; i < statcount; ++i) EXPECT_NEAR(statmisfit[i], want, 2e-4f) << i;
  EXPECT_STREQ(stattitle, displaywin.titleline);
  EXPECT_EQ(keepflags, std::vector<int>(24, 1));
  // The window draws them: 5.8 percent lies in the third bar, 4 to 6 percent.
  EXPECT_EQ(statrmsstate()->srcount[2], 24);

  // A second 1131 while it is open: nothing.
  hl::cleartranscript();
  windowcommand(d, kCmdRmsStatistics);
  EXPECT_TRUE(boxtexts().empty());
  EXPECT_EQ(plat::findwindow("StatRmsWindow"), s);
  EXPECT_EQ(displaywin.hstat, s);
  plat::destroywindow(s);
  EXPECT_EQ(rmswinopen, 0);
  EXPECT_EQ(displaywin.hstat, nullptr);
}

TEST_F(RmsHandOverTest, AKeptTrimmedSetIsSavedAtTheNextPaintInTheCurrentFolder) {
  // Every datum of the Wenner line by (first electrode, spacing), with its
  // measured value as the line's text gives it.
  std::map<std::pair<int, int>, float> line;
  for (int a = 1, i = 0; a <= 3; ++a)
    for (int e = 1; e <= 14 - 3 * a; ++e, ++i) line[{e, a}] = 100.0f + 2.0f * static_cast<float>(i);
  readitest::WrittenRun run;
  mainframe.recentfile = writerun(run);
  // The dialog opens in the current folder, made here one the window knows
  // nothing else of.
  struct Restore {
    std::string before = plat::currentfolder();
    ~Restore() { plat::setcurrentfolder(before.c_str()); }
  } restore;
  const std::string cwd = home.file("cwd");
  ASSERT_TRUE(plat::createfolder(cwd.c_str()));
  ASSERT_TRUE(plat::setcurrentfolder(cwd.c_str()));
  const std::string out = cwd + "/edited.dat";
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen);
    const plat::Window d = openread();
    ASSERT_EQ(displaywin.mdata, 24);
    // Four gross outliers (measured e^4 times too high) go beyond the last
    // bar edge, 3.0, and are the ones one Left press leaves out.
    std::map<std::pair<int, int>, float> kept = line;
    for (int i = 3; i < 24; i += 6) {
      const size_t at = static_cast<size_t>(i);
      displaywin.obsres[at] *= std::exp(4.0f);
      ASSERT_EQ(kept.erase({displaywin.ielec1[at], displaywin.ispac[at]}), 1u);
    }
    windowcommand(d, kCmdRmsStatistics);
    const plat::Window s = plat::findwindow("StatRmsWindow");
    ASSERT_NE(s, nullptr) << hl::transcripttext();
    hl::presskey(plat::kKeyLeft);
    hl::dispatchpending();
    std::remove(out.c_str());
    hl::answermessagebox(plat::kIdYes);
    if (chosen) hl::answerfiledialog("edited.dat");
    else hl::cancelfiledialog();
    hl::cleartranscript();
    plat::sendmessage(s, plat::kMsgCommand, plat::makewparam(kCmdStatExit, 0), 0);
    ASSERT_FALSE(plat::iswindow(s));
    hl::dispatchpending();  // nothing but the close of the statistics window brings the save
    const auto dialogs = hl::entries(plat::EventKind::filedialog);
    ASSERT_EQ(dialogs.size(), 1u) << hl::transcripttext();
    EXPECT_EQ(dialogs[0].caption, "Output edited data file");
    EXPECT_EQ(dialogs[0].flags, 1u);  // a save dialog
    EXPECT_EQ(saveedited, 0);
    EXPECT_EQ(displaywin.curcmd, 0);
    if (!chosen) {
      EXPECT_FALSE(plat::fileexists(out.c_str()));
    } else {
      expectkeptfile(out, kept);
      readertest::Reader in;
      ASSERT_EQ(in.file(out), 1);
      EXPECT_FLOAT_EQ(in.s.unitspac, 2.0f);
      EXPECT_FLOAT_EQ(in.s.xfirst, 10.0f);
      // A second paint asks nothing more.
      hl::cleartranscript();
      plat::invalidaterect(d, nullptr, false);
      hl::dispatchpending();
      EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty());
    }
    plat::destroywindow(d);
  }
}

TEST(RmsHandOverMisfit, LogarithmWhereItHasAValueElseTheRelativeDifference) {
  struct Case {
    float m, c, want;
  };
  const Case cases[] = {
      {100.0f, 100.0f * std::exp(0.5f), 0.5f},
      {50.0f, 25.0f, std::log(2.0f)},
      {-5.0f, 5.0f, 2.0f},              // 2 x 10 / 10
      {-4.0f, -2.0f, 2.0f / 3.0f},      // a finite logarithm, but of negative values
      {0.0f, 3.0f, 2.0f},
      {10.0f, 0.0f, 2.0f},
      {0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(statmisfitof(c.m, c.c), c.want, 1e-6f) << c.m << " " << c.c;
}

}  // namespace
}  // namespace frametest
