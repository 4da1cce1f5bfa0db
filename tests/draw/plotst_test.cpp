// The model section with topography: rotxy, the transformations of plotst by modelling type with its seams, titles, the electrode tables afterwards, and the block section's cells, legend and error line.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/textscan.h"
#include "forward/fwdmesh.h"
#include "section_fixture.h"

namespace {

using sectiontest::evenlevels;
using sectiontest::SectionFixture;

TEST(RotXY, ShiftsAndTurns) {
  struct Case {
    const char* id;
    float sx, sz, angle;
    std::vector<float> x, z, wantx, wantz;
  };
  const float quarter = static_cast<float>(std::numbers::pi / 2);
  const Case cases[] = {
      {"nothing", 0, 0, 0, {1.5f, -2}, {3, 4}, {1.5f, -2}, {3, 4}},
      {"shift only", 10, -1, 0, {1.5f, -2}, {3, 4}, {11.5f, 8}, {2, 3}},
      // A quarter turn takes (1, 0) to (0, 1) and (0, 2) to (-2, 0) before the shift.
      {"quarter turn", 10, 20, quarter, {1, 0}, {0, 2}, {10, 8}, {21, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<float> x = c.x, z = c.z;
    rotxy(c.sx, c.sz, c.angle, x.data(), z.data(), static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(x[i], c.wantx[i], 1e-5);
      EXPECT_NEAR(z[i], c.wantz[i], 1e-5);
    }
  }
}

// A flat model under iss electrodes: nlayers layers from the depths zd, layer
// points at every electrode and mid-point at the layer's middle depth, and
// one cell per electrode interval and layer.
struct FlatModel {
  int iss = 0, nlayers = 0;
  std::vector<float> zd, xelec, zelec, xwork, zwork, topox, topoz, flatelec;
  std::vector<int> rowcount;
  std::vector<float> pos, depth, ptvalues, ptx, pty, xcell, zcell, cellval, cornx, cornz;
  std::vector<float> levels;
  float xscale = 30;
  int transformed = 0, nexty = 0;
};

FlatModel flatmodel(int iss, float elevation, float unitspac) {
  FlatModel f;
  f.iss = iss;
  f.zd = {0, 0.5f, 1.1f, 1.8f};
  f.nlayers = 3;
  for (int i = 0; i < iss; ++i) {
    f.xelec.push_back(static_cast<float>(i) * unitspac);
    f.zelec.push_back(elevation);
    // Half-plane x near the true one, unevenly spaced so that means differ from entries.
    f.flatelec.push_back(static_cast<float>(i) * unitspac + 0.1f * static_cast<float>(i * i));
  }
  f.topox = f.xelec;
  f.topoz = f.zelec;
  f.xwork.assign(static_cast<size_t>(iss) + 1, -1);
  f.zwork.assign(static_cast<size_t>(iss) + 1, -1);
  for (int l = 0; l < f.nlayers; ++l) {
    const float top = f.zd[static_cast<size_t>(l)], bottom = f.zd[static_cast<size_t>(l) + 1];
    f.rowcount.push_back(2 * (iss - 1) + 1);
    for (int j = 0; j <= 2 * (iss - 1); ++j) {
      f.pos.push_back(0.5f * static_cast<float>(j));
      f.depth.push_back(0.5f * (top + bottom));
      f.ptvalues.push_back(10.0f * static_cast<float>(l + 1) + 0.5f * static_cast<float>(j));
    }
    for (int c = 0; c + 1 < iss; ++c) {
      const float x0 = static_cast<float>(c);
      f.xcell.insert(f.xcell.end(), {x0, x0, x0 + 1, x0 + 1});
      f.zcell.insert(f.zcell.end(), {top, bottom, bottom, top});
      f.cellval.push_back(10.0f * static_cast<float>(l + 1) + static_cast<float>(c));
    }
  }
  f.ptx.assign(f.pos.size(), 0);
  f.pty.assign(f.pos.size(), 0);
  f.cornx.assign(f.xcell.size(), 0);
  f.cornz.assign(f.xcell.size(), 0);
  f.levels = evenlevels(16, 12, 40);
  return f;
}

// The seams: counted calls, and simple maps whose results the test can predict.
int invsccalls = 0, interplincalls = 0;
float fakeinvsc(float u, float v, const float*, const float*, const float*, const float*, float, float, int, float& z) {
  ++invsccalls;
  z = 50 - 3 * v;
  return u;
}
float countedinterplin(int m, const float* t, int j, float x, const float* values) {
  ++interplincalls;
  return interplin(m, t, j, x, values);
}

class PlotSt : public SectionFixture {
 protected:
  void SetUp() override {
    SectionFixture::SetUp();
    invsccalls = interplincalls = 0;
    maps.invsc = &fakeinvsc;
    maps.interplin = &countedinterplin;
  }

  TopoModel model(FlatModel& f, int tcal) {
    TopoModel m;
    m.maintitle = "Line 1";
    m.iteration = 2;
    m.errvalue = 3.5f;
    m.iss = f.iss;
    m.xelec = f.xelec.data();
    m.zelec = f.zelec.data();
    m.xwork = f.xwork.data();
    m.zwork = f.zwork.data();
    m.topox = f.topox.data();
    m.topoz = f.topoz.data();
    m.unitspac = f.xelec[1] - f.xelec[0];
    m.tcal = tcal;
    m.flatelec = f.flatelec.data();
    m.depthdiv = 2;
    m.maps = &maps;
    m.nlayers = f.nlayers;
    m.rowcount = f.rowcount.data();
    m.npoints = static_cast<int>(f.pos.size());
    m.pos = f.pos.data();
    m.depth = f.depth.data();
    m.ptvalues = f.ptvalues.data();
    m.ptx = f.ptx.data();
    m.ptz = f.pty.data();
    m.xcell = f.xcell.data();
    m.zcell = f.zcell.data();
    m.cellval = f.cellval.data();
    m.cornx = f.cornx.data();
    m.cornz = f.cornz.data();
    m.transformed = &f.transformed;
    m.nlevels = static_cast<int>(f.levels.size());
    m.levels = f.levels.data();
    m.colourmode = dispset.colourmode;
    m.top = 120;
    m.xscale = &f.xscale;
    m.vexag = 1;
    m.charwidth = cw;
    m.charheight = ch;
    m.clientwidth = width;
    m.clientheight = height;
    m.nexty = &f.nexty;
    m.hwnd = win;
    m.hdc = dc;
    m.brushes = dispset.brushes;
    m.pens = dispset.pens;
    m.textfont = dispset.textfont;
    return m;
  }

  std::vector<plat::Colour> screen() {
    std::vector<plat::Colour> p;
    for (int y = 0; y < height; y += 3)
      for (int x = 0; x < width; x += 3) p.push_back(px(x, y));
    return p;
  }

  TopoMaps maps;
};

// Schwarz-Christoffel: a layer point takes the flat x of its electrode (or
// the mean of the electrode's and the next one's at a mid-point, by floor),
// a cell corner by iround, and a corner at 0 the first entry; the depth is
// divided by the divisor (corners 0.0001 deeper). A second call with the flag
// at 1 maps nothing again, draws the same and rotates fresh electrode copies.
TEST_F(PlotSt, SchwarzChristoffelOncePerModel) {
  FlatModel f = flatmodel(9, 50, 2);
  f.pos[16] = 8.5f;  // past the last electrode: kept to the table
  TopoModel m = model(f, 1);
  m.shiftx = 5;
  m.shiftz = 7;
  m.angle = 0.1f;
  ASSERT_EQ(plotst(m), 1);
  const int points = static_cast<int>(f.pos.size()), corners = static_cast<int>(f.xcell.size());
  EXPECT_EQ(invsccalls, points + corners);
  EXPECT_EQ(interplincalls, 0);

  // Undo the turn to see the flat x and depth each point was mapped from.
  auto flat = [&](float x, float z, float* u, float* v) {
    const float c = std::cos(0.1f), s = std::sin(0.1f), x1 = x - 5, z1 = z - 7;
    *u = x1 * c + z1 * s;
    *v = (50 - (-x1 * s + z1 * c)) / 3;
  };
  const std::vector<float>& K = f.flatelec;
  float u = 0, v = 0;
  flat(f.ptx[5], f.pty[5], &u, &v);  // layer 1 at 2.5
  EXPECT_NEAR(u, (K[2] + K[3]) / 2, 1e-3);
  EXPECT_NEAR(v, 0.25f / 2, 1e-5);
  flat(f.ptx[4], f.pty[4], &u, &v);  // at 2.0
  EXPECT_NEAR(u, K[2], 1e-3);
  flat(f.ptx[16], f.pty[16], &u, &v);
  EXPECT_NEAR(u, K[8], 1e-3);
  f.xcell[9] = 2.5f;  // a corner of the third cell moved to 2.5 (for the next transformation)
  flat(f.cornx[0], f.cornz[0], &u, &v);  // corner at 0
  EXPECT_NEAR(u, K[0], 1e-3);
  EXPECT_NEAR(v, 0.0001f, 1e-5);
  flat(f.cornx[1], f.cornz[1], &u, &v);  // at 0, 0.5 deep
  EXPECT_NEAR(v, 0.25f + 0.0001f, 1e-5);

  // Electrode tables: fresh copies turned once, elevations handed back.
  auto expectelectrodes = [&]() {
    for (int i = 0; i < 9; ++i) {
      const float x = f.xelec[static_cast<size_t>(i)], z = 50;
      EXPECT_NEAR(f.xwork[static_cast<size_t>(i)], x * std::cos(0.1f) - z * std::sin(0.1f) + 5, 1e-3) << i;
      EXPECT_NEAR(f.zwork[static_cast<size_t>(i)], x * std::sin(0.1f) + z * std::cos(0.1f) + 7, 1e-3) << i;
    }
  };
  expectelectrodes();
  const std::vector<plat::Colour> first = screen();
  const std::vector<float> ptx = f.ptx;
  ASSERT_EQ(plotst(m), 1);
  EXPECT_EQ(invsccalls, points + corners);
  EXPECT_EQ(f.ptx, ptx);
  expectelectrodes();
  EXPECT_EQ(screen(), first);

  // Transformed afresh: the corner at 2.5 takes the mean of entries 3 and 4.
  f.transformed = 0;
  ASSERT_EQ(plotst(m), 1);
  flat(f.cornx[9], f.cornz[9], &u, &v);
  EXPECT_NEAR(u, (K[3] + K[4]) / 2, 1e-3);
}

// Distorted grids and no modelling: x from the electrodes, elevations from
// the ground (type 2, none) or the distortion table (4, 5) less the depth.
TEST_F(PlotSt, DistortedGridsAndFlatGround) {
  constexpr int iss = 6;
  for (int tcal : {2, 4, 5, 0}) {
    SCOPED_TRACE(tcal);
    FlatModel f = flatmodel(iss, 50, 2);
    for (int i = 0; i < iss; ++i) f.zelec[static_cast<size_t>(i)] = 50 - 0.5f * static_cast<float>(i);
    // Offsets of each interface under electrode k: k + 0.1 j at depths 0, 1, 2.2, 3.6 m.
    std::vector<float> table;
    for (int k = 0; k < iss; ++k)
      for (int j = 0; j <= 3; ++j) table.push_back(static_cast<float>(k) + 0.1f * static_cast<float>(j));
    table.insert(table.end(), {0, 1.0f, 2.2f, 3.6f});
    // Layer 2 points at the depth of interface 1 (0.5 spacings = 1 m).
    for (size_t q = 11; q < 22; ++q) f.depth[q] = 0.5f;
    TopoModel m = model(f, tcal);
    m.distortion = table.data();
    ASSERT_EQ(plotst(m), 1);
    const bool usetable = tcal == 4 || tcal == 5;
    auto ground = [&](int k) { return usetable ? static_cast<float>(k) + 0.1f : 50 - 0.5f * static_cast<float>(k); };
    // Layer 2, position 2 (point 11 + 4) and 2.5 (11 + 5).
    EXPECT_FLOAT_EQ(f.ptx[15], 4);
    EXPECT_NEAR(f.pty[15], ground(2) - 1, 1e-5);
    EXPECT_FLOAT_EQ(f.ptx[16], 5);
    EXPECT_NEAR(f.pty[16], (ground(2) + ground(3)) / 2 - 1, 1e-5);
    // Cell 2 of layer 2 (index iss - 1 + 2): its top corners at the depth 1 m.
    const size_t c = 4 * (iss - 1 + 2);
    EXPECT_FLOAT_EQ(f.cornx[c], 4);
    EXPECT_NEAR(f.cornz[c + 3], ground(3) - 1, 1e-5);
    EXPECT_EQ(interplincalls > 0, usetable);
    EXPECT_EQ(invsccalls, 0);
    interplincalls = 0;
  }
}

TEST_F(PlotSt, TitlesAndElectrodeTablesAfterEachDisplay) {
  struct Case {
    int modeldisplay, iptype;
    const char* title;
    const char* legend;
    float zsign;
  };
  const Case cases[] = {
      {0, 3, "Model IP with topography", "Percent Frequency Effect in mV/V", 1},
      {1, 0, "Model resistivity with topography", "Resistivity in ohm.m", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    plat::headless::reset();
    SetUp();
    dispset.modeldisplay = c.modeldisplay;
    FlatModel f = flatmodel(9, 50, 2);
    TopoModel m = model(f, 0);
    m.iptype = c.iptype;
    m.ipunit = "mV/V";
    ASSERT_EQ(plotst(m), 1);
    EXPECT_NE(findtext(c.title), nullptr);
    EXPECT_NE(findtext(c.legend), nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(f.zwork[static_cast<size_t>(i)], c.zsign * 50) << i;
  }
}

// An inverted vertical factor of 0 or below reaches the block section as it
// is (vertical scale = horizontal), while the contoured section of a long
// line takes 2.
TEST_F(PlotSt, VerticalFactorOfTheBlockSection) {
  for (int display : {1, 0}) {
    plat::headless::reset();
    SetUp();
    dispset.modeldisplay = display;
    FlatModel f = flatmodel(70, 50, 1);
    f.xscale = 10;
    TopoModel m = model(f, 0);
    m.vexag = -1;
    m.info = 1;
    ASSERT_EQ(plotst(m), 1);
    const char* want = display == 1 ? "Vertical exaggeration in model section display = 1.00"
                                    : "Vertical exaggeration in model section display = 0.50";
    EXPECT_NE(findtext(want), nullptr) << display;
  }
}

TEST_F(PlotSt, MissingWorkStorageDrawsNothing) {
  FlatModel f = flatmodel(9, 50, 2);
  TopoModel m = model(f, 1);
  plat::headless::failallocsafter(0);
  EXPECT_EQ(plotst(m), 0);
  plat::headless::failallocsafter(-1);
  EXPECT_EQ(invsccalls, 0);
  EXPECT_TRUE(drawntexts().empty());
  EXPECT_EQ(f.xwork[0], -1);
  BlockTopoSection b;
  FlatModel g = flatmodel(9, 50, 2);
  b.nelec = 9;
  b.xelec = g.xelec.data();
  b.zelec = g.zelec.data();
  b.ncells = 24;
  b.values = g.cellval.data();
  b.cornx = g.xcell.data();
  b.cornz = g.zcell.data();
  b.nlevels = 16;
  b.levels = g.levels.data();
  b.xscale = &g.xscale;
  b.hdc = dc;
  b.brushes = dispset.brushes;
  b.pens = dispset.pens;
  plat::headless::failallocsafter(0);
  EXPECT_EQ(blocksxyzt(b), 1);
  plat::headless::failallocsafter(-1);
  EXPECT_EQ(g.zelec[0], 50);
  EXPECT_TRUE(drawntexts().empty());
}

// The block section straight: every cell in the colour of its class at its
// middle (conductivity sections classed by 1/value), outlined in black in
// black and white; the legend factor of conductivity levels; the error line;
// the elevations handed back.
class BlocksXyzt : public SectionFixture {
 protected:
  struct Cells {
    std::vector<float> xelec, zelec, cornx, cornz, values, levels;
    float xscale = 40;
    int nexty = 0;
  };
  // Two layers of 8 cells under 9 electrodes 1 m apart at elevation 20.
  Cells cells(const std::vector<float>& levels, bool conductivity) {
    Cells c;
    c.levels = levels;
    for (int i = 0; i < 9; ++i) {
      c.xelec.push_back(static_cast<float>(i));
      c.zelec.push_back(20);
    }
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < 8; ++k) {
        const float x0 = static_cast<float>(k), top = 20 - 1.5f * static_cast<float>(l), bottom = top - 1.5f;
        c.cornx.insert(c.cornx.end(), {x0, x0, x0 + 1, x0 + 1});
        c.cornz.insert(c.cornz.end(), {top, bottom, bottom, top});
        const float v = levels[static_cast<size_t>(2 * k + l) % levels.size()] * 1.05f;
        c.values.push_back(conductivity ? 1 / v : v);
      }
    return c;
  }
  BlockTopoSection section(Cells& c) {
    BlockTopoSection b;
    b.maintitle = "Line";
    b.sectiontitle = "Model resistivity";
    b.legendtitle = "Resistivity in ohm.m";
    b.iteration = 2;
    b.errvalue = 3.5f;
    b.nelec = 9;
    b.xelec = c.xelec.data();
    b.zelec = c.zelec.data();
    b.nlayers = 2;
    b.ncells = 16;
    b.values = c.values.data();
    b.cornx = c.cornx.data();
    b.cornz = c.cornz.data();
    b.nlevels = static_cast<int>(c.levels.size());
    b.levels = c.levels.data();
    b.colourmode = dispset.colourmode;
    b.left = 80;
    b.top = 150;
    b.xscale = &c.xscale;
    b.vexag = 1;
    b.clientwidth = width;
    b.clientheight = height;
    b.nexty = &c.nexty;
    b.w = win;
    b.hdc = dc;
    b.brushes = dispset.brushes;
    b.pens = dispset.pens;
    b.textfont = dispset.textfont;
    return b;
  }
  // Middle of cell (layer l, column k) in pixels.
  plat::Point middle(int l, int k) const {
    const int top = 150 + ch - ch / 2;
    return {80 + iround((static_cast<float>(k) + 0.5f) * 40), top + iround((1.5f * static_cast<float>(l) + 0.75f) * 40)};
  }
};

TEST_F(BlocksXyzt, CellsInTheirClasses) {
  for (int conductivity : {0, 1}) {
    SCOPED_TRACE(conductivity);
    plat::headless::reset();
    SetUp();
    Cells c = conductivity == 1 ? cells(evenlevels(16, 0.001f, 0.016f), true) : cells(evenlevels(16, 10, 160), false);
    BlockTopoSection b = section(c);
    b.conductivity = conductivity;
    const std::vector<float> cornz = c.cornz, zelec = c.zelec;
    ASSERT_EQ(blocksxyzt(b), 0);
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < 8; ++k) {
        const plat::Point p = middle(l, k);
        EXPECT_EQ(px(p.x, p.y), tablecolour(2 * k + l + 1)) << l << "," << k;
      }
    EXPECT_EQ(c.cornz, cornz);
    EXPECT_EQ(c.zelec, zelec);
    EXPECT_NE(findtext("Iteration 2 RMS error = 3.5 %"), nullptr);
  }
}

TEST_F(BlocksXyzt, BlackAndWhiteCellsOutlinedInBlack) {
  usewindow(1024, 768, kBlackWhiteMode);
  Cells c = cells(evenlevels(10, 10, 100), false);
  BlockTopoSection b = section(c);
  ASSERT_EQ(blocksxyzt(b), 0);
  // The boundary between the light cells of columns 0 and 1 of the upper layer.
  const plat::Point p = middle(0, 0);
  for (int y = p.y - 3; y <= p.y + 3; ++y) EXPECT_EQ(px(80 + 40, y), plat::kBlack) << y;
}

// Electrode labels at electrodes 0, 4 and 8: 1.5 character heights above
// the highest of the electrode and its neighbours, centred and moved half a
// character to the left, except at an inner electrode higher than the one
// two places to its right. The unit-spacing line ends two characters left of
// the section's right edge.
TEST_F(BlocksXyzt, LabelsAndUnitSpacingLineOfTheBlockSection) {
  for (const float rise : {0.0f, 0.5f}) {
    SCOPED_TRACE(rise);
    plat::headless::reset();
    SetUp();
    Cells c = cells(evenlevels(16, 10, 160), false);
    c.zelec[3] = c.zelec[4] = 20 + rise;  // electrode 4 above electrode 6 when rise > 0
    BlockTopoSection b = section(c);
    ASSERT_EQ(blocksxyzt(b), 0);
    // Pixels: x 80 + 40 per metre; depth from the highest electrode down.
    const int top = 150 + ch - ch / 2;
    auto ey = [&](int k) { return top + iround((20 + rise - c.zelec[static_cast<size_t>(k)]) * 40); };
    for (const int k : {0, 4, 8}) {
      SCOPED_TRACE(k);
      const std::string label = strf("%d.0", k);
      const plat::TranscriptEntry* e = findtext(label);
      ASSERT_NE(e, nullptr);
      const int w = plat::gettextextent(dc, label.c_str()).cx;
      const bool keepscentre = k == 4 && rise > 0;
      EXPECT_EQ(e->x, 80 + 40 * k - w / 2 - (keepscentre ? 0 : cw / 2));
      const int high = std::min({ey(std::max(k - 1, 0)), ey(k), ey(std::min(k + 1, 8))});
      EXPECT_EQ(e->y, high - (3 * ch) / 2);
    }
    const std::string unit = "Unit Electrode Spacing = 1.0 m.";
    const plat::TranscriptEntry* u = findtext(unit);
    ASSERT_NE(u, nullptr);
    const int sectionwidth = iround(8 * 40.0f) + 2;
    EXPECT_EQ(u->x + plat::gettextextent(dc, unit.c_str()).cx, 80 + sectionwidth - 2 * cw);
  }
}

TEST_F(BlocksXyzt, ConductivityLegendFactorAndIpErrorLine) {
  struct Case {
    float lo, hi;
    int iptype;
    const char* title;
    const char* firstlabel;
    const char* errorline;
  };
  const Case cases[] = {
      {0.0005f, 0.02f, 0, "Conductivity in Siemen/m x0.01", "0.050", "Iteration 2 RMS error = 3.5 %"},
      {0.004f, 0.1f, 4, "Conductivity in Siemen/m x0.1", "0.040", "Iteration 2 RMS error = 3.5"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    plat::headless::reset();
    SetUp();
    std::vector<float> levels;
    for (int i = 0; i < 16; ++i) levels.push_back(k.lo * std::pow(k.hi / k.lo, static_cast<float>(i) / 15));
    Cells c = cells(levels, true);
    BlockTopoSection b = section(c);
    b.conductivity = 1;
    b.iptype = k.iptype;
    b.legendtitle = "Conductivity in Siemen/m";
    ASSERT_EQ(blocksxyzt(b), 0);
    EXPECT_NE(findtext(k.title), nullptr);
    EXPECT_NE(findtext(k.firstlabel), nullptr);
    EXPECT_NE(findtext(k.errorline), nullptr);
  }
}

}  // namespace
