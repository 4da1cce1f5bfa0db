// Sections of quadrilateral blocks: the scale, block colours and outlines, electrodes, colour bar, axes and the cross-borehole additions.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "frame/mainframe.h"
#include "platform/memory.h"
#include "section_fixture.h"

namespace {

using sectiontest::SectionFixture;

// Blocks of four corners (top left, bottom left, bottom right, top right)
// or two (top left, bottom right), in layers; x and z in unit spacings.
struct Quads {
  int corners = 4;
  std::vector<float> x, z, values;
  std::vector<int> perlayer;
  // A rectangle from (x0, z0) to (x1, z1); a skewed one when skew moves its bottom right.
  void add(float x0, float z0, float x1, float z1, float value, float skew = 0) {
    if (corners == 2) {
      x.insert(x.end(), {x0, x1});
      z.insert(z.end(), {z0, z1});
    } else {
      x.insert(x.end(), {x0, x0, x1 + skew, x1});
      z.insert(z.end(), {z0, z1, z1, z0});
    }
    values.push_back(value);
  }
  int nblocks() const { return static_cast<int>(values.size()); }
};

// nlayers layers of ncols unit-wide blocks; layer l from ztop[l] to ztop[l + 1].
Quads grid(int corners, int ncols, const std::vector<float>& ztop, const std::vector<float>& layervalues) {
  Quads q;
  q.corners = corners;
  for (size_t l = 0; l + 1 < ztop.size(); ++l) {
    q.perlayer.push_back(ncols);
    for (int i = 0; i < ncols; ++i)
      q.add(static_cast<float>(i), ztop[l], static_cast<float>(i + 1), ztop[l + 1], layervalues[l]);
  }
  return q;
}

class QuadSectionTest : public SectionFixture {
 protected:
  static constexpr int kLeft = 160, kTop = 160;

  // Surface electrodes at 0, 1, ... n - 1 on z = 0.
  void surface(int n) {
    ex.clear();
    ez.assign(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) ex.push_back(static_cast<float>(i));
  }

  QuadSection section(const Quads& q, float scale) {
    QuadSection s;
    s.electrodes[0] = {static_cast<int>(ex.size()), ex.data(), ez.data()};
    s.corners = q.corners;
    s.title = "Cross-borehole model";
    s.caption = "Model section";
    s.unittext = "ohm.m";
    s.iteration = 3;
    s.rms = 2.5f;
    s.nlevels = static_cast<int>(levels.size());
    s.levels = levels.data();
    s.values = q.values.data();
    s.spacing = 1;
    s.nlayers = static_cast<int>(q.perlayer.size());
    s.blocksperlayer = q.perlayer.data();
    s.nblocks = q.nblocks();
    s.cornerx = q.x.data();
    s.cornerz = q.z.data();
    s.left = kLeft;
    s.top = kTop;
    s.scale = scale;
    s.vexag = 1;
    s.hwnd = win;
    s.hdc = dc;
    s.brushes = dispset.brushes;
    s.pens = dispset.pens;
    return s;
  }

  // Pixel of a point in unit spacings with the vertical factor v.
  plat::Point pixel(float x, float z, float scale, float v = 1) const {
    const float e = v > 0 && v != 1 ? scale / v : scale;
    return {static_cast<int>(std::lround(kLeft + scale * x)),
            static_cast<int>(std::lround(static_cast<float>(kTop - ch / 2) + e * z))};
  }
  plat::Colour at(plat::Point p) const { return plat::getpixel(dc, p.x, p.y); }
  static plat::Colour colour(int i) { return dispset.colourtable[i]; }

  // Texts drawn into the current window on the line y.
  std::set<std::string> textsat(int y) const {
    std::set<std::string> t;
    for (const auto& e : drawntexts())
      if (e.window == win && e.y == y) t.insert(e.text);
    return t;
  }
  bool drew(const std::string& text) const {
    for (const auto& e : drawntexts())
      if (e.window == win && e.text == text) return true;
    return false;
  }
  bool blank() const {
    for (int y = 0; y < height; y += 3)
      for (int x = 0; x < width; x += 3)
        if (plat::getpixel(dc, x, y) != plat::kWhite) return false;
    return true;
  }

  std::vector<float> ex, ez;
  std::vector<float> levels = {10, 20, 40, 80, 160};
};

TEST_F(QuadSectionTest, SecscaleTakesHalfTheWidthOrWhatTheHeightAllows) {
  usewindow(800, 600, kColourMode);
  plat::selectobject(dc, dispset.fixedfont);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  const int fcw = tm.avecharwidth, fch = tm.height;
  struct Case {
    float zmax;
    float expect;  // with character width 8 and height 16
  } cases[] = {{20, 7.76f}, {100, 3.76f}};
  for (const Case& c : cases) {
    SecScale out;
    const float f = secscale(0, c.zmax, 0, 50, 8, 8, out, win, dc);
    // By hand: half of 800 - 16 - cw over 50, or 600 - 15 ch + 16 over the depth.
    const float wide = 0.5f * static_cast<float>(800 - 16 - fcw) / 50;
    const float tall = static_cast<float>(600 - 15 * fch + 16) / c.zmax;
    EXPECT_FLOAT_EQ(f, std::min(wide, tall)) << c.zmax;
    if (fcw == 8 && fch == 16) {
      EXPECT_NEAR(f, c.expect, 1e-5) << c.zmax;
    }
    EXPECT_EQ(out.width, static_cast<int>(std::lround(50 * f)));
    EXPECT_EQ(out.left, (800 - out.width) / 2);
    EXPECT_EQ(out.top, 4 * fch + fch / 2);
  }
  if (fcw == 8 && fch == 16) {
    SecScale out;
    secscale(0, 20, 0, 50, 8, 8, out, win, dc);
    EXPECT_EQ(out.width, 388);
    EXPECT_EQ(out.left, 206);
  }
}

// Every block shows its class at its centroid, for rectangles of two corners
// and for polygons of four, and the depth scale follows the vertical factor.
TEST_F(QuadSectionTest, BlocksShowTheirClassAtTheCentroidWithTheVerticalFactor) {
  struct Case {
    int corners;
    float v;
  } cases[] = {{2, 1}, {4, 1}, {4, 2}, {2, 2}, {4, 0}, {4, -1}};
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    surface(9);
    // Layers of different classes: a wrong vertical scale shows the wrong layer.
    Quads q = grid(c.corners, 8, {0, 2, 5, 9}, {15, 50, 300});
    q.values[3] = 100;  // one block of its own class in the first layer
    QuadSection s = section(q, 40);
    s.vexag = c.v;
    ASSERT_EQ(plotbhsec(s, nullptr), kSectionDrawn);
    for (int k = 0; k < q.nblocks(); ++k) {
      const int b = c.corners * k;
      const int n = c.corners;
      float cx = 0, cz = 0;
      for (int j = 0; j < n; ++j) {
        cx += q.x[b + j] / n;
        cz += q.z[b + j] / n;
      }
      EXPECT_EQ(at(pixel(cx, cz, 40, c.v)), colour(drawtest::classof(levels, q.values[k])))
          << "corners " << c.corners << " v " << c.v << " block " << k;
    }
  }
}

TEST_F(QuadSectionTest, BlackAndWhiteOutlinesBlocksAndDrawsNoElectrodes) {
  for (const int mode : {kColourMode, kBlackWhiteMode}) {
    usewindow(1024, 768, mode);
    dispset.colourmode = mode;
    surface(9);
    Quads q = grid(4, 8, {0, 4, 8}, {1, 1});  // class 0: white in black and white
    std::vector<float> bx = {4.5f}, bz = {3.0f};
    QuadSection s = section(q, 40);
    s.electrodes[1] = {1, bx.data(), bz.data()};
    plotbhsec(s, nullptr);
    const plat::Point edge = pixel(2, 6, 40);  // the side between blocks 1 and 2 of the second layer
    const plat::Point electrode = pixel(4.5f, 3.0f, 40);
    if (mode == kBlackWhiteMode) {
      EXPECT_EQ(at(edge), colour(kBlackPenIndex));
      EXPECT_EQ(at(electrode), plat::kWhite);
    } else {
      EXPECT_EQ(at(edge), colour(0));
      EXPECT_EQ(at(electrode), colour(kBlackPenIndex));
    }
  }
}

// Outline mode: the edges of every block and nothing filled, also for
// rectangles given by two corners.
TEST_F(QuadSectionTest, OutlineModeDrawsTheEdgesOfEveryBlock) {
  for (const int corners : {2, 4}) {
    usewindow(1024, 768, kColourMode);
    surface(5);
    Quads q = grid(corners, 4, {0, 3, 6}, {50, 300});
    QuadSection s = section(q, 50);
    s.outline = 1;
    plotbhsec(s, nullptr);
    const plat::Colour black = colour(kBlackPenIndex);
    EXPECT_EQ(at(pixel(1.5f, 4.5f, 50)), plat::kWhite) << corners;  // inside a block
    EXPECT_EQ(at(pixel(1.5f, 3, 50)), black) << corners;            // top and bottom edges
    EXPECT_EQ(at(pixel(1.5f, 6, 50)), black) << corners;
    EXPECT_EQ(at(pixel(2, 4.5f, 50)), black) << corners;            // sides
    EXPECT_EQ(at(pixel(4, 4.5f, 50)), black) << corners;
    EXPECT_FALSE(textsat(kTop - ch / 2 - 2 * ch - 6).count("Iteration 3 RMS error = 2.5 %")) << corners;
  }
}

TEST_F(QuadSectionTest, DistanceLabelsThinOutWithTheElectrodeCount) {
  struct Case {
    int n;
    float scale;
    std::set<std::string> labels;
  } cases[] = {
      {40, 20, {"0.00", "8.00", "16.00", "24.00", "32.00"}},
      {60, 14, {"0.00", "16.00", "32.00", "48.00"}},
      {20, 40, {"0.00", "4.00", "8.00", "12.00", "16.00"}},
  };
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    surface(c.n);
    Quads q = grid(4, c.n - 1, {0, 2}, {50});
    plotbhsec(section(q, c.scale), nullptr);
    std::set<std::string> got = textsat(kTop - ch / 2 - ch - 7);
    EXPECT_EQ(got, c.labels) << c.n;
  }
}

// Colour bar: m + 1 boxes in the class brushes; with centring type 2 the
// boxes after m / 2 continue on a second row from the section's edge.
TEST_F(QuadSectionTest, ColourBarHasABoxPerClassAndBreaksIntoTwoRows) {
  levels = sectiontest::evenlevels(16, 10, 160);
  for (const int centring : {0, static_cast<int>(kBarTwoRows)}) {
    usewindow(1024, 768, kColourMode);
    surface(9);
    Quads q = grid(4, 8, {0, 4}, {50});
    QuadSection s = section(q, 40);
    s.centring = centring;
    int nexty = 0;
    plotbhsec(s, &nexty);
    const int top = kTop - ch / 2, D = pixel(0, 4, 40).y - top + 1;
    const int y0 = top + D + ch + 3, y1 = top + D + ch + 15;
    const int x0 = centring == kBarTwoRows ? kLeft : 24;
    for (int j = 0; j < 17; ++j) {
      int x = x0 + 32 * j + 12, y = (y0 + y1) / 2;
      if (centring == kBarTwoRows && j >= 8) {
        x = x0 + 32 * (j - 8) + 12;
        y = (y1 + ch + 4 + y1 + ch + 14) / 2;
      }
      EXPECT_EQ(plat::getpixel(dc, x, y), colour(j)) << "centring " << centring << " box " << j;
    }
    const int after = centring == kBarTwoRows ? x0 + 32 * 9 + 12 : x0 + 32 * 17 + 12;
    const int rowy = centring == kBarTwoRows ? (y1 + ch + 4 + y1 + ch + 14) / 2 : (y0 + y1) / 2;
    EXPECT_EQ(plat::getpixel(dc, after, rowy), plat::kWhite) << centring;
    EXPECT_TRUE(drew("Unit electrode spacing 1.0 m.")) << centring;
    EXPECT_GT(nexty, rowy + 2 * ch) << centring;
  }
}

TEST_F(QuadSectionTest, ConductivityLevelsAreLabelledInThousandths) {
  levels = {0.0042f, 0.01f, 0.025f, 0.05f, 0.2f};
  surface(9);
  Quads q = grid(4, 8, {0, 4}, {50});
  QuadSection s = section(q, 40);
  s.conductivity = 1;
  plotbhsec(s, nullptr);
  EXPECT_TRUE(drew("4.20"));
  EXPECT_TRUE(drew("25.0"));
  EXPECT_TRUE(drew("200"));
}

TEST_F(QuadSectionTest, DepthLabelsHaveFewerDecimalsTheDeeperTheyAre) {
  surface(9);
  Quads q = grid(4, 8, {0.1f, 1, 5, 5.05f, 6}, {15, 50, 300, 300});
  QuadSection s = section(q, 100);
  s.spacing = 250;
  plotbhsec(s, nullptr);
  for (const char* label : {"25.00", "250.0", "1250"}) EXPECT_TRUE(drew(label)) << label;
  // The last layer top lies within a text line of the one above: not labelled.
  EXPECT_FALSE(drew("1262") || drew("1263"));
  EXPECT_TRUE(drew("Depth"));
  EXPECT_TRUE(drew("Iteration 3 RMS error = 2.5 %"));
}

TEST_F(QuadSectionTest, NothingIsDrawnWithoutSurfaceElectrodesBlocksOrStorage) {
  surface(9);
  Quads q = grid(4, 8, {0, 4}, {50});
  struct Case {
    const char* id;
    int electrodes, blocks;
    bool fail;
  } cases[] = {{"no electrodes", 0, 8, false}, {"no blocks", 9, 0, false}, {"no storage", 9, 8, true}};
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    QuadSection s = section(q, 40);
    s.electrodes[0].n = c.electrodes;
    s.nblocks = c.blocks;
    if (c.fail) plat::failallocsafter(0);
    int nexty = -1;
    const int r = plotbhsec(s, &nexty);
    plat::failallocsafter(-1);
    EXPECT_EQ(r, c.fail ? kSectionNoStorage : kSectionDrawn) << c.id;
    EXPECT_EQ(nexty, kTop) << c.id;
    EXPECT_TRUE(blank()) << c.id;
  }
}

// ---- the cross-borehole section ----------------------------------------------------------------

class BoreholeSectionTest : public QuadSectionTest {
 protected:
  void TearDown() override {
    abserror = 0;
    QuadSectionTest::TearDown();
  }
  BoreholeSection borehole(const Quads& q, float scale) {
    BoreholeSection b;
    b.section = section(q, scale);
    b.section.electrodes[0] = {static_cast<int>(ex.size()), ex.data(), ez.data()};
    b.labelx = ex.data();
    b.nboreholes = 2;
    b.headelectrode = heads.data();
    b.perborehole = counts.data();
    b.boreholex = bx.data();
    b.boreholextopo = bxtopo.data();
    b.boreholez = bz.data();
    return b;
  }
  // Two boreholes under the second and the eighth surface electrode, two electrodes each.
  std::vector<int> heads = {2, 8}, counts = {2, 2};
  std::vector<float> bx = {1, 1, 7, 7}, bxtopo = {1.5f, 1.5f, 6.5f, 6.5f}, bz = {2, 5, 2, 5};
};

TEST_F(BoreholeSectionTest, BoreholeElectrodesStandBelowTheirHeadElectrode) {
  for (const int topo : {0, 1}) {
    usewindow(1024, 768, kColourMode);
    surface(9);
    ez = {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1, 1, 1, 1};  // heights of the ground
    Quads q = grid(4, 8, {0, 3, 6}, {15, 15});
    BoreholeSection b = borehole(q, 40);
    b.topography = topo;
    plotsectionsbor4(b, nullptr);
    const float* x = topo ? bxtopo.data() : bx.data();
    const plat::Colour black = colour(kBlackPenIndex);
    for (int i = 0; i < 4; ++i) {
      const float zs = i < 2 ? 1.5f : 1.0f;
      EXPECT_EQ(at(pixel(x[i], bz[i] - zs, 40)), black) << "topo " << topo << " electrode " << i;
      EXPECT_NE(at(pixel(x[i], bz[i] + 0.5f, 40)), black) << "topo " << topo << " electrode " << i;
    }
    // Surface electrodes at their height above the top.
    EXPECT_EQ(at(pixel(4, -1.5f, 40)), black) << topo;
  }
}

// With topography the frame runs along the outer blocks and the bottom of the
// last layer, and the axis shows elevations; without, a straight top edge
// and no bottom edge, and depths.
TEST_F(BoreholeSectionTest, TopographyFramesTheModelAndTurnsDepthsIntoElevations) {
  for (const int topo : {0, 1}) {
    usewindow(1024, 768, kColourMode);
    surface(9);
    Quads q = grid(4, 8, {-1, 2, 5}, {15, 15});
    BoreholeSection b = borehole(q, 40);
    b.topography = topo;
    b.zref = -1;
    b.section.spacing = 2;
    plotsectionsbor4(b, nullptr);
    const plat::Colour black = colour(kBlackPenIndex);
    EXPECT_EQ(at(pixel(3.5f, 5, 40)) == black, topo == 1) << topo;  // bottom edge
    EXPECT_EQ(at(pixel(0, 4, 40)), black) << topo;                    // left side
    EXPECT_EQ(drew("Elevation"), topo == 1);
    EXPECT_EQ(drew("Depth"), topo == 0);
    // Layer tops at 0 and 6 m below the reference.
    EXPECT_TRUE(drew(topo ? "-6.00" : "6.00")) << topo;
    EXPECT_TRUE(drew("0.00")) << topo;
  }
}

TEST_F(BoreholeSectionTest, DistanceLabelsComeFromTheLabelPositions) {
  surface(9);
  std::vector<float> labelx;
  for (int i = 0; i < 9; ++i) labelx.push_back(10 + 2.0f * static_cast<float>(i));
  Quads q = grid(4, 8, {0, 3}, {15});
  BoreholeSection b = borehole(q, 40);
  b.labelx = labelx.data();
  b.section.xfirst = 100;
  plotsectionsbor4(b, nullptr);
  EXPECT_EQ(textsat(kTop - ch / 2 - ch - 7), (std::set<std::string>{"110.0", "118.0"}));
}

TEST_F(BoreholeSectionTest, IterationLineSaysAbsErrorWhileTheResultsFileHoldsOne) {
  struct Case {
    int abs, plain;
    const char* line;
  } cases[] = {{0, 0, "Iteration 3 RMS error = 2.5 %"},
               {1, 0, "Iteration 3 Abs. error = 2.5 %"},
               {1, 1, "Iteration 3 Abs. error = 2.5"}};
  for (const Case& c : cases) {
    usewindow(1024, 768, kColourMode);
    surface(9);
    Quads q = grid(4, 8, {0, 3}, {15});
    BoreholeSection b = borehole(q, 40);
    b.section.plainerror = c.plain;
    abserror = c.abs;
    plotsectionsbor4(b, nullptr);
    EXPECT_TRUE(textsat(kTop - ch / 2 - 2 * ch - 6).count(c.line)) << c.line;
  }
}

TEST_F(BoreholeSectionTest, FixedRegionsAreOutlinedInTheirPen) {
  surface(9);
  Quads q = grid(4, 8, {0, 6}, {15});
  BoreholeSection b = borehole(q, 40);
  // A square of 2 m sides from 4 m along the line and 2 m deep, with a spacing of 2 m.
  std::vector<int> corners = {4};
  std::vector<float> rx = {4, 4, 8, 8}, rz = {2, 6, 6, 2};
  b.nregions = 1;
  b.regioncorners = corners.data();
  b.regionx = rx.data();
  b.regionz = rz.data();
  b.section.spacing = 2;
  plotsectionsbor4(b, nullptr);
  EXPECT_EQ(at(pixel(2, 2, 40)), colour(17));    // left side, half-way down
  EXPECT_EQ(at(pixel(3, 3, 40)), colour(17));    // bottom
  EXPECT_EQ(at(pixel(3, 2, 40)), colour(1));     // inside
}

}  // namespace

namespace {

// Pictures of the sections to look at by eye (run with
// --gtest_also_run_disabled_tests; written to the folder of KAL_IMAGE_DIR).
TEST_F(BoreholeSectionTest, DISABLED_SaveImages) {
  const char* dir = std::getenv("KAL_IMAGE_DIR");
  const std::string folder = dir ? dir : "/tmp";
  levels = sectiontest::evenlevels(16, 10, 400);
  for (const int topo : {0, 1}) {
    usewindow(1024, 768, kColourMode);
    dispset.showohm = 1;
    surface(21);
    for (int i = 0; i < 21; ++i) ez[static_cast<size_t>(i)] = topo ? 1.5f * std::sin(0.3f * static_cast<float>(i)) : 0;
    Quads q;
    for (int l = 0; l < 6; ++l) {
      q.perlayer.push_back(20);
      for (int i = 0; i < 20; ++i) {
        const float x0 = static_cast<float>(i), z0 = static_cast<float>(l) * 2, z1 = z0 + 2;
        const float g0 = topo ? -ez[static_cast<size_t>(i)] : 0, g1 = topo ? -ez[static_cast<size_t>(i + 1)] : 0;
        q.x.insert(q.x.end(), {x0, x0, x0 + 1, x0 + 1});
        q.z.insert(q.z.end(), {z0 + (l == 0 ? g0 : 0), z1, z1, z0 + (l == 0 ? g1 : 0)});
        q.values.push_back(20 + 300 * std::exp(-0.05f * ((x0 - 10) * (x0 - 10) + (z0 - 5) * (z0 - 5))));
      }
    }
    BoreholeSection b = borehole(q, 30);
    heads = {1, 21};
    bx = {0, 0, 20, 20};
    bxtopo = bx;
    bz = {3, 6, 3, 6};
    b.headelectrode = heads.data();
    b.boreholex = bx.data();
    b.boreholextopo = bxtopo.data();
    b.boreholez = bz.data();
    b.topography = topo;
    b.section.centring = kBarCentred;
    b.section.spacing = 2;
    plotsectionsbor4(b, nullptr);
    EXPECT_EQ(savebmp((folder + (topo ? "/borehole-topo.bmp" : "/borehole.bmp")).c_str(), win, dc), 1);
  }
}

}  // namespace
