// Elevation axis of the sections with topography: the tick interval at the boundaries of its table, the ticks beyond the range, and the drawn axis read back from pixels and the transcript.
#include <cmath>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace {

using drawtest::DrawFixture;

TEST(TickStep, IntervalAtTheBoundaries) {
  struct Case {
    float a, b, step;
  };
  const Case cases[] = {
      {0, 10000, 2000}, {0, 9999.9f, 1000}, {10000, 0, 2000}, {-2500, 2500, 1000}, {0, 1999, 200},
      {0, 50, 10},      {0, 49.9f, 5},      {3, 8, 1},         {0, 1, 0.2f},       {0, 0.99f, 0.1f},
      {0, 0.2f, 0.05f}, {0, 0.1f, 0.02f},   {7, 7, 0.02f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(tickstep(c.a, c.b), c.step) << c.a << " to " << c.b;
}

TEST(TickStep, TicksReachBeyondTheRange) {
  struct Case {
    float top, bottom, lowest;
    int nticks;
  };
  const Case cases[] = {
      {37, -12, -15, 12},   // interval 5: -15 .. 40
      {180, 100, 100, 10},  // interval 10: 100 .. 190
      {-3, -17, -18, 9},    // interval 2, all below 0: -18 .. -2
      {40, 20, 20, 6},      // a positive multiple at the top gets a whole interval beyond: 20 .. 45
  };
  for (const Case& c : cases) {
    float lowest = 0;
    EXPECT_EQ(elevticks(c.top, c.bottom, &lowest), c.nticks) << c.top << " to " << c.bottom;
    EXPECT_FLOAT_EQ(lowest, c.lowest) << c.top << " to " << c.bottom;
  }
}

// Elevations -12 to 37 over 245 pixels: ticks every 25 pixels from -15 up to 40,
// each at its elevation's pixel, labelled on the left, with the minor ticks between.
TEST_F(DrawFixture, ElevationAxisTicksAndLabels) {
  plat::Window w = makewindow(400, 400);
  plat::Dc hdc = plat::getdc(w);
  ElevAxis a;
  a.etop = 37;
  a.ebottom = -12;
  a.bottom = 330;
  a.sz = 5;
  a.left = 130;  // "Elevation" right of the left axis, clear of its ticks
  a.xleft = 100;
  a.xright = 300;
  plat::headless::cleartranscript();
  elevaxis(a, hdc);

  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  std::vector<plat::TranscriptEntry> texts = plat::headless::entries(plat::EventKind::text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().text, "Elevation");
  EXPECT_EQ(texts.back().x, 130);
  EXPECT_EQ(texts.back().y, 330 + 15 - 2 * tm.height);  // two lines above the tick of -15
  texts.pop_back();
  ASSERT_EQ(texts.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const float v = -15.0f + 5.0f * static_cast<float>(i);
    const int y = 330 - static_cast<int>(std::lround((v + 12.0f) * 5.0f));
    char want[16];
    std::snprintf(want, sizeof want, "%.1f", v);
    EXPECT_EQ(texts[i].text, want);
    EXPECT_EQ(texts[i].y, y - tm.height / 2) << want;
    const plat::Size ext = plat::gettextextent(hdc, want);
    EXPECT_EQ(texts[i].x + ext.cx, 100 - 8) << want;  // right-aligned 8 pixels left of the axis
    EXPECT_EQ(plat::getpixel(hdc, 97, y), plat::kBlack) << want;   // left tick
    EXPECT_EQ(plat::getpixel(hdc, 303, y), plat::kBlack) << want;  // right tick
    if (i > 0) {
      EXPECT_EQ(plat::getpixel(hdc, 98, y + 12), plat::kBlack) << "minor tick below " << want;
      EXPECT_EQ(plat::getpixel(hdc, 97, y + 12), plat::kWhite) << "minor tick below " << want;
    }
  }
  // The axis lines join the lowest and the highest tick and go no further.
  EXPECT_EQ(plat::getpixel(hdc, 100, 345), plat::kBlack);
  EXPECT_EQ(plat::getpixel(hdc, 300, 70), plat::kBlack);
  EXPECT_EQ(plat::getpixel(hdc, 100, 346), plat::kWhite);
  EXPECT_EQ(plat::getpixel(hdc, 300, 69), plat::kWhite);
}

// Ticks closer than a character height: labels are thinned from the bottom,
// the first always written.
TEST_F(DrawFixture, ElevationLabelsKeepACharacterHeightApart) {
  plat::Window w = makewindow(400, 400);
  plat::Dc hdc = plat::getdc(w);
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  ElevAxis a;
  a.etop = 180;
  a.ebottom = 100;
  a.bottom = 300;
  a.sz = 0.7f * static_cast<float>(tm.height) / 10.0f;  // ticks 0.7 character heights apart
  a.left = 120;
  a.xleft = 100;
  a.xright = 300;
  plat::headless::cleartranscript();
  elevaxis(a, hdc);
  std::vector<std::string> texts = plat::headless::texts(plat::EventKind::text);
  const std::vector<std::string> want = {"100", "120", "140", "160", "180", "Elevation"};
  EXPECT_EQ(texts, want);
}

}  // namespace
