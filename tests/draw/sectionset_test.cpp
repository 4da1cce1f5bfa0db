// The section set: titles and legends of every display kind, the stacking order, and pixel probes of frames, ticks and legend boxes on a three-section display.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "section_fixture.h"
#include "state/mainframe.h"

namespace {

using sectiontest::blockmodel;
using sectiontest::BlockModel;
using sectiontest::dipoledipole;
using sectiontest::evenlevels;
using sectiontest::Pseudo;
using sectiontest::SectionFixture;

// Over the data points this runs from 56.5 (x 1.5, z 0.8) to 233 (x 27, z 3.3), so values fall on
// both sides of the levels 60 to 220.
float linear(float x, float z) { return 20 + 3 * x + 40 * z; }

// display() fills a SectionSet with pointers into the vectors held here. A test may change the
// returned set before passing it on, but must not resize those vectors while the set is in use.
class SectionSetTest : public SectionFixture {
 protected:
  static constexpr int kLeft = 80, kTop = 100;

  // The display of the line and model in this window; the model points are
  // the block corners when dispset.modeldisplay asks for blocks.
  SectionSet display(int kind, std::vector<int> shown) {
    // The tests read xspac again to work out where frames and ticks should be, so each call leaves
    // the scale of its own window there.
    SectionScale scale;
    xspac = calxspac(0, 5, 0, p.xelec.data(), 1, p.nelec, kLeft, 40, scale, win, dc);
    SectionSet s;
    s.kind = kind;
    for (int k = 0; k < 3; ++k) s.shown[k] = shown[static_cast<size_t>(k)];
    // shown needs three entries, and ndisp has to agree with the flags copied from it.
    s.ndisp = static_cast<int>(std::count(shown.begin(), shown.end(), 1));
    s.top = kTop;
    s.left = kLeft;
    s.clientwidth = scale.clientwidth;
    s.charwidth = scale.charwidth;
    s.charheight = scale.charheight;
    s.xspac = xspac;
    // The depth of the model's lower edge, the top of a fifth layer: 0.5 * 4 * 1.4 = 2.8.
    s.depthextent = sectiontest::layertop(4);
    s.title = "Line 1";
    // Errors are fractions: 0.03 is expected in the titles as 3.0 % or 3.00%, and 0.025, that of
    // the first data set, as 2.50%.
    s.errvalue = 0.03f;
    s.errvalue1 = 0.025f;
    s.iteration = 2;
    s.colourmode = dispset.colourmode;
    s.nlevels = static_cast<int>(levels.size());
    s.levels = levels.data();
    s.levels2 = levels2.data();
    s.xelec = p.xelec.data();
    s.nelectrodes = p.nelec;
    s.spacing = 1;
    s.arraytype = 5;
    s.ndata = p.ndata();
    s.datx = p.datx.data();
    s.datdepth = p.depth.data();
    s.nrows = p.nrows();
    s.rowcount = p.rowcount.data();
    // Measured and calculated share one array, so the two pseudosections differ in title and
    // place, not in data.
    s.measured = p.values.data();
    s.calculated = p.values.data();
    s.diffvalues = diff.data();
    s.nfactor = p.nfactor.data();
    s.afactor = p.afactor.data();
    // Corners come two to a block and centres one: 4 layers of 31 blocks give 248 corner or 124
    // centre entries. nmodel counts blocks either way, so modeldisplay has to be set before this
    // call.
    const bool blocks = dispset.modeldisplay != 0;
    s.modelx = blocks ? m.cornerx.data() : m.centrex.data();
    s.modeldepth = blocks ? m.cornerz.data() : m.centrez.data();
    s.blocksperlayer = m.blocksperlayer.data();
    s.nlayers = static_cast<int>(m.blocksperlayer.size());
    s.nmodel = m.nblocks();
    s.model = m.values.data();
    s.hwnd = win;
    s.hdc = dc;
    s.brushes = dispset.brushes;
    s.pens = dispset.pens;
    s.textfont = dispset.textfont;
    s.exitfont = dispset.textfont;
    return s;
  }

  // Members are initialised in the order written, so p must stay ahead of diff, which takes its
  // length from p.values.
  Pseudo p = dipoledipole(32, 6, linear);
  BlockModel m = blockmodel(32, 4, linear);
  std::vector<float> levels = evenlevels(16, 60, 220);
  std::vector<float> levels2 = evenlevels(16, -20, 20);
  std::vector<float> diff = std::vector<float>(p.values.size(), 5.0f);
  float xspac = 0;
};

TEST_F(SectionSetTest, FramesTicksAndLegendBoxesOfThreeSections) {
  const SectionSet s = display(kNormalDisplay, {1, 1, 1});
  const int last = plotsections(s);
  // 32 electrodes leave 31 intervals across the section.
  const int W = static_cast<int>(std::lround(31 * xspac));
  const plat::TranscriptEntry* measured = findtext("Measured Apparent Resistivity Pseudosection");
  const plat::TranscriptEntry* calculated = findtext("Calculated Apparent Resistivity Pseudosection");
  const plat::TranscriptEntry* titleline = findtext("Iteration 2 RMS error = 3.0 %");
  // The pointers are dereferenced below, so a missing title has to end the test here.
  ASSERT_TRUE(measured && calculated && titleline);
  EXPECT_NE(findtext("Inverse Model Resistivity Section"), nullptr);
  const plat::TranscriptEntry* head = findtext("Line 1");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->y, 1);
  // The heading has six characters and is centred by the average character width.
  EXPECT_EQ(head->x, (s.clientwidth - 6 * cw) / 2);

  // Three sections raised by two lines; the pseudosections are equally high.
  const int top1 = kTop - 2 * ch, H = measured->y - 4 - top1;
  // Tops are worked back from the titles. A pseudosection's title lies 4 pixels under its lower
  // edge, which gives H from the first and the second top from the same H; the model's title
  // stands 2 * ch + 5 above its section.
  const int tops[3] = {top1, calculated->y - 4 - H, titleline->y + 2 * ch + 5};
  // Each title has to end clear of the next section: 6 pixels of ticks and a line of text lie
  // above the second, the title line above the third.
  EXPECT_LT(measured->y, tops[1] - 6 - ch);
  EXPECT_LT(calculated->y, tops[2] - 2 * ch - 5);
  for (int t : tops) {
    SCOPED_TRACE(t);
    // The frame runs just outside the section: columns kLeft - 1 and kLeft + W + 1 are black,
    // while kLeft and kLeft + W still belong to the contours.
    EXPECT_EQ(px(kLeft - 1, t + 3), plat::kBlack);
    EXPECT_EQ(px(kLeft + W + 1, t + 3), plat::kBlack);
    EXPECT_NE(px(kLeft, t + 3), plat::kBlack);
    EXPECT_NE(px(kLeft + W, t + 3), plat::kBlack);
    // Ticks at electrodes 8, 16 and 24 fill the six rows above the section and are one pixel wide,
    // hence the white probes above and to the right.
    for (int i : {8, 16, 24}) {
      const int x = kLeft + static_cast<int>(std::lround(xspac * i));
      for (int y = t - 6; y <= t - 1; ++y) EXPECT_EQ(px(x, y), plat::kBlack) << i << " " << y;
      EXPECT_EQ(px(x, t - 7), plat::kWhite) << i;
      EXPECT_EQ(px(x + 1, t - 3), plat::kWhite) << i;
    }
  }
  // One legend, under the model section: 17 boxes from x = 24, 30 wide, 7 apart.
  const auto texts = drawntexts();
  // rfind with position 0 matches at the start of the text alone, so this counts the texts that
  // begin with the phrase.
  ASSERT_EQ(std::count_if(texts.begin(), texts.end(), [](const auto& e) { return e.text.rfind("Unit electrode", 0) == 0; }),
            1);
  const plat::TranscriptEntry* note = findtext("Unit electrode spacing 1.0 m.");
  ASSERT_NE(note, nullptr);
  // The returned position is one pixel below the text line of the note, the last line of the set.
  EXPECT_EQ(last, note->y + ch + 1);
  // Boxes are 16 pixels high and y1 is exclusive: rows y0 to y1 - 1, with ym through the middle.
  const int y1 = note->y - ch - 1, y0 = y1 - 16, ym = y0 + 8;
  for (int k = 0; k <= 16; ++k) {
    SCOPED_TRACE(k);
    // A width of 30 and a gap of 7 make a step of 37: box 0 covers 24 to 53 and box 16 covers 616
    // to 645. Sixteen levels bound seventeen classes, and class k has table colour k.
    const int x0 = 24 + 37 * k;
    EXPECT_EQ(px(x0, ym), plat::kBlack);
    EXPECT_EQ(px(x0 + 29, ym), plat::kBlack);
    EXPECT_EQ(px(x0 + 15, y0), plat::kBlack);
    EXPECT_EQ(px(x0 + 15, y1 - 1), plat::kBlack);
    EXPECT_EQ(px(x0 + 15, ym), tablecolour(k));
    EXPECT_EQ(px(x0 + 30, ym), plat::kWhite);
    EXPECT_EQ(px(x0 - 1, ym), plat::kWhite);
  }
}

TEST_F(SectionSetTest, TitlesAndLegendsOfEveryDisplayKind) {
  struct Case {
    const char* id;
    int kind;
    std::vector<int> shown;
    int blocks, iptype, pctchange;
    std::vector<std::string> titles;  // top to bottom
    size_t legends;
  };
  // Without a model section the pseudosection titles are expected in their short form, with one in
  // full. Two legends are due where the sections need two scales, such as resistivity beside
  // percentage change.
  const std::vector<Case> cases = {
      {"pseudosections only", kNormalDisplay, {1, 1, 0}, 0, 0, 0,
       {"Meas. App. Resistivity Pseudosection", "Cal. App. Resistivity Pseudosection"}, 1},
      {"measured only", kNormalDisplay, {1, 0, 0}, 0, 0, 0, {"Meas. App. Resistivity Pseudosection"}, 1},
      {"IP", kNormalDisplay, {1, 1, 1}, 1, 1, 0,
       {"Measured Chargeability", "Calculated Chargeability", "Inverse Model Chargeability Section",
        "Chargeability in mV/V"}, 1},
      {"model change", kNormalDisplay, {0, 1, 1}, 0, 0, 1,
       {"Calculated Apparent Resistivity Pseudosection", "% Change in model resistivity section",
        "Percentage change in model resistivity"}, 2},
      {"time-lapse ratio", kLapseRatio, {1, 1, 1}, 0, 0, 0,
       {"First data set Model Resistivity Section (% RMS error 2.50%)",
        "Second data set Model Resistivity Section (% RMS error 3.00%)", "Model resistivity ratio section",
        "Model resistivity ratio x 100"}, 2},
      {"time-lapse change in blocks", kLapseChange, {0, 1, 1}, 1, 0, 0,
       {"Second data set Model Resistivity Section (% RMS error 3.00%)", "% Change in model resistivity section"}, 2},
      {"time-lapse desaturation", kLapseDesaturation, {1, 0, 1}, 0, 0, 0,
       {"First data set Model Resistivity Section (% RMS error 2.50%)", "Percentage desaturation section"}, 1},
      {"difference", kDifferenceDisplay, {1, 0, 1}, 0, 0, 0,
       {"Inverse Model Resistivity Section", "Apparent Resistivity Difference Section",
        "Percentage difference in apparent resistivity"}, 2},
      {"difference of three", kDifferenceDisplay, {1, 1, 1}, 1, 0, 0,
       {"Measured Apparent Resistivity Pseudosection", "Inverse Model Resistivity Section",
        "Apparent Resistivity Difference Section"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The transcript must start empty for each case: findtext returns the first match, and an
    // earlier case may have drawn the same title elsewhere. SetUp then builds a fresh window and
    // tools.
    plat::headless::reset();
    SetUp();
    dispset.modeldisplay = c.blocks;
    SectionSet s = display(c.kind, c.shown);
    s.iptype = c.iptype;
    s.ipunit = "mV/V";
    s.pctchange = c.pctchange;
    plotsections(s);
    const auto texts = drawntexts();
    int lasty = -1;
    for (const std::string& t : c.titles) {
      const plat::TranscriptEntry* e = findtext(t);
      ASSERT_NE(e, nullptr) << t;
      // Equal heights pass; a title above the one listed before it fails.
      EXPECT_GE(e->y, lasty) << t;
      lasty = e->y;
    }
    EXPECT_EQ(static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [](const auto& e) {
                return e.text.rfind("Unit electrode", 0) == 0;
              })),
              c.legends);
  }
}

// A model section shown alone starts at the given top and carries the legend.
TEST_F(SectionSetTest, ModelAloneStartsAtTop) {
  for (int blocks : {0, 1}) {
    SCOPED_TRACE(blocks);
    plat::headless::reset();
    SetUp();
    dispset.modeldisplay = blocks;
    plotsections(display(kNormalDisplay, {0, 0, 1}));
    const plat::TranscriptEntry* t = findtext("Iteration 2 RMS error = 3.0 %");
    ASSERT_NE(t, nullptr);
    // For contours the title is 2 * ch + 5 above kTop, the distance found in the three-section
    // display. Blocks raise it by a further ch / 2 + 2, in whole pixels: with ch = 16 it stands at
    // 53 instead of 63.
    EXPECT_EQ(t->y, blocks ? kTop - ch / 2 - 2 * ch - 7 : kTop - 2 * ch - 5);
    EXPECT_NE(findtext("Unit electrode spacing 1.0 m."), nullptr);
    EXPECT_NE(findtext("Resistivity in ohm.m"), nullptr);
  }
}

// Where a set's texts end, found without drawing, is where the drawing
// ends: every display kind, blocks and contours, a line of irregular
// positions (its span filling the width during a run), a vertical scale of
// its own, conductivity, and data cut short inside a row.
TEST_F(SectionSetTest, TheMeasureOfASetIsWhereItsDrawingEnds) {
  struct Case {
    const char* id;
    int kind;
    std::vector<int> shown;
    int blocks;
    bool irregular;
    int running;
    float vexag;
    int conductivity, pctchange;
    int cut;  // data left out of the end
  };
  const std::vector<Case> cases = {
      {"three contoured", kNormalDisplay, {1, 1, 1}, 0, false, 0, 1, 0, 0, 0},
      {"three with blocks", kNormalDisplay, {1, 1, 1}, 1, false, 0, 1, 0, 0, 0},
      {"pseudosections, short last row", kNormalDisplay, {1, 1, 0}, 0, false, 0, 1, 0, 0, 3},
      {"model change, conductivity", kNormalDisplay, {0, 1, 1}, 0, false, 0, 1, 1, 1, 0},
      {"irregular line in a run", kNormalDisplay, {1, 1, 1}, 0, true, 1, 1, 0, 0, 0},
      {"irregular line in blocks, exaggerated", kNormalDisplay, {1, 0, 1}, 1, true, 1, 2.5f, 0, 0, 0},
      {"irregular line out of a run, flattened", kNormalDisplay, {0, 0, 1}, 0, true, 0, 0.5f, 0, 0, 0},
      {"time-lapse ratio", kLapseRatio, {1, 1, 1}, 0, false, 0, 1, 0, 0, 0},
      {"time-lapse change in blocks", kLapseChange, {0, 1, 1}, 1, false, 0, 1, 0, 0, 0},
      {"difference of three", kDifferenceDisplay, {1, 1, 1}, 1, false, 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::headless::reset();
    SetUp();
    dispset.modeldisplay = c.blocks;
    // invrunning lives outside the fixture, so it is put back to 0 at the end of the pass;
    // otherwise the next display would still count as part of a run.
    invrunning = c.running;
    SectionSet s = display(c.kind, c.shown);
    // The set keeps a pointer to this copy, which therefore has to live until both the measuring
    // and the drawing are done.
    std::vector<float> xelec = p.xelec;
    if (c.irregular) {
      // Uneven steps, written from the far end.
      for (size_t i = 0; i < xelec.size(); ++i) xelec[i] = 40 - (1.3f * i + 0.02f * i * i);
      // Positions fall from 40 through 38.68 and 37.32 to -19.52, with steps that grow along the
      // line, so xfirst is the largest position, not the smallest.
      s.arraytype = 0;
      s.xelec = xelec.data();
      s.xfirst = xelec[0];
    }
    s.vexag = c.vexag;
    s.conductivity = c.conductivity;
    s.pctchange = c.pctchange;
    // Row counts stay as they were, so the data end inside the last row: a cut of 3 leaves 156 of
    // 159 points, 21 of the 24 in row six.
    s.ndata -= c.cut;
    // Measuring goes first, while the transcript is still empty, so the check below can show that
    // it drew no text.
    const int measured = sectionsetbottom(s);
    EXPECT_EQ(drawntexts().size(), 0u);
    // The same unchanged set is drawn, so a change to the layout in one function has to be matched
    // in the other.
    EXPECT_EQ(measured, plotsections(s));
    invrunning = 0;
  }
}

}  // namespace
