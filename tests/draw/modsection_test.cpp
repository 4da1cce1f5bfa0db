// The contoured cross-borehole section: colours of constant and linear grids by every fill method, the black-and-white flood, the overflow, labels, scales, topography, electrodes, the cylinder twin and missing work storage.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame/mainframe.h"
#include "section_fixture.h"

namespace {

using drawtest::classof;
using sectiontest::evenlevels;
using sectiontest::SectionFixture;

// A grid of M x N block centres at x = 0.5 + c, z = 0.5 + r between two
// boreholes at x = 0 and x = N, under N + 1 surface electrodes at x = 0 .. N.
struct Grid {
  int M = 0, N = 0;
  std::vector<float> cx, cz, values, sx, sz, sdist, bx, bz, bx2, bz2;
  std::vector<int> heads, nbelec;
};

Grid grid(int M, int N, const std::function<float(float, float)>& f) {
  Grid g;
  g.M = M;
  g.N = N;
  for (int r = 0; r < M; ++r)
    for (int c = 0; c < N; ++c) {
      const float x = 0.5f + static_cast<float>(c), z = 0.5f + static_cast<float>(r);
      g.cx.push_back(x);
      g.cz.push_back(z);
      g.values.push_back(f(x, z));
    }
  for (int i = 0; i <= N; ++i) {
    g.sx.push_back(static_cast<float>(i));
    g.sz.push_back(0);
    g.sdist.push_back(static_cast<float>(i));
  }
  g.heads = {1, N + 1};
  g.nbelec = {M, M};
  for (int b = 0; b < 2; ++b)
    for (int k = 1; k <= M; ++k) {
      g.bx.push_back(b == 0 ? 0.0f : static_cast<float>(N));
      g.bz.push_back(static_cast<float>(k));
    }
  g.bx2.assign(g.bx.begin() + M, g.bx.end());
  g.bz2.assign(g.bz.begin() + M, g.bz.end());
  return g;
}

float linear(float x, float z) { return 20 + 10 * x + 15 * z; }

class ModSection : public SectionFixture {
 protected:
  static constexpr int kTop = 120;
  static constexpr float kScale = 40;

  void TearDown() override {
    abserror = 0;
    SectionFixture::TearDown();
  }

  ContourBoreholeSection section(const Grid& g, std::vector<float>& levels) {
    ContourBoreholeSection s;
    s.title = "Model resistivity section";
    s.caption = "Resistivity in ohm.m";
    s.iteration = 3;
    s.misfit = 2.5f;
    s.nsurface = static_cast<int>(g.sx.size());
    s.sx = g.sx.data();
    s.sz = g.sz.data();
    s.sdist = g.sdist.data();
    s.nboreholes = 2;
    s.heads = g.heads.data();
    s.nbelec = g.nbelec.data();
    s.bx = g.bx.data();
    s.bxtopo = g.bx.data();
    s.bz = g.bz.data();
    s.bx2 = g.bx2.data();
    s.bz2 = g.bz2.data();
    s.hscale = s.vscale = kScale;
    s.xmin = 0;
    s.xmax = static_cast<float>(g.N);
    s.zmin = 0;
    s.zmax = 0;
    s.top = kTop;
    s.nrows = g.M;
    s.ncols = g.N;
    s.cx = g.cx.data();
    s.cz = g.cz.data();
    s.values = g.values.data();
    s.nlevels = static_cast<int>(levels.size());
    s.levels = levels.data();
    s.colourmode = dispset.colourmode;
    s.hwnd = win;
    s.hdc = dc;
    s.brushes = dispset.brushes;
    s.pens = dispset.pens;
    return s;
  }

  // Left edge of a section of layout 1: centred in the window.
  int left(const ContourBoreholeSection& s) const { return (width - iround((s.xmax - s.xmin) * s.hscale)) / 2; }

  void wipe() {
    plat::Brush b = plat::createsolidbrush(plat::kWhite);
    plat::fillrect(dc, plat::Rect{0, 0, width, height}, b);
    plat::deleteobject(b);
  }

  // Probes the pixels inside the box of the centres, 3 pixels in from it,
  // every other pixel: each must have the colour of the class of f there,
  // unless f lies within 3 pixels of a level. Returns the probes made.
  int probe(const Grid& g, const ContourBoreholeSection& s, const std::vector<float>& levels,
            const std::function<float(float, float)>& f, const std::function<bool(plat::Colour, int)>& ok) {
    const int x0 = left(s), first = x0 + iround(0.5f * kScale), last = x0 + iround((g.N - 0.5f) * kScale);
    const int top = kTop + iround(0.5f * kScale), bottom = kTop + iround((g.M - 0.5f) * kScale);
    const float slope = std::fabs(f(1, 0) - f(0, 0)) + std::fabs(f(0, 1) - f(0, 0));
    const float margin = 3 * slope / kScale;
    int probes = 0, wrong = 0;
    for (int y = top + 3; y <= bottom - 3; y += 2)
      for (int x = first + 3; x <= last - 3; x += 2) {
        const float v = f(static_cast<float>(x - x0) / kScale, static_cast<float>(y - kTop) / kScale);
        bool near = false;
        for (float l : levels) near |= std::fabs(v - l) < margin;
        if (near) continue;
        ++probes;
        if (!ok(px(x, y), classof(levels, v)) && ++wrong < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " value " << v << " colour " << std::hex << px(x, y);
      }
    EXPECT_EQ(wrong, 0);
    return probes;
  }
  int probe(const Grid& g, const ContourBoreholeSection& s, const std::vector<float>& levels,
            const std::function<float(float, float)>& f) {
    return probe(g, s, levels, f, [](plat::Colour c, int cls) { return c == tablecolour(cls); });
  }

  size_t count(const std::string& t) {
    const auto texts = drawntexts();
    return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [&](const auto& e) { return e.text == t; }));
  }
};

// Constant values cross no level: every triangle (band fill) or the one-class
// fill (flood fills) gives the class of the value; linear values give the
// class of the value at every probe, whatever the fill method.
TEST_F(ModSection, ColoursFollowTheValuesByEveryFillMethod) {
  struct Case {
    const char* id;
    std::function<float(float, float)> f;
  };
  const Case cases[] = {
      {"constant", [](float, float) { return 105.0f; }},
      {"linear", &linear},
  };
  for (const Case& c : cases)
    for (int filltype : {2, 0, 1}) {
      SCOPED_TRACE(std::string(c.id) + " filltype " + std::to_string(filltype));
      wipe();
      dispset.filltype = filltype;
      const Grid g = grid(8, 10, c.f);
      std::vector<float> levels = evenlevels(16, 40, 220);
      const ContourBoreholeSection s = section(g, levels);
      ASSERT_EQ(plotmodsec(s), kSectionDrawn);
      EXPECT_GT(probe(g, s, levels, c.f), 4000);
      EXPECT_EQ(dispset.filltype, filltype);
      EXPECT_EQ(dispset.linemode, 1);
    }
}

// The band fill method in black and white is drawn by the flood fill: the
// section is first flooded with brush 21, whose colour becomes the fill
// target, and afterwards holds only the black and white of the patterns.
// The halftone flood fill is prepared the same way (its cell fills look for
// the same target colour).
TEST_F(ModSection, BlackAndWhiteSectionsAreFloodFilled) {
  const int cases[][2] = {{kBlackWhiteMode, 2}, {kHalftoneMode, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    usewindow(1024, 768, c[0]);
    dispset.filltype = c[1];
    const Grid g = grid(8, 10, &linear);
    std::vector<float> levels = evenlevels(nclasses(c[0]), 40, 220);
    const ContourBoreholeSection s = section(g, levels);
    ASSERT_EQ(plotmodsec(s), kSectionDrawn);
    EXPECT_EQ(dispset.filltype, c[1]);
    EXPECT_EQ(dispset.bordercol2, tablecolour(21));
    EXPECT_GT(probe(g, s, levels, &linear,
                    [](plat::Colour c, int) { return c == plat::kBlack || c == plat::kWhite; }),
              4000);
  }
}

// Values crossing every level in every triangle overflow the segments: the
// levels are replaced (linear from half the smallest to twice the largest
// value, or ratios of sqrt 2 from a round value), and the section is drawn
// once more.
TEST_F(ModSection, OverflowRedrawsWithAutomaticLevels) {
  struct Case {
    const char* id;
    float lo;
    std::function<float(int)> level;
  };
  const Case cases[] = {
      {"smallest 0", 0, [](int k) { return 62.5f + 125.0f * static_cast<float>(k); }},
      {"smallest 60", 60, [](int k) { return static_cast<float>(50 * std::pow(std::sqrt(2.0), k)); }},
  };
  for (const Case& c : cases)
    for (int filltype : {2, 0}) {
      SCOPED_TRACE(std::string(c.id) + " filltype " + std::to_string(filltype));
      plat::headless::reset();
      SetUp();
      dispset.filltype = filltype;
      // 100 centres: 5000 segments; a checkerboard crosses all 16 levels in each of 324 triangles.
      const float lo = c.lo;
      Grid g = grid(10, 10, [](float, float) { return 0.0f; });
      for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 10; ++k) g.values[static_cast<size_t>(r * 10 + k)] = (r + k) % 2 ? 1000.0f : lo;
      std::vector<float> levels = evenlevels(16, 100, 990);
      ASSERT_EQ(plotmodsec(section(g, levels)), kSectionDrawn);
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(levels[k], c.level(k), 1e-4 * c.level(k)) << k;
      EXPECT_EQ(count("Model resistivity section"), 2u);
    }
}

// Distance labels: one decimal, none above 99.99, or above 9.999 on a line of
// more than 16 surface electrodes; written 4 pixels a character left of the tick.
TEST_F(ModSection, DistanceLabels) {
  struct Case {
    int nsurface;
    float xfirst;
    const char* shown;
    const char* notshown;
  };
  const Case cases[] = {{17, 10, "18", "18.0"}, {16, 10, "18.0", "18"}, {16, 95, "103", "103.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    plat::headless::reset();
    SetUp();
    Grid g = grid(4, 6, &linear);
    g.sx.clear();
    g.sz.assign(static_cast<size_t>(c.nsurface), 0.0f);
    for (int i = 0; i < c.nsurface; ++i) g.sx.push_back(0.5f * static_cast<float>(i));
    g.sdist = g.sx;
    g.heads = {1, 1};
    std::vector<float> levels = evenlevels(16, 40, 220);
    ContourBoreholeSection s = section(g, levels);
    s.xfirst = c.xfirst;
    s.spacing = 4;  // electrode 5 at 2 unit spacings: 8 metres from the first
    s.xmax = 8;
    ASSERT_EQ(plotmodsec(s), kSectionDrawn);
    const plat::TranscriptEntry* e = findtext(c.shown);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(count(c.notshown), 0u);
    const int tick = left(s) + iround(2 * kScale);
    EXPECT_EQ(e->x, tick - 4 * static_cast<int>(std::string(c.shown).size()));
    EXPECT_EQ(e->y, kTop - dispset.charheight - 4);
  }
}

// Depth labels on both sides keep a character height apart: with rows 12
// pixels apart every second row is labelled.
TEST_F(ModSection, DepthLabelsSkipRowsTooClose) {
  ASSERT_GT(ch, 12);
  ASSERT_LT(ch, 24);
  const Grid g = grid(5, 10, &linear);
  std::vector<float> levels = evenlevels(16, 40, 220);
  ContourBoreholeSection s = section(g, levels);
  s.hscale = s.vscale = 12;
  ASSERT_EQ(plotmodsec(s), kSectionDrawn);
  for (const char* shown : {"0.50", "2.50", "4.50"}) EXPECT_EQ(count(shown), 2u) << shown;
  for (const char* skipped : {"1.50", "3.50"}) EXPECT_EQ(count(skipped), 0u) << skipped;
  const int x0 = (width - 120) / 2;
  const plat::TranscriptEntry* first = findtext("0.50");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, x0 - cw * 5 - 2);
  EXPECT_EQ(first->y, kTop + 6 - ch / 2);
  EXPECT_EQ(findtext("Depth")->y, kTop - 2 * ch);
}

// Title line, colour scale and caption, in both layouts.
TEST_F(ModSection, TitleLineAndColourScale) {
  struct Case {
    int layout, abserr, percent;
    const char* titleline;
  };
  const Case cases[] = {
      {1, 0, 0, "Iteration 3 RMS error = 2.5 %"},
      {2, 1, 1, "Iteration 3 Abs. error = 2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleline);
    plat::headless::reset();
    SetUp();
    abserror = c.abserr;
    const Grid g = grid(8, 10, &linear);
    std::vector<float> levels = evenlevels(16, 40, 220);
    ContourBoreholeSection s = section(g, levels);
    s.layout = c.layout;
    s.left = 30;
    s.percent = c.percent;
    ASSERT_EQ(plotmodsec(s), kSectionDrawn);
    const int x0 = c.layout == 1 ? left(s) : 30;
    const plat::TranscriptEntry* t = findtext(c.titleline);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, x0);
    EXPECT_EQ(t->y, kTop - 2 * ch - 6);  // above the electrodes
    const int H = 8 * 40, T = kTop + H + ch + ch / 2, step = std::max(4 * cw + 4, 36);
    // Box k (from 1) and the level under every even box.
    if (c.layout == 1) {
      const int bx = (width - step * 17) / 2;
      const plat::TranscriptEntry* l2 = findtext("52.0");
      ASSERT_NE(l2, nullptr);
      EXPECT_EQ(l2->x, bx + step + step / 2);
      EXPECT_EQ(l2->y, T + 11);
      EXPECT_EQ(count("40.0"), 0u);
      EXPECT_EQ(px(bx + 2 * step + 12, T + 5), tablecolour(2));
      EXPECT_EQ(findtext("Resistivity in ohm.m")->y, T + 10 + ch + 1);
      EXPECT_EQ(findtext("Unit Electrode Spacing 1.0M.")->y, T + 10 + 2 * ch + 2);
    } else {
      // Boxes 9 to 17 on a second row from x0.
      const int row2 = T + 10 + ch + 4;
      const plat::TranscriptEntry* l10 = findtext("148");
      ASSERT_NE(l10, nullptr);
      EXPECT_EQ(l10->x, x0 + step + step / 2);
      EXPECT_EQ(l10->y, row2 + 11);
      EXPECT_EQ(px(x0 + 12, row2 + 5), tablecolour(8));
      EXPECT_EQ(findtext("Resistivity in ohm.m")->y, row2 + 10 + ch + 1);
    }
  }
}

// With topography: the ground line through the surface electrodes, the
// elevation scale at the outer electrodes, "Elevation", and borehole
// electrodes hung from their head electrodes.
TEST_F(ModSection, Topography) {
  Grid g = grid(8, 10, &linear);
  for (size_t i = 0; i < g.sz.size(); ++i) g.sz[i] = 0.1f * static_cast<float>(i);
  std::vector<float> levels = evenlevels(16, 40, 220);
  ContourBoreholeSection s = section(g, levels);
  s.topography = 1;
  s.refelev = 100;
  s.spacing = 2;
  ASSERT_EQ(plotmodsec(s), kSectionDrawn);
  const int x0 = left(s), K = kTop + iround(1.0f * kScale);
  EXPECT_EQ(count("Depth"), 0u);
  const plat::TranscriptEntry* e = findtext("Elevation");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->x, std::max(1, x0 - cw * 12 - 3));
  EXPECT_EQ(e->y, K - 2 * ch);
  // Ground line from electrode 1 at K to electrode 2 four pixels higher.
  EXPECT_EQ(px(x0 + 20, K - 2), plat::kBlack);
  EXPECT_EQ(px(x0 + 20, K + 3), plat::kWhite);
  // Elevation labels: (100 - 0.5) x 2 at the first row, both sides.
  const plat::TranscriptEntry* l = findtext("199.0");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->x, x0 - cw * 6 - 2);
  EXPECT_EQ(l->y, K + 20 - ch / 2);
  EXPECT_EQ(count("199.0"), 2u);
  // Borehole 2 hangs from surface electrode 11 (z 1.0): its electrode at z 3 is 2 spacings down.
  // (Off the frame lines and the scale ticks, which lie at K + 20 + 40 r.)
  EXPECT_EQ(px(x0 + 401, K + iround(2 * kScale)), plat::kBlack);
  EXPECT_EQ(px(x0 + 401, K + iround(2 * kScale) - 5), plat::kWhite);
  EXPECT_EQ(px(x0 - 1, K + iround(3 * kScale)), plat::kBlack);
}

// The cylinder twin: three electrode groups at their own z, labels from the
// surface x, no axis caption, always "RMS error".
TEST_F(ModSection, CylinderTwin) {
  abserror = 1;
  Grid g = grid(8, 10, &linear);
  for (float& d : g.sdist) d += 100;  // not read
  std::vector<float> levels = evenlevels(16, 40, 220);
  ContourBoreholeSection s = section(g, levels);
  s.sdist = nullptr;
  s.nboreholes = 0;
  ASSERT_EQ(plotmodsec2(s), kSectionDrawn);
  EXPECT_NE(findtext("Iteration 3 RMS error = 2.5 %"), nullptr);
  EXPECT_NE(findtext("4.0"), nullptr);
  EXPECT_EQ(count("Depth") + count("Elevation"), 0u);
  const int x0 = left(s);
  EXPECT_EQ(px(x0 + 401, kTop + 5 * 40), plat::kBlack);  // second borehole, z 5
  EXPECT_EQ(px(x0 + 401, kTop + 5 * 40 - 5), plat::kWhite);
  EXPECT_EQ(px(x0 + 200, kTop + 1), plat::kBlack);       // surface electrode 6
}

TEST_F(ModSection, MissingWorkStorageDrawsNothing) {
  const Grid g = grid(8, 10, &linear);
  std::vector<float> levels = evenlevels(16, 40, 220);
  const ContourBoreholeSection s = section(g, levels);
  for (int filltype : {2, 0}) {
    dispset.filltype = filltype;
    for (long n : {0L, 1L, 2L, 3L, 4L}) {
      plat::headless::failallocsafter(n);
      EXPECT_EQ(plotmodsec(s), kSectionNoStorage) << n;
      plat::headless::failallocsafter(-1);
    }
    EXPECT_EQ(dispset.filltype, filltype);
  }
  EXPECT_TRUE(drawntexts().empty());
  for (int y = 0; y < height; y += 7)
    for (int x = 0; x < width; x += 7) ASSERT_EQ(px(x, y), plat::kWhite) << x << "," << y;
}

}  // namespace
