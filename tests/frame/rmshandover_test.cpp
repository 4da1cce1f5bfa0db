// Command 1131 of the Display Sections Window through the headless backend: its two refusals, the misfits of the series shown handed to the statistics window it opens, a second 1131 while that window is open, and the misfit where the logarithm has no value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dataedit/statrmswindow.h"
#include "display/displaystate.h"
#include "display/rmshandover.h"
#include "frame/displayfixture.h"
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
