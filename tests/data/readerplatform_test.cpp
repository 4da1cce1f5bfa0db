// The reader on the platform layer (headless backend): red lines on the main window and the pause on the replaced clock in batch mode, message boxes interactively.
#include <gtest/gtest.h>

#include "data/reader.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "readertestutil.h"
#include "data/servicestestutil.h"

namespace hl = plat::headless;

namespace {

plat::LResult mainproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return plat::defwindowproc(w, msg, wp, lp);
}

class ReaderPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    hl::usefakeclock(0);
    plat::WindowClass wc;
    wc.name = "ReaderTestMain";
    wc.proc = &mainproc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    ASSERT_TRUE(plat::registerclass(wc));
    main = plat::createwindow("ReaderTestMain", "2D Resistivity Inversion", 0, 0, 0, 800, 600);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(allocsurvey(s, readertest::testcapacity()), 0);
    setinvdefaults(set);
    ctx.s = &s;
    ctx.set = &set;
    ctx.owner = main;
    ctx.ypos = 20;
  }
  void TearDown() override { hl::reset(); }

  plat::Window main = nullptr;
  SurveyData s;
  InversionSettings set;
  ReadContext ctx;
};

TEST_F(ReaderPlatform, BatchErrorsAreRedLinesAndAFiveSecondPause) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  ctx.batch = 1;
  const std::string path = std::string(KAL_FIXTURES_DIR) + "/cut_short.dat";
  EXPECT_EQ(kalv5w(path.c_str(), ctx), 0);
  EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty()) << hl::transcripttext();
  bool found = false;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    if (e.text == "There is a problem in reading datum point 37!") {
      found = true;
      EXPECT_EQ(e.window, main);
      EXPECT_EQ(e.colour, plat::rgb(255, 0, 0));
      EXPECT_EQ(e.x, 8);
    }
  EXPECT_TRUE(found) << hl::transcripttext();
  EXPECT_EQ(plat::tickcount(), 5000u);
  EXPECT_GT(ctx.ypos, 20);
}

TEST_F(ReaderPlatform, InteractiveErrorsAreMessageBoxes) {
  const std::string path = std::string(KAL_FIXTURES_DIR) + "/cut_short.dat";
  EXPECT_EQ(kalv5w(path.c_str(), ctx), 0);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes[0].text, "There is a problem in reading datum point 37!");
  EXPECT_EQ(boxes[0].caption, "Data Error");
  EXPECT_EQ(boxes[0].window, main);
  EXPECT_EQ(plat::tickcount(), 0u);
}

}  // namespace
