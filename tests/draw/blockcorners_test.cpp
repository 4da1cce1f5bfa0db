// The display cells of a block model: the rectangles and cell columns of hand-laid cases, random layouts covering every column once, and refused geometries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "data/survey.h"
#include "draw/draw.h"

namespace {

constexpr int kStride = 40;

// A model of layers given as their inner boundaries (block k + 2 begins at
// boundaries[k]); layer i spans depths i - 1 .. i, times 1.5.
ModelGeometry layout(const std::vector<std::vector<float>>& layers, bool general) {
  ModelGeometry g;
  g.nlayers = static_cast<int>(layers.size());
  g.stride = kStride;
  g.zd.assign(layers.size() + 1, 0.0f);
  for (size_t i = 0; i <= layers.size(); ++i) g.zd[i] = 1.5f * static_cast<float>(i);
  g.xblock.assign(static_cast<size_t>(kStride) * layers.size(), -1);
  g.xblockf.assign(static_cast<size_t>(kStride) * layers.size(), -1.0f);
  for (size_t i = 0; i < layers.size(); ++i) {
    g.nblay.push_back(static_cast<int>(layers[i].size()) + 1);
    g.nblocks += g.nblay.back();
    for (size_t k = 0; k < layers[i].size(); ++k) {
      const int64_t at = cmidx(static_cast<int>(k) + 2, static_cast<int>(i) + 1, kStride);
      if (general)
        g.xblockf[static_cast<size_t>(at)] = layers[i][k];
      else
        g.xblock[static_cast<size_t>(at)] = static_cast<int>(layers[i][k]);
    }
  }
  return g;
}

struct Tables {
  std::vector<float> xcell, zcell, xbrect, zbrect, cellval;
  int result = -1;
};

// Tables sized generously and filled with a marker, so writes past the
// cells the layout should give show up.
Tables build(const ModelGeometry& g, int iss, int earray) {
  Tables t;
  const size_t cells = 4 * static_cast<size_t>(g.nlayers) * static_cast<size_t>(iss) + 8;
  t.xcell.assign(4 * cells, -7.0f);
  t.zcell.assign(4 * cells, -7.0f);
  t.xbrect.assign(2 * static_cast<size_t>(g.nblocks) + 8, -7.0f);
  t.zbrect.assign(2 * static_cast<size_t>(g.nblocks) + 8, -7.0f);
  t.cellval.assign(cells, -7.0f);
  std::vector<float> blockval;
  for (int b = 0; b < g.nblocks; ++b) blockval.push_back(static_cast<float>(100 + b));
  t.result = setblockxz(t.xcell.data(), t.zcell.data(), t.xbrect.data(), t.zbrect.data(), g, iss, earray);
  const int r2 = resblocks(earray, t.cellval.data(), blockval.data(), g, iss);
  EXPECT_EQ(r2, t.result);
  return t;
}

// Hand-laid single layers: the rectangles of the blocks and the columns of
// their cells (cellval holds 100 + block number).
TEST(BlockCorners, RectanglesAndColumnsOfHandLaidLayers) {
  struct Case {
    const char* id;
    int iss;
    bool general;
    std::vector<float> inner;
    std::vector<float> rects;  // left, right per block
    std::vector<int> lastcol;  // last column of each block
  } cases[] = {
      {"one block", 10, false, {}, {0, 9}, {8}},
      {"second block at electrode 5", 10, false, {5}, {0, 4, 4, 9}, {3, 8}},
      {"general 4.5: edge 3.5, split at 4", 10, true, {4.5f}, {0, 3.5f, 3.5f, 9}, {3, 8}},
      {"general 4.4: split at 3", 10, true, {4.4f}, {0, 3.4f, 3.4f, 9}, {2, 8}},
      {"equal neighbours: a block without cells", 10, false, {3, 3, 7}, {0, 2, 2, 2, 2, 6, 6, 9}, {1, 1, 5, 8}},
      {"boundary at the first electrode", 6, false, {1}, {0, 0, 0, 5}, {-1, 4}},
      {"iss 1: rectangles, no cells", 1, false, {}, {0, 0}, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ModelGeometry g = layout({c.inner}, c.general);
    const Tables t = build(g, c.iss, c.general ? kGeneralArray : kDipoleDipole);
    ASSERT_EQ(t.result, 0);
    for (size_t b = 0; b < c.rects.size() / 2; ++b) {
      EXPECT_FLOAT_EQ(t.xbrect[2 * b], c.rects[2 * b]) << "block " << b;
      EXPECT_FLOAT_EQ(t.xbrect[2 * b + 1], c.rects[2 * b + 1]) << "block " << b;
      EXPECT_FLOAT_EQ(t.zbrect[2 * b], 0.0f);
      EXPECT_FLOAT_EQ(t.zbrect[2 * b + 1], 1.5f);
    }
    EXPECT_FLOAT_EQ(t.xbrect[c.rects.size()], -7.0f) << "rectangle past the last block";
    // Columns run 0 .. iss - 2; the block of column j is the first whose last column reaches j.
    const int ncells = c.iss - 1;
    for (int j = 0; j < ncells; ++j) {
      size_t b = 0;
      while (c.lastcol[b] < j) ++b;
      EXPECT_FLOAT_EQ(t.cellval[static_cast<size_t>(j)], static_cast<float>(100 + b)) << "column " << j;
      EXPECT_FLOAT_EQ(t.xcell[4 * static_cast<size_t>(j)], static_cast<float>(j)) << "column " << j;
    }
    EXPECT_FLOAT_EQ(t.cellval[static_cast<size_t>(ncells)], -7.0f) << "cell past the last column";
    EXPECT_FLOAT_EQ(t.xcell[4 * static_cast<size_t>(ncells)], -7.0f);
  }
}

// Corners run top-left, bottom-left, bottom-right, top-right, with the
// depths of the cell's own layer.
TEST(BlockCorners, CornersRunTopLeftBottomLeftBottomRightTopRight) {
  const ModelGeometry g = layout({{4}, {3, 6}}, false);
  const Tables t = build(g, 8, kWenner);
  ASSERT_EQ(t.result, 0);
  for (size_t c = 0; c < 14; ++c) {
    const float j = static_cast<float>(c % 7);
    const float top = c < 7 ? 0.0f : 1.5f, bottom = top + 1.5f;
    const float* x = &t.xcell[4 * c];
    const float* z = &t.zcell[4 * c];
    EXPECT_EQ((std::vector<float>{x[0], x[1], x[2], x[3]}), (std::vector<float>{j, j, j + 1, j + 1})) << c;
    EXPECT_EQ((std::vector<float>{z[0], z[1], z[2], z[3]}), (std::vector<float>{top, bottom, bottom, top})) << c;
  }
}

// Random valid layouts: nlayers x (iss - 1) cells, each column of each layer
// once, in order, and every cell inside its block's rectangle (within half a
// column where a general-array edge lies between columns).
TEST(BlockCorners, RandomLayoutsCoverEveryColumnOnce) {
  std::mt19937 rng(35);
  for (int trial = 0; trial < 200; ++trial) {
    const bool general = trial % 2 == 1;
    const int iss = 1 + static_cast<int>(rng() % 30);
    const int nlayers = 1 + static_cast<int>(rng() % 6);
    std::vector<std::vector<float>> layers(static_cast<size_t>(nlayers));
    for (auto& inner : layers) {
      const int n = static_cast<int>(rng() % 6);
      for (int k = 0; k < n; ++k) {
        float b = general ? 1.0f + static_cast<float>(rng() % 1000) / 999.0f * static_cast<float>(iss - 1)
                          : static_cast<float>(1 + static_cast<int>(rng() % static_cast<unsigned>(iss)));
        inner.push_back(b);
      }
      std::sort(inner.begin(), inner.end());
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    const ModelGeometry g = layout(layers, general);
    int64_t ncells = 0, nrects = 0;
    ASSERT_EQ(checkblockgeometry(g, iss, general ? kGeneralArray : kPoleDipole, &ncells, &nrects), 0);
    EXPECT_EQ(ncells, int64_t{nlayers} * (iss - 1));
    EXPECT_EQ(nrects, g.nblocks);
    const Tables t = build(g, iss, general ? kGeneralArray : kPoleDipole);
    ASSERT_EQ(t.result, 0);
    for (int64_t c = 0; c < ncells; ++c) {
      const size_t at = static_cast<size_t>(c);
      const int layer = static_cast<int>(c / (iss - 1));
      const float j = static_cast<float>(c % (iss - 1));
      ASSERT_FLOAT_EQ(t.xcell[4 * at], j);
      ASSERT_FLOAT_EQ(t.zcell[4 * at], g.zd[static_cast<size_t>(layer)]);
      const size_t b = static_cast<size_t>(t.cellval[at]) - 100;
      ASSERT_LT(b, static_cast<size_t>(g.nblocks));
      ASSERT_FLOAT_EQ(t.zbrect[2 * b], g.zd[static_cast<size_t>(layer)]) << "cell in a block of another layer";
      const float slack = general ? 0.5f : 0.0f;
      ASSERT_GE(j + 0.5f, t.xbrect[2 * b] - slack);
      ASSERT_LE(j + 0.5f, t.xbrect[2 * b + 1] + slack);
    }
    ASSERT_FLOAT_EQ(t.xcell[4 * static_cast<size_t>(ncells)], -7.0f);
    ASSERT_FLOAT_EQ(t.cellval[static_cast<size_t>(ncells)], -7.0f);
  }
}

// A geometry with boundaries outside the line or falling is refused and
// nothing is written.
TEST(BlockCorners, RefusedGeometryWritesNothing) {
  struct Case {
    const char* id;
    int iss;
    bool general;
    std::vector<std::vector<float>> layers;
  } cases[] = {
      {"boundary 0", 10, false, {{0}}},
      {"boundary past the last electrode", 10, false, {{4}, {11}}},
      {"falling boundaries", 10, false, {{6, 4}}},
      {"general rounding past the line", 10, true, {{10.5f}}},
      {"general falling after rounding", 10, true, {{5.6f, 5.4f}}},
      {"general not a number", 10, true, {{NAN}}},
      {"no electrodes", 0, false, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ModelGeometry g = layout(c.layers, c.general);
    EXPECT_NE(checkblockgeometry(g, c.iss, c.general ? kGeneralArray : kWenner, nullptr, nullptr), 0);
    if (c.iss < 1) continue;
    const Tables t = build(g, c.iss, c.general ? kGeneralArray : kWenner);
    EXPECT_EQ(t.result, 1);
    for (float v : t.xcell) ASSERT_FLOAT_EQ(v, -7.0f);
    for (float v : t.xbrect) ASSERT_FLOAT_EQ(v, -7.0f);
    for (float v : t.cellval) ASSERT_FLOAT_EQ(v, -7.0f);
  }
  // A layer without blocks, or more blocks than the table's stride.
  ModelGeometry g = layout({{3}}, false);
  g.nblay[0] = 0;
  EXPECT_NE(checkblockgeometry(g, 10, kWenner, nullptr, nullptr), 0);
  g.nblay[0] = kStride + 1;
  EXPECT_NE(checkblockgeometry(g, 10, kWenner, nullptr, nullptr), 0);
}

}  // namespace
