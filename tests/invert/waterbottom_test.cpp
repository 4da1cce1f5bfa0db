// The water bottom given per electrode under water over topography: the
// water rows of every mesh column worked by hand for small lines with a
// sloping bottom, the set-up's trace lines, and whole runs that model finite
// values and agree with the flat water rows when the bottom is level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "forward/calresisfem.h"
#include "invert/drivertestutil.h"
#include "invert/resultsscan.h"
#include "invert/runmodelling.h"

namespace {

using drivertest::DriverTest;
using drivertest::ScratchFolder;
namespace hl = plat::headless;

class WaterBottom : public DriverTest {
 protected:
  void TearDown() override {
    forwardhook = nullptr;
    run_.reset();
    DriverTest::TearDown();
  }
  // Seven electrodes 2 m apart (unit spacing 2 m), two node columns per
  // interval, under water whose surface lies at welev unit spacings over
  // electrodes at the elevations z (metres, first electrode first); the
  // water bottom given per electrode.
  void sevenelectrodes(float welev, const std::vector<float>& z) {
    line.s.iss = 7;
    line.s.tflag = 1;
    line.s.wkflag = 1;
    line.s.welev = welev;
    line.s.waterbottom = 1;
    invset.nodesper = 2;
    elecx.clear();
    for (int i = 6; i >= 0; --i) elecx.push_back(2.0f * static_cast<float>(i));  // last electrode first
    elecz.assign(z.rbegin(), z.rend());
  }
  // The run with its mesh set up by a driver of the given kind.
  DriverRun& meshrun(DriverKind kind = DriverKind::resistivity) {
    run_ = std::make_unique<DriverRun>(kind, call());
    adjustcopies(*run_);
    EXPECT_EQ(allocatearrays(*run_), kOk);
    EXPECT_EQ(setupmesh(*run_), kOk);
    return *run_;
  }
  static float node(const FwdMesh& m, int col, int row) {
    return m.nodedepth[static_cast<size_t>(col - 1) * m.nodez + static_cast<size_t>(row - 1)];
  }

 private:
  std::unique_ptr<DriverRun> run_;
};

// Water rows of one column: its count and the depths of nodes 1 .. 5 (the
// four water rows and the ground row below them).
struct Column {
  int col;
  int rows;
  float depth[5];
};

struct Case {
  const char* what;
  float welev;           // water surface, unit spacings
  std::vector<float> z;  // electrode elevations, m, first electrode first
  float watercolumn, shallowest;
  int firstwet;          // first column with water under it
  std::vector<Column> cols;
};

TEST_F(WaterBottom, EveryColumnGetsWaterRowsOfItsOwnDepth) {
  // Seven electrodes: ne = 12 end columns, nodex = 2 x 6 + 2 x 12 - 1 = 35;
  // electrode i in column 12 + 2 (i - 1), so 12, 14, .., 24. The water depth
  // of electrode i is welev - z / 2; a column between two electrodes takes
  // their mean, the end columns the end electrodes' depth.
  const Case cases[] = {
      // Depths 0.5, 0.75, .., 2.0 (0.25 per electrode). The rows divide
      // |2.0 - 0.5| + 0.1 = 1.6: from the bottom 0.25, 0.5, then 1, 2 is past
      // 1.6, so the last becomes 1.6 and the one before (1.6 + 0.5) / 2:
      // four rows. The two top rows share the water down to 0.5 - 0.1, 0.2
      // each in every column; the other two share the rest d - 0.4 evenly.
      {"bottom sloping down", 2.5f, {4.0f, 3.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f}, 1.6f, 0.5f, 1,
       {{1, 4, {0, 0.2f, 0.4f, 0.45f, 0.5f}},        // left of the line: electrode 1's 0.5
        {12, 4, {0, 0.2f, 0.4f, 0.45f, 0.5f}},       // electrode 1
        {13, 4, {0, 0.2f, 0.4f, 0.5125f, 0.625f}},   // between 0.5 and 0.75
        {14, 4, {0, 0.2f, 0.4f, 0.575f, 0.75f}},     // electrode 2
        {15, 4, {0, 0.2f, 0.4f, 0.6375f, 0.875f}},   // between 0.75 and 1.0
        {24, 4, {0, 0.2f, 0.4f, 1.2f, 2.0f}},        // electrode 7
        {35, 4, {0, 0.2f, 0.4f, 1.2f, 2.0f}}}},      // right of the line: electrode 7's 2.0
      // Depths -0.25, 0, 0.25, .., 1.0, 1.0: the bottom rises out of the
      // water at the first two electrodes. The rows divide |1.0 + 0.25| + 0.1
      // = 1.35 (0.25, 0.5, then 1.35 and (1.35 + 0.5) / 2: four rows). The
      // shallowest electrode lies above the surface, so every column shares
      // its water evenly, d / 4 per row; columns 1 .. 14 (depth -0.25 up to
      // 0 at electrode 2) are dry: no water rows, rows of 0.1 / 4.
      {"bottom rising out of the water", 1.0f, {2.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f, 0.0f}, 1.35f, -0.25f, 15,
       {{1, 0, {0, 0.025f, 0.05f, 0.075f, 0.1f}},
        {13, 0, {0, 0.025f, 0.05f, 0.075f, 0.1f}},   // between -0.25 and 0
        {14, 0, {0, 0.025f, 0.05f, 0.075f, 0.1f}},   // electrode 2 at the surface
        {15, 4, {0, 0.03125f, 0.0625f, 0.09375f, 0.125f}},
        {16, 4, {0, 0.0625f, 0.125f, 0.1875f, 0.25f}},
        {24, 4, {0, 0.25f, 0.5f, 0.75f, 1.0f}},
        {35, 4, {0, 0.25f, 0.5f, 0.75f, 1.0f}}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    sevenelectrodes(tc.welev, tc.z);
    const DriverRun& run = meshrun();
    const FwdMesh& m = run.mesh;
    EXPECT_EQ(run.set.tcal, 3);
    EXPECT_FLOAT_EQ(run.watercolumn, tc.watercolumn);
    EXPECT_FLOAT_EQ(run.watershallow, tc.shallowest);
    EXPECT_FLOAT_EQ(run.waterkeep, 0.1f);
    ASSERT_EQ(m.nwater, 4);
    ASSERT_EQ(m.nodex, 35);
    ASSERT_EQ(m.colwater.size(), 36u);
    for (const Column& c : tc.cols) {
      SCOPED_TRACE(c.col);
      EXPECT_EQ(m.colwater[static_cast<size_t>(c.col)], c.rows);
      for (int r = 1; r <= 5; ++r) EXPECT_NEAR(node(m, c.col, r), c.depth[r - 1], 1e-6f) << r;
    }
    for (int col = 1; col <= m.nodex; ++col) {
      SCOPED_TRACE(col);
      const bool wet = col >= tc.firstwet;
      EXPECT_EQ(m.colwater[static_cast<size_t>(col)], wet ? 4 : 0);
      EXPECT_EQ(m.drycol[static_cast<size_t>(col - 1)], wet ? 0 : 1);
      // Below the water the ground rows keep the flat mesh's heights, and
      // the bottom row lies level, a last row's height below the deepest
      // column (the last one here).
      for (int r = 6; r < m.nodez; ++r)
        EXPECT_NEAR(node(m, col, r) - node(m, col, r - 1), m.rowsp[static_cast<size_t>(r - 2)], 1e-5f) << r;
      EXPECT_EQ(node(m, col, m.nodez), m.bottomdepth);
      for (int r = 2; r <= m.nodez; ++r) EXPECT_GT(node(m, col, r), node(m, col, r - 1)) << r;
    }
    EXPECT_FLOAT_EQ(m.bottomdepth, node(m, m.nodex, m.nodez - 1) + m.rowsp[static_cast<size_t>(m.nodez - 2)]);
    // Every electrode's node lies on the ground row, under the four water rows.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(run.a.waterrows[static_cast<size_t>(i)], 4) << i;
  }
}

TEST_F(WaterBottom, OnlyKalvrn7WithTheFlagGivesTheColumnsRowsOfTheirOwn) {
  // Depths 0.5 .. 2.0 as above. Without the flag, and in kalvrn8 (which has
  // no per-column water rows), the rows divide the deepest water, 2.0, the
  // same in every column: 0.25, 0.5, 1 from the bottom, then 2 reaches it and
  // the one before becomes (2 + 0.5) / 2; so depths 0, 0.75, 1.5, 1.75 and
  // the ground at 2.0.
  const std::vector<float> z = {4.0f, 3.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f};
  const float flat[5] = {0, 0.75f, 1.5f, 1.75f, 2.0f};
  for (const bool ip : {false, true}) {
    SCOPED_TRACE(ip ? "kalvrn8" : "without the flag");
    sevenelectrodes(2.5f, z);
    if (ip) {
      invset.tcal = 3;  // kalvrn8 takes the water over topography as the settings give it
    } else {
      line.s.waterbottom = 0;
    }
    const DriverRun& run = meshrun(ip ? DriverKind::ip : DriverKind::resistivity);
    const FwdMesh& m = run.mesh;
    EXPECT_EQ(run.set.tcal, 3);
    EXPECT_FLOAT_EQ(run.watercolumn, 2.0f);
    EXPECT_EQ(m.colwater.size(), 0u);
    ASSERT_EQ(m.nwater, 4);
    for (int col : {1, 13, 24, 35})
      for (int r = 1; r <= 5; ++r) EXPECT_FLOAT_EQ(node(m, col, r), flat[r - 1]) << col << " " << r;
  }
}

TEST_F(WaterBottom, TheSetUpTracesEveryColumn) {
  ScratchFolder home;
  const std::string saved = tracefile;
  tracefile = home.file("trace.txt");
  traceflag = 1;
  sevenelectrodes(2.5f, {4.0f, 3.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f});
  meshrun();
  traceflag = 0;
  const std::string text = resultstest::filetext(tracefile);
  tracefile = saved;
  // Columns 1 .. 11 lie left of the line, 12 .. 24 on it (electrodes on the
  // even ones, every one with its four water rows), 25 .. 35 right of it.
  std::string want = "kalvrn7 1.1c wkflag 1\nkalvrn7 1.1d nwater 4\n";
  want += "kalvrn7 1.2\nkalvrn7 1.2a\nkalvrn7 1.2b\nkalvrn7 1.2c  tcal 3\nkalvrn7 1.2c0  nwater 4\n";
  char buf[96];
  for (int col = 1; col <= 11; ++col) want += "1k " + std::to_string(col) + "\n";
  want += "kalvrn7 1.2c1\n";
  for (int i = 1; i <= 7; ++i) {
    const int col = 12 + 2 * (i - 1);
    std::snprintf(buf, sizeof buf, "i1 %d l %d  n 4  nwater 4  k %d\n2k %d\n", i, col, col - 12, col);
    want += buf;
    if (i < 7) want += "3k " + std::to_string(col + 1) + "\n";
  }
  want += "kalvrn7 1.2c2\n";
  for (int col = 25; col <= 35; ++col) want += "4k " + std::to_string(col) + "\n";
  want += "kalvrn7 1.2c3\nkalvrn7 1.2c4\nkalvrn7 1.2c5\nkalvrn7 1.2c6\nkalvrn7 1.2c7  tcal 3\nkalvrn7 1.2d\n";
  const size_t from = text.find("kalvrn7 1.1c");
  ASSERT_NE(from, std::string::npos) << text;
  EXPECT_EQ(text.substr(from, want.size()), want);

  // A dry electrode column counts no water rows.
  std::remove(tracefile.c_str());
  tracefile = home.file("trace.txt");
  traceflag = 1;
  sevenelectrodes(1.0f, {2.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f, 0.0f});
  meshrun();
  traceflag = 0;
  const std::string dry = resultstest::filetext(tracefile);
  tracefile = saved;
  EXPECT_NE(dry.find("i1 2 l 14  n 0  nwater 4  k 2\n"), std::string::npos) << dry;
  EXPECT_NE(dry.find("i1 3 l 16  n 4  nwater 4  k 4\n"), std::string::npos) << dry;
}

// Whole runs of kalvrn7 over the driver test line under 1 m (half a unit
// spacing) of 10 ohm.m water that covers the level ground: with the water
// bottom given per electrode, and on the flat water rows. The type-2 water
// layer starts both from the geometric mean of the data, so their first
// modelling (the homogeneous starting model, with its Jacobian) takes the
// same model on the two meshes.
TEST_F(WaterBottom, ALevelBottomModelsAsTheFlatWaterRows) {
  line.s.tflag = 1;
  line.s.wkflag = 2;
  line.s.welev = 0.5f;
  line.s.rwater = 10.0f;
  invset.niter = 1;
  invset.incrm = 2;  // the line's own layers: no support file is looked for
  hl::setdiskfree(int64_t{1} << 40);
  const std::vector<float> data(line.s.ares.begin(), line.s.ares.begin() + line.s.mdata);
  std::vector<std::vector<float>> modelled[2];
  for (int bottom = 0; bottom <= 1; ++bottom) {
    SCOPED_TRACE(bottom);
    std::copy(data.begin(), data.end(), line.s.ares.begin());
    line.s.wkflag = 2;
    line.s.waterbottom = bottom;
    forwardhook = [&](FwdCall& c) {
      const int rc = calresisfem(c);
      modelled[bottom].emplace_back(c.appres, c.appres + c.mdata);
      return rc;
    };
    InversionRun c = call();
    c.batchjobs = 2;
    resultfile = out.file(bottom ? "bottom.inv" : "flat.inv");
    ASSERT_EQ(kalvrn7(c), kSetupComplete) << hl::transcripttext();
    // Every modelling of the run gave numbers, and the results file holds
    // its iteration.
    ASSERT_GE(modelled[bottom].size(), 2u);
    for (const std::vector<float>& v : modelled[bottom])
      for (float x : v) ASSERT_TRUE(std::isfinite(x) && x > 0.0f);
    const resultsscan::Scan s = resultsscan::scanfile(out.file(bottom ? "bottom.inv" : "flat.inv"));
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.iterations.size(), 1u);
    for (float v : s.iterations.back().model.at(0)) EXPECT_TRUE(std::isfinite(v) && v > 0.0f);
  }
  // The data are those of the ground under the water, not 10 ohm.m: the
  // water shows in the modelled values, and the two meshes, whose water
  // rows differ, agree on them.
  double lnmean = 0;
  for (float d : data) lnmean += std::log(d) / static_cast<double>(data.size());
  const float start = static_cast<float>(std::exp(lnmean));
  const std::vector<float>& flat = modelled[0][0];
  const std::vector<float>& bottom = modelled[1][0];
  ASSERT_EQ(flat.size(), bottom.size());
  for (size_t i = 0; i < flat.size(); ++i) {
    EXPECT_LT(flat[i], 0.9f * start) << i;
    EXPECT_NEAR(bottom[i], flat[i], 0.002f * flat[i]) << i;
  }
}

}  // namespace
