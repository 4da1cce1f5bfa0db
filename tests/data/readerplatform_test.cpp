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
  const std::string path = KAL_FIXTURES_DIR "/cut_short.dat";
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
  const std::string path = KAL_FIXTURES_DIR "/cut_short.dat";
  EXPECT_EQ(kalv5w(path.c_str(), ctx), 0);
  const std::vector<plat::TranscriptEntry> boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes[0].text, "There is a problem in reading datum point 37!");
  EXPECT_EQ(boxes[0].caption, "Data Error");
  EXPECT_EQ(boxes[0].window, main);
  EXPECT_EQ(plat::tickcount(), 0u);
}

// A Wenner line of 24 data whose trailing sections are tail; datum 3 has the value third.
std::string wennerwith(const std::string& tail, const std::string& third = "102") {
  std::string t = readertest::stdhead(1, 24);
  for (int i = 0; i < 24; ++i) t += std::to_string(i) + ",1," + (i == 2 ? third : std::to_string(100 + i)) + "\n";
  t += tail;
  if (t.size() < static_cast<size_t>(kMinDataFileSize)) t.append(kMinDataFileSize - t.size(), ' ');
  return t;
}

// A pole-pole line of 24 data whose remote C2 stands 2 spacings beyond its
// last electrode, too close to the line for the datum there.
std::string polepoleclose() {
  std::string t = readertest::stdhead(2, 24, 1.0f, "Far electrodes\nC2\n25,2,0\nP2\n-10,0,0\nApproximate\n");
  for (int i = 0; i < 24; ++i) t += std::to_string(i) + ",1,60\n";
  t += "0\n0\n0\n0\n0\n";
  if (t.size() < static_cast<size_t>(kMinDataFileSize)) t.append(kMinDataFileSize - t.size(), ' ');
  return t;
}

// After a red message of a batch read that goes on, the window's text
// colour is black again: the reader's later lines after a refusal that
// drops a section or after a warning (a zero value, remote electrodes close
// to the line), and everything the job draws after the read (here one line
// through the device context the batch routine hands to the reader, or
// through the window's own), on the surface as in the transcript.
TEST_F(ReaderPlatform, AfterARedMessageOfAReadThatGoesOnTheJobsTextsAreBlack) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {wennerwith("1e39\n0\n0\n0\n"), "The topography type 1e39 is not a valid number."},
      {wennerwith("0\n0\n1e39\n0\n"), "The water layer type 1e39 is not a valid number."},
      {wennerwith("0\n1\nR\n2,0,6,2,inf,1\n0\n0\n"), "There is a problem in reading the fixed regions!"},
      {wennerwith("1\n2\n0.0 0.0\n23.0 1.0\n0x10\n0\n0\n0\n"),
       "The topography reference point 0x10 is not a valid number."},
      {wennerwith("0\n0\n0\n0\n", "0"), "Data point 3 has a zero or negative apparent resistivity value of 0.00!"},
      {polepoleclose(), "There are 1 data points where at least one"},
  };
  ctx.batch = 1;
  const plat::Dc dc = plat::getdc(main);
  for (const auto& c : cases)
    for (const plat::Dc given : {dc, plat::Dc{}}) {
      SCOPED_TRACE(std::string(c.message) + (given ? " (given context)" : " (window's context)"));
      plat::settextcolor(dc, plat::kBlack);
      hl::cleartranscript();
      ctx.dc = given;
      ctx.ypos = 20;
      ASSERT_EQ(kalv5wbuffer(reinterpret_cast<const unsigned char*>(c.text.data()), static_cast<int64_t>(c.text.size()), ctx),
                1);
      EXPECT_EQ(s.mdata, 24);
      const std::vector<plat::TranscriptEntry> lines = hl::entries(plat::EventKind::text);
      size_t at = 0;
      while (at < lines.size() && lines[at].text != c.message) ++at;
      ASSERT_LT(at, lines.size()) << hl::transcripttext();
      EXPECT_EQ(lines[at].colour, plat::rgb(255, 0, 0));
      // The message's own lines are red, the lines after them black; the
      // read draws more than the message after it.
      size_t black = at + 1;
      while (black < lines.size() && lines[black].colour == plat::rgb(255, 0, 0)) ++black;
      ASSERT_LT(black, lines.size()) << hl::transcripttext();
      EXPECT_LE(black - at, 4u) << lines[black - 1].text;
      for (size_t k = black; k < lines.size(); ++k) EXPECT_EQ(lines[k].colour, plat::kBlack) << lines[k].text;

      // The job's first line after the read, on a cleared band of the window.
      const plat::Rect band{0, 400, 400, 440};
      plat::fillrect(dc, band, plat::stockbrush(plat::StockBrush::white));
      ASSERT_TRUE(plat::textout(dc, 8, 410, "Inverting the data set"));
      EXPECT_EQ(hl::entries(plat::EventKind::text).back().colour, plat::kBlack);
      int drawn = 0;
      for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x) {
          const plat::Colour p = plat::getpixel(dc, x, y);
          if (p == plat::kWhite) continue;
          ++drawn;
          EXPECT_EQ(p, plat::kBlack) << x << "," << y;
          if (p != plat::kBlack) return;
        }
      EXPECT_GT(drawn, 20);
    }
}

}  // namespace
