// The forward-modelling mesh of a run, on hand-worked cases: node counts, end
// columns, water rows, column widths from the electrode positions, node
// depths under topography, dry columns, and the electrode columns.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "invert/drivertestutil.h"

namespace {

using drivertest::DriverTest;

class DriverMesh : public DriverTest {
 protected:
  // The mesh of a kalvrn7 run on the line with the present settings.
  const FwdMesh& mesh() {
    run_ = std::make_unique<DriverRun>(DriverKind::resistivity, call());
    adjustcopies(*run_);
    EXPECT_EQ(allocatearrays(*run_), kOk);
    EXPECT_EQ(setupmesh(*run_), kOk);
    return run_->mesh;
  }
  DriverRun& run() { return *run_; }

 private:
  std::unique_ptr<DriverRun> run_;
};

TEST_F(DriverMesh, NodeCountsFollowTheElectrodesTheLayersAndTheMeshType) {
  struct Case {
    int meshtype, earray, earray2, nodesper;
    int nodex, nodez;
  };
  // 14 electrodes, 6 layers, 12 end columns.
  const Case cases[] = {
      {0, kWenner, kWenner, 2, 49, 15},        {0, kPolePole, kPolePole, 2, 49, 16},
      {0, kGeneralArray, kPolePole, 2, 49, 16}, {1, kWenner, kWenner, 2, 49, 19},
      {1, kPolePole, kPolePole, 2, 49, 20},     {2, kWenner, kWenner, 4, 75, 26},
      {2, kPolePole, kPolePole, 4, 75, 27},     {3, kWenner, kWenner, 2, 49, 26},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.meshtype << " " << tc.earray << " " << tc.nodesper);
    invset.meshtype = tc.meshtype;
    invset.nodesper = tc.nodesper;
    line.s.earray = tc.earray;
    line.s.earray2 = tc.earray2;
    const FwdMesh& m = mesh();
    EXPECT_EQ(m.nodex, tc.nodex);
    EXPECT_EQ(m.nodez, tc.nodez);
    EXPECT_EQ(m.layerrow[6], tc.nodez);
    EXPECT_EQ(firstelecnode, 12);
    EXPECT_EQ(lastelecnode, 12 + 13 * tc.nodesper);
  }
}

TEST_F(DriverMesh, EndColumnsWidenOutwardsAndMirror) {
  // Without remote electrodes: three columns of 1/2, one 1.5 times wider,
  // then each twice its inner neighbour.
  const std::vector<float> left = {96, 48, 24, 12, 6, 3, 1.5f, 0.75f, 0.5f, 0.5f, 0.5f};
  const FwdMesh& m = mesh();
  ASSERT_EQ(m.nodex, 49);
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(m.colsp[static_cast<size_t>(k)], left[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(m.colsp[static_cast<size_t>(47 - k)], left[static_cast<size_t>(k)]) << k;
  }
  for (int k = 11; k < 37; ++k) EXPECT_EQ(m.colsp[static_cast<size_t>(k)], 0.5f) << k;

  // A remote electrode 100 spacings off the line: more end columns, each
  // beyond the three nearest 1.5 times its inner neighbour.
  line.s.farflag = 1;
  line.s.xfarc2 = -100.0f;
  line.s.xfarp2 = 0.0f;
  const FwdMesh& r = mesh();
  const int ne = r.ne;
  ASSERT_GT(ne, 12);
  EXPECT_EQ(r.nodex, 26 + 2 * ne - 1);
  EXPECT_EQ(run().set.usefem, 1);
  float w = 0.5f;
  for (int k = ne - 2; k >= 0; --k) {
    if (k <= ne - 5) w *= 1.5f;
    EXPECT_FLOAT_EQ(r.colsp[static_cast<size_t>(k)], w) << k;
    EXPECT_EQ(r.colsp[static_cast<size_t>(r.nodex - 2 - k)], r.colsp[static_cast<size_t>(k)]) << k;
  }
  EXPECT_EQ(firstelecnode, ne);
  EXPECT_EQ(lastelecnode, ne + 26);
}

TEST_F(DriverMesh, WaterRowsLieOnTopOfAFlatMesh) {
  const FwdMesh dry = [&] {
    const FwdMesh& m = mesh();
    FwdMesh copy;
    copy.nwater = 0;
    EXPECT_EQ(allocfwdmesh(copy, m.nodex, m.nodez, m.ne, m.nodesper, m.nlayers, m.nblocks), 0);
    for (int r = 0; r < m.nodez - 1; ++r) copy.rowsp[static_cast<size_t>(r)] = m.rowsp[static_cast<size_t>(r)];
    for (int k = 0; k <= m.nlayers; ++k) copy.layerrow[static_cast<size_t>(k)] = m.layerrow[static_cast<size_t>(k)];
    return copy;
  }();
  // Half a unit spacing of water: four rows at depths 0, 0.3125, 0.375 and
  // 0.4375, the finest at the bottom.
  line.s.wkflag = 1;
  line.s.welev = 0.5f;
  const FwdMesh& m = mesh();
  ASSERT_EQ(m.nwater, 4);
  EXPECT_EQ(m.nodez, dry.nodez + 4);
  const float water[4] = {0.3125f, 0.0625f, 0.0625f, 0.0625f};
  for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(m.rowsp[static_cast<size_t>(r)], water[r]) << r;
  for (int r = 0; r < dry.nodez - 1; ++r)
    EXPECT_EQ(m.rowsp[static_cast<size_t>(r + 4)], dry.rowsp[static_cast<size_t>(r)]) << r;
  for (int k = 0; k <= 6; ++k)
    EXPECT_EQ(m.layerrow[static_cast<size_t>(k)], dry.layerrow[static_cast<size_t>(k)] + 4) << k;
  // The ground begins at the water depth in every column.
  for (int c = 1; c <= m.nodex; c += 12)
    EXPECT_FLOAT_EQ(m.nodedepth[static_cast<size_t>(c - 1) * m.nodez + 4], 0.5f) << c;
  for (int i = 0; i < 14; ++i) EXPECT_EQ(run().a.waterrows[static_cast<size_t>(i)], 4) << i;
}

TEST_F(DriverMesh, TopographyGivesTheWidthsAndTheNodeDepths) {
  // Electrodes at 0, 2, 4, 7, 9, ... m (unit spacing 2), the third one 3 m
  // from its neighbour; elevations 1 m per electrode up to the middle.
  std::vector<float> x = {0, 2, 4, 7}, z = {0, 1, 2, 3};
  for (int i = 4; i < 14; ++i) {
    x.push_back(x.back() + 2.0f);
    z.push_back(i < 7 ? static_cast<float>(i) : 6.0f);
  }
  elecx.assign(x.rbegin(), x.rend());  // last electrode first
  elecz.assign(z.rbegin(), z.rend());
  line.s.tflag = 1;
  invset.tcal = 2;
  const FwdMesh& m = mesh();
  // Interval i in two columns of (x[i + 1] - x[i]) / 2 / 2 unit spacings.
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_FLOAT_EQ(m.colsp[static_cast<size_t>(11 + 2 * i + j)], (x[i + 1] - x[i]) / 4.0f) << i;
  // Every row of an electrode's column moves up by its elevation.
  for (int i = 0; i < 14; ++i) {
    const size_t col = static_cast<size_t>(m.eleccol(i + 1) - 1);
    EXPECT_FLOAT_EQ(m.nodedepth[col * m.nodez], -z[i] / 2.0f) << i;
    EXPECT_FLOAT_EQ(m.nodedepth[col * m.nodez + 5] - m.nodedepth[col * m.nodez], m.nodedepth[5]) << i;
  }
}

TEST_F(DriverMesh, TheSchwarzChristoffelMeshFollowsTheGround) {
  // A hill between x = 0 and 30 m, vertices every 2 m (last point first),
  // and the electrodes every 2 m from 1 m on, halfway between two vertices
  // on the straight ground that joins them.
  auto ground = [](float x) { return 3.0f * std::exp(-(x - 13.0f) * (x - 13.0f) / 20.0f) - 0.4f; };
  ScMap map;
  for (int i = 15; i >= 0; --i) {
    map.wx.push_back(2.0f * static_cast<float>(i));
    map.wy.push_back(ground(2.0f * static_cast<float>(i)));
  }
  map.ntopo = 16;
  map.x.assign(16, 0.0f);
  map.ang.assign(16, 0.0f);
  map.sidelen.assign(15, 0.0);
  ASSERT_EQ(fitsc(map.wx.data(), map.wy.data(), map.x.data(), map.ang.data(), map.ax, map.ay, 16,
                  map.sidelen.data()),
            0);
  elecx.clear();
  elecz.clear();
  for (int i = 13; i >= 0; --i) {
    const float x = 1.0f + 2.0f * static_cast<float>(i);
    elecx.push_back(x);
    elecz.push_back(0.5f * (ground(x - 1.0f) + ground(x + 1.0f)));
    map.elec.push_back(mapsc(x, map.x.data(), map.wx.data(), map.wy.data(), map.ang.data(), map.ax, map.ay, 16));
  }
  map.sfac = 13.0f / (map.elec.back() - map.elec.front());
  line.s.tflag = 1;
  invset.tcal = 5;
  InversionRun c = call();
  c.scmap = &map;
  DriverRun run(DriverKind::resistivity, c);
  adjustcopies(run);
  ASSERT_EQ(allocatearrays(run), kOk);
  ASSERT_EQ(setupmesh(run), kOk);
  const FwdMesh& m = run.mesh;
  for (int i = 0; i < 14; ++i) {
    const size_t col = static_cast<size_t>(m.eleccol(i + 1) - 1);
    EXPECT_NEAR(m.nodedepth[col * m.nodez], -elecz[static_cast<size_t>(13 - i)] / 2.0f, 2e-2f) << i;
  }
  EXPECT_STREQ(currentstatustext(), "Calculating inverse Schwarz-Christoffel transformation for electrode 13.");
}

TEST_F(DriverMesh, WaterOverTopographyMarksTheColumnsWithoutWater) {
  // Water level at 1 unit spacing (2 m); electrodes 1 to 3 stand at 3, 2.5
  // and 2 m, the others at 0 m under 1 unit spacing of water.
  std::vector<float> z(14, 0.0f);
  z[0] = 3.0f;
  z[1] = 2.5f;
  z[2] = 2.0f;
  elecz.assign(z.rbegin(), z.rend());
  line.s.tflag = 1;
  line.s.wkflag = 1;
  line.s.welev = 1.0f;
  const FwdMesh& m = mesh();
  EXPECT_EQ(run().set.tcal, 3);
  EXPECT_EQ(run().set.usefem, 1);
  const float depth[3] = {-0.5f, -0.25f, 0.0f};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(run().a.waterdepth[static_cast<size_t>(i)], depth[i]) << i;
  EXPECT_FLOAT_EQ(run().watercolumn, 1.0f);
  EXPECT_EQ(m.nwater, 4);
  // Dry up to the third electrode's column (12 + 2 x 2), wet beyond it.
  for (int c = 1; c <= m.nodex; ++c) EXPECT_EQ(m.drycol[static_cast<size_t>(c - 1)], c <= 16 ? 1 : 0) << c;
}

}  // namespace
