// The block model section: block colours by class, the legend's scale and decimals, the black-and-white frame, and missing work storage.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "section_fixture.h"

namespace {

using sectiontest::blockmodel;
using sectiontest::BlockModel;
using sectiontest::evenlevels;
using sectiontest::SectionFixture;

// Draws hand-made block models with plotlegend and reads back the pixels and the recorded texts.
// section() turns a BlockModel and a list of levels into a BlockSection, copying the canvas,
// brushes, pens and colour mode as the fixture holds them at that moment, and pixel() gives the
// place where a point of the model must appear. A test therefore prepares its window first, then
// calls section(), then plotlegend, and looks at the canvas last.
class BlockSectionTest : public SectionFixture {
 protected:
  static constexpr int kLeft = 80, kTop = 120;
  static constexpr float kXspac = 29;

  // The result holds raw pointers into m, levels and xelec, so these must stay alive and unresized
  // until plotlegend has returned.
  BlockSection section(const BlockModel& m, const std::vector<float>& levels) {
    BlockSection b;
    b.xelec = xelec.data();
    b.nelectrodes = 32;
    b.spacing = 1;
    b.arraytype = 5;
    b.xspac = kXspac;
    b.left = kLeft;
    b.top = kTop;
    b.clientwidth = width;
    b.nlayers = static_cast<int>(m.blocksperlayer.size());
    b.blocksperlayer = m.blocksperlayer.data();
    b.nblocks = m.nblocks();
    b.cornerx = m.cornerx.data();
    b.cornerz = m.cornerz.data();
    b.values = m.values.data();
    b.nlevels = static_cast<int>(levels.size());
    b.levels = levels.data();
    b.colourmode = dispset.colourmode;
    b.hdc = dc;
    b.brushes = dispset.brushes;
    b.pens = dispset.pens;
    b.title = "Blocks";
    b.unittext = "Resistivity in ohm.m";
    return b;
  }
  // Pixel of a point given in unit spacings.
  plat::Point pixel(float x, float z) const {
    // The surface of the section lies half a character height above top. The offsets are rounded
    // before the origin is added: x = 1.5 gives lround(43.5) = 44 and so column 124.
    return {kLeft + static_cast<int>(std::lround(kXspac * x)), kTop - ch / 2 + static_cast<int>(std::lround(kXspac * z))};
  }

  std::vector<float> xelec = [] {
    std::vector<float> x;
    for (int i = 0; i < 32; ++i) x.push_back(static_cast<float>(i));
    return x;
  }();
};

// Values on the levels themselves fall in the class below them.
TEST_F(BlockSectionTest, BlockCentresShowTheClassWithValuesOnALevelBelow) {
  const std::vector<float> levels = evenlevels(16, 10, 160);
  const BlockModel m = blockmodel(32, 4, [](float x, float z) { return 10.0f * std::round(x / 2 + 4 * z); });
  int onlevel = 0;
  for (float v : m.values) onlevel += std::find(levels.begin(), levels.end(), v) != levels.end();
  // Without enough values exactly on a level the loop below could pass and prove nothing about
  // ties.
  ASSERT_GT(onlevel, 20);
  ASSERT_EQ(plotlegend(section(m, levels), nullptr), kSectionDrawn);
  for (int k = 0; k < m.nblocks(); ++k) {
    int cls = 0;
    // The strict comparison sends a tie downwards: against levels 10, 20 and 30 a value of 30
    // counts 2, not 3. A value above all the levels gets the class equal to their number.
    for (float l : levels) cls += l < m.values[k];
    const plat::Point c = pixel(m.centrex[k], m.centrez[k]);
    ASSERT_EQ(px(c.x, c.y), tablecolour(cls)) << "block " << k << " value " << m.values[k];
  }
}

TEST_F(BlockSectionTest, LegendScaleAndDecimals) {
  const BlockModel m = blockmodel(32, 3, [](float x, float) { return 1 / (0.001f + 0.003f * x); });
  struct Case {
    const char* id;
    int conductivity;
    std::vector<float> levels;
    std::string unit;
    std::vector<std::string> labels;
  };
  std::vector<float> cond;
  // Sixteen levels in equal ratios of 100^(1/15), about 1.36. Level 2 is 0.00185, which the unit
  // line's factor of 0.01 turns into the label 0.185; level 12 is 0.0398 and reads 3.98.
  for (int k = 0; k < 16; ++k) cond.push_back(0.001f * std::pow(100.0f, k / 15.0f));
  const std::vector<Case> cases = {
      {"conductivity 0.001 to 0.1", 1, cond, "Conductivity in siemen/meter x 0.01", {"0.100", "0.185", "3.98"}},
      {"resistivity below 1", 0, evenlevels(16, 0.1f, 0.85f), "Resistivity in ohm.m", {"0.10", "0.20", "0.80"}},
      {"resistivity from 100", 0, evenlevels(16, 5, 155), "Resistivity in ohm.m", {"5.00", "25.0", "105", "145"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::headless::reset();
    SetUp();
    // Built after SetUp, since section() copies the device context and the drawing tools; one made
    // before the reset would refer to the previous canvas.
    BlockSection b = section(m, c.levels);
    b.conductivity = c.conductivity;
    b.unittext = c.conductivity ? "Conductivity in siemen/meter" : "Resistivity in ohm.m";
    b.legend = 1;
    b.titleline = 1;
    b.iteration = 4;
    b.rms = 0.0178f;
    int nexty = 0;
    ASSERT_EQ(plotlegend(b, &nexty), kSectionDrawn);
    const plat::TranscriptEntry* unit = findtext(c.unit);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(nexty, unit->y + ch + 1);
    for (const std::string& l : c.labels) EXPECT_NE(findtext(l), nullptr) << l;
    const plat::TranscriptEntry* title = findtext("Iteration 4 RMS error = 1.78 %");
    ASSERT_NE(title, nullptr);
    // The title stands two text lines and 7 pixels above the surface of the section, which is
    // itself at kTop - ch / 2.
    EXPECT_EQ(title->y, kTop - ch / 2 - 2 * ch - 7);
  }
}

TEST_F(BlockSectionTest, BlackAndWhiteOutlinesBlocksAndClosesTheFrame) {
  const std::vector<float> levels = evenlevels(10, 10, 100);
  const BlockModel m = blockmodel(32, 4, [](float x, float) { return 5 + 3 * x; });
  for (int mode : {kColourMode, kBlackWhiteMode}) {
    SCOPED_TRACE(mode);
    usewindow(1024, 768, mode);
    ASSERT_EQ(plotlegend(section(m, levels), nullptr), kSectionDrawn);
    const plat::Point corner = pixel(m.cornerx[80], m.cornerz[80]);  // top left of block 40, in the second layer
    // One pixel below the bottom of the fourth layer, where no block is filled, so black here can
    // come from the closing line of the frame alone.
    const int bottom = pixel(0, sectiontest::layertop(4)).y + 1;
    const plat::Point c = pixel(m.centrex[40], m.centrez[40]);
    if (mode == kBlackWhiteMode) {
      EXPECT_EQ(px(corner.x, corner.y), plat::kBlack);
      EXPECT_EQ(px(kLeft + 200, bottom), plat::kBlack);
    } else {
      EXPECT_EQ(px(corner.x, corner.y), px(c.x, c.y));
      EXPECT_EQ(px(kLeft + 200, bottom), plat::kWhite);
    }
  }
}

TEST_F(BlockSectionTest, MissingWorkStorageDrawsNothing) {
  const std::vector<float> levels = evenlevels(16, 10, 160);
  const BlockModel m = blockmodel(32, 4, [](float x, float) { return 5 + 3 * x; });
  BlockSection b = section(m, levels);
  // With the legend asked for, a normal run writes texts, so an empty transcript below does show
  // that drawing never began.
  b.legend = 1;
  plat::headless::failallocsafter(0);
  EXPECT_EQ(plotlegend(b, nullptr), kSectionNoStorage);
  plat::headless::failallocsafter(-1);
  EXPECT_TRUE(drawntexts().empty());
  const plat::Point c = pixel(m.centrex[5], m.centrez[5]);
  EXPECT_EQ(px(c.x, c.y), plat::kWhite);
}

}  // namespace
