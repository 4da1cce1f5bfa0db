// The steps between a run's last iteration and its trailer, on the headless
// backend: the final report (sections drawn again, text lines or the status
// line, by the question, the iteration count, the window in front and the
// sections option) and the block sensitivities of the final model from a
// Jacobian file written here.
#include "invert/finalreport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "invert/trailertestutil.h"
#include "platform/headless/headless.h"
#include "platform/platform_fixture.h"
#include "platform/platform.h"

namespace {

// The platform tests' window as the main window, in front.
class FinalReport : public plattest::PlatformFixture {
 protected:
  void SetUp() override {
    plattest::PlatformFixture::SetUp();
    plat::headless::setforeground(win);
    plat::headless::cleartranscript();
  }

  // A report call whose redraws are counted (and which kind they were).
  FinalReportCall call(TrailerVariant v) {
    FinalReportCall c;
    c.variant = v;
    c.mainwnd = win;
    c.dc = dc;
    c.rmslog = 0.0312f;
    c.ipmisfit = 2.5f;
    c.textrow = &row_;
    c.lineheight = 16;
    c.drawsections = [this](bool ip) { redraws_.push_back(ip); };
    return c;
  }
  std::vector<std::string> textlines() {
    std::vector<std::string> out;
    for (const plat::TranscriptEntry& e : plat::headless::entries(plat::EventKind::text))
      if (e.window == win) out.push_back(std::to_string(e.x) + "," + std::to_string(e.y) + " " + e.text);
    return out;
  }
  std::vector<std::string> statuslines() { return plat::headless::texts(plat::EventKind::status); }

  int row_ = 44;
  std::vector<bool> redraws_;
};

TEST_F(FinalReport, Kalvrn7ShowsTheFinalModelAgainOnlyAfterAQuestionWithTheWindowInFront) {
  const std::string line2 = "Final Iteration 2 : RMS Error 3.12%";
  const std::string line3 = "Final Iteration 3 : RMS Error 3.12%";
  struct Case {
    const char* id;
    int question, iter, showsections, ipiterations;
    bool infront;
    std::vector<bool> redraws;   // the sections drawn (true: the IP ones)
    std::vector<std::string> text, status;
    int reported;                // the iteration number the trailer goes on with
  };
  const Case cases[] = {
      {"redraw", 1, 3, 1, 0, true, {false}, {}, {}, 2},
      {"redraw after the IP stage", 1, 3, 1, 2, true, {true}, {}, {}, 2},
      {"text line", 1, 3, 0, 0, true, {}, {"8,44 " + line2}, {}, 2},
      {"no question", 0, 3, 1, 0, true, {}, {}, {line3}, 3},
      {"single iteration", 1, 1, 1, 0, true, {}, {}, {"Final Iteration 1 : RMS Error 3.12%"}, 1},
      {"window behind", 1, 3, 0, 0, false, {}, {}, {line3}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    plat::headless::cleartranscript();
    plat::headless::setforeground(k.infront ? win : nullptr);
    redraws_.clear();
    row_ = 44;
    FinalReportCall c = call(TrailerVariant::kalvrn7);
    c.questionasked = k.question;
    c.iter = k.iter;
    c.lastresiter = k.iter > 1 ? 2 : 1;
    c.showsections = k.showsections;
    c.ipiterations = k.ipiterations;
    EXPECT_EQ(finalreport(c), k.reported);
    EXPECT_EQ(redraws_, k.redraws);
    EXPECT_EQ(textlines(), k.text);
    EXPECT_EQ(statuslines(), k.status);
    EXPECT_EQ(row_, 44 + 16 * static_cast<int>(k.text.size()));
  }
}

TEST_F(FinalReport, RedrawStartsFromAClearedWindow) {
  plat::Brush black = plat::createsolidbrush(0);
  plat::fillrect(dc, plat::Rect{100, 100, 130, 116}, black);
  plat::deleteobject(black);
  ASSERT_EQ(plat::headless::pixel(win, 110, 105), 0u);
  FinalReportCall c = call(TrailerVariant::kalvrn7);
  c.questionasked = 1;
  c.iter = 3;
  c.showsections = 1;
  c.drawsections = [this](bool) {
    // Nothing of the old picture is left when the sections are drawn.
    for (int y = 100; y < 116; ++y)
      for (int x = 100; x < 130; ++x) ASSERT_EQ(plat::headless::pixel(win, x, y), plat::kWhite) << x << "," << y;
    redraws_.push_back(false);
  };
  finalreport(c);
  EXPECT_EQ(redraws_.size(), 1u);
}

TEST_F(FinalReport, Kalvrn8WritesBothMisfitsAndAlwaysTheStatusLine) {
  // rmslog 0.0312 after 4 iterations and an IP misfit of 2.5: each figure
  // right-aligned in six characters with two decimals.
  const std::string status = "Iteration 4 RMS error : Res.   3.12  IP   2.50";
  struct Case {
    const char* id;
    int question, showsections;
    std::vector<bool> redraws;
    std::vector<std::string> text;
  };
  const Case cases[] = {
      {"redraw", 1, 1, {false}, {}},
      {"text lines", 1, 0, {},
       {"8,44 Iteration 4 : Resistivity RMS Error   3.12", "8,60 Iteration 4 : IP RMS Error   2.50"}},
      {"no question", 0, 0, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    plat::headless::cleartranscript();
    redraws_.clear();
    row_ = 44;
    FinalReportCall c = call(TrailerVariant::kalvrn8);
    c.questionasked = k.question;
    c.iter = 4;
    c.showsections = k.showsections;
    EXPECT_EQ(finalreport(c), 4);
    EXPECT_EQ(redraws_, k.redraws);
    EXPECT_EQ(textlines(), k.text);
    EXPECT_EQ(statuslines(), std::vector<std::string>{status});
  }
}

// ---- block sensitivities -------------------------------------------------------------------------

class FinalSens : public FinalReport {
 protected:
  // A Jacobian of two parameters and three data, parameter-major.
  void writejacobian() {
    const float j[] = {1, -2, 0.5f, 0, 3, -1};
    std::FILE* f = std::fopen(jacfile_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(j, sizeof(float), 6, f), 6u);
    std::fclose(f);
  }
  FinalSensCall sens(TrailerVariant v, int iter) {
    FinalSensCall c;
    c.variant = v;
    c.mainwnd = win;
    c.iter = iter;
    c.jacfile = jacfile_.c_str();
    c.filter = &filter_;
    c.normsens = 0;
    c.rmslog = 0.05f;
    c.mdata = 3;
    c.nblocks = 2;
    c.blocksens = values_.data();
    c.avgsens = &avg_;
    c.senscomputed = &computed_;
    return c;
  }

  resultstest::Scratch dir_;
  std::string jacfile_ = dir_.file("gradarra.dat");
  FlatFilter filter_;
  std::vector<float> values_ = std::vector<float>(4, -7.0f);
  float avg_ = -7.0f;
  int computed_ = 0;
};

TEST_F(FinalSens, SensitivitiesOfTheFinalModelFromTheJacobianFile) {
  filter_.allot(2);
  writejacobian();
  FinalSensCall c = sens(TrailerVariant::kalvrn7, 3);
  EXPECT_EQ(finalblocksens(c), 1);
  EXPECT_EQ(computed_, 1);
  // Sums of |J| over the data, their mean, and the uncertainties
  // 100 (exp(0.05 / sqrt(sum J^2)) - 1) of the sums of squares 5.25 and 10.
  EXPECT_FLOAT_EQ(values_[0], 3.5f);
  EXPECT_FLOAT_EQ(values_[1], 4.0f);
  EXPECT_FLOAT_EQ(avg_, 3.75f);
  EXPECT_NEAR(values_[2], 100.0 * (std::exp(0.05 / std::sqrt(5.25)) - 1.0), 1e-4);
  EXPECT_NEAR(values_[3], 100.0 * (std::exp(0.05 / std::sqrt(10.0)) - 1.0), 1e-4);
  EXPECT_EQ(plat::headless::texts(plat::EventKind::status), std::vector<std::string>{"Saving sensitivity information"});

  // kalvrn8 says nothing, nor does kalvrn7 with the window behind.
  for (const TrailerVariant v : {TrailerVariant::kalvrn8, TrailerVariant::kalvrn7}) {
    plat::headless::cleartranscript();
    if (v == TrailerVariant::kalvrn7) plat::headless::setforeground(nullptr);
    computed_ = 0;
    EXPECT_EQ(finalblocksens(sens(v, 2)), 1);
    EXPECT_TRUE(plat::headless::texts(plat::EventKind::status).empty());
  }
}

TEST_F(FinalSens, NoJacobianFileMeansNoSensitivities) {
  computed_ = 1;  // from an earlier run
  EXPECT_EQ(finalblocksens(sens(TrailerVariant::kalvrn7, 3)), 0);
  EXPECT_EQ(computed_, 0);
  EXPECT_EQ(values_, std::vector<float>(4, -7.0f));
}

TEST_F(FinalSens, SingleIterationLeavesTheFlagAndTheTrailerHasNoSensitivityTable) {
  filter_.allot(2);
  writejacobian();
  for (const int iter : {0, 1}) {
    computed_ = 0;  // as the set-up marks it
    EXPECT_EQ(finalblocksens(sens(TrailerVariant::kalvrn7, iter)), 0);
    EXPECT_EQ(values_, std::vector<float>(4, -7.0f));
  }

  trailertest::TrailerRun r;
  r.head("One iteration", kWenner, 1.0f, 0.0f);
  r.standard({{1, 1, 1, {100}}, {2, 1, 1, {110}}, {3, 1, 1, {120}}});
  r.s.iss = 6;
  r.layers({0.5f}, {{3}});
  r.iteration(4.0, 0.05f);
  r.residual = {0.01f, -0.01f, 0.0f};
  r.calc = {99, 111, 120};
  r.sens = values_;
  r.call.senscomputed = computed_;
  const std::string text = r.trailer();
  EXPECT_EQ(text.find("Blocks sensitivity"), std::string::npos);
  EXPECT_NE(text.find("Error Distribution"), std::string::npos);
}

}  // namespace
