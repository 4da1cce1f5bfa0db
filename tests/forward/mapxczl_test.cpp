// Model-to-mesh mapping: block start columns, the conductivity of every cell
// against the block that covers its centre, general-array boundaries, and
// the water cells of the water types.
#include "forward/mapxczl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/numeric.h"

namespace {

struct MeshMap : ::testing::Test {
  static constexpr int iss = 11, ne = 12, N = 2;
  FwdMesh m;
  ModelGeometry g;
  std::vector<float> res;
  // Two layers over rows 1..3 and 3..nodez, water rows in front.
  void make(int nwater, const std::vector<std::vector<int>>& inner) {
    ASSERT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0);
    g.nlayers = static_cast<int>(inner.size());
    g.stride = iss + 2;
    int nb = 0;
    for (int k = 1; k <= g.nlayers; ++k) {
      const std::vector<int>& in = inner[k - 1];
      g.nblay[k - 1] = static_cast<int>(in.size()) + 1;
      g.xblock[cmidx(1, k, g.stride)] = -29;
      for (size_t j = 0; j < in.size(); ++j) g.xblock[cmidx(static_cast<int>(j) + 2, k, g.stride)] = in[j];
      g.xblock[cmidx(g.nblay[k - 1] + 1, k, g.stride)] = iss + 30;
      nb += g.nblay[k - 1];
    }
    g.nblocks = nb;
    m.nwater = nwater;
    const int nodex = N * (iss - 1) + 2 * ne - 1;
    ASSERT_EQ(allocfwdmesh(m, nodex, nwater + 2 + 2 * g.nlayers, ne, N, g.nlayers, nb), 0);
    for (int k = 0; k < g.nlayers; ++k) m.layerrow[k] = nwater + 1 + 2 * k;
    m.layerrow[g.nlayers] = m.nodez;
    res.clear();
    for (int b = 0; b < nb; ++b) res.push_back(10.0f * (b + 1));
  }
  float cell(int c, int r) const { return m.cellcond[static_cast<size_t>(r - 1) * (m.nodex - 1) + (c - 1)]; }
};

TEST_F(MeshMap, EveryCellTakesTheBlockOverItsCentre) {
  make(0, {{}, {3, 6}});
  mapxczl(m, g, res.data(), iss, 1, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN(), 0);
  EXPECT_EQ(m.blockstart[0], 1);
  EXPECT_EQ(m.blockstart[1], 1);
  EXPECT_EQ(m.blockstart[2], 16);  // ne + 2 x (3 - 1)
  EXPECT_EQ(m.blockstart[3], 22);
  for (int r = 1; r < m.nodez; ++r) {
    const int layer = r < m.layerrow[1] ? 1 : 2;
    for (int c = 1; c < m.nodex; ++c) {
      // Centre of the cell in electrode numbers (electrode 1 at column ne).
      const double x = 1.0 + (c + 0.5 - ne) / N;
      int block = 0;
      if (layer == 1) block = 0;
      else block = 1 + (x > 3 ? 1 : 0) + (x > 6 ? 1 : 0);
      ASSERT_EQ(cell(c, r), 1.0f / res[block]) << "cell " << c << " row " << r;
    }
  }
}

TEST_F(MeshMap, GeneralArrayBoundaries) {
  make(0, {{3, 6}});
  // Float boundaries 2.5 and 6.4: whole-interval blocks round them (3 and
  // 6), half-size blocks start at ne + round(1.5 x 3) with three columns
  // per interval.
  g.xblockf[cmidx(2, 1, g.stride)] = 2.5f;
  g.xblockf[cmidx(3, 1, g.stride)] = 6.4f;
  g.xblock[cmidx(2, 1, g.stride)] = 0;
  mapxczl(m, g, res.data(), iss, 11, 0, 0, nullptr, 1.0f, 0);
  EXPECT_EQ(g.xblock[cmidx(2, 1, g.stride)], 3);
  EXPECT_EQ(g.xblock[cmidx(3, 1, g.stride)], 6);
  EXPECT_EQ(m.blockstart[1], ne + N * 2);

  FwdMesh m3;
  ASSERT_EQ(allocfwdmesh(m3, 3 * (iss - 1) + 2 * ne - 1, 6, ne, 3, 1, 3), 0);
  m3.layerrow[0] = 1;
  m3.layerrow[1] = 6;
  mapxczl(m3, g, res.data(), iss, 11, 1, 0, nullptr, 1.0f, 0);
  EXPECT_EQ(m3.blockstart[1], ne + 5);   // 4.5 rounded away from zero
  EXPECT_EQ(m3.blockstart[2], ne + 16);  // 16.2
}

TEST_F(MeshMap, BoundariesBeyondTheLineStayInsideTheMesh) {
  make(0, {{5, 60, 70}});  // boundaries past the last electrode
  mapxczl(m, g, res.data(), iss, 1, 0, 0, nullptr, 1.0f, 0);
  EXPECT_EQ(m.blockstart[2], m.nodex);
  EXPECT_EQ(cell(m.nodex - 1, 1), 1.0f / res[1]);
}

TEST_F(MeshMap, WaterCells) {
  make(3, {{}, {}});
  mapxczl(m, g, res.data(), iss, 1, 0, 2, nullptr, 0.5f, 0);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c < m.nodex; ++c) ASSERT_EQ(cell(c, r), 2.0f) << c << " " << r;
  EXPECT_EQ(cell(1, 4), 0.1f);

  // Floating electrodes: the water conductivity runs linearly between the
  // electrodes' water resistivities (10 and 20 between electrodes 1 and 2).
  std::vector<float> wres(iss, 40.0f);
  wres[0] = 10.0f;
  wres[1] = 20.0f;
  mapxczl(m, g, res.data(), iss, 1, 0, 3, wres.data(), 0.5f, 0);
  EXPECT_FLOAT_EQ(cell(ne, 2), 0.0875f);
  EXPECT_FLOAT_EQ(cell(ne + 1, 2), 0.0625f);
  EXPECT_FLOAT_EQ(cell(1, 1), 0.1f);
  EXPECT_FLOAT_EQ(cell(m.nodex - 1, 3), 1.0f / 40.0f);

  // Ground above the water surface: rows 1 and 2 insulate, row 3 only over
  // columns with both sides dry.
  for (int c = 0; c < m.nodex; ++c) m.drycol[c] = c < 5 ? 1 : 0;  // node columns 1..5 dry
  mapxczl(m, g, res.data(), iss, 1, 0, 2, nullptr, 0.5f, 1);
  for (int c = 1; c < m.nodex; ++c) {
    EXPECT_EQ(cell(c, 1), 1e-7f);
    EXPECT_EQ(cell(c, 2), 1e-7f);
  }
  EXPECT_EQ(cell(4, 3), 1e-7f);  // columns 4 and 5 dry
  EXPECT_EQ(cell(5, 3), 2.0f);   // 5 dry, 6 wet: the last water row stays water
  EXPECT_EQ(cell(6, 3), 2.0f);
}

}  // namespace
