// The RMS error statistics window through the headless backend: bins, bar widths and ticks worked out by hand, the first drawing's texts, the selection line and the keep flags it sets, leaving with and without the trim question, the instructions and a failed allocation of the window's buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/progress.h"
#include "dataedit/statrmswindow.h"
#include "frame/commandfixture.h"
#include "platform/menu.h"
#include "state/rmsflags.h"

namespace frametest {
namespace {

class StatRmsWindowTest : public CommandFixture {
 protected:
  void TearDown() override {
    statmisfit = nullptr;
    statcount = 0;
    stattitle = "";
    keepflags.clear();
    saveedited = 0;
    CommandFixture::TearDown();
  }
  // The window as an opener makes it; the keep flags start at 0 so that the
  // window's own setting shows.
  plat::Window open(const std::vector<float>& misfit) {
    misfits = misfit;
    statmisfit = misfits.data();
    statcount = static_cast<int>(misfits.size());
    stattitle = "Line 7 misfits";
    keepflags.assign(misfits.size(), 0);
    plat::Window p = openstatrmswindow(w);
    hl::dispatchpending();
    return p;
  }
  void key(unsigned k, int times = 1) {
    for (int i = 0; i < times; ++i) hl::presskey(k);
    hl::dispatchpending();
  }
  static std::vector<plat::TranscriptEntry> textson(plat::Window p) {
    std::vector<plat::TranscriptEntry> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == p) out.push_back(e);
    return out;
  }
  static bool drew(plat::Window p, const std::string& text) {
    for (const plat::TranscriptEntry& e : textson(p))
      if (e.text == text) return true;
    return false;
  }
  // The labels of the percentage scale: numbers drawn left of the vertical axis.
  static std::vector<std::string> ticklabels(plat::Window p) {
    const int x0 = 20 * statrmsstate()->charw;
    std::vector<std::string> out;
    for (const plat::TranscriptEntry& e : textson(p))
      if (e.x < x0 && !e.text.empty() && e.text.find_first_not_of("0123456789") == std::string::npos)
        out.push_back(e.text);
    return out;
  }
  std::vector<float> misfits;
};

// Misfits 0.011 apart from 0 to 0.429: bins of 2 percent, one to three points each.
std::vector<float> spread() {
  std::vector<float> m;
  for (int i = 0; i < 40; ++i) m.push_back(0.011f * static_cast<float>(i));
  return m;
}

TEST(StatRmsBins, WidthFollowsTheLargestMisfitAndEdgesCountInTheLowerBin) {
  struct Case {
    std::vector<float> misfit;
    int pct;
    std::vector<std::pair<int, int>> counts;  // (bin, count); every other bin 0
  };
  // Upper edges as the chart makes them: width times bin number, in float.
  const float e5x3 = 0.05f * 3.0f, e10x3 = 0.1f * 3.0f;
  const Case cases[] = {
      {{0.0f, 0.02f, 0.49f}, 2, {{0, 2}, {24, 1}}},            // 0.49 lies in (0.48, 0.50]
      {{0.5f, e5x3, 0.151f}, 5, {{2, 1}, {3, 1}, {9, 1}}},      // 0.5 is the upper edge of bin 9
      {{1.49f}, 5, {{29, 1}}},                                  // (1.45, 1.50]
      {{1.5f, e10x3, 0.0f}, 10, {{0, 1}, {2, 1}, {14, 1}}},     // 1.5 is the upper edge of bin 14
      {{3.5f, 3.05f, 2.95f, 9.0f}, 10, {{29, 1}, {30, 3}}},     // above 30 widths: the last bin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misfit.front());
    StatRmsState st;
    ASSERT_TRUE(st.srbins.allocate(kStatBins + 1) && st.srcount.allocate(kStatBins));
    statrmsbins(st, c.misfit.data(), static_cast<int>(c.misfit.size()));
    EXPECT_EQ(st.srpct, c.pct);
    std::vector<int> want(kStatBins, 0);
    for (auto [bin, n] : c.counts) want[static_cast<size_t>(bin)] = n;
    EXPECT_EQ(std::vector<int>(st.srcount.data(), st.srcount.data() + kStatBins), want);
    EXPECT_FLOAT_EQ(st.srbins[1], static_cast<float>(c.pct) / 100.0f);
  }
}

TEST_F(StatRmsWindowTest, BarsAreTwelvePixelsWideAtSixHundredAndTenAtFiveHundred) {
  const plat::Window p = open(spread());
  StatRmsState& st = *statrmsstate();
  const plat::Colour bar = dispset.colourtable[28] & 0xFFFFFF;
  for (auto [chart, width] : {std::pair{600, 12}, std::pair{500, 10}}) {
    SCOPED_TRACE(chart);
    clearpaint(p);
    st.clientw = 20 * st.charw + chart;
    plat::Dc dc = plat::getdc(p);
    plotstatrms("", st, 0, dc);
    plat::releasedc(p, dc);
    // Pixels of the bar colour along a row just above the baseline, in the first bar.
    const int y0 = st.clienth < 700 ? st.clienth * 2 / 3 + st.charh + st.charh / 2 : 3 * st.charh + st.clienth * 2 / 3;
    int n = 0;
    for (int x = st.srbarx[0] - 2; x < st.srbarx[1]; ++x) n += hl::pixel(p, x, y0 - 2) == bar;
    EXPECT_EQ(n, width - 2);  // the outline takes one pixel each side
    EXPECT_EQ(st.srstep, 3 * width / 2);
    EXPECT_EQ(st.srbarx[0], 20 * st.charw + width / 2);
  }
}

TEST_F(StatRmsWindowTest, TickStepsFollowTheLargestBar) {
  // N = 16, M = 3: 3 > 16/8 only, steps of 2 percent; 3/16 = 0.1875 holds 9 of them.
  std::vector<float> sixteen(3, 0.01f);
  for (int k = 1; k <= 13; ++k) sixteen.push_back(0.02f * static_cast<float>(k) + 0.01f);
  struct Case {
    std::vector<float> misfit;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      // All points in one bin: F = 1, t = 0.1 and floor(1 / 0.1f) is 9.
      {std::vector<float>(4, 0.01f), {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}},
      // N = 5, M = 3: 3 > 5/2, so steps of 10 up to 60.
      {{0.01f, 0.01f, 0.01f, 0.3f, 0.3f}, {"0", "10", "20", "30", "40", "50", "60"}},
      {sixteen, {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misfit.size());
    hl::cleartranscript();
    const plat::Window p = open(c.misfit);
    EXPECT_EQ(ticklabels(p), c.labels);
    plat::destroywindow(p);
  }
}

TEST_F(StatRmsWindowTest, FirstDrawingShowsEveryPointSelectedAndTheLastBarAsCutoff) {
  const plat::Window p = open({0.02f, 0.3f, 0.5f, 0.04f, 0.7f});
  ASSERT_TRUE(plat::iswindow(p));
  EXPECT_EQ(rmswinopen, 1);
  char caption[128];
  plat::getwindowtext(p, caption, sizeof caption);
  EXPECT_EQ(std::string(caption), std::string(kProgramTitle) + "- RMS Error Analysis Window");
  EXPECT_EQ(plat::getparent(p), w);
  // srmax 0.7: bins of 5 percent, the last from 150 percent.
  char cutoff[96];
  std::snprintf(cutoff, sizeof cutoff, "Maximum error %.1f.  Cutoff error selected %.1f.   ",
                static_cast<double>(100.0f * 0.7f), static_cast<double>(100.0f * (0.05f * 30.0f)));
  EXPECT_TRUE(drew(p, "Number of datum points selected is 5     ")) << hl::transcripttext();
  EXPECT_TRUE(drew(p, cutoff)) << hl::transcripttext();
  EXPECT_TRUE(drew(p, "Minimum value 0.02."));
  EXPECT_TRUE(drew(p, "Total number of datum points is 5"));
  EXPECT_TRUE(drew(p, "Line 7 misfits"));
  EXPECT_EQ(keepflags, (std::vector<int>(5, 1)));
  EXPECT_EQ(saveedited, 0);
  // The class supplies its menu.
  plat::MenuObj* menu = plat::livemenu(plat::getmenu(p));
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(plat::finditem(menu, kCmdStatExit), nullptr);
  EXPECT_EQ(plat::finditem(menu, kCmdStatExit)->text, "&Exit from this option");
  ASSERT_NE(plat::finditem(menu, kCmdStatInstructions), nullptr);
  EXPECT_EQ(plat::finditem(menu, kCmdStatInstructions)->text, "&Instructions");
  plat::destroywindow(p);
  EXPECT_EQ(rmswinopen, 0);
}

TEST_F(StatRmsWindowTest, LeftKeepsExactlyThePointsAtOrBelowTheEdgeTheLineReaches) {
  const plat::Window p = open(spread());
  const StatRmsState& st = *statrmsstate();
  const int start = st.srlinemax;
  for (int k = 1; k <= 33; ++k) {
    SCOPED_TRACE(k);
    key(plat::kKeyLeft);
    // The line stops between the first and the second bar.
    const int edge = std::min(k, 30);
    const float cutoff = 0.02f * static_cast<float>(31 - edge);
    int kept = 0;
    for (size_t i = 0; i < misfits.size(); ++i) {
      EXPECT_EQ(keepflags[i], misfits[i] <= cutoff ? 1 : 0) << i;
      kept += misfits[i] <= cutoff;
    }
    EXPECT_EQ(st.srselcount, kept);
    EXPECT_GT(st.srlinex, st.srbarx[0]);
  }
  EXPECT_LT(st.srlinex, st.srbarx[1]);
  EXPECT_GT(st.srlinex, st.srbarx[0] + 10);  // right of the first bar (10 or more pixels wide)
  char buf[64];
  std::snprintf(buf, sizeof buf, "Number of datum points selected is %d     ", st.srselcount);
  EXPECT_TRUE(drew(p, buf));
  // Right never passes the start.
  key(plat::kKeyRight, 40);
  EXPECT_EQ(st.srlinex, start);
  EXPECT_EQ(keepflags, std::vector<int>(misfits.size(), 1));
  EXPECT_TRUE(plat::iswindow(p));
}

TEST_F(StatRmsWindowTest, LeavingAsksOnlyAfterAMoveAndTheAnswerSetsTheSaveRequest) {
  // At the start Esc and Q do nothing; Exit then closes without a question.
  plat::Window p = open(spread());
  hl::cleartranscript();
  key(plat::kKeyEscape);
  key('Q');
  EXPECT_TRUE(plat::iswindow(p));
  plat::sendmessage(p, plat::kMsgCommand, plat::makewparam(kCmdStatExit, 0), 0);
  EXPECT_FALSE(plat::iswindow(p));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(saveedited, 0);
  EXPECT_EQ(rmswinopen, 0);

  // Left and back: still no question, nothing trimmed.
  p = open(spread());
  key(plat::kKeyLeft, 3);
  key(plat::kKeyRight, 3);
  hl::cleartranscript();
  key(plat::kKeyEscape);
  EXPECT_TRUE(plat::iswindow(p));
  plat::sendmessage(p, plat::kMsgCommand, plat::makewparam(kCmdStatExit, 0), 0);
  EXPECT_FALSE(plat::iswindow(p));
  EXPECT_TRUE(boxtexts().empty());

  const std::string question = "Would you like to trim the data set\nusing the limits selected?";
  const std::string told =
      "In order to use the edited data set,\nyou  will need to save it into a new\ndata file. Please type in the "
      "name\nof the file in the next dialog box.";
  for (int answer : {plat::kIdNo, plat::kIdYes}) {
    SCOPED_TRACE(answer);
    p = open(spread());
    key(plat::kKeyLeft, 2);
    hl::cleartranscript();
    hl::answermessagebox(answer);
    key(answer == plat::kIdYes ? 'Q' : unsigned{plat::kKeyEscape});
    EXPECT_FALSE(plat::iswindow(p));
    const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), answer == plat::kIdYes ? 2u : 1u);
    EXPECT_EQ(boxes[0].text, question);
    EXPECT_EQ(boxes[0].caption, "Trim data set");
    EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(plat::kMbYesNo | plat::kMbIconQuestion));
    if (answer == plat::kIdYes) {
      EXPECT_EQ(boxes[1].text, told);
      EXPECT_EQ(boxes[1].caption, "Message");
    }
    EXPECT_EQ(saveedited, answer == plat::kIdYes ? 1 : 0);
    // The keep flags of the last move stay for the opener.
    for (size_t i = 0; i < misfits.size(); ++i) EXPECT_EQ(keepflags[i], misfits[i] <= 0.02f * 29.0f ? 1 : 0);
  }
}

TEST_F(StatRmsWindowTest, InstructionsGiveTheBinWidthAndTheNextPaintRedrawsTheSelection) {
  const plat::Window p = open({0.02f, 0.3f, 0.7f});
  key(plat::kKeyLeft);
  hl::cleartranscript();
  plat::sendmessage(p, plat::kMsgCommand, plat::makewparam(kCmdStatInstructions, 0), 0);
  ASSERT_EQ(boxtexts().size(), 1u);
  EXPECT_NE(boxtexts()[0].find("are divided into steps of 5 percent.\n"), std::string::npos);
  EXPECT_EQ(boxtexts()[0].substr(0, 36), "What you are seeing is a plot in the");
  // A later paint request draws only the selection texts, once.
  hl::cleartranscript();
  for (int i = 0; i < 2; ++i) {
    plat::invalidaterect(p, nullptr, false);
    plat::updatewindow(p);
  }
  int shown = 0;
  for (const plat::TranscriptEntry& e : textson(p)) shown += e.text.rfind("Number of datum points selected is", 0) == 0;
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(drew(p, "Line 7 misfits"));
  // An unknown command does nothing.
  plat::sendmessage(p, plat::kMsgCommand, plat::makewparam(1272, 0), 0);
  EXPECT_TRUE(plat::iswindow(p));
}

TEST_F(StatRmsWindowTest, ANewSizeDrawsTheWholeChartAgainWithTheLineAtItsStart) {
  const plat::Window p = open(spread());
  const StatRmsState& st = *statrmsstate();
  const int start = st.srlinemax;
  key(plat::kKeyLeft, 4);
  ASSERT_EQ(st.srlinex, start - 4 * st.srstep);
  hl::cleartranscript();
  plat::Rect r;
  plat::getwindowrect(p, &r);
  ASSERT_TRUE(plat::movewindow(p, r.left, r.top, r.width() - 40, r.height() - 30));
  hl::dispatchpending();
  EXPECT_TRUE(drew(p, "Line 7 misfits"));
  EXPECT_TRUE(drew(p, "Number of datum points selected is 40     "));
  EXPECT_EQ(st.srlinex, start);
  // The chart is on the window afterwards: the first bar and the green line.
  const int y0 = st.clienth < 700 ? st.clienth * 2 / 3 + st.charh + st.charh / 2 : 3 * st.charh + st.clienth * 2 / 3;
  EXPECT_EQ(hl::pixel(p, st.srbarx[0] + 2, y0 - 2), dispset.colourtable[28] & 0xFFFFFF);
  EXPECT_EQ(hl::pixel(p, start, y0 - 2), dispset.colourtable[27] & 0xFFFFFF);
}

TEST_F(StatRmsWindowTest, BuffersThatCannotBeHadLeaveNoWindowAndEveryPointKept) {
  hl::failallocsafter(0);
  const plat::Window p = open(spread());
  hl::failallocsafter(-1);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(statrmsstate(), nullptr);
  EXPECT_EQ(rmswinopen, 0);
  EXPECT_EQ(saveedited, 0);
  EXPECT_EQ(keepflags, std::vector<int>(misfits.size(), 1));
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Insufficient memory to use this option."});
  // A later opening works.
  const plat::Window q = open(spread());
  EXPECT_TRUE(plat::iswindow(q));
  EXPECT_EQ(rmswinopen, 1);
}

}  // namespace
}  // namespace frametest
