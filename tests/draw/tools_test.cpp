// Tool sets of the windows: pattern brushes (bit order and polarity), the flood-fill probe, palette-index tools after a colour change, fonts.
#include <functional>

#include "draw_fixture.h"

namespace {

using drawtest::DrawFixture;
using plat::Colour;

class DrawTools : public DrawFixture {};

TEST_F(DrawTools, PatternBrushesPaintTheirBitsAlignedToTheWindow) {
  struct Case {
    const char* id;
    int mode, brush;
    std::function<bool(int, int)> black;  // (x mod 8, y mod 8) painted black
  } cases[] = {
      {"hatch 1", 2, 1,
       [](int x, int y) { return (x == 1 && y == 1) || (x == 5 && y == 3) || (x == 1 && y == 5) || (x == 5 && y == 7); }},
      {"hatch 0 is white", 2, 0, [](int, int) { return false; }},
      {"hatch 10 is black", 2, 10, [](int, int) { return true; }},
      {"halftone 5 is a checkerboard", 3, 5, [](int x, int y) { return (x + y) % 2 == 0; }},
      {"halftone 11 is black", 3, 11, [](int, int) { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    maketools(c.mode);
    EXPECT_EQ(dispset.npatterns, c.mode == 2 ? 11 : 12);
    clear(plat::rgb(255, 0, 0));
    // A block that does not start on the pattern grid: the pattern follows the window origin.
    plat::fillrect(dc, plat::Rect{3, 5, 83, 69}, dispset.brushes[c.brush]);
    for (int y = 5; y < 69; ++y)
      for (int x = 3; x < 83; ++x)
        ASSERT_EQ(px(x, y), c.black(x % 8, y % 8) ? plat::kBlack : plat::kWhite) << x << "," << y;
    EXPECT_EQ(px(2, 5), plat::rgb(255, 0, 0));
    EXPECT_EQ(px(83, 68), plat::rgb(255, 0, 0));
    deletedisplaytools(dc, dispset, &palette);
  }
}

TEST_F(DrawTools, ReversedHatchIsTheComplementAndCountsAreReturned) {
  uint16_t hatch[kMaxPatterns][8], reversed[kMaxPatterns][8], halftone[kMaxPatterns][8];
  EXPECT_EQ(bwpatterns(hatch), 11);
  EXPECT_EQ(bwpatterns3(reversed), 11);
  EXPECT_EQ(bwpatterns2(halftone), 12);
  for (int k = 0; k < 11; ++k)
    for (int r = 0; r < 8; ++r) EXPECT_EQ(hatch[k][r] ^ reversed[k][r], 0xFF) << k << " " << r;
  // Both sets run from white (all bits set) to black (none).
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(hatch[0][r], 0xFF);
    EXPECT_EQ(hatch[10][r], 0x00);
    EXPECT_EQ(halftone[0][r], 0xFF);
    EXPECT_EQ(halftone[11][r], 0x00);
  }
}

TEST_F(DrawTools, FloodFillProbePassesInTheBlackAndWhiteModesAndCatchesAWrongInk) {
  for (int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    dispset.fillprobe = 1;
    maketools(mode);
    EXPECT_EQ(dispset.fillprobe, 0);
    // The probe clears the window after itself.
    for (int y = 0; y < 150; y += 3)
      for (int x = 0; x < 200; x += 3) ASSERT_EQ(px(x, y), plat::kWhite) << x << "," << y;
    // With a red ink the solid-black pattern does not paint black: the probe fails.
    plat::settextcolor(dc, plat::rgb(255, 0, 0));
    EXPECT_EQ(fillprobetest(win, dc, dispset.brushes, dispset.npatterns, mode), 1);
    plat::settextcolor(dc, plat::kBlack);
    deletedisplaytools(dc, dispset, &palette);
  }
  EXPECT_EQ(fillprobetest(win, dc, dispset.brushes, 11, 1), 0);  // colour mode: no probe
}

TEST_F(DrawTools, PaletteIndexToolsTakeAnEditedColourAfterARebuild) {
  ASSERT_EQ(makeframetools(dc, 16, dispset), 0);
  EXPECT_GT(dispset.numcolours, 16);
  const Colour before = dispset.colourtable[3];
  plat::fillrect(dc, plat::Rect{10, 10, 20, 20}, dispset.framebrushes[3]);
  EXPECT_EQ(px(15, 15), before);

  const Colour edited = plat::rgb(12, 34, 56);
  dispset.colourtable[3] = edited;
  ASSERT_EQ(makeframecolours(dc, dispset), 0);
  plat::fillrect(dc, plat::Rect{30, 10, 40, 20}, dispset.framebrushes[3]);
  plat::selectobject(dc, dispset.framepens[3]);
  plat::moveto(dc, 50, 15);
  plat::lineto(dc, 60, 15);
  EXPECT_EQ(px(35, 15), edited);
  EXPECT_EQ(px(55, 15), edited);
  EXPECT_EQ(px(15, 15), before);  // drawn before: pixels keep what they were given

  // The display set follows the same table.
  maketools(1);
  plat::fillrect(dc, plat::Rect{70, 10, 80, 20}, dispset.brushes[3]);
  EXPECT_EQ(px(75, 15), edited);

  // The dashed pen draws black dashes with gaps.
  clear();
  plat::selectobject(dc, dispset.dashpen);
  plat::setbkmode(dc, plat::kTransparent);
  plat::moveto(dc, 10, 100);
  plat::lineto(dc, 110, 100);
  int black = 0;
  for (int x = 10; x < 110; ++x) {
    const Colour c = px(x, 100);
    EXPECT_TRUE(c == plat::kBlack || c == plat::kWhite) << x;
    black += c == plat::kBlack;
  }
  EXPECT_GT(black, 20);
  EXPECT_LT(black, 90);
  deleteframetools(dc, dispset);
}

TEST_F(DrawTools, FontsAreMeasuredAndTheFixedFontIsSelectedBack) {
  plat::TextMetrics fixed;
  plat::selectobject(dc, plat::stockfont(plat::StockFont::systemfixed));
  ASSERT_TRUE(plat::gettextmetrics(dc, &fixed));
  plat::selectobject(dc, plat::stockfont(plat::StockFont::system));

  int heights[2] = {};
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(makefonts(dc, k == 0 ? 14 : 16, dispset), 0);
    heights[k] = dispset.charheight;
    EXPECT_GT(dispset.charwidth, 0);
    plat::TextMetrics now;
    ASSERT_TRUE(plat::gettextmetrics(dc, &now));
    EXPECT_EQ(now.height, fixed.height);
    EXPECT_EQ(now.avecharwidth, fixed.avecharwidth);
  }
  EXPECT_LT(heights[0], heights[1]);
  // The text font measures as an independently made Arial of that height.
  plat::Font arial = plat::createfont("Arial", 16, 500);
  plat::selectobject(dc, arial);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  EXPECT_EQ(heights[1], tm.height);
  plat::selectobject(dc, plat::stockfont(plat::StockFont::systemfixed));
  plat::deleteobject(arial);
  // Choice 1 is the system font itself.
  dispset.fontchoice = 1;
  ASSERT_EQ(makefonts(dc, 16, dispset), 0);
  EXPECT_EQ(dispset.textfont, plat::stockfont(plat::StockFont::systemfixed));
  deletefonts(dc, dispset);
}

}  // namespace
