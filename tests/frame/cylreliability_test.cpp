// The block sensitivity, uncertainty and minimum and maximum model displays of the Cylindrical Sections Window: the
// refusal without the table, the models worked out from the uncertainties of the chosen iteration (checked on hand
// values), the ranges shown, the sections' titles, the cross-borehole sections side by side and a cancelled choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "display/reliability.h"
#include "draw/draw.h"
#include "frame/cylwindowfixture.h"

namespace frametest {
namespace {

const char* const kNoTable = "Hello, there is no model sensitivity information to display!";

class CylReliability : public CylWindowFixture {
 protected:
  plat::Window wennerwindow() {
    const std::string path = home.file("line.inv");
    WennerResults r;
    r.write(path, 2);
    const plat::Window d = openon(path);
    EXPECT_EQ(cylwin.res.nitfile, 2) << hl::transcripttext();
    EXPECT_EQ(cylwin.res.nblocks, 4);
    return d;
  }
  // Relative sensitivity 0.1 (b + 1) and the uncertainties given (percent), block b from 0.
  static void table(const std::vector<float>& unc) {
    CylDisplayState& r = cylwin.res;
    const size_t nb = static_cast<size_t>(r.nblocks);
    for (size_t b = 0; b < nb; ++b) {
      r.sensval[b] = 0.1f * static_cast<float>(b + 1);
      r.sensval[nb + b] = unc[b];
    }
    r.sensflag = 1;
  }
  // The model value of block b (from 0) in iteration it as the file holds it.
  static float& filemodel(int it, int b) {
    CylDisplayState& r = cylwin.res;
    return r.modelall[static_cast<size_t>(b + r.maxdata * (it - 1))];
  }
  // Command id on d, the iteration dialog answered with it (0: not expected); the texts drawn on d.
  std::vector<std::string> run(plat::Window d, int id, int it) {
    hl::cleartranscript();
    if (it > 0) chooseiteration(it);
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0);
    hl::dispatchpending();
    return textson(d);
  }
  static bool has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
  static const plat::TranscriptEntry* textentry(plat::Window d, const std::string& text) {
    for (const plat::TranscriptEntry& e : hl::transcript())
      if (e.kind == plat::EventKind::text && e.window == d && e.text == text) return &e;
    ADD_FAILURE() << "no text " << text;
    return nullptr;
  }
  static bool anysuffix(const std::vector<std::string>& texts) {
    return std::any_of(texts.begin(), texts.end(),
                       [](const std::string& t) { return t.find("smoothness") != std::string::npos; });
  }
};

TEST_F(CylReliability, WithoutTheTableEachCommandRefuses) {
  const plat::Window d = wennerwindow();
  cylwin.dispmode = kCylSectionsDisplay;
  for (const int id : {kCmdSensitivity, kCmdUncertainty, kCmdMinMaxModels}) {
    SCOPED_TRACE(id);
    dispset.ipdisplay = 1;
    const std::vector<std::string> texts = run(d, id, 0);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{kNoTable});
    EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty()) << "no iteration asked";
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(dispset.ipdisplay, 0);
    EXPECT_EQ(cylwin.curcmd, id);
    EXPECT_EQ(cylwin.dispmode, kCylSectionsDisplay);
  }
}

TEST_F(CylReliability, MinimumAndMaximumModelsOfTheChosenIteration) {
  const plat::Window d = wennerwindow();
  cylwin.dispmode = kCylTopoDisplay;
  // Every block of iteration 1 at 100 ohm.m, uncertainties 50, 0, 20 and 10 %.
  for (int b = 0; b < 4; ++b) filemodel(1, b) = 100.0f;
  table({50, 0, 20, 10});
  const float minimum[4] = {100.0f / 1.5f, 100.0f, 100.0f / 1.2f, 100.0f / 1.1f};
  const float maximum[4] = {150.0f, 100.0f, 120.0f, 110.0f};
  for (const int blocks : {0, 1}) {
    SCOPED_TRACE(blocks);
    dispset.modeldisplay = blocks;
    const std::vector<std::string> texts = run(d, kCmdMinMaxModels, 1);
    EXPECT_EQ(cylwin.itershown, 1) << "the iteration chosen, not the last";
    for (size_t b = 0; b < 4; ++b) {
      EXPECT_NEAR(cylwin.modelip1[b], minimum[b], 1e-3) << b;
      EXPECT_NEAR(cylwin.modelval[b], maximum[b], 1e-3) << b;
    }
    // The measured values (111 to 138) lie inside the models' range.
    EXPECT_TRUE(has(texts, "Maximum value 150.00")) << hl::transcripttext();
    EXPECT_TRUE(has(texts, "Minimum value 66.67"));
    const plat::TranscriptEntry* lo = textentry(d, "Inverse Model Minimum Resistivity Section");
    const plat::TranscriptEntry* hi = textentry(d, "Inverse Model Maximum Resistivity Section");
    ASSERT_TRUE(lo && hi);
    EXPECT_LT(lo->y, hi->y) << "the minimum model above the maximum";
    EXPECT_TRUE(has(texts, cylwin.plottitle));
    EXPECT_FALSE(anysuffix(texts));
    EXPECT_EQ(cylwin.dispmode, kCylTopoDisplay);
    EXPECT_EQ(cylwin.curcmd, kCmdMinMaxModels);
  }
  // The contour choice given up: the range stays, no section is drawn.
  plat::DialogAnswer cancel;
  cancel.press = plat::kIdCancel;
  hl::cleartranscript();
  chooseiteration(2);
  hl::answerdialog(kContourChoiceBox, cancel);
  plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(kCmdMinMaxModels, 0), 0);
  hl::dispatchpending();
  const std::vector<std::string> texts = textson(d);
  EXPECT_EQ(texts.size(), 2u) << hl::transcripttext();
  EXPECT_EQ(cylwin.nclass, 0);
}

TEST_F(CylReliability, SensitivityAndUncertaintySectionsBelowTheModel) {
  const plat::Window d = wennerwindow();
  table({50, 0, 20, 10});
  struct Case {
    int id;
    const char* max;
    const char* min;
    const char* title;
    const char* unit;
    int quantity;
  } const cases[] = {
      {kCmdSensitivity, "Maximum value 0.40", "Minimum value 0.10", "Model resistivity relative sensitivity section",
       "Model resistivity relative sensitivity", 2},
      {kCmdUncertainty, "Maximum value 50.00", "Minimum value 0.00", "Model resistivity percentage uncertainty section",
       "Model resistivity percentage uncertainty", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<std::string> texts = run(d, c.id, 2);
    // First the measured values (111 to 138) widened by the model of iteration 2 (21 to 24), then the section's values.
    const std::vector<std::string> ranges(texts.begin(), texts.begin() + std::min<size_t>(4, texts.size()));
    EXPECT_EQ(ranges, (std::vector<std::string>{"Maximum value 138.00", "Minimum value 21.00", c.max, c.min}))
        << hl::transcripttext();
    const plat::TranscriptEntry* model = textentry(d, "Inverse Model Resistivity Section");
    const plat::TranscriptEntry* lower = textentry(d, c.title);
    ASSERT_TRUE(model && lower);
    EXPECT_LT(model->y, lower->y);
    EXPECT_TRUE(has(texts, c.unit));
    EXPECT_FALSE(anysuffix(texts));
    EXPECT_EQ(dispset.contourtype, c.quantity);
    for (size_t b = 0; b < 4; ++b)
      EXPECT_FLOAT_EQ(cylwin.modelip1[b], c.quantity == 2 ? 0.1f * static_cast<float>(b + 1) : cylwin.res.sensval[4 + b]);
    EXPECT_EQ(cylwin.dispmode, kCylNoDisplay);
  }
}

TEST_F(CylReliability, CrossBoreholeSections) {
  const std::string path = home.file("bore.inv");
  writeborehole(path);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.nblocks, 4) << hl::transcripttext();
  // Iteration 2 holds 102, 66.5, 1234.5 and 3.75.
  table({50, 0, 20, 50});
  std::vector<std::string> texts = run(d, kCmdMinMaxModels, 2);
  // Minimum models 68, 66.5, 1028.75, 2.5; maximum models 153, 66.5, 1481.4, 5.625.
  EXPECT_TRUE(has(texts, "Maximum resistivity value 1481.40")) << hl::transcripttext();
  EXPECT_TRUE(has(texts, "Minimum resistivity value 2.50"));
  const plat::TranscriptEntry* lo = textentry(d, "Inverse Model Minimum Resistivity Section");
  const plat::TranscriptEntry* hi = textentry(d, "Inverse Model Maximum Resistivity Section");
  ASSERT_TRUE(lo && hi);
  EXPECT_LT(lo->x, cylwin.clientw / 2);
  EXPECT_GE(hi->x, cylwin.clientw / 2) << "the maximum model beside the minimum";
  EXPECT_EQ(cylwin.sectop, cylwin.clienth - 2 * cylwin.lineh);

  // One section of the sensitivities.
  texts = run(d, kCmdSensitivity, 2);
  EXPECT_TRUE(has(texts, "Maximum value 0.40")) << hl::transcripttext();
  EXPECT_TRUE(has(texts, "Minimum value 0.10"));
  EXPECT_TRUE(has(texts, "Model resistivity relative sensitivity section"));
  EXPECT_FALSE(has(texts, "Inverse Model Resistivity Section"));
}

}  // namespace
}  // namespace frametest
