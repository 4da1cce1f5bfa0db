// What the model layout tells the user: the support-file messages (box, or
// status line and pause in a batch run) and the layout failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/progress.h"
#include "forward/layerdepths.h"
#include "forward/setmodel.h"
#include "modeltestsets.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/inversionsettings.h"
#include "data/servicestestutil.h"

namespace {

namespace hl = plat::headless;

// The headless platform records beeps and boxes in a transcript shared by the whole process. It is
// cleared before and after each test, so that events of one test are not counted in another.
struct ModelMessages : ::testing::Test {
  modeltest::SupportFolder folder;
  char path[256] = {};
  std::vector<float> zd = std::vector<float>(33, 0.0f);
  DepthStepInfo info;
  void SetUp() override { hl::reset(); }
  void TearDown() override { hl::reset(); }
  // Mode 0 with array 5 looks for graddip.10, the file name used in the tests below. A batch of 0
  // reports by box, 1 by status line and pause.
  int depths(const std::string& dir, int batch) {
    int incrm = 0;
    return modeldepths(incrm, 5, dir.c_str(), path, sizeof path, zd.data(), 28, batch, nullptr, info);
  }
  // The one box shown, after a beep.
  plat::TranscriptEntry onebox() {
    const auto& t = hl::transcript();
    std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
    EXPECT_EQ(boxes.size(), 1u) << hl::transcripttext();
    // The failed expectation above does not end the function, so an empty list has to return here
    // before boxes[0] is read.
    if (boxes.empty()) return {};
    // Finds the box in the full transcript, because the beep has to be the entry directly before
    // it and the filtered list does not show that order.
    size_t i = 0;
    while (i < t.size() && t[i].kind != plat::EventKind::messagebox) ++i;
    EXPECT_TRUE(i > 0 && t[i - 1].kind == plat::EventKind::beep) << hl::transcripttext();
    EXPECT_EQ(boxes[0].caption, "Error Message");
    // The mask keeps the icon bits, so other flags of the box do not affect the comparison.
    EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
    return boxes[0];
  }
};

TEST_F(ModelMessages, MissingSupportFile) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  const std::string dir = folder.dir() + "none/";
  const std::string file = dir + "graddip.10";
  ASSERT_EQ(depths(dir, 0), 2);
  EXPECT_EQ(onebox().text, "Disc error in reading partial derivative file\n" + file +
                               ".\nPlease ensure that this file is located in the\ndata folder " + dir +
                               ":\nrun vorandel from the File menu to\ngenerate the support files there.\n");

  // Clears the box of the interactive run; otherwise the check that a batch run shows none would
  // fail.
  hl::reset();
  // With the fake clock the pause can be read as a difference without real waiting: from 1000 to
  // 7000 is 6000 milliseconds.
  hl::usefakeclock(1000);
  ASSERT_EQ(depths(dir, 1), 2);
  EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
  // The batch text is one line and leaves out the advice on generating the files.
  EXPECT_EQ(std::string(currentstatustext()), "Disc error in reading partial derivative file " + file + ".");
  EXPECT_EQ(plat::tickcount(), 7000u) << "the line stays six seconds";
}

TEST_F(ModelMessages, DamagedSupportFile) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  const std::string file = folder.dir() + "graddip.10";
  // A layer count of 0 makes a file that exists but is refused. The result is 2 as for a missing
  // file, but the message carries the error number 1.
  modeltest::writesupportfile(file, 0, 150, 180, 72, {0.0f, 0.35f});
  ASSERT_EQ(depths(folder.dir(), 0), 2);
  EXPECT_EQ(onebox().text, "Disc error 1 in reading partial derivative\nfile " + file +
                               ".\nPlease ensure that this file is located in the\ndata folder " + folder.dir() +
                               "\nand it is not corrupted: run vorandel from the\n"
                               "File menu to generate the support files again.");
  hl::reset();
  hl::usefakeclock(0);
  ASSERT_EQ(depths(folder.dir(), 1), 2);
  EXPECT_EQ(std::string(currentstatustext()), "Disc error 1 in reading partial derivative file " + file + ".");
  EXPECT_EQ(plat::tickcount(), 6000u);
}

// Adds a complete Setmodel call to the message checks. The tests then lower one limit in g to
// force a particular failure; the arrays keep the size they were allocated with.
struct ModelLayoutMessages : ModelMessages {
  ModelGeometry g;
  InversionSettings set;
  SetmodelCall call;
  void SetUp() override {
    // The override replaces the base version, so the transcript has to be cleared by calling it
    // explicitly.
    ModelMessages::SetUp();
    ASSERT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0);
    setinvdefaults(set);
    call.progdir = folder.dir().c_str();
    // Setmodel gets the fixture's own buffer for the support-file name, together with its size.
    call.pdfilename = path;
    call.pdsize = sizeof path;
  }
};

TEST_F(ModelLayoutMessages, BoundaryTableTooSmall) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  const modeltest::DataSet s = modeltest::makeset(1, 21, modeltest::pairs({1, 2, 3, 4, 5, 6}, {1}));
  // A limit of 10 is reached while the inner boundaries of the first layer are still being
  // entered, so the message names the layer and both numbers.
  g.xbmax = 10;
  ASSERT_EQ(Setmodel(g, set, s.view(), call), 1);
  const std::string text = onebox().text;
  const std::string head =
      "Insufficient memory space for xblock in layer 1.\nix 10 xbmax 10\nPlease check your input data file.\n\n";
  // The opening is compared exactly; of the advice after it two phrases are looked for, so its
  // remaining wording is free to change.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("run vorandel again"), std::string::npos) << text;
  EXPECT_NE(text.find("more electrodes and layers"), std::string::npos) << text;

  // onebox expects exactly one box in the transcript, so the previous one has to be cleared before
  // each further call.
  hl::reset();
  // The opening edge takes entry 1 and the 17 boundaries entries 2 to 18, so the closing edge
  // would need entry 19. This failure has a message of its own.
  g.xbmax = 18;  // the 17 inner boundaries fit, the closing entry does not
  ASSERT_EQ(Setmodel(g, set, s.view(), call), 1);
  EXPECT_EQ(onebox().text, "Insufficient memory space for model blocks generation.\nPlease check your input data file");

  hl::reset();
  hl::usefakeclock(0);
  call.batch = 1;
  // Back to the first limit, so that the batch run meets the same failure as the first call and
  // its status line can be set against that box.
  g.xbmax = 10;
  ASSERT_EQ(Setmodel(g, set, s.view(), call), 1);
  EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
  EXPECT_EQ(std::string(currentstatustext()),
            "Insufficient memory space for xblock in layer 1. Possible input file error.");
  EXPECT_EQ(plat::tickcount(), 6000u);
}

// The first layout that exceeds the block limit is not reported by a box: Setmodel tries another
// arrangement and gives up when that is refused too.
TEST_F(ModelLayoutMessages, NoSuitableArrangementOnlyAfterTheRetry) {
  const modeltest::DataSet s = modeltest::sparseset();
  // The limit is set below what either arrangement of this sparse data set needs.
  g.maxblocks = 30;
  ASSERT_EQ(Setmodel(g, set, s.view(), call), 1);
  const std::string text = onebox().text;
  const std::string head =
      "Cannot find a suitable arrangement for the\n model blocks. There are probably too many\n"
      "missing datum points.\nTotal number of blocks is ";
  // The head ends just before the number of blocks, so the test does not depend on that count.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find(".\nTotal number of datum points 20."), std::string::npos) << text;
  // Two refused layouts and one box make three beeps. onebox has already checked that there is a
  // single box, so the first refusal was heard but not shown.
  EXPECT_EQ(hl::entries(plat::EventKind::beep).size(), 3u) << "one beep per refused layout, one for the box";
}

}  // namespace
