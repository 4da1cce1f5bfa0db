// The block sensitivity, uncertainty and minimum and maximum model displays
// of the Display Sections Window: the models worked out from the
// uncertainties, the sections of each command, the missing table, and the
// paging afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/pagingkeys.h"
#include "display/reliability.h"
#include "display/sectiondisplay.h"
#include "display/sectionrecorder.h"

namespace displaytest {
namespace {

using readitest::WrittenRun;

class Reliability : public DisplayFixture {
 protected:
  // Relative sensitivity 0.1 (b + 1) and uncertainty 0 % for block 0, 100 % for block 1, 10 b % for the others.
  void table() {
    const int nb = w.geom.nblocks;
    for (int b = 0; b < nb; ++b) {
      w.sensunc[static_cast<size_t>(b)] = 0.1f * static_cast<float>(b + 1);
      w.sensunc[static_cast<size_t>(nb + b)] = b == 0 ? 0.0f : b == 1 ? 100.0f : 10.0f * static_cast<float>(b);
    }
    w.senspresent = 1;
  }
};

TEST_F(Reliability, MinimumAndMaximumModels) {
  WrittenRun run;
  readwenner(run, 3);
  table();
  for (const int display : {0, 1}) {
    SCOPED_TRACE(display);
    records() = Records{};
    dispset.modeldisplay = display;
    reliabilitycommand(w, main, kCmdMinMaxModels);
    ASSERT_EQ(records().models.size(), 2u) << hl::transcripttext();
    const ModelRecord& lo = records().models[0];
    const ModelRecord& hi = records().models[1];
    EXPECT_EQ(lo.title, "Inverse Model Minimum Resistivity Section (with smoothness constrain)");
    EXPECT_EQ(hi.title, "Inverse Model Maximum Resistivity Section (with smoothness constrain)");
    EXPECT_EQ(lo.blocks, display == 1);
    EXPECT_EQ(lo.legend, display == 1 ? 1 : 0);  // contoured: the scale under the maximum section only
    EXPECT_EQ(hi.legend, 1);
    EXPECT_EQ(hi.iteration, 3);  // the last iteration
    // 0 %: both equal the model; 100 %: half and twice.
    const float m0 = WrittenRun::model(3, 0), m1 = WrittenRun::model(3, 1);
    EXPECT_NEAR(lo.values[0], m0, 0.01f);
    EXPECT_NEAR(hi.values[0], m0, 0.01f);
    EXPECT_NEAR(lo.values[1], 0.5f * m1, 0.01f);
    EXPECT_NEAR(hi.values[1], 2.0f * m1, 0.01f);
    EXPECT_GT(hi.top, lo.top);
  }
}

TEST_F(Reliability, SensitivitySectionIsDrawnAsBlocks) {
  WrittenRun run;
  readwenner(run, 3);
  table();
  dispset.modeldisplay = 0;
  reliabilitycommand(w, main, kCmdSensitivity);
  ASSERT_EQ(records().models.size(), 2u) << hl::transcripttext();
  EXPECT_FALSE(records().models[0].blocks);
  EXPECT_EQ(records().models[0].title, "Inverse Model Resistivity Section");
  EXPECT_TRUE(records().models[1].blocks);
  EXPECT_EQ(records().models[1].title, "Model resistivity relative sensitivity section");
  EXPECT_FLOAT_EQ(records().models[1].values[2], 0.3f);
  EXPECT_EQ(dispset.contourtype, 2);
  // The uncertainties.
  records() = Records{};
  reliabilitycommand(w, main, kCmdUncertainty);
  ASSERT_EQ(records().models.size(), 2u);
  EXPECT_EQ(records().models[1].unit, "Model resistivity percentage uncertainty (with smoothness constrain)");
  EXPECT_FLOAT_EQ(records().models[1].values[1], 100.0f);
  EXPECT_EQ(dispset.contourtype, 3);
}

TEST_F(Reliability, WithoutTheTableNothingIsDrawn) {
  WrittenRun run;
  readwenner(run, 3);
  dispset.ipdisplay = 1;
  for (const int cmd : {kCmdSensitivity, kCmdUncertainty, kCmdMinMaxModels}) {
    hl::cleartranscript();
    reliabilitycommand(w, main, cmd);
    const auto boxes = hl::texts(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Hello, there is no model sensitivity information to display!");
    EXPECT_EQ(dispset.ipdisplay, 0);
    EXPECT_EQ(w.curcmd, cmd);
  }
  EXPECT_EQ(records().count(), 0u);
}

// A file without a model has no blocks to show the table's values on: the
// same refusal, and no section drawn from an empty model.
TEST_F(Reliability, WithoutAModelTheBlockDisplaysRefuse) {
  WrittenRun run;
  readwenner(run, 0);
  ASSERT_EQ(w.geom.nlayers, 0);
  w.senspresent = 1;
  for (const int cmd : {kCmdSensitivity, kCmdUncertainty}) {
    hl::cleartranscript();
    reliabilitycommand(w, main, cmd);
    EXPECT_EQ(hl::texts(plat::EventKind::messagebox),
              std::vector<std::string>{"Hello, there is no model sensitivity information to display!"})
        << cmd;
  }
  EXPECT_EQ(records().count(), 0u);
}

TEST_F(Reliability, PagingAfterwardsShowsTheOrdinaryModel) {
  WrittenRun run;
  readwenner(run, 3);
  table();
  chooseiteration(3);
  showsectionscommand(w, main, kCmdShowSections);
  reliabilitycommand(w, main, kCmdMinMaxModels);
  EXPECT_EQ(w.dispkind, kCmdShowSections);
  displaykey(w, main, plat::kKeyPageDown);
  ASSERT_EQ(records().sets.size(), 2u);
  EXPECT_NEAR(records().sets.back().model[1], WrittenRun::model(3, 1), 0.01f);
}

}  // namespace
}  // namespace displaytest
