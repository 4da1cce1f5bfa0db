// Drawing primitives: pixel and dashed lines in every octant against pixels worked out by hand, drawline's ends, number labels, section outlines.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw_fixture.h"

namespace {

using drawtest::DrawFixture;
using plat::Colour;
using Pixel = std::pair<int, int>;

const Colour kRed = plat::rgb(255, 0, 0);
const Colour kGreen = plat::rgb(0, 200, 0);

// Lines from (20, 20); the pixels follow the stepping rule (error term from
// -major, +2 minor per step, a minor step when it turns positive), both ends included.
struct LineCase {
  const char* id;
  int x1, y1, x2, y2;
  std::vector<Pixel> pixels;
};
const std::vector<LineCase> kLines = {
    {"E shallow", 20, 20, 25, 22, {{20, 20}, {21, 20}, {22, 21}, {23, 21}, {24, 22}, {25, 22}}},
    {"S steep right", 20, 20, 22, 25, {{20, 20}, {20, 21}, {21, 22}, {21, 23}, {22, 24}, {22, 25}}},
    {"W shallow", 20, 20, 15, 22, {{20, 20}, {19, 20}, {18, 21}, {17, 21}, {16, 22}, {15, 22}}},
    {"S steep left", 20, 20, 18, 25, {{20, 20}, {20, 21}, {19, 22}, {19, 23}, {18, 24}, {18, 25}}},
    {"E rising", 20, 20, 25, 18, {{20, 20}, {21, 20}, {22, 19}, {23, 19}, {24, 18}, {25, 18}}},
    {"N steep right", 20, 20, 22, 15, {{20, 20}, {20, 19}, {21, 18}, {21, 17}, {22, 16}, {22, 15}}},
    {"W rising", 20, 20, 15, 18, {{20, 20}, {19, 20}, {18, 19}, {17, 19}, {16, 18}, {15, 18}}},
    {"N steep left", 20, 20, 18, 15, {{20, 20}, {20, 19}, {19, 18}, {19, 17}, {18, 16}, {18, 15}}},
    {"diagonal", 20, 20, 23, 23, {{20, 20}, {21, 21}, {22, 22}, {23, 23}}},
    // With an even ratio the minor steps fall where the error first turns
    // positive, so the two directions of one line set different pixels.
    {"ties forward", 20, 20, 24, 22, {{20, 20}, {21, 20}, {22, 21}, {23, 21}, {24, 22}}},
    {"ties backward", 24, 22, 20, 20, {{24, 22}, {23, 22}, {22, 21}, {21, 21}, {20, 20}}},
    {"horizontal 0..10", 0, 30, 10, 30, {{0, 30}, {1, 30}, {2, 30}, {3, 30}, {4, 30}, {5, 30},
                                          {6, 30}, {7, 30}, {8, 30}, {9, 30}, {10, 30}}},
    {"one point", 20, 20, 20, 20, {{20, 20}}},
};

class DrawPrimitives : public DrawFixture {
 protected:
  // Every pixel of the window that is not white.
  std::set<Pixel> marked() {
    std::set<Pixel> s;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        if (px(x, y) != plat::kWhite) s.insert({x, y});
    return s;
  }
};

TEST_F(DrawPrimitives, PixelLineSetsTheHandWorkedPixelsInEveryOctant) {
  dispset.linecolour = kRed;
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.id);
    clear();
    EXPECT_EQ(pixelline(c.x1, c.y1, c.x2, c.y2, dc), static_cast<int>(c.pixels.size()));
    EXPECT_EQ(marked(), std::set<Pixel>(c.pixels.begin(), c.pixels.end()));
    for (const Pixel& p : c.pixels) EXPECT_EQ(px(p.first, p.second), kRed);
  }
}

TEST_F(DrawPrimitives, DashLineStepsAsPixelLineWithColoursFromTheScreenGrid) {
  // Rows differ, so both the row (y mod 8) and the bit (x mod 8) are checked.
  const uint16_t pattern[8] = {0xF0, 0x0F, 0xFF, 0x00, 0xCC, 0x33, 0xAA, 0x55};
  dispset.blankcolour = kGreen;
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.id);
    clear();
    EXPECT_EQ(dashline(c.x1, c.y1, c.x2, c.y2, pattern, dc), static_cast<int>(c.pixels.size()));
    std::set<Pixel> expect(c.pixels.begin(), c.pixels.end());
    for (const Pixel& p : c.pixels) {
      const bool set = (pattern[p.second % 8] >> (7 - p.first % 8)) & 1;
      EXPECT_EQ(px(p.first, p.second), set ? kGreen : plat::kBlack) << p.first << "," << p.second;
    }
    // Nothing else is drawn (black and green pixels together are the line).
    EXPECT_EQ(marked(), expect);
  }
}

TEST_F(DrawPrimitives, DashesKeepToTheScreenGridWhereverTheLineStarts) {
  const uint16_t pattern[8] = {0xE4, 0x1B, 0xC3, 0x3C, 0x81, 0x7E, 0x99, 0x66};
  dispset.blankcolour = kGreen;
  struct Run {
    int x1, y1, x2, y2;
  };
  // Two lines over the same pixels from different starts: the later part must match pixel for pixel.
  const std::pair<Run, Run> pairs[] = {
      {{3, 40, 90, 40}, {50, 40, 90, 40}},   // horizontal, starts 47 apart
      {{30, 5, 30, 100}, {30, 61, 30, 100}}, // vertical
      {{90, 40, 3, 40}, {90, 40, 17, 40}},   // leftward from the same end
  };
  for (const auto& [a, b] : pairs) {
    clear();
    dashline(a.x1, a.y1, a.x2, a.y2, pattern, dc);
    std::vector<Colour> first;
    const bool horizontal = a.y1 == a.y2;
    const int lo = horizontal ? std::min(b.x1, b.x2) : std::min(b.y1, b.y2);
    const int hi = horizontal ? std::max(b.x1, b.x2) : std::max(b.y1, b.y2);
    for (int t = lo; t <= hi; ++t) first.push_back(horizontal ? px(t, a.y1) : px(a.x1, t));
    clear();
    dashline(b.x1, b.y1, b.x2, b.y2, pattern, dc);
    for (int t = lo; t <= hi; ++t) EXPECT_EQ(horizontal ? px(t, b.y1) : px(b.x1, t), first[t - lo]) << t;
  }
}

TEST_F(DrawPrimitives, DashLineOfClearRowsIsBlackAndOfSetRowsTheBlankColour) {
  const uint16_t zeros[8] = {}, ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  dispset.blankcolour = kGreen;
  dashline(5, 10, 120, 50, zeros, dc);
  dashline(5, 60, 120, 100, ones, dc);
  int black = 0, green = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const Colour c = px(x, y);
      black += c == plat::kBlack;
      green += c == kGreen;
    }
  EXPECT_EQ(black, 116);  // 115 steps of the major axis, both ends
  EXPECT_EQ(green, 116);
  EXPECT_EQ(px(5, 10), plat::kBlack);
  EXPECT_EQ(px(120, 50), plat::kBlack);
  EXPECT_EQ(px(5, 60), kGreen);
  EXPECT_EQ(px(120, 100), kGreen);
}

TEST_F(DrawPrimitives, DrawLineSetsBothEndsInEveryOctant) {
  plat::selectobject(dc, plat::stockpen(plat::StockPen::black));
  dispset.linemode = 1;
  for (const LineCase& c : kLines) {
    if (c.pixels.size() < 2) continue;  // a point to itself: the next test
    SCOPED_TRACE(c.id);
    clear();
    drawline(c.x1, c.y1, c.x2, c.y2, dc);
    EXPECT_EQ(px(c.x1, c.y1), plat::kBlack);
    EXPECT_EQ(px(c.x2, c.y2), plat::kBlack);
  }
}

TEST_F(DrawPrimitives, DrawLineFromAPointToItselfDependsOnTheLineMode) {
  plat::selectobject(dc, plat::stockpen(plat::StockPen::black));
  plat::setpixel(dc, 50, 50, kRed);
  dispset.linemode = 1;  // pen line: the pixel gets the colour it already has
  drawline(50, 50, 50, 50, dc);
  EXPECT_EQ(px(50, 50), kRed);
  EXPECT_EQ(marked().size(), 1u);
  dispset.linemode = 2;  // pixel line in linecolour
  dispset.linecolour = kGreen;
  EXPECT_EQ(drawline(50, 50, 50, 50, dc), 1);
  EXPECT_EQ(px(50, 50), kGreen);
  EXPECT_EQ(marked().size(), 1u);
}

TEST(DrawNumLabel, FormatsByTheNumberOfDecimals) {
  struct Case {
    float value;
    int ndec;
    const char* text;
  } cases[] = {
      {2.5f, 0, "3"},        {-2.5f, 0, "-3"},       {1234.4f, -1, "1234"},   {3.14159f, 1, "3.1"},
      {3.14159f, 2, "3.14"}, {0.5f, 3, "0.500"},     {12.3456f, 4, "12.3456"}, {1.5f, 5, "1.50000"},
      {0.25f, 6, "0.250000"}, {0.25f, 9, "0.250000"}, {-7.0f, 1, "-7.0"},
  };
  for (const Case& c : cases) {
    char buf[64];
    const int n = numlabel(buf, c.value, c.ndec);
    EXPECT_STREQ(buf, c.text) << c.value << " " << c.ndec;
    EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
  }
  // A label cut by a small buffer reports the length it has.
  char small[4];
  EXPECT_EQ(numlabel(small, 123456.0f, 0), 3);
  EXPECT_STREQ(small, "123");
}

// Two rows: three points at y = 30 and two at y = 50. The band runs from one
// pixel inside the boundary to four outside; the top and bottom rows reach
// 15 pixels beyond their end points.
TEST_F(DrawPrimitives, OutlineBandIsDrawnAndErasedAroundTheSection) {
  const int x[] = {40, 60, 80, 50, 70}, y[] = {30, 30, 30, 50, 50};
  const int rowstart[] = {1, 4};
  const Colour black = plat::kBlack, white = plat::kWhite;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    maketools(mode);
    clear();
    outlinesec(x, y, rowstart, 2, 5, 1, mode, dc, dispset.pens);
    for (int yy = 26; yy <= 31; ++yy) EXPECT_EQ(px(60, yy), black) << yy;  // top: y+1 .. y-4
    EXPECT_EQ(px(60, 25), white);
    EXPECT_EQ(px(60, 32), white);
    for (int yy = 49; yy <= 54; ++yy) EXPECT_EQ(px(60, yy), black) << yy;  // bottom: y-1 .. y+4
    EXPECT_EQ(px(60, 48), white);
    EXPECT_EQ(px(25, 30), black);  // top row stretched 15 pixels left of its first point
    EXPECT_EQ(px(24, 30), white);
    EXPECT_EQ(px(95, 26), black);  // and right of its last point
    EXPECT_EQ(px(96, 26), white);
    // Left side from (40, 30) to (50, 50): at y = 40 the boundary is at x = 45.
    for (int xx = 41; xx <= 46; ++xx) EXPECT_EQ(px(xx, 40), black) << xx;
    EXPECT_EQ(px(47, 40), white);
    EXPECT_EQ(px(40, 40), white);

    outlinesec(x, y, rowstart, 2, 5, 2, mode, dc, dispset.pens);
    // Colour: the band is erased. Black and white: a thin edge stays one pixel
    // inside the top and bottom rows and two inside the sides.
    EXPECT_EQ(px(60, 31), mode == 2 ? black : white);
    EXPECT_EQ(px(60, 49), mode == 2 ? black : white);
    EXPECT_EQ(px(47, 40), mode == 2 ? black : white);
    for (int yy = 26; yy <= 30; ++yy) EXPECT_EQ(px(60, yy), white) << yy;
    for (int xx = 41; xx <= 46; ++xx) EXPECT_EQ(px(xx, 40), white) << xx;
    EXPECT_EQ(px(25, 30), white);
    deletedisplaytools(dc, dispset, &palette);
  }
}

}  // namespace
