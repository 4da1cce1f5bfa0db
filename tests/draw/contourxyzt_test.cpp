// Contoured section with topography: colours against the linear model value at probe pixels, the air above the ground, electrode labels, titles, conductivity texts, the water body, warnings, elevations handed back, the overflow rule, and the fixed layout of legend and elevation ticks.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "topo_fixture.h"

namespace {

using topotest::SlopeModel;
using topotest::TopoFixture;

std::vector<float> steplevels(float first, float step, int n) {
  std::vector<float> l;
  for (int i = 0; i < n; ++i) l.push_back(first + step * static_cast<float>(i));
  return l;
}

int classof(const std::vector<float>& levels, double v) {
  int k = 0;
  for (float l : levels) k += l < v;
  return k;
}

// Pixel mapping of the sloping model, computed from its geometry: x from 0,
// the highest point at the ground's elevation at x 0.
struct Mapping {
  float sx, sz, xmin, etop;
  int left, top;
  double x(int px) const { return xmin + (px - left) / sx; }
  double elev(int py) const { return etop - (py - top) / sz; }
};

class ContourXyzt : public TopoFixture {};

// Values linear in x and depth below a linear ground are linear in the
// section: every triangle interpolates the model's own value. At probes away
// from the level lines the colour is the class of that value, with each fill
// method; above the ground the window keeps its background.
TEST_F(ContourXyzt, ColoursFollowTheModelBelowTheGround) {
  for (int filltype : {2, 0, 1}) {
    SCOPED_TRACE("filltype " + std::to_string(filltype));
    open(1024, 768, 1);
    dispset.filltype = filltype;
    SlopeModel m;
    m.levels = steplevels(15, 8, 16);
    m.xscale = 30;  // 15 pixels a metre
    TopoSection s = m.build();
    s.vexag = 2;    // 7.5 pixels a metre downwards
    place(s);
    ASSERT_EQ(contourxyzt(s), 0);
    const Mapping map{15.0f, 7.5f, 0.0f, 50.0f, 80, 120};
    int inside = 0, above = 0;
    for (int py = 125; py < 120 + 262; py += 7) {
      for (int pxl = 90; pxl < 80 + 690; pxl += 11) {
        const double x = map.x(pxl), z = map.elev(py);
        const double depth = m.ground(static_cast<float>(x)) - z;
        const double margin = 4 / 7.5;  // four pixels
        if (depth > margin && depth < 12 - margin && x > 0.4 && x < 45.6) {
          const double v = 10 + 2 * x + 3 * depth;
          bool nearlevel = false;
          for (float l : m.levels) nearlevel |= std::fabs(v - l) < 1.2;
          if (nearlevel) continue;
          ++inside;
          ASSERT_EQ(px(pxl, py), tablecolour(classof(m.levels, v))) << "at " << pxl << "," << py << " value " << v;
        } else if (depth < -(2 * tm.height + 4) / 7.5 && py > 120) {  // clear of the labels
          ++above;
          ASSERT_EQ(px(pxl, py), plat::kWhite) << "air at " << pxl << "," << py;
        }
      }
    }
    EXPECT_GT(inside, 500);
    EXPECT_GT(above, 50);
  }
}

// The flood fill in the halftone mode: every class is its pattern, read
// pixel by pixel (a 1 bit white, a 0 bit black) at probes away from the level lines.
TEST_F(ContourXyzt, HalftoneFloodFillShowsTheClassPatterns) {
  open(1024, 768, kHalftoneMode);
  dispset.filltype = 0;
  SlopeModel m;
  m.levels = steplevels(15, 12, 11);
  TopoSection s = m.build();
  s.vexag = 2;
  place(s);
  ASSERT_EQ(contourxyzt(s), 0);
  const Mapping map{15.0f, 7.5f, 0.0f, 50.0f, 80, 120};
  int inside = 0;
  for (int py = 125; py < 120 + 262; py += 5) {
    for (int pxl = 90; pxl < 80 + 690; pxl += 7) {
      const double x = map.x(pxl), z = map.elev(py);
      const double depth = m.ground(static_cast<float>(x)) - z;
      if (!(depth > 5 / 7.5 && depth < 12 - 5 / 7.5 && x > 0.5 && x < 45.5)) continue;
      const double v = 10 + 2 * x + 3 * depth;
      bool nearlevel = false;
      for (float l : m.levels) nearlevel |= std::fabs(v - l) < 2.0;
      if (nearlevel) continue;
      ++inside;
      const uint16_t row = dispset.patterns[classof(m.levels, v)][py % 8];
      const plat::Colour want = (row & (0x80 >> (pxl % 8))) ? plat::kWhite : plat::kBlack;
      ASSERT_EQ(px(pxl, py), want) << "at " << pxl << "," << py << " value " << v;
    }
  }
  EXPECT_GT(inside, 500);
}

// Labels: 1.5 character heights above the ground at every fourth electrode,
// thinned on longer lines.
TEST_F(ContourXyzt, ElectrodeLabelsThinnedByTheElectrodeCount) {
  struct Case {
    int nelec;
    float xscale;
    int every;
  };
  const Case cases[] = {{40, 20, 8}, {31, 20, 4}, {600, 1.5f, 32}};
  for (const Case& c : cases) {
    open(1024, 768, 1);
    SlopeModel m;
    m.nelec = c.nelec;
    m.unitspac = 1;
    m.xfirst = 1000;  // labels are the only texts of four digits
    m.slope = -0.02f;
    m.ground0 = 40;
    m.depths = {0, 3};
    m.levels = steplevels(0.5f, 0.5f, 16);
    m.xscale = c.xscale;
    TopoSection s = m.build();
    place(s);
    plat::headless::cleartranscript();
    ASSERT_EQ(contourxyzt(s), 0) << c.nelec;
    std::vector<std::string> labels, want;
    for (const plat::TranscriptEntry& e : texts())
      if (e.text.size() == 4 && e.text[0] == '1' && e.text.find('.') == std::string::npos) labels.insert(labels.begin(), e.text);
    for (int k = 0; k < c.nelec; k += c.every) want.push_back(std::to_string(1000 + k));
    EXPECT_EQ(labels, want) << c.nelec << " electrodes";
  }
}

TEST_F(ContourXyzt, TitlesAndConductivityTexts) {
  open(1024, 768, 1);
  SlopeModel m;
  m.value = [](float, float) { return 235.3f; };  // conductivity 0.00425 everywhere
  m.levels = steplevels(0.001f, 0.0005f, 16);
  TopoSection s = m.build();
  s.vexag = 2;
  const std::string longtitle(100, 'T');
  s.maintitle = longtitle.c_str();
  s.conductivity = 1;
  s.sectiontitle = "Model conductivity";
  s.legendtitle = "Conductivity in S/m";
  s.wkflag = 1;
  s.rwater = 4.0f;
  s.wlevel = 30.0f;
  s.iteration = 3;
  s.errvalue = 0.5f;
  place(s);
  plat::headless::cleartranscript();
  ASSERT_EQ(contourxyzt(s), 0);
  const std::vector<plat::TranscriptEntry> t = texts();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].text, std::string(70, 'T'));
  EXPECT_TRUE(hastext("Model conductivity with topography"));
  EXPECT_TRUE(hastext("Iteration 3 RMS error = 0.50"));
  EXPECT_TRUE(hastext("Conductivity in S/m x 0.001"));
  EXPECT_TRUE(hastext("1.0"));   // level 0.001 in thousandths
  EXPECT_TRUE(hastext("2.0"));   // level 0.002
  EXPECT_TRUE(hastext("Water conductivity is 0.25 siemen/m"));
  EXPECT_TRUE(hastext("Water surface elevation is 60.00 meters."));
  // The whole section is one class: conductivity 0.00425 lies above 7 levels.
  EXPECT_EQ(px(80 + 345, 120 + 170), tablecolour(7));
}

// Water body in colour mode 1: with a known water surface the water lies
// between the ground and the level where the ground is below it; without, a
// band above the electrodes.
TEST_F(ContourXyzt, WaterBody) {
  for (int filltype : {2, 0})
  for (int wsurface : {1, 0}) {
    SCOPED_TRACE("water-surface flag " + std::to_string(wsurface) + ", filltype " + std::to_string(filltype));
    open(1024, 768, 1);
    dispset.filltype = filltype;
    SlopeModel m;
    m.levels = steplevels(15, 8, 16);
    TopoSection s = m.build();
    s.vexag = 2;
    s.wkflag = 1;
    s.wsurface = wsurface;
    s.wlevel = 20.0f;  // elevation 40: over the ground from x 20 on
    s.rwater = 20.0f;
    place(s);
    ASSERT_EQ(contourxyzt(s), 0);
    const int ywater = 120 + static_cast<int>(std::lround(10 * 7.5));
    const plat::Colour blue = tablecolour(3);
    // x 36 m: ground at 32, level at 40.
    const int xdeep = 80 + 36 * 15;
    const int yground = 120 + static_cast<int>(std::lround((50 - m.ground(36)) * 7.5));
    if (wsurface == 1) {
      EXPECT_EQ(px(xdeep, ywater + 5), blue);
      EXPECT_EQ(px(xdeep, yground - 8), blue);
      EXPECT_EQ(px(xdeep, ywater - 5), plat::kWhite);
      // x 8 m: ground at 46, above the level: dry.
      EXPECT_EQ(px(80 + 8 * 15, 120 + static_cast<int>((50 - m.ground(8)) * 7.5) - 10), plat::kWhite);
    } else {
      // The band from a character height and 10 pixels above the section down to the ground.
      const int ytop = 120 - tm.height - 10;
      EXPECT_EQ(px(xdeep, ytop + 3), blue);
      EXPECT_EQ(px(xdeep, yground - 8), blue);
      EXPECT_EQ(px(80 + 8 * 15, 120 + static_cast<int>((50 - m.ground(8)) * 7.5) - 10), blue);
      EXPECT_EQ(px(xdeep, ytop - 3), plat::kWhite);
    }
  }
}

TEST_F(ContourXyzt, WarningsOnlyUnderTheirConditions) {
  struct Case {
    const char* id;
    float xscale, vexag;
    int info, nsections;
    bool width, height;
  };
  const Case cases[] = {
      {"fits", 30, 2, 0, 1, false, false},
      {"too wide", 45, 2, 1, 1, true, false},
      {"too wide, two sections without information lines", 45, 2, 0, 2, true, false},
      {"too wide, two sections with information lines", 45, 2, 1, 2, false, false},
      {"too high", 30, 0.5f, 0, 1, false, true},
      {"too high, two sections", 30, 0.5f, 0, 2, false, false},
  };
  for (const Case& c : cases) {
    open(1024, 768, 1);
    SlopeModel m;
    m.levels = steplevels(15, 8, 16);
    m.xscale = c.xscale;
    TopoSection s = m.build();
    s.vexag = c.vexag;
    s.info = c.info;
    s.nsections = c.nsections;
    place(s);
    plat::headless::cleartranscript();
    ASSERT_EQ(contourxyzt(s), 0) << c.id;
    bool width = false, height = false;
    for (const plat::TranscriptEntry& e : plat::headless::entries(plat::EventKind::messagebox)) {
      width |= e.text.rfind("If the sections do not fit", 0) == 0;
      height |= e.text.rfind("The present vertical display scaling\nfactor is 2.00.", 0) == 0;
    }
    EXPECT_EQ(width, c.width) << c.id;
    EXPECT_EQ(height, c.height) << c.id;
  }
}

// The model point elevations come back as they were; the electrode
// elevations come back negated, which the caller turns back.
TEST_F(ContourXyzt, ElevationsHandedBack) {
  open(1024, 768, 1);
  SlopeModel m;
  m.levels = steplevels(15, 8, 16);
  TopoSection s = m.build();
  s.vexag = 2;
  place(s);
  const std::vector<float> zp = m.zp, ze = m.ze;
  ASSERT_EQ(contourxyzt(s), 0);
  EXPECT_EQ(m.zp, zp);
  for (size_t i = 0; i < ze.size(); ++i) EXPECT_EQ(m.ze[i], -ze[i]) << i;
  EXPECT_EQ(m.count, 1);
}

// A checkerboard that crosses every level in every triangle overflows the
// cell list of the flood fill: the levels are replaced and the section drawn
// again; when the new levels overflow too, the window is left cleared.
TEST_F(ContourXyzt, OverflowOfTheCellList) {
  struct Case {
    const char* id;
    float low, high;
    int status;
    float level0;
  };
  const Case cases[] = {
      {"automatic levels fit", 60, 70, 0, 50},
      {"second overflow", 0.05f, 1000, 9, 0.1f},
  };
  for (const Case& c : cases) {
    open(1024, 768, 1);
    dispset.filltype = 0;
    SlopeModel m;
    m.depths = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    m.value = [&](float x, float d) { return (std::lround(x / 2 + d) % 2) ? c.high : c.low; };
    m.levels = steplevels(c.low + (c.high - c.low) / 20, (c.high - c.low) / 20, 16);
    TopoSection s = m.build();
    s.vexag = 2;
    place(s);
    const std::vector<float> zp = m.zp;
    ASSERT_EQ(contourxyzt(s), c.status) << c.id;
    EXPECT_FLOAT_EQ(m.levels[0], c.level0) << c.id;
    EXPECT_EQ(m.zp, zp) << c.id;
    int drawn = 0;
    for (int y = 0; y < 768; y += 3)
      for (int x = 0; x < 1024; x += 3) drawn += px(x, y) != plat::kWhite;
    if (c.status == 9) EXPECT_EQ(drawn, 0) << c.id;
    else EXPECT_GT(drawn, 3000) << c.id;
  }
}

TEST_F(ContourXyzt, NoStorageDrawsNothing) {
  open(600, 400, 1);
  SlopeModel m;
  m.levels = steplevels(15, 8, 16);
  TopoSection s = m.build();
  place(s);
  const std::vector<float> zp = m.zp, ze = m.ze;
  plat::headless::cleartranscript();
  plat::failallocsafter(3);
  const int r = contourxyzt(s);
  plat::failallocsafter(-1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(m.zp, zp);
  EXPECT_EQ(m.ze, ze);
  EXPECT_TRUE(plat::headless::transcript().empty());
  for (int y = 0; y < 400; y += 4)
    for (int x = 0; x < 600; x += 4) ASSERT_EQ(px(x, y), plat::kWhite);
}

// The layout the drawing fixes, at 1024 x 768 with a water layer: the legend
// boxes 25 pixels wide and 32 apart from left + 6, from top + H + 20 down,
// in the class colours in order, and the elevation ticks where the axis
// rule puts them (elevations 15 to 50: interval 5, ticks 15 to 55).
TEST_F(ContourXyzt, LegendBoxesAndElevationTicks) {
  open(1024, 768, 1);
  SlopeModel m;
  m.levels = steplevels(15, 8, 16);
  TopoSection s = m.build();
  s.vexag = 2;
  s.wkflag = 1;
  s.wsurface = 1;
  s.wlevel = 20;
  s.rwater = 20;
  place(s);
  ASSERT_EQ(contourxyzt(s), 0);
  const int left = 80, top = 120;
  const int h = static_cast<int>(35.0f * 7.5f);  // elevations 50 down to 15
  const int ybox = top + h + 20;
  for (int k = 0; k <= 16; ++k) {
    const int x0 = left + 6 + 32 * k;
    EXPECT_EQ(px(x0 + 12, ybox + 5), tablecolour(k)) << "box " << k;
    EXPECT_EQ(px(x0, ybox + 5), plat::kBlack) << "box " << k << " left edge";
    EXPECT_EQ(px(x0 + 24, ybox + 5), plat::kBlack) << "box " << k << " right edge";
    EXPECT_EQ(px(x0 + 25, ybox + 5), plat::kWhite) << "gap after box " << k;
  }
  const int xaxis = left - tm.avecharwidth - 3;
  for (int v = 15; v <= 55; v += 5) {
    const int y = top + h - static_cast<int>(std::lround((v - 15) * 7.5));
    EXPECT_EQ(px(xaxis - 2, y), plat::kBlack) << "left tick of " << v;
    EXPECT_EQ(px(xaxis - 2, y + 2), plat::kWhite) << "left tick of " << v;
  }
}

}  // namespace
