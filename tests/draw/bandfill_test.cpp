// Colour-band fill against linear interpolation: band polygons of random triangles, the flood-fill method with its cell pass on random meshes, edge cases and cell geometry.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace {

using drawtest::classof;
using drawtest::DrawFixture;
using plat::Colour;


// Random ascending levels, distinct, within [lo, hi].
std::vector<float> randomlevels(std::mt19937& rng, int n, float lo, float hi) {
  std::uniform_real_distribution<float> u(lo, hi);
  std::vector<float> l;
  while (static_cast<int>(l.size()) < n) {
    const float v = std::round(u(rng) * 4) / 4;
    if (std::find(l.begin(), l.end(), v) == l.end()) l.push_back(v);
  }
  std::sort(l.begin(), l.end());
  return l;
}

// A linear function over one triangle, with the distance of a point to its edges.
struct Linear {
  double x[3], y[3], v[3];
  double det = 0;
  bool setup() {
    det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    return std::fabs(det) > 100;  // area above 50 pixels
  }
  // Barycentric weights of (px, py).
  void weights(double px, double py, double w[3]) const {
    w[1] = ((px - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (py - y[0])) / det;
    w[2] = ((x[1] - x[0]) * (py - y[0]) - (px - x[0]) * (y[1] - y[0])) / det;
    w[0] = 1 - w[1] - w[2];
  }
  double value(double px, double py) const {
    double w[3];
    weights(px, py, w);
    return w[0] * v[0] + w[1] * v[1] + w[2] * v[2];
  }
  double gradient() const {
    const double gx = ((v[1] - v[0]) * (y[2] - y[0]) - (v[2] - v[0]) * (y[1] - y[0])) / det;
    const double gy = ((x[1] - x[0]) * (v[2] - v[0]) - (x[2] - x[0]) * (v[1] - v[0])) / det;
    return std::hypot(gx, gy);
  }
  // Signed distance to the nearest edge: positive inside.
  double inside(double px, double py) const {
    double d = 1e30;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      const double ex = x[j] - x[i], ey = y[j] - y[i], len = std::hypot(ex, ey);
      const double s = (ex * (py - y[i]) - ey * (px - x[i])) / len;
      const double sk = ex * (y[k] - y[i]) - ey * (x[k] - x[i]);  // the side the third corner is on
      d = std::min(d, sk > 0 ? s : -s);
    }
    return d;
  }
};

class DrawBandFill : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    maketools(1);
    ASSERT_TRUE(lists.allocate(2000, 2000));
  }
  ContourLists lists;
};

// Band polygons: every pixel well inside a random triangle and at least two
// pixels from every level line has the colour of the class of its linearly
// interpolated value; pixels well outside stay white.
TEST_F(DrawBandFill, BandPolygonsColourEveryPixelByItsInterpolatedValue) {
  std::mt19937 rng(27);
  std::uniform_int_distribution<int> cx(5, 194), cy(5, 144), nl(1, 16);
  std::uniform_real_distribution<float> val(0, 100);
  dispset.filltype = 2;
  int checked = 0, triangles = 0;
  while (triangles < 300) {
    Linear t;
    int x[3], y[3];
    float v[3];
    for (int i = 0; i < 3; ++i) {
      x[i] = cx(rng);
      y[i] = cy(rng);
      v[i] = std::round(val(rng) * 4) / 4;
      t.x[i] = x[i];
      t.y[i] = y[i];
      t.v[i] = v[i];
    }
    if (!t.setup()) continue;
    std::vector<float> levels = randomlevels(rng, nl(rng), -10, 110);
    if (triangles % 5 == 0) levels[rng() % levels.size()] = v[rng() % 3];  // a level through a corner
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    ++triangles;
    SCOPED_TRACE("triangle " + std::to_string(triangles));
    clear();
    lists.nseg = 0;
    const int n = static_cast<int>(levels.size());
    filltriangle(n, 1, x[0], x[1], x[2], y[0], y[1], y[2], v[0], v[1], v[2], levels.data(), lists, dc, dispset.brushes,
                 dispset.pens);
    const double g = t.gradient();
    int bad = 0;
    for (int py = 0; py < 150; ++py)
      for (int px = 0; px < 200; ++px) {
        const double in = t.inside(px, py);
        const Colour c = this->px(px, py);
        if (in <= -2) {
          if (c != plat::kWhite) ++bad;
          continue;
        }
        if (in < 1) continue;
        const double f = t.value(px, py);
        bool nearline = false;
        for (float l : levels) nearline = nearline || std::fabs(f - l) < 2 * g;
        if (nearline) continue;
        ++checked;
        if (c != tablecolour(classof(levels, f))) ++bad;
      }
    ASSERT_EQ(bad, 0);
    // One segment per level the values span.
    int spanned = 0;
    const float lo = std::min({v[0], v[1], v[2]}), hi = std::max({v[0], v[1], v[2]});
    for (float l : levels) spanned += l >= lo && l <= hi;
    if (lo < hi) {
      EXPECT_EQ(lists.nseg, spanned);
    }
  }
  EXPECT_GT(checked, 50000);
}

// A mesh of datum points in rows, triangulated cell by cell, drawn by the
// flood-fill method as the contoured section does: the area outside the
// section near-white, a black frame around it, contour segments in black,
// then the cell pass.
struct Mesh {
  int cols = 0, rows = 0, left = 0, top = 0, dx = 0, dy = 0;
  std::vector<int> x, y, rowstart;
  std::vector<float> values;
  int node(int c, int r) const { return r * cols + c; }
  int right() const { return left + (cols - 1) * dx; }
  int bottom() const { return top + (rows - 1) * dy; }
  // The two triangles of every grid cell, as node triples.
  std::vector<std::array<int, 3>> triangles() const {
    std::vector<std::array<int, 3>> t;
    for (int r = 0; r + 1 < rows; ++r)
      for (int c = 0; c + 1 < cols; ++c) {
        t.push_back({node(c, r), node(c + 1, r), node(c, r + 1)});
        t.push_back({node(c + 1, r), node(c + 1, r + 1), node(c, r + 1)});
      }
    return t;
  }
};

Mesh randommesh(std::mt19937& rng) {
  Mesh m;
  m.cols = 11;
  m.rows = 8;
  m.left = 12;
  m.top = 10;
  m.dx = 17;
  m.dy = 18;
  std::uniform_real_distribution<float> noise(-8, 8), phase(0, 6.28f);
  const float p1 = phase(rng), p2 = phase(rng);
  for (int r = 0; r < m.rows; ++r) {
    m.rowstart.push_back(r * m.cols + 1);
    for (int c = 0; c < m.cols; ++c) {
      m.x.push_back(m.left + c * m.dx);
      m.y.push_back(m.top + r * m.dy);
      const float v = 50 + 35 * std::sin(c * 0.6f + p1) * std::cos(r * 0.7f + p2) + noise(rng);
      m.values.push_back(std::round(v * 4) / 4);
    }
  }
  return m;
}

class DrawFloodFill : public DrawBandFill {
 protected:
  // Draws the mesh and returns the pixels that were checked and wrong, and
  // those left unfilled, at the probes.
  void drawmesh(const Mesh& m, const std::vector<float>& levels) {
    const int n = static_cast<int>(levels.size());
    clear();
    plat::fillrect(dc, plat::Rect{0, 0, 200, 150}, dispset.brushes[kNearWhiteIndex]);
    plat::fillrect(dc, plat::Rect{m.left, m.top, m.right() + 1, m.bottom() + 1},
                   plat::stockbrush(plat::StockBrush::white));
    plat::selectobject(dc, dispset.pens[kBlackPenIndex]);
    plat::selectobject(dc, plat::stockbrush(plat::StockBrush::null));
    plat::rectangle(dc, m.left - 1, m.top - 1, m.right() + 2, m.bottom() + 2);
    dispset.linemode = 1;
    dispset.linecolour = plat::kBlack;
    ASSERT_TRUE(lists.allocate(2000, 2000));
    for (const auto& t : m.triangles())
      filltriangle(n, 1, m.x[t[0]], m.x[t[1]], m.x[t[2]], m.y[t[0]], m.y[t[1]], m.y[t[2]], m.values[t[0]],
                   m.values[t[1]], m.values[t[2]], levels.data(), lists, dc, dispset.brushes, dispset.pens);
    ASSERT_FALSE(lists.full);
    for (int s = 0; s < lists.nseg; ++s) --lists.seglevel[s];
    for (int k = 0; k < lists.ncells; ++k) --lists.cellclass[k];
    SectionPoints pts;
    pts.x = m.x.data();
    pts.y = m.y.data();
    pts.values = m.values.data();
    pts.rowstart = m.rowstart.data();
    pts.nrows = m.rows;
    pts.npoints = static_cast<int>(m.x.size());
    const FillFrame frame{m.left - 1, m.top - 1, m.right() + 1, m.bottom() + 1};
    ASSERT_EQ(cellpass(lists, n, levels.data(), pts, dc, dispset.brushes, frame), 0);
  }

  // Pixels within two pixels of a level line of the mesh (its exact
  // piecewise-linear contour segments) or of the section's edge.
  static std::vector<char> nearlines(const Mesh& m, const std::vector<float>& levels) {
    std::vector<char> near(200 * 150, 0);
    auto mark = [&](double ax, double ay, double bx, double by) {
      const int x0 = static_cast<int>(std::floor(std::min(ax, bx))) - 3, x1 = static_cast<int>(std::ceil(std::max(ax, bx))) + 3;
      const int y0 = static_cast<int>(std::floor(std::min(ay, by))) - 3, y1 = static_cast<int>(std::ceil(std::max(ay, by))) + 3;
      const double ex = bx - ax, ey = by - ay, len2 = ex * ex + ey * ey;
      for (int py = std::max(y0, 0); py <= std::min(y1, 149); ++py)
        for (int px = std::max(x0, 0); px <= std::min(x1, 199); ++px) {
          double t = len2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / len2 : 0;
          t = std::clamp(t, 0.0, 1.0);
          if (std::hypot(px - ax - t * ex, py - ay - t * ey) < 2) near[py * 200 + px] = 1;
        }
    };
    for (const auto& t : m.triangles())
      for (float l : levels) {
        std::vector<std::pair<double, double>> cross;
        for (int e = 0; e < 3; ++e) {
          const int a = t[e], b = t[(e + 1) % 3];
          const double va = m.values[a], vb = m.values[b];
          if ((va - l) * (vb - l) > 0 || va == vb) continue;
          const double s = (l - va) / (vb - va);
          cross.push_back({m.x[a] + s * (m.x[b] - m.x[a]), m.y[a] + s * (m.y[b] - m.y[a])});
        }
        for (size_t i = 0; i + 1 < cross.size(); ++i)
          mark(cross[i].first, cross[i].second, cross[i + 1].first, cross[i + 1].second);
        if (cross.size() == 1) mark(cross[0].first, cross[0].second, cross[0].first, cross[0].second);
      }
    mark(m.left, m.top, m.right(), m.top);
    mark(m.left, m.bottom(), m.right(), m.bottom());
    mark(m.left, m.top, m.left, m.bottom());
    mark(m.right(), m.top, m.right(), m.bottom());
    return near;
  }

  // Checks every probe: inside the section, off the level lines. Returns the
  // probes left unfilled (white); a probe in a wrong colour fails at once.
  int check(const Mesh& m, const std::vector<float>& levels) {
    const std::vector<char> near = nearlines(m, levels);
    int unfilled = 0, wrong = 0, checked = 0;
    for (const auto& t : m.triangles()) {
      Linear f;
      for (int i = 0; i < 3; ++i) {
        f.x[i] = m.x[t[i]];
        f.y[i] = m.y[t[i]];
        f.v[i] = m.values[t[i]];
      }
      f.setup();
      for (int py = m.top; py <= m.bottom(); ++py)
        for (int px = m.left; px <= m.right(); ++px) {
          if (near[py * 200 + px] || f.inside(px, py) < 0.01) continue;
          ++checked;
          const Colour c = this->px(px, py);
          if (c == plat::kWhite) ++unfilled;
          else if (c != tablecolour(classof(levels, f.value(px, py)))) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(checked, 3000);
    return unfilled;
  }
};

TEST_F(DrawFloodFill, CellPassGivesTheClassesOfTheInterpolatedValues) {
  std::mt19937 rng(2027);
  for (int filltype : {0, 1}) {
    for (int trial = 0; trial < 2; ++trial) {
      SCOPED_TRACE("filltype " + std::to_string(filltype) + " trial " + std::to_string(trial));
      dispset.filltype = filltype;
      const Mesh m = randommesh(rng);
      const std::vector<float> levels = randomlevels(rng, 16, 10, 90);
      drawmesh(m, levels);
      EXPECT_EQ(check(m, levels), 0);
    }
  }
}

// Without work storage the lists stay empty and the cell pass draws nothing.
TEST_F(DrawFloodFill, MissingWorkStorageDrawsNothing) {
  std::mt19937 rng(7);
  const Mesh m = randommesh(rng);
  const std::vector<float> levels = randomlevels(rng, 16, 10, 90);
  dispset.filltype = 0;
  plat::headless::failallocsafter(0);
  ContourLists none;
  EXPECT_FALSE(none.allocate(100, 100));
  EXPECT_EQ(none.segcap, 0);
  filltriangle(16, 1, 10, 60, 10, 10, 10, 60, 0, 50, 100, levels.data(), none, dc, dispset.brushes, dispset.pens);
  EXPECT_EQ(none.nseg, 0);
  EXPECT_TRUE(none.full);
  plat::headless::failallocsafter(-1);

  ASSERT_TRUE(lists.allocate(500, 500));
  clear();
  plat::selectobject(dc, dispset.pens[kBlackPenIndex]);
  for (const auto& t : m.triangles())
    filltriangle(16, 1, m.x[t[0]], m.x[t[1]], m.x[t[2]], m.y[t[0]], m.y[t[1]], m.y[t[2]], m.values[t[0]],
                 m.values[t[1]], m.values[t[2]], levels.data(), lists, dc, dispset.brushes, dispset.pens);
  std::vector<Colour> before;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) before.push_back(px(x, y));
  const SectionPoints pts{m.x.data(), m.y.data(), m.values.data(), m.rowstart.data(), m.rows,
                          static_cast<int>(m.x.size())};
  // Lists without storage have no retry list: not even the datum fills are drawn.
  EXPECT_EQ(cellpass(none, 16, levels.data(), pts, dc, dispset.brushes, FillFrame{0, 0, 199, 149}), 1);
  size_t i = 0, changed = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) changed += px(x, y) != before[i++];
  EXPECT_EQ(changed, 0u);
}

TEST_F(DrawBandFill, TriangleBetweenTwoLevelsIsOnePolygonWithoutSegmentOrCell) {
  const float levels[] = {10, 20, 30};
  struct Case {
    const char* id;
    float v1, v2, v3;
    int cls;       // class of the band polygon
    int floodseg;  // segments and cells of the flood method
    int floodcells;
    int floodcls;  // 1-based class of its cell
  } cases[] = {
      {"between 10 and 20", 12, 15, 19, 1, 0, 0, 0},
      {"all below", 1, 2, 3, 0, 0, 0, 0},
      {"all above", 31, 40, 50, 3, 0, 0, 0},
      {"three equal", 15, 15, 15, 1, 0, 0, 0},
      // The third value is raised just above the level: the band polygon lies
      // above it. The flood method makes the triangle one cell, classed by the
      // mean of the values, which in single precision is the level itself:
      // the lower class.
      {"three equal on a level", 20, 20, 20, 2, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (int filltype : {2, 0}) {
      dispset.filltype = filltype;
      clear();
      ASSERT_TRUE(lists.allocate(10, 10));
      plat::selectobject(dc, dispset.pens[kBlackPenIndex]);
      filltriangle(3, 1, 20, 120, 60, 20, 30, 120, c.v1, c.v2, c.v3, levels, lists, dc, dispset.brushes, dispset.pens);
      if (filltype == 2) {
        EXPECT_EQ(lists.ncells, 0);
        EXPECT_EQ(px(60, 50), tablecolour(c.cls));
        EXPECT_EQ(px(25, 22), tablecolour(c.cls));  // near the corners too
        EXPECT_EQ(px(114, 31), tablecolour(c.cls));
      } else {
        EXPECT_EQ(lists.nseg, c.floodseg);
        ASSERT_EQ(lists.ncells, c.floodcells);
        if (c.floodcells) {
          EXPECT_EQ(lists.cellclass[0], c.floodcls);
        }
        EXPECT_EQ(px(60, 50), plat::kWhite);  // the flood method fills nothing by itself
      }
    }
  }
  EXPECT_EQ(colourclass(3, levels, 20), 1);  // the lower class, had it not been raised
}

// A level equal to the middle value: the crossing passes through the middle
// corner, so the two classes meet on the line from it to the long edge.
TEST_F(DrawBandFill, LevelThroughTheMiddleCornerSplitsAtThatCorner) {
  const float levels[] = {50};
  dispset.filltype = 2;
  filltriangle(1, 1, 20, 180, 20, 20, 20, 140, 0, 50, 100, levels, lists, dc, dispset.brushes, dispset.pens);
  ASSERT_EQ(lists.nseg, 1);
  EXPECT_EQ(lists.segx2[0], 180);  // the short end is the middle corner itself
  EXPECT_EQ(lists.segy2[0], 20);
  EXPECT_EQ(lists.segx1[0], 20);  // halfway along the long edge
  EXPECT_EQ(lists.segy1[0], 80);
  EXPECT_EQ(px(30, 30), tablecolour(0));
  EXPECT_EQ(px(30, 120), tablecolour(1));
}

// The flood-fill method on one triangle: segments in level order, cells with
// 1-based classes, and a level at the lowest corner that makes the whole
// triangle one cell of the class above.
TEST_F(DrawBandFill, FloodMethodRecordsSegmentsAndCells) {
  dispset.filltype = 0;
  plat::selectobject(dc, dispset.pens[kBlackPenIndex]);
  const float levels[] = {25, 75};
  filltriangle(2, 1, 20, 180, 20, 20, 20, 140, 0, 50, 100, levels, lists, dc, dispset.brushes, dispset.pens);
  ASSERT_EQ(lists.nseg, 2);
  EXPECT_EQ(lists.seglevel[0], 1);
  EXPECT_EQ(lists.seglevel[1], 2);
  // Level 25 crosses the long edge a quarter down and the lower edge halfway.
  EXPECT_EQ(lists.segx1[0], 20);
  EXPECT_EQ(lists.segy1[0], 50);
  EXPECT_EQ(lists.segx2[0], 100);
  EXPECT_EQ(lists.segy2[0], 20);
  EXPECT_EQ(px(60, 35), plat::kBlack);  // the segment is drawn
  ASSERT_EQ(lists.ncells, 3);
  EXPECT_EQ(lists.cellclass[0], 1);
  EXPECT_EQ(lists.cellclass[1], 2);
  EXPECT_EQ(lists.cellclass[2], 3);
  EXPECT_EQ(lists.cellx[cmidx(4, 1, 4)], 0);  // the first cell is a triangle
  EXPECT_EQ(lists.celly[cmidx(4, 1, 4)], 0);

  ASSERT_TRUE(lists.allocate(10, 10));
  const float touching[] = {0};
  filltriangle(1, 1, 20, 180, 20, 20, 20, 140, 0, 50, 100, touching, lists, dc, dispset.brushes, dispset.pens);
  EXPECT_EQ(lists.nseg, 1);
  ASSERT_EQ(lists.ncells, 1);
  EXPECT_EQ(lists.cellclass[0], 2);
  EXPECT_EQ(lists.cellx[cmidx(2, 1, 4)], 180);

  // Full lists drop records and say so instead of writing past their end.
  ASSERT_TRUE(lists.allocate(1, 1));
  filltriangle(2, 1, 20, 180, 20, 20, 20, 140, 0, 50, 100, levels, lists, dc, dispset.brushes, dispset.pens);
  EXPECT_EQ(lists.nseg, 1);
  EXPECT_EQ(lists.ncells, 1);
  EXPECT_TRUE(lists.full);
}

TEST(DrawColourClass, ValueOnALevelBelongsToTheLowerClass) {
  const float levels[] = {1, 2, 3};
  struct Case {
    float v;
    int cls;
  } cases[] = {{0.5f, 0}, {1, 0}, {1.5f, 1}, {2, 1}, {3, 2}, {3.5f, 3}};
  for (const Case& c : cases) EXPECT_EQ(colourclass(3, levels, c.v), c.cls) << c.v;
  EXPECT_EQ(colourclass(0, levels, 5), 0);
}

TEST_F(DrawBandFill, DatumFillUsesTheLowerClassForAValueOnALevel) {
  const float levels[] = {10, 20};
  const FillFrame frame{0, 0, 199, 149};
  flooddatum(2, 50, 50, 20.0f, levels, dc, dispset.brushes, frame);
  EXPECT_EQ(px(50, 50), tablecolour(1));
  EXPECT_EQ(px(0, 0), tablecolour(1));  // one surface: the whole window
  clear();
  flooddatum(2, 50, 50, 25.0f, levels, dc, dispset.brushes, frame);
  EXPECT_EQ(px(50, 50), tablecolour(2));
  // A point on the frame is never filled.
  clear();
  EXPECT_EQ(floodcell(0, 50, 1, dc, dispset.brushes, frame), plat::kWhite);
  EXPECT_EQ(px(0, 50), plat::kWhite);
}

TEST(DrawIncentre, MeetsTheAngleBisectors) {
  const float x[3] = {0, 40, 0}, y[3] = {0, 0, 30};
  float yc = 0;
  EXPECT_FLOAT_EQ(incentre(x, y, &yc, -100, 100, -100, 100), 10);
  EXPECT_FLOAT_EQ(yc, 10);
  EXPECT_EQ(incentre(x, y, &yc, 20, 100, -100, 100), -1);  // left of the bounds
  // Against the weighted mean of the corners (weights: opposite side lengths),
  // in both turning senses.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0, 200);
  for (int k = 0; k < 200; ++k) {
    float tx[3], ty[3];
    for (int i = 0; i < 3; ++i) {
      tx[i] = std::round(u(rng));
      ty[i] = std::round(u(rng));
    }
    const double area = std::fabs((tx[1] - tx[0]) * (ty[2] - ty[0]) - (tx[2] - tx[0]) * (ty[1] - ty[0]));
    if (area < 200) continue;
    double w[3], sx = 0, sy = 0, sw = 0;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, m = (i + 2) % 3;
      w[i] = std::hypot(tx[j] - tx[m], ty[j] - ty[m]);
      sx += w[i] * tx[i];
      sy += w[i] * ty[i];
      sw += w[i];
    }
    const float xc = incentre(tx, ty, &yc, -1000, 1000, -1000, 1000);
    EXPECT_NEAR(xc, sx / sw, 1e-2) << k;
    EXPECT_NEAR(yc, sy / sw, 1e-2) << k;
  }
}

TEST(DrawCellGeometry, CornersAreaThicknessAndInsideTests) {
  // A 10 x 10 square in the order the inside test accepts, and reversed.
  int x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 10, 10};
  EXPECT_FLOAT_EQ(cellarea(4, x, y), 100);
  EXPECT_FLOAT_EQ(cellthick(4, 100, x, y), 10);
  EXPECT_EQ(inpolygon(4, x, y, 5, 5), 1);
  EXPECT_EQ(inpolygon(4, x, y, 10, 10), 1);  // on a corner
  EXPECT_EQ(inpolygon(4, x, y, 11, 5), 0);
  int rx[4] = {0, 0, 10, 10}, ry[4] = {0, 10, 10, 0};
  EXPECT_EQ(inpolygon(4, rx, ry, 5, 5), 0);
  ccwcorners(4, rx, ry);
  EXPECT_EQ(rx[1], 10);  // corner 0 kept, the others reversed
  EXPECT_EQ(ry[1], 0);
  EXPECT_EQ(inpolygon(4, rx, ry, 5, 5), 1);
  // First three corners on a line: corners 1 to 3 decide.
  int lx[4] = {0, 5, 10, 5}, ly[4] = {0, 0, 0, -5};
  ccwcorners(4, lx, ly);
  EXPECT_EQ(lx[1], 5);
  EXPECT_EQ(ly[1], -5);
  // A triangle: area over the longest edge, halved.
  int tx[3] = {0, 10, 0}, ty[3] = {0, 0, 10};
  EXPECT_FLOAT_EQ(cellthick(3, cellarea(3, tx, ty), tx, ty), static_cast<float>(50 / std::sqrt(200.0) / 2));
  EXPECT_FLOAT_EQ(cellthick(3, 0, tx, ty), 0);
  // Repeated corners drop out; the freed places become 0.
  int ux[4] = {3, 7, 3, 9}, uy[4] = {4, 8, 4, 1};
  EXPECT_EQ(uniqcorners(4, ux, uy), 3);
  EXPECT_EQ(ux[2], 9);
  EXPECT_EQ(uy[2], 1);
  EXPECT_EQ(ux[3], 0);
  EXPECT_EQ(uy[3], 0);
}

}  // namespace
