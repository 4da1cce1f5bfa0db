// Columns and rows of the forward-modelling mesh: columns beyond the line,
// column spacings against the solver tests' own layout, row spacings of the
// three mesh types, water rows, and node depths under topography.
#include "forward/fwdmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "fdtestmesh.h"

namespace {

TEST(MeshColumns, ColumnsBeyondTheLineGrowWithTheRemoteOverhang) {
  struct Case { int farflag; float b, c; int want; };
  const Case cases[] = {
      {0, -1000.0f, 1000.0f, 12},   // no remote electrodes: positions are not looked at
      {1, -2.5f, 22.0f, 12},        // within 2.5 spacings of the ends of 21 electrodes
      {1, -5.0f, 10.0f, 13},        {1, -10.0f, 10.0f, 15}, {1, 10.0f, 120.0f, 21},
      {1, -500.0f, 0.0f, 25},       {1, -1000.0f, 0.0f, 26}, {1, 0.0f, 1e6f, 26},
  };
  for (const Case& c : cases) EXPECT_EQ(nodeends(c.farflag, c.b, c.c, 21, 0), c.want) << c.b << " " << c.c;
}

TEST(MeshColumns, SpacingsInsideAndBeyondTheLine) {
  for (int nodesper : {2, 4}) {
    const int iss = 11, ne = 12, nodex = nodesper * (iss - 1) + 2 * ne - 1;
    std::vector<float> dx(nodex - 1, -1.0f);
    setmeshcols(dx.data(), nodex, ne, nodesper, iss, nullptr, 0);
    EXPECT_EQ(dx, fdtest::linecolumns(iss, nodesper, ne)) << nodesper;
  }
  // With remote electrodes every outer spacing is 1.5 times its neighbour;
  // given positions make the inner spacings follow the intervals.
  const int iss = 4, ne = 14, N = 2, nodex = N * (iss - 1) + 2 * ne - 1;
  const float x[] = {0.0f, 1.0f, 3.0f, 3.5f};
  std::vector<float> dx(nodex - 1, -1.0f);
  setmeshcols(dx.data(), nodex, ne, N, iss, x, 1);
  const std::vector<float> inner = {0.5f, 0.5f, 1.0f, 1.0f, 0.25f, 0.25f};
  EXPECT_EQ(std::vector<float>(dx.begin() + ne - 1, dx.begin() + ne - 1 + 6), inner);
  float w = 0.5f;
  for (int k = 1; k <= ne - 1; ++k) {
    if (k >= 4) w *= 1.5f;
    EXPECT_FLOAT_EQ(dx[ne - 1 - k], w) << k;
    EXPECT_FLOAT_EQ(dx[nodex - 1 - ne + k], w) << k;
  }
}

// Depth of each row from the spacings.
std::vector<double> rowdepths(const std::vector<float>& s) {
  std::vector<double> z{0.0};
  for (float d : s) z.push_back(z.back() + d);
  return z;
}

TEST(MeshRows, NormalMeshExample) {
  const int L = 8, n = meshnodez(kMeshInversion, 0, L, 0);
  ASSERT_EQ(n, L + 9);
  std::vector<float> zd(L + 1);
  for (int k = 0; k <= L; ++k) zd[k] = static_cast<float>(k);
  std::vector<int> p(L + 1);
  std::vector<float> s(n - 1, -1.0f);
  setmeshrows(0, p.data(), zd.data(), s.data(), L, n);
  EXPECT_EQ(p, (std::vector<int>{1, 4, 6, 7, 8, 9, 10, 11, n}));
  const float head[] = {0.25f, 0.30f, 0.45f, 0.25f / 0.55f, 0.30f / 0.55f, 1, 1, 1, 1, 1, 1};
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(s[i], head[i]) << i;
  // Below row L + 4 (at depth zd[L]): 1.1, 1.5, 1.75, then doubling.
  EXPECT_FLOAT_EQ(s[L + 3], 1.1f * s[L + 2]);
  EXPECT_FLOAT_EQ(s[L + 4], 1.5f * s[L + 3]);
  EXPECT_FLOAT_EQ(s[L + 5], 1.75f * s[L + 4]);
  for (int i = L + 6; i <= n - 2; ++i) EXPECT_FLOAT_EQ(s[i], 2.0f * s[i - 1]) << i;
  EXPECT_NEAR(rowdepths(s)[L + 3], zd[L], 1e-5);
}

TEST(MeshRows, FinestMeshExample) {
  const int L = 6, n = 26;
  std::vector<float> zd = {0.0f, 0.5f, 1.0f, 1.55f, 2.155f, 2.8205f, 3.55255f};
  std::vector<int> p(L + 1);
  std::vector<float> s(n - 1, -1.0f);
  setmeshrows(2, p.data(), zd.data(), s.data(), L, n);
  EXPECT_EQ(p, (std::vector<int>{1, 4, 7, 10, 13, 16, 26}));
  for (int k = 1; k <= L - 1; ++k) {
    const float d = zd[k] - zd[k - 1];
    EXPECT_FLOAT_EQ(s[3 * k - 3], 0.333f * d);
    EXPECT_FLOAT_EQ(s[3 * k - 2], 0.333f * d);
    EXPECT_FLOAT_EQ(s[3 * k - 1], 0.334f * d);
  }
  for (int i = 15; i <= 18; ++i) EXPECT_FLOAT_EQ(s[i], 1.1f * s[i - 1]) << i;
  const float grow[] = {1.3f, 1.5f, 1.7f, 1.9f};
  for (int i = 19; i <= 22; ++i) EXPECT_FLOAT_EQ(s[i], grow[i - 19] * s[i - 1]) << i;
  EXPECT_FLOAT_EQ(s[23], 2.0f * s[22]);
  EXPECT_FLOAT_EQ(s[24], 2.0f * s[23]);
}

// From the fewest layers a layout gives (two) up; the arrays have their
// exact sizes, so that a row written beyond them is caught.
TEST(MeshRows, LayerTopsLieAtTheLayerDepthsInEveryType) {
  for (const int L : {2, 3, 10}) {
    SCOPED_TRACE(L);
    std::vector<float> zd(L + 1, 0.0f);
    float t = 0.5f;
    for (int k = 1; k <= L; ++k, t *= 1.1f) zd[k] = zd[k - 1] + t;
    struct Case { int meshtype, n; };
    const Case cases[] = {{0, L + 7}, {0, L + 12}, {1, 2 * L + 5}, {1, 2 * L + 7}, {2, 3 * L + 6}, {7, 3 * L + 8}};
    for (const Case& c : cases) {
      std::vector<int> p(L + 1);
      std::vector<float> s(c.n - 1, -1.0f);
      setmeshrows(c.meshtype, p.data(), zd.data(), s.data(), L, c.n);
      const std::vector<double> z = rowdepths(s);
      EXPECT_EQ(p[L], c.n) << c.meshtype;
      for (int k = 0; k < L; ++k) {
        EXPECT_NEAR(z[p[k] - 1], zd[k], 2e-5 * (1 + zd[k])) << "type " << c.meshtype << " layer " << k + 1;
        if (k > 0) {
          EXPECT_GT(p[k], p[k - 1]);
        }
      }
      for (int i = 0; i < c.n - 1; ++i) EXPECT_GT(s[i], 0.0f) << "type " << c.meshtype << " spacing " << i;
    }
  }
}

// A model of one layer, or too few rows, is a caller's fault: the program
// stops with the values before a row is written outside the arrays.
TEST(MeshRowsDeathTest, FewerLayersOrRowsThanTheMeshNeedsStop) {
  const std::vector<float> zd = {0.0f, 0.5f, 1.0f};
  std::vector<int> p(3);
  std::vector<float> s(40);
  EXPECT_DEATH(setmeshrows(0, p.data(), zd.data(), s.data(), 1, 10),
               "setmeshrows: 1 layers and 10 rows for mesh type 0 \\(at least 2 layers and 8 rows\\)");
  EXPECT_DEATH(setmeshrows(2, p.data(), zd.data(), s.data(), 2, 11), "at least 2 layers and 12 rows");
}

TEST(MeshRows, RowCountsOfEachCaller) {
  struct Case { int caller, meshtype, polepole, want; };
  const int L = 10;
  const Case cases[] = {
      {kMeshInversion, 0, 0, L + 9},     {kMeshInversion, 1, 0, 2 * L + 7}, {kMeshInversion, 2, 0, 3 * L + 8},
      {kMeshInversion, 5, 1, 3 * L + 9}, {kMeshSpectral, 0, 0, L + 8},      {kMeshSpectral, 1, 0, 2 * L + 6},
      {kMeshSpectral, 1, 1, 2 * L + 8},  {kMeshExport, 2, 0, 3 * L + 7},    {kMeshExport, 1, 1, 2 * L + 9},
  };
  for (const Case& c : cases) EXPECT_EQ(meshnodez(c.caller, c.meshtype, L, c.polepole), c.want) << c.caller;
}

TEST(MeshRows, WaterRows) {
  // Electrodes on the water bottom get rows finest there; floating
  // electrodes over water deeper than a unit spacing get them finest at the
  // surface, where they stand. 3 deep by hand: 0.125, 0.125, then 1.5 times
  // each, while more than 2.5 such rows are left below; the rest (1.2265625,
  // within 1.5 rows of 0.94921875) is the last row.
  struct Case { float h; bool floating; std::vector<float> want; };
  const Case cases[] = {
      {3.0f, false, {0, 1, 2, 2.5f, 2.75f}},
      {-1.0f, false, {0, 0.25f, 0.5f, 0.75f}},
      {0.5f, false, {0, 0.3125f, 0.375f, 0.4375f}},
      {3.0f, true, {0, 0.125f, 0.25f, 0.4375f, 0.71875f, 1.140625f, 1.7734375f}},
      // Up to a unit spacing deep floating electrodes keep the rows of the bottom.
      {-1.0f, true, {0, 0.25f, 0.5f, 0.75f}},
      {0.5f, true, {0, 0.3125f, 0.375f, 0.4375f}},
  };
  for (const Case& c : cases) {
    float v[kMaxWaterRows];
    const int n = waternodes(c.h, v, c.floating);
    EXPECT_EQ(std::vector<float>(v, v + n), c.want) << c.h << (c.floating ? " floating" : "");
  }
  float v[kMaxWaterRows];
  ASSERT_EQ(waternodes(10000.0f, v), 14);
  for (int i = 1; i < 14; ++i) EXPECT_GT(v[i], v[i - 1]);
  EXPECT_LT(v[13], 10000.0f);

  // Floating rows at any depth: 0.125 at the top, each row at least as
  // thick as the one above, the last ending on the bottom.
  for (float h : {1.01f, 2.0f, 7.3f, 10.0f, 20.0f, 10000.0f}) {
    SCOPED_TRACE(h);
    float d[kMaxWaterRows];
    const int n = waternodes(-h, d, true);
    ASSERT_LE(n, kMaxWaterRows);
    ASSERT_GE(n, 5);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_FLOAT_EQ(d[1], 0.125f);
    for (int i = 2; i < n; ++i) EXPECT_GE(d[i] - d[i - 1], d[i - 1] - d[i - 2]) << i;
    EXPECT_GE(h - d[n - 1], (d[n - 1] - d[n - 2]) * (1.0f - 1e-6f));
  }

  // The water rows go on top of the rows of the ground.
  FwdMesh m;
  const int L = 6, base = L + 9;
  m.nwater = waternodes(3.0f, m.waterdepth);
  ASSERT_EQ(allocfwdmesh(m, 21, base + m.nwater, 2, 2, L, 10), 0);
  std::vector<float> zd = {0, 1, 2, 3, 4, 5, 6};
  setmeshrows(0, m.layerrow.data(), zd.data(), m.rowsp.data() + m.nwater, L, base);
  putwaterrows(m, 3.0f);
  const std::vector<float> water(m.rowsp.data(), m.rowsp.data() + m.nwater);
  EXPECT_EQ(water, (std::vector<float>{1, 1, 0.5f, 0.25f, 0.25f}));
  EXPECT_EQ(m.layerrow[0], 6);
  EXPECT_EQ(m.layerrow[1], 9);
  EXPECT_EQ(m.layerrow[L], m.nodez);
  EXPECT_FLOAT_EQ(m.rowsp[5], 0.25f) << "the ground's first spacing follows";
}

}  // namespace
