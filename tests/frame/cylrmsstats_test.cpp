// Command 1131 of the Cylindrical Sections Window through the headless backend: its refusals, the misfits of the chosen iteration handed to the statistics window it opens (once), and a trimmed data set kept there saved by the window's next paint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "data/readertestutil.h"
#include "dataedit/statrmswindow.h"
#include "display/rmshandover.h"
#include "frame/cylwindowfixture.h"
#include "state/mainframe.h"
#include "state/rmsflags.h"

namespace frametest {
namespace {

const char* const kNoCalculated =
    "Hello, there are no calculated apparent\nresistivity values to generate the error analysis!";
const char* const kNoData = "Hello, you must first read in a data\nfile with the inversion results!";

// The Wenner line's data in write order: first electrode e = 1..8, spacing a = 1..3.
std::pair<int, int> datum(size_t i) { return {static_cast<int>(i / 3) + 1, static_cast<int>(i % 3) + 1}; }

class CylRmsStatsTest : public CylWindowFixture {
 protected:
  void TearDown() override {
    if (plat::Window s = plat::findwindow("StatRmsWindow")) plat::destroywindow(s);
    statmisfit = nullptr;
    statcount = 0;
    keepflags.clear();
    CylWindowFixture::TearDown();
  }
  // A Wenner results file of two iterations whose calculated values are
  // those of the fixture times scale[i]; the window opened on it.
  plat::Window openwenner(const std::vector<float>& scale) {
    const std::string path = home.file("line.inv");
    WennerResults r;
    r.calcscale = scale;
    r.write(path, 2);
    const plat::Window d = openon(path);
    hl::cleartranscript();
    return d;
  }
  static void rmscommand(plat::Window d) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(kCmdRmsStatistics, 0), 0);
    hl::dispatchpending();
  }
};

TEST_F(CylRmsStatsTest, RefusesWithoutDataOrIterations) {
  // Nothing read: the data message.
  plat::Window d = open();
  hl::cleartranscript();
  rmscommand(d);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kNoData});
  plat::destroywindow(d);

  // Data without iterations: the calculated-values message.
  const std::string path = home.file("data.inv");
  WennerResults r;
  r.write(path, 0);
  d = openon(path);
  ASSERT_EQ(cylwin.res.mdata, 24);
  ASSERT_EQ(cylwin.res.nitfile, 0);
  hl::cleartranscript();
  rmscommand(d);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kNoCalculated);
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_EQ(plat::findwindow("StatRmsWindow"), nullptr);
  EXPECT_EQ(rmswinopen, 0);
  EXPECT_NE(cylwin.curcmd, kCmdRmsStatistics);
}

TEST_F(CylRmsStatsTest, HandsTheMisfitsOfTheChosenIterationAndOpensTheWindowOnce) {
  // One calculated value 0: its misfit is the relative difference, 2.
  std::vector<float> scale(24, 1.0f);
  scale[5] = 0.0f;
  const plat::Window d = openwenner(scale);
  mainframe.splicekept = 1;
  chooseiteration(1);
  rmscommand(d);
  EXPECT_EQ(hl::pendinganswers(), 0) << "the iteration was not asked for";
  const plat::Window s = plat::findwindow("StatRmsWindow");
  ASSERT_NE(s, nullptr) << hl::transcripttext();
  EXPECT_EQ(plat::windowtext(s), std::string(kProgramTitle) + "- RMS Error Analysis Window");
  EXPECT_EQ(plat::getparent(s), d);
  EXPECT_EQ(cylwin.curcmd, kCmdRmsStatistics);
  EXPECT_EQ(cylwin.itershown, 1);
  EXPECT_EQ(mainframe.splicekept, 0);
  EXPECT_EQ(rmswinopen, 1);
  ASSERT_EQ(statcount, 24);
  EXPECT_STREQ(stattitle, cylwin.plottitle);
  // Iteration 1 calculates 1.01 x the measured value: |ln(1 / 1.01)|.
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < statcount; ++i) {
    const size_t at = static_cast<size_t>(i);
    const std::pair<int, int> ea{cylwin.res.datpos[at], cylwin.res.datspac[at]};
    seen.insert(ea);
    const float want = ea == datum(5) ? 2.0f : std::log(1.01f);
    EXPECT_NEAR(statmisfit[i], want, 2e-4f) << ea.first << " " << ea.second;
  }
  EXPECT_EQ(seen.size(), 24u);

  // A second 1131 while it is open: nothing, not even the iteration question.
  hl::cleartranscript();
  rmscommand(d);
  EXPECT_TRUE(boxtexts().empty());
  EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
  EXPECT_EQ(plat::findwindow("StatRmsWindow"), s);
  plat::destroywindow(s);
  EXPECT_EQ(rmswinopen, 0);
}

TEST_F(CylRmsStatsTest, ATrimKeptInTheStatisticsWindowEndsInTheSaveDialog) {
  // Misfits spread from 0 to about 1.475, so that bins are 5 % wide.
  std::vector<float> scale(24);
  for (size_t i = 0; i < 24; ++i) scale[i] = std::exp(-0.065f * static_cast<float>(i));
  const plat::Window d = openwenner(scale);
  chooseiteration(2);
  rmscommand(d);
  const plat::Window s = plat::findwindow("StatRmsWindow");
  ASSERT_NE(s, nullptr) << hl::transcripttext();
  for (int k = 0; k < 3; ++k) hl::presskey(plat::kKeyLeft);
  hl::dispatchpending();
  hl::answermessagebox(plat::kIdYes);
  const std::string out = home.file("trimmed.dat");
  std::remove(out.c_str());
  hl::answerfiledialog(out);
  hl::cleartranscript();
  // Leaving the statistics window is enough: the save dialog follows without
  // anything else happening to this window.
  plat::sendmessage(s, plat::kMsgCommand, plat::makewparam(kCmdStatExit, 0), 0);
  hl::dispatchpending();
  ASSERT_FALSE(plat::iswindow(s));
  std::vector<std::string> dialogs;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::filedialog)) dialogs.push_back(e.caption);
  EXPECT_EQ(dialogs, std::vector<std::string>{"Output edited data file"}) << hl::transcripttext();
  EXPECT_EQ(saveedited, 0);

  // Three moves left of the start: the cutoff is the upper edge of bar 28, 28 x 5 %.
  std::set<std::pair<int, int>> kept;
  for (size_t i = 0; i < 24; ++i) {
    const double misfit = std::fabs(std::log(1.0 / (1.02 * double{scale[i]})));
    if (misfit <= 28 * 0.05) kept.insert(datum(i));
  }
  ASSERT_EQ(kept.size(), 22u);

  readertest::Reader in;
  ASSERT_EQ(in.file(out), 1) << in.ui.dump();
  ASSERT_EQ(in.s.mdata, 22);
  std::set<std::pair<int, int>> got;
  for (size_t i = 0; i < 22; ++i) {
    const std::pair<int, int> ea{in.s.firstelec[i], in.s.spacunits[i]};
    got.insert(ea);
    EXPECT_NEAR(in.s.ares[i], WennerResults::measured(ea.first, ea.second), 0.01) << ea.first << " " << ea.second;
  }
  EXPECT_EQ(got, kept);
}

}  // namespace
}  // namespace frametest
