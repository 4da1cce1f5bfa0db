// The contoured section: colours against the linear values of a pseudosection, its texts and axes, reversed lines, the overflow with its redraw, and missing work storage.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/mainframe.h"
#include "section_fixture.h"

namespace {

using drawtest::classof;
using sectiontest::dipoledipole;
using sectiontest::evenlevels;
using sectiontest::Pseudo;
using sectiontest::SectionFixture;


// Compares whole texts, so looking for "8.0" does not also count "48.0". The cast makes the result
// unsigned like the 1u and 0u it is compared with.
size_t count(const std::vector<plat::TranscriptEntry>& texts, const std::string& t) {
  return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [&](const auto& e) { return e.text == t; }));
}

class ContourSectionTest : public SectionFixture {
 protected:
  // Pixel origin of the section: position 0 and depth 0 map to (80, 100), and each unit takes 29
  // pixels in both directions. A point at x 2, depth 1 therefore falls on (138, 129).
  static constexpr int kLeft = 80, kTop = 100;
  static constexpr float kXspac = 29;

  // Probes every pixel at least 4 pixels inside the triangulated area and off
  // the level lines of f: each must have the colour of the class of f there.
  // Returns the number of probes.
  int probe(const Pseudo& p, const std::vector<float>& levels, double (*f)(double, double)) {
    // For each data row, the pixel y and the x of its first and last point. Together they outline
    // the area the triangles cover.
    std::vector<int> rowy, rowl, rowr;
    int k = 0;
    for (int r = 0; r < p.nrows(); ++r) {
      rowy.push_back(static_cast<int>(std::lround(p.depth[k] * kXspac + kTop)));
      rowl.push_back(static_cast<int>(std::lround(p.datx[k] * kXspac + kLeft)));
      // k runs over the flat point arrays. After the step it is the index of the next row's first
      // point, so k - 1 is the last point of this row. This needs rows stored one after another,
      // left to right, none of them empty.
      k += p.rowcount[r];
      rowr.push_back(static_cast<int>(std::lround(p.datx[k - 1] * kXspac + kLeft)));
    }
    int probes = 0, wrong = 0;
    for (int r = 0; r + 1 < p.nrows(); ++r)
      for (int y = rowy[r] + 4; y <= rowy[r + 1] - 4; ++y) {
        // Between two rows the area is a trapezoid: t goes from 0 at the upper row to 1 at the
        // lower one, and both side edges are interpolated with it.
        const double t = static_cast<double>(y - rowy[r]) / (rowy[r + 1] - rowy[r]);
        const double xl = rowl[r] + t * (rowl[r + 1] - rowl[r]), xr = rowr[r] + t * (rowr[r + 1] - rowr[r]);
        // The cast drops the fraction of xl, so 5 is added to keep at least 4 whole pixels from
        // the left edge: 100.9 gives 105.
        for (int x = static_cast<int>(xl) + 5; x < xr - 4; x += 2) {
          const double v = f((x - kLeft) / static_cast<double>(kXspac), (y - kTop) / static_cast<double>(kXspac));
          bool nearlevel = false;
          // Rounding of points and lines to pixels can put a pixel near a level on either side of
          // it. For linear() one pixel down changes the value by 40 / 29, about 1.4, so a distance
          // of 5 is some 3.6 pixels of depth.
          for (float l : levels) nearlevel |= std::fabs(v - l) < 5;
          if (nearlevel) continue;
          ++probes;
          // The && order matters: wrong goes up only on a mismatch, and it counts all of them
          // while messages stop after the first four.
          if (px(x, y) != tablecolour(classof(levels, v)) && ++wrong < 5)
            ADD_FAILURE() << "pixel " << x << "," << y << " value " << v << " colour " << std::hex << px(x, y);
        }
      }
    EXPECT_EQ(wrong, 0);
    // Callers require a minimum count, as a run in which every pixel was skipped would otherwise
    // pass.
    return probes;
  }
};

// Linear interpolation in a triangle reproduces a linear function exactly, so the expected value
// at any pixel follows from its position alone, however the points are joined into triangles.
double linear(double x, double z) { return 20 + 3 * x + 40 * z; }

TEST_F(ContourSectionTest, EveryFillMethodGivesTheClassOfTheLinearValue) {
  const Pseudo p = dipoledipole(32, 6, [](float x, float z) { return static_cast<float>(linear(x, z)); });
  std::vector<float> levels = evenlevels(16, 60, 220);
  for (int filltype : {2, 0, 1}) {
    SCOPED_TRACE("filltype " + std::to_string(filltype));
    // Wipes the previous method's picture, whose correct colours would otherwise hide a fill that
    // draws nothing.
    clear();
    dispset.filltype = filltype;
    ContourSection s = section(p, levels, kLeft, kTop, kXspac);
    ASSERT_EQ(contourxyz(s, nullptr), kSectionDrawn);
    EXPECT_GT(probe(p, levels, &linear), 600);
    // Drawing may not leave the caller's fill setting changed.
    EXPECT_EQ(dispset.filltype, filltype);
  }
}

// Values inside one class leave no level to cross: the datum fill colours the section.
TEST_F(ContourSectionTest, OneClassIsColouredByTheDatumFill) {
  const Pseudo p = dipoledipole(32, 6, [](float x, float z) { return 100 + 0.1f * x + z; });
  std::vector<float> levels = evenlevels(16, 10, 50);
  // The data lie a little above 100. Raising the last level to 200 puts them between the last two
  // levels instead of above all of them.
  levels.back() = 200;
  for (int filltype : {0, 2}) {
    clear();
    dispset.filltype = filltype;
    ContourSection s = section(p, levels, kLeft, kTop, kXspac);
    ASSERT_EQ(contourxyz(s, nullptr), kSectionDrawn);
    EXPECT_GT(probe(p, levels, [](double x, double z) { return 100 + 0.1 * x + z; }), 600);
  }
}

TEST_F(ContourSectionTest, DistanceAxisLabelsThinOutWithMoreElectrodes) {
  struct Case {
    int nelec;
    float xspac;
    std::vector<std::string> labelled, skipped;
  };
  const std::vector<Case> cases = {
      {32, 29, {"0.0", "8.0", "16.0", "24.0"}, {"4.0", "12.0", "28.0"}},
      {600, 1.5f, {"0.0", "32.0", "64.0", "96.0", "128", "544"}, {"16.0", "48.0", "80.0", "112"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nelec);
    // The framework runs SetUp once per test, so each case resets the platform and repeats it by
    // hand. Texts of the previous case would otherwise be counted again.
    plat::headless::reset();
    SetUp();
    const Pseudo p = dipoledipole(c.nelec, 1, [](float x, float) { return x; });
    std::vector<float> levels = evenlevels(16, 0, 600);
    ContourSection s = section(p, levels, 40, 100, c.xspac);
    ASSERT_EQ(contourxyz(s, nullptr), kSectionDrawn);
    const auto texts = drawntexts();
    for (const std::string& l : c.labelled) EXPECT_EQ(count(texts, l), 1u) << l;
    for (const std::string& l : c.skipped) EXPECT_EQ(count(texts, l), 0u) << l;
    EXPECT_EQ(count(texts, "m."), 1u);
    // Labels sit above the frame, centred on their ticks.
    const plat::TranscriptEntry* second = findtext(c.labelled[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->y, 100 - 7 - ch);
    const int tick = 40 + static_cast<int>(std::lround(c.xspac * std::stof(c.labelled[1])));
    // Centring uses integer division after the multiplication. For "8.0" at 29 pixels a unit the
    // tick is at 40 + 232 = 272 and the text starts 3 * cw / 2 to its left.
    EXPECT_EQ(second->x, tick - static_cast<int>(c.labelled[1].size()) * cw / 2);
    EXPECT_EQ(findtext("0.0")->x, 40 - 3 * cw / 2);
  }
}

TEST_F(ContourSectionTest, LegendLabelDecimalsAndTitleLine) {
  const Pseudo p = dipoledipole(32, 4, [](float x, float z) { return x * z * 0.01f; });
  struct Case {
    std::vector<float> levels;
    std::vector<std::string> labels;  // under levels 1, 3, 5, ...
    float misfit;
    const char* titleline;
  };
  // Nonzero labels carry three significant digits: 0.01 becomes "0.0100", 7 becomes "7.00" and 100
  // stays "100". Zero is written "0.00".
  const std::vector<Case> cases = {
      {{-0.005f, 0, 0.01f, 0.05f, 0.08f, 0.5f, 0.7f, 5, 7, 50, 70, 150},
       {"-0.00500", "0.0100", "0.0800", "0.700", "7.00", "70.0"},
       0.034f,
       "Iteration 3 RMS error = 3.4 %"},
      {{0, 0.01f, 0.05f, 0.08f, 100, 200, 250}, {"0.00", "0.0500", "100", "250"}, 0.0123f,
       "Iteration 3 RMS error = 1.23 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleline);
    plat::headless::reset();
    SetUp();
    // A copy, because the drawing can overwrite the levels it is given, as the overflow test
    // shows, and the cases are const.
    std::vector<float> levels = c.levels;
    ContourSection s = section(p, levels, kLeft, kTop, kXspac);
    s.legend = 1;
    s.kind = kModelTitled;
    // The misfit is passed as a fraction and printed in percent: 0.034 gives "3.4 %".
    s.errvalue = c.misfit;
    s.iteration = 3;
    int nexty = 0;
    ASSERT_EQ(contourxyz(s, &nexty), kSectionDrawn);
    const auto texts = drawntexts();
    for (const std::string& l : c.labels) EXPECT_EQ(count(texts, l), 1u) << l;
    const plat::TranscriptEntry* title = findtext(c.titleline);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, kLeft);
    EXPECT_EQ(title->y, kTop - 2 * ch - 5);
    EXPECT_EQ(count(texts, "Depth"), 1u);
    const plat::TranscriptEntry* note = findtext("Unit electrode spacing 1.0 m.");
    ASSERT_NE(note, nullptr);
    // The drawing hands back the first row below its lowest text, where a caller can continue.
    EXPECT_EQ(nexty, note->y + ch + 1);
  }
}

TEST_F(ContourSectionTest, RowLabelsByNAndA) {
  Pseudo p = dipoledipole(32, 3, [](float x, float) { return x; });
  std::vector<float> levels = evenlevels(16, 0, 40);
  struct Case {
    int arraytype;
    float a;
    const char* heading;
    const char* row1;
  };
  // The last case separates the two rules: array type 1 keeps the heading "n" although a is 2,
  // while its row label still shows the a factor.
  for (const Case& c : {Case{5, 2, "n,a", "1,2.0"}, Case{7, 2, "n,a", "1,2.0"}, Case{6, 1, "n", " 1"},
                        Case{1, 2, "n", "1,2.0"}}) {
    SCOPED_TRACE(c.arraytype);
    plat::headless::reset();
    SetUp();
    for (float& a : p.afactor) a = c.a;
    ContourSection s = section(p, levels, kLeft, kTop, kXspac);
    s.arraytype = c.arraytype;
    ASSERT_EQ(contourxyz(s, nullptr), kSectionDrawn);
    EXPECT_NE(findtext(c.heading), nullptr);
    // The other heading must be absent. Building a std::string makes the comparison one of
    // characters, not of pointers.
    EXPECT_EQ(findtext(c.heading == std::string("n") ? "n,a" : "n"), nullptr);
    EXPECT_NE(findtext(c.row1), nullptr);
  }
}

// A line measured from its far end is drawn from its near end; the caller's positions stay as they were.
TEST_F(ContourSectionTest, DecreasingPositionsAreDrawnReversed) {
  const Pseudo p = dipoledipole(32, 3, [](float x, float) { return x; });
  std::vector<float> xelec(p.xelec.rbegin(), p.xelec.rend());
  const std::vector<float> before = xelec;
  std::vector<float> levels = evenlevels(16, 0, 40);
  ContourSection s = section(p, levels, kLeft, kTop, kXspac);
  s.arraytype = 0;
  s.xelec = xelec.data();
  ASSERT_EQ(contourxyz(s, nullptr), kSectionDrawn);
  EXPECT_EQ(xelec, before);
  const plat::TranscriptEntry* eight = findtext("8.0");
  ASSERT_NE(eight, nullptr);
  // Position 8 stands at 80 + 232 = 312, as on a forward line. Without the reversal it would be
  // mirrored to 31 - 8 = 23 spacings, at 747.
  EXPECT_EQ(eight->x, kLeft + 8 * 29 - 3 * cw / 2);
  EXPECT_EQ(findtext("24.0")->x, kLeft + 24 * 29 - 2 * cw);
}

// An irregular line that starts 2 spacings after the first electrode's x:
// while an inversion runs its span is stretched over the whole width.
TEST_F(ContourSectionTest, RunningInversionStretchesAnIrregularLine) {
  const Pseudo p = dipoledipole(32, 3, [](float x, float) { return x; });
  std::vector<float> xelec;
  for (float x : p.xelec) xelec.push_back(x + 2);
  std::vector<float> levels = evenlevels(16, 0, 40);
  for (int running : {0, 1}) {
    SCOPED_TRACE(running);
    plat::headless::reset();
    SetUp();
    invrunning = running;
    ContourSection s = section(p, levels, kLeft, kTop, 20);
    s.arraytype = 0;
    s.xelec = xelec.data();
    ASSERT_EQ(contourxyz(s, nullptr), kSectionDrawn);
    invrunning = 0;
    // Electrode 8 stands at 10 m, 10 spacings from x = 0; the width is 33 spacings.
    const double scale = running ? std::lround(33 * 20.0) / 31.0 : 20.0;
    const plat::TranscriptEntry* label = findtext("10.0");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, kLeft + static_cast<int>(std::lround(scale * 10)) - 2 * cw);
  }
}

TEST_F(ContourSectionTest, BlackAndWhiteBandFillUsesTheBorderFlood) {
  usewindow(1024, 768, kBlackWhiteMode);
  const Pseudo p = dipoledipole(32, 6, [](float x, float z) { return static_cast<float>(linear(x, z)); });
  std::vector<float> levels = evenlevels(10, 60, 220);
  dispset.filltype = 2;
  ContourSection s = section(p, levels, kLeft, kTop, kXspac);
  ASSERT_EQ(contourxyz(s, nullptr), kSectionDrawn);
  EXPECT_EQ(dispset.filltype, 2);
  // The section was flooded with brush 21 before the cells: its colour became the cell target.
  EXPECT_EQ(dispset.bordercol2, tablecolour(21));
}

// Values that cross every level in every triangle overflow the segment list;
// automatic levels are put in place and the section drawn once more.
TEST_F(ContourSectionTest, OverflowReplacesTheLevelsAndRedrawsOnce) {
  struct Case {
    const char* id;
    int colourmode;
    float lo, hi;
    int status;
  };
  const Case cases[] = {
      {"colour, redraw fits", kColourMode, 60, 61, kSectionDrawn},
      {"black and white, redraw fits", kBlackWhiteMode, 60, 61, kSectionDrawn},
      {"redraw overflows too", kColourMode, 60, 1e6f, kSectionAbandoned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::headless::reset();
    SetUp();
    usewindow(1024, 768, c.colourmode);
    const int n = nclasses(c.colourmode);
    // More than 3000 points, where the capacity grows by 9 segments a point.
    Pseudo p = dipoledipole(200, 16, [](float, float) { return 0.0f; });
    ASSERT_GT(p.ndata(), 3000);
    // Builds a checkerboard: i is the place within row r, and low and high alternate along a row
    // and from one row's start to the next.
    for (size_t k = 0, r = 0, i = 0; k < p.values.size(); ++k) {
      p.values[k] = (i + r) % 2 ? c.hi : c.lo;
      if (++i == static_cast<size_t>(p.rowcount[r])) i = 0, ++r;
    }
    // All levels lie strictly between lo and lo + 1, so each side joining a low and a high point
    // crosses every one of them.
    std::vector<float> levels = evenlevels(n, c.lo + 0.03f, c.lo + 0.97f);
    ContourSection s = section(p, levels, 20, kTop, 4.5f);
    ASSERT_EQ(contourxyz(s, nullptr), c.status);
    // Automatic levels start at 50 and grow by this ratio: 50, 70.7, 100 in colour and 50, 86.6,
    // 150 in black and white. Values of 60 and 61 then cross none, and the redraw fits. With a
    // high value of 1e6 the levels from the second up to a million are still crossed.
    const double ratio = c.colourmode == kColourMode ? std::sqrt(2.0) : std::sqrt(3.0);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(levels[k], 50 * std::pow(ratio, k), 1e-4 * levels[k]) << k;
    // The heading is written before the triangles: once per drawing.
    EXPECT_EQ(count(drawntexts(), "n"), 2u);
  }
}

TEST_F(ContourSectionTest, MissingWorkStorageDrawsNothing) {
  const Pseudo p = dipoledipole(32, 6, [](float x, float z) { return static_cast<float>(linear(x, z)); });
  std::vector<float> levels = evenlevels(16, 60, 220);
  ContourSection s = section(p, levels, kLeft, kTop, kXspac);
  s.legend = 1;
  // Taken before the call, so the later comparison shows that the inside of the section was not
  // touched.
  const plat::Colour probe = px(kLeft + 300, kTop + 50);
  // Set only once the section is prepared, so that the failure hits the work storage of the
  // drawing. The -1 after the call switches it off again.
  plat::headless::failallocsafter(0);
  EXPECT_EQ(contourxyz(s, nullptr), kSectionNoStorage);
  plat::headless::failallocsafter(-1);
  EXPECT_TRUE(drawntexts().empty());
  EXPECT_EQ(px(kLeft + 300, kTop + 50), probe);
  EXPECT_EQ(px(kLeft - 1, kTop + 10), plat::kWhite);
}

}  // namespace
