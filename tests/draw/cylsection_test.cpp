// Cylinder and Cole-Cole sections: the contoured disc leaves no gaps, block colours, the colour bar and its labels, the texts and the stacking of sections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "section_fixture.h"

namespace {

using sectiontest::SectionFixture;

constexpr float kPi = 3.14159265f;

// A cylinder of radius 1 with ne electrodes and nr rings of 2 ne blocks
// (the outer ring first), ring j from radius 1 - j / (nr + 1) inwards; each
// block uses 4 of its 8 corner slots: outer edge, then inner edge backwards.
struct Cylinder {
  // The corner arrays x and z have a stride of 8, so corner k of block b is at 8 * b + k, while
  // values and ncorners have one entry per block. The marks have two entries per electrode, one
  // for each end of its stroke.
  int ne = 0, nr = 0;
  std::vector<float> x, z, values, markx, markz;
  std::vector<int> ncorners;
  int nblocks() const { return static_cast<int>(values.size()); }
  static float radius(int j, int nr) { return 1.0f - static_cast<float>(j) / static_cast<float>(nr + 1); }
};

// Blocks are stored ring by ring, so block b of ring j has index 2 * ne * j + b, and value gets
// the ring and the block's number within that ring. With ne = 24 and nr = 3 this gives 144 blocks
// between the radii 1, 0.75, 0.5 and 0.25. The disc inside the last radius belongs to no block.
Cylinder cylinder(int ne, int nr, float (*value)(int ring, int block)) {
  Cylinder c;
  c.ne = ne;
  c.nr = nr;
  const int nper = 2 * ne;
  for (int j = 0; j < nr; ++j) {
    const float ro = Cylinder::radius(j, nr), ri = Cylinder::radius(j + 1, nr);
    for (int b = 0; b < nper; ++b) {
      const float t0 = 2 * kPi * static_cast<float>(b) / static_cast<float>(nper);
      const float t1 = 2 * kPi * static_cast<float>(b + 1) / static_cast<float>(nper);
      const float cx[4] = {ro * std::cos(t0), ro * std::cos(t1), ri * std::cos(t1), ri * std::cos(t0)};
      const float cz[4] = {ro * std::sin(t0), ro * std::sin(t1), ri * std::sin(t1), ri * std::sin(t0)};
      // The four unused slots are filled with zeros to keep the stride of 8. They are not corners,
      // so averages over a block must stop at k = 4.
      for (int k = 0; k < 8; ++k) {
        c.x.push_back(k < 4 ? cx[k] : 0);
        c.z.push_back(k < 4 ? cz[k] : 0);
      }
      c.ncorners.push_back(4);
      c.values.push_back(value(j, b));
    }
  }
  // Each mark runs outwards from the surface at radius 1 to 1.08, so the marks reach beyond the
  // height range of 2 that sets the scale.
  for (int e = 0; e < ne; ++e) {
    const float t = 2 * kPi * static_cast<float>(e) / static_cast<float>(ne);
    c.markx.insert(c.markx.end(), {std::cos(t), 1.08f * std::cos(t)});
    c.markz.insert(c.markz.end(), {std::sin(t), 1.08f * std::sin(t)});
  }
  return c;
}

// The value swings by 30 around 50 + 15 * ring: 20 to 80 in ring 0 and 50 to 110 in ring 2.
float varied(int ring, int block) { return 20 + 15 * static_cast<float>(ring) + 30 * std::sin(0.3f * static_cast<float>(block)) + 30; }
float middleringequal(int ring, int block) { return ring == 1 ? 55 : varied(ring, block); }
float allequal(int, int) { return 55; }

class CylSectionTest : public SectionFixture {
 protected:
  static constexpr int kTop = 80, kHeight = 560;
  using SectionFixture::section;

  // The section holds pointers into c and levels, not copies. Both must outlive the drawing call,
  // and levels must have its final size before this is called. Changing elements in place
  // afterwards does reach the section. The using declaration above keeps the base class's
  // section() callable beside this overload.
  CylSection section(const Cylinder& c) {
    CylSection s;
    s.maintitle = "Cylinder model";
    s.caption = "Resistivity";
    s.label = "Model section";
    s.iteration = 2;
    s.error = 0.5f;
    s.nelectrodes = c.ne;
    s.nrings = c.nr;
    s.markx = c.markx.data();
    s.markz = c.markz.data();
    s.nblocks = c.nblocks();
    s.cornerx = c.x.data();
    s.cornerz = c.z.data();
    s.ncorners = c.ncorners.data();
    s.values = c.values.data();
    s.nlevels = static_cast<int>(levels.size());
    s.levels = levels.data();
    s.clientwidth = width;
    s.height = kHeight;
    s.charwidth = cw;
    s.charheight = ch;
    s.top = kTop;
    s.hwnd = win;
    s.hdc = dc;
    s.brushes = dispset.brushes;
    s.pens = dispset.pens;
    return s;
  }
  // The section's scale and centre worked out by hand: the height range of
  // the cylinder is 2.
  int SH() const { return kHeight - 4 * ch - 28; }
  // Pixels per model unit. With ch = 16, SH() is 560 - 64 - 28 = 468, so a radius of 1 takes 234
  // pixels and cy() is 80 + 234 = 314.
  float S() const { return static_cast<float>(SH()) / 2; }
  int cx() const { return width / 2; }
  int cy() const { return kTop + SH() / 2; }
  bool drew(const std::string& text) const {
    for (const auto& e : drawntexts())
      if (e.window == win && e.text == text) return true;
    return false;
  }
  // Gives the y of the first matching text in the window, or -1 if there is none, so callers must
  // check the sign before they compare positions.
  int texty(const std::string& text) const {
    for (const auto& e : drawntexts())
      if (e.window == win && e.text == text) return e.y;
    return -1;
  }
  // Samples every third pixel in both directions over the whole window.
  bool blank() const {
    for (int y = 0; y < height; y += 3)
      for (int x = 0; x < width; x += 3)
        if (plat::getpixel(dc, x, y) != plat::kWhite) return false;
    return true;
  }

  // The test framework builds a new fixture object for each test, so a test may replace these
  // levels without affecting another.
  std::vector<float> levels = sectiontest::evenlevels(16, 22, 100);
};

// The triangles between the block centres cover the disc inside the outer
// ring's centres: no pixel stays blank there, also where a ring (or the
// whole model) has one value.
TEST_F(CylSectionTest, ContouredDiscHasNoBlankPixelInsideTheOuterCentres) {
  struct Case {
    const char* id;
    float (*value)(int, int);
  } cases[] = {{"varied", &varied}, {"ring of equal values", &middleringequal}, {"all equal", &allequal}};
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    const Cylinder cyl = cylinder(24, 3, c.value);
    ASSERT_EQ(cyl.nblocks(), 144);
    // Set to a known value so that the check after plotcyl shows that the call leaves the setting
    // as it found it.
    dispset.filltype = 0;
    CylSection s = section(cyl);
    s.fillstyle = 0;
    const int y = plotcyl(s, {});
    EXPECT_EQ(dispset.filltype, 0) << c.id;
    EXPECT_EQ(y, kTop + SH() + 2 * ch) << c.id;
    // The outer ring's centres lie at the mean radius of its corners; the
    // polygon through 48 of them holds the disc of that radius times cos^2(pi/48).
    const float rc = 0.5f * (1 + Cylinder::radius(1, 3)) * std::cos(kPi / 48) * std::cos(kPi / 48);
    // One cosine in rc comes from averaging corners that lie pi/48 either side of the block's
    // middle, the other from the polygon's edges lying nearer the centre than its vertices. Here
    // rc is 0.875 * 0.9957 = 0.871. The 3 pixels taken off keep rounding at the rim out of the
    // count.
    const float rpix = S() * rc - 3;
    int blanks = 0, seen = 0;
    for (int py = cy() - static_cast<int>(rpix); py <= cy() + static_cast<int>(rpix); ++py)
      for (int px = cx() - static_cast<int>(rpix); px <= cx() + static_cast<int>(rpix); ++px) {
        const float dx = static_cast<float>(px - cx()), dy = static_cast<float>(py - cy());
        if (dx * dx + dy * dy > rpix * rpix) continue;
        // Counted so that a scan that covers hardly any pixels cannot pass with zero blanks.
        ++seen;
        blanks += plat::getpixel(dc, px, py) == plat::kWhite;
      }
    EXPECT_GT(seen, 10000) << c.id;
    EXPECT_EQ(blanks, 0) << c.id;
  }
}

// Fill style 1: each block in the brush of its class, at its centre.
TEST_F(CylSectionTest, FilledBlocksShowTheirClass) {
  const Cylinder cyl = cylinder(12, 2, &varied);
  CylSection s = section(cyl);
  // The caller owns the output arrays, which use the same stride of 8 per block as the corners.
  std::vector<int> px(8 * cyl.nblocks()), py(8 * cyl.nblocks());
  CylPixels out;
  out.cornerx = px.data();
  out.cornery = py.data();
  plotcyl(s, out);
  for (int b = 0; b < cyl.nblocks(); ++b) {
    float mx = 0, mz = 0;
    for (int k = 0; k < 4; ++k) {
      mx += cyl.x[8 * b + k] / 4;
      mz += cyl.z[8 * b + k] / 4;
    }
    // Model z points up and pixel y down, hence the minus sign. lround rounds halves away from
    // zero, so subtracting the rounded value here agrees with adding the rounded negative in the
    // corner check below.
    const int x = cx() + static_cast<int>(std::lround(S() * mx)), y = cy() - static_cast<int>(std::lround(S() * mz));
    EXPECT_EQ(plat::getpixel(dc, x, y), dispset.colourtable[drawtest::classof(levels, cyl.values[b])]) << b;
    EXPECT_EQ(px[8 * b], cx() + static_cast<int>(std::lround(S() * cyl.x[8 * b]))) << b;
    EXPECT_EQ(py[8 * b], cy() + static_cast<int>(std::lround(-S() * cyl.z[8 * b]))) << b;
  }
}

// Boxes hang lower below the marks unless the last level needs long labels.
TEST_F(CylSectionTest, ColourBarBoxesSitBelowTheLowestMark) {
  // The offsets from and to are the box's top row and the row just past its bottom, counted from
  // the lowest mark; a box is 10 pixels high in each case. Both inputs matter: a last level of
  // 1500 moves the bar up with 16 levels but not with 10, and 900 does not move it with 16.
  struct Case {
    int n;
    float last;
    int from, to;
  } cases[] = {{16, 1500, 2, 12}, {10, 1500, 5, 15}, {16, 900, 5, 15}, {12, 200000, 2, 12}};
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    // Must come before section(), which takes the pointer and the count of the levels.
    levels = sectiontest::evenlevels(c.n, 10, c.last);
    const Cylinder cyl = cylinder(24, 3, &varied);
    CylSection s = section(cyl);
    std::vector<int> bx(4 * c.n), by(4 * c.n);
    CylPixels out;
    out.boxx = bx.data();
    out.boxy = by.data();
    plotcyl(s, out);
    // Pixel y grows downwards, so the lowest mark is the one with the largest y. With S() = 234
    // the mark end at z = -1.08 lies 253 pixels below the centre.
    int lowest = 0;
    for (size_t i = 0; i < cyl.markz.size(); ++i)
      lowest = std::max(lowest, cy() + static_cast<int>(std::lround(-S() * cyl.markz[i])));
    // Boxes are 32 pixels wide and the bar is centred, so it starts 16 * n left of the centre. The
    // extra 10 pixels put the probe inside the first box, clear of its side lines.
    const int x = cx() - 16 * c.n + 10;
    const plat::Colour black = dispset.colourtable[kBlackPenIndex];
    EXPECT_EQ(plat::getpixel(dc, x, lowest + c.from - 1), plat::kWhite) << c.n << " " << c.last;
    EXPECT_EQ(plat::getpixel(dc, x, lowest + c.from), black) << c.n << " " << c.last;
    EXPECT_EQ(plat::getpixel(dc, x, lowest + c.from + 4), dispset.colourtable[0]) << c.n << " " << c.last;
    EXPECT_EQ(plat::getpixel(dc, x, lowest + c.to - 1), black) << c.n << " " << c.last;
    EXPECT_EQ(plat::getpixel(dc, x, lowest + c.to), plat::kWhite) << c.n << " " << c.last;
    // The last box is the last level's: m boxes, none for the class above it.
    const int xl = cx() - 16 * c.n + 32 * (c.n - 1) + 10;
    EXPECT_EQ(plat::getpixel(dc, xl, lowest + c.from + 4), dispset.colourtable[c.n - 1]) << c.n;
    EXPECT_EQ(plat::getpixel(dc, xl + 32, lowest + c.from + 4), plat::kWhite) << c.n;
    // In a box's four corner slots, slot 2 lies on the bottom edge and slot 0 on the left edge.
    EXPECT_EQ(by[4 * (c.n - 1) + 2], lowest + c.to) << c.n;
    EXPECT_EQ(bx[4 * (c.n - 1)], xl - 10) << c.n;
  }
}

TEST_F(CylSectionTest, LabelsAndErrorHaveMoreDecimalsTheSmallerTheyAre) {
  // The values at even indices are the ones expected as labels, each with three significant
  // digits: 35.2 needs one decimal and 0.00352 needs five. 0.01 sits at index 1 and gets none.
  levels = {0.00352f, 0.01f, 0.0352f, 0.1f, 0.352f, 1, 3.52f, 10, 35.2f, 100};
  const Cylinder cyl = cylinder(12, 2, &varied);
  struct Case {
    float error;
    int abserr;
    const char* line;
  } cases[] = {{0.05f, 0, "Iteration 2 RMS error 0.05000"},
               {0.5f, 0, "Iteration 2 RMS error 0.50"},
               {0.5f, 1, "Iteration 2 Abs error 0.50"},
               {0.05f, 1, "Iteration 2 Abs error 0.05000"}};
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    CylSection s = section(cyl);
    s.error = c.error;
    s.abserr = c.abserr;
    plotcyl(s, {});
    EXPECT_TRUE(drew(c.line)) << c.line;
    for (const char* label : {"35.2", "3.52", "0.352", "0.0352", "0.00352"}) EXPECT_TRUE(drew(label)) << label;
    EXPECT_FALSE(drew("0.0100"));  // odd boxes carry no label
    EXPECT_TRUE(drew("Model section"));
    EXPECT_TRUE(drew("Resistivity"));
  }
}

// In each case plotcyl must return the top it was given, leave filltype alone and paint nothing.
TEST_F(CylSectionTest, NothingIsDrawnForAFlatModelTooFewBlocksOrNoStorage) {
  struct Case {
    const char* id;
    int fillstyle;
  } cases[] = {{"flat", 1}, {"too few blocks", 0}, {"no storage", 0}};
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    Cylinder cyl = cylinder(24, 3, &varied);
    CylSection s = section(cyl);
    s.fillstyle = c.fillstyle;
    const std::string id = c.id;
    // The fill changes the array in place, so the section's pointer sees it. The marks keep their
    // heights, so the flatness comes from the block corners alone.
    if (id == "flat") std::fill(cyl.z.begin(), cyl.z.end(), 0.25f);
    // 24 electrodes and 3 rings need 2 * 24 * 3 = 144 blocks.
    if (id == "too few blocks") s.nblocks = 100;
    dispset.filltype = 1;
    // Armed just before the call so that the failure falls on plotcyl's own allocations, and reset
    // right after it, before the checks run.
    if (id == "no storage") plat::failallocsafter(0);
    const int y = plotcyl(s, {});
    plat::failallocsafter(-1);
    EXPECT_EQ(y, kTop) << c.id;
    EXPECT_EQ(dispset.filltype, 1) << c.id;
    EXPECT_TRUE(blank()) << c.id;
  }
}

// ---- Cole-Cole sections ----------------------------------------------------------------------

TEST_F(CylSectionTest, ColeColeSectionsStackTwiceTheHalfGapBelowEachOther) {
  const sectiontest::Pseudo p = sectiontest::dipoledipole(14, 3, [](float x, float z) { return 0.1f + 0.05f * x + z; });
  std::vector<float> values[3] = {p.values, p.values, p.values};
  // The second section's values and level range are both doubled, so the three sections do not
  // share one set of data.
  for (float& v : values[1]) v *= 2;
  std::vector<float> lv[3] = {sectiontest::evenlevels(16, 0.2f, 1.8f), sectiontest::evenlevels(16, 0.4f, 3.6f),
                              sectiontest::evenlevels(16, 0.2f, 1.8f)};
  const char* titles[3] = {"Chargeability", "Time constant", "Exponent"};

  SipSections s;
  s.maintitle = "Cole-Cole model";
  // One line section supplies the geometry for all three; the titles, units, levels and values are
  // given per section as pointers to arrays that must live until plotsip returns.
  s.line = section(p, lv[0], 60, 70, 40);
  for (int k = 0; k < 3; ++k) {
    s.titles[k] = titles[k];
    s.units[k] = "unit";
    s.levels[k] = lv[k].data();
    s.values[k] = values[k].data();
  }
  s.top = 70;
  s.halfgap = 10;
  s.startfont = dispset.textfont;
  int last = 0;
  ASSERT_EQ(plotsip(s, &last), kSectionDrawn);
  // The positions are saved now because the sections are drawn again below, in a window set up
  // anew.
  int sipy[3];
  for (int k = 0; k < 3; ++k) {
    sipy[k] = texty(titles[k]);
    ASSERT_GE(sipy[k], 0) << titles[k];
  }
  EXPECT_TRUE(drew("Cole-Cole model"));

  // The same sections drawn one by one, each 20 pixels below the first free
  // y of the one before, put their titles where plotsip put them.
  usewindow(1024, 768, kColourMode);
  int top = 70;
  for (int k = 0; k < 3; ++k) {
    ContourSection c = section(p, lv[k], 60, top, 40);
    // The third section differs from the first two in both kind and iptype, and the single
    // drawings must repeat that to match plotsip.
    c.kind = k == 2 ? kModelTitled : kModelPlain;
    c.model = 1;
    c.legend = 1;
    c.iptype = k == 2 ? 1 : 0;
    c.title = titles[k];
    c.unittext = "unit";
    c.values = values[k].data();
    int below = 0;
    ASSERT_EQ(contourxyz(c, &below), kSectionDrawn);
    EXPECT_EQ(texty(titles[k]), sipy[k]) << titles[k];
    // 20 is twice the halfgap of 10 given to plotsip.
    top = below + 20;
    if (k == 2) {
      EXPECT_EQ(below, last);
    }
  }
}

}  // namespace

namespace {

// Pictures of the sections to look at by eye (run with
// --gtest_also_run_disabled_tests; written to the folder of KAL_IMAGE_DIR).
TEST_F(CylSectionTest, DISABLED_SaveImages) {
  const char* dir = std::getenv("KAL_IMAGE_DIR");
  const std::string folder = dir ? dir : "/tmp";
  // Style 1 gives the picture of filled blocks, style 0 the contoured one.
  for (const int style : {1, 0}) {
    usewindow(1024, 768, kColourMode);
    const Cylinder cyl = cylinder(24, 3, &varied);
    CylSection s = section(cyl);
    s.fillstyle = style;
    plotcyl(s, {});
    EXPECT_EQ(savebmp((folder + (style == 1 ? "/cylinder-blocks.bmp" : "/cylinder-contoured.bmp")).c_str(), win, dc),
              1);
  }
  usewindow(1024, 768, kColourMode);
  const sectiontest::Pseudo p = sectiontest::dipoledipole(24, 5, [](float x, float z) { return 0.1f + 0.05f * x + z; });
  std::vector<float> lv[3] = {sectiontest::evenlevels(16, 0.2f, 3.0f), sectiontest::evenlevels(16, 0.2f, 3.0f),
                              sectiontest::evenlevels(16, 0.2f, 3.0f)};
  SipSections s;
  s.maintitle = "Cole-Cole model";
  s.line = section(p, lv[0], 60, 50, 36);
  const char* titles[3] = {"Chargeability", "Time constant", "Exponent"};
  for (int k = 0; k < 3; ++k) {
    s.titles[k] = titles[k];
    s.units[k] = "unit";
    s.levels[k] = lv[k].data();
    s.values[k] = p.values.data();
  }
  s.top = 50;
  s.halfgap = 10;
  // The null pointer is passed because the position below the last section is not needed here.
  plotsip(s, nullptr);
  EXPECT_EQ(savebmp((folder + "/colecole.bmp").c_str(), win, dc), 1);
}

}  // namespace
