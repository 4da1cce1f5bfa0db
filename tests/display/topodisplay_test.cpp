// Command 523 on the results file of a whole kalvrn7 run with topography:
// plotst gets the electrodes, the map and the trend removal the run used
// (compared with the run's own tables), and the section is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "data/textscan.h"
#include "display/sectiondisplay.h"
#include "display/sectionrecorder.h"
#include "invert/kalvrn7runfixture.h"

namespace frametest {
namespace {

using displaytest::records;
using displaytest::TopoRecord;

// The synthetic line of 32 electrodes on rolling ground.
std::string topographicline() {
  std::string t = syntheticline(false);
  t.resize(t.size() - std::string("0\n0\n0\n0\n").size());  // the end without topography
  t += strf("1\n%d\n", kElectrodes);
  for (int k = 0; k < kElectrodes; ++k)
    t += strf("%.1f,%.2f\n", 2.0 * k, 1.5 * std::sin(k / 5.0) + 0.05 * k);
  return t + "1\n0\n0\n0\n0\n";
}

class TopographyDisplay : public Kalvrn7Run {
 protected:
  void SetUp() override {
    Kalvrn7Run::SetUp();
    saved = displaydrawers;
    displaydrawers.plotst = &displaytest::recordtopo;
    records() = displaytest::Records{};
    records().drawtopo = true;
  }
  void TearDown() override {
    displaydrawers = saved;
    records() = displaytest::Records{};
    deletedisplaytools(d.hdc, dispset, &d.winpalette);
    releasedisplaystate(d);
    d = DisplayWindowState{};
    Kalvrn7Run::TearDown();
  }

  // Reads the line with topography, inverts it for two iterations with the
  // topography modelled by tcal, and reads the results into the window state.
  void runandread(int tcal) {
    spit(home.file("topo32.dat"), topographicline());
    hl::answerfiledialog(home.file("topo32.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    invset.niter = 2;
    invset.jactype = 1;
    invset.checkres = 0;
    invset.tcal = tcal;
    answernomoreiterations();
    const std::string results = home.file(strf("topo%d.inv", tcal));
    const resultsscan::Scan s = invert(results);
    ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();

    ASSERT_EQ(commitdisplaystate(d, capacities), 0);
    plat::Rect r;
    plat::getclientrect(w, &r);
    d.hdc = plat::getdc(w);
    plat::TextMetrics tm;
    plat::gettextmetrics(d.hdc, &tm);
    d.lineh = tm.height;
    d.charw = tm.avecharwidth;
    d.clientw = r.width();
    d.clienth = r.height();
    d.ncontour = 16;
    dispset.colourmode = kColourMode;
    setcoltab(dispset.colourtable);
    ASSERT_EQ(makedisplaytools(w, d.hdc, dispset, &d.winpalette), 0);
    std::snprintf(d.resultsname, sizeof d.resultsname, "%s", results.c_str());
    readandlayout(d, w, false);
    ASSERT_EQ(d.topomethod, tcal) << hl::transcripttext();
    ASSERT_EQ(d.niter, 2);
    hl::cleartranscript();
  }

  // Colour classes (palette entries 0 .. 15) found on the window, every third pixel.
  int classesdrawn() const {
    plat::Rect r;
    plat::getclientrect(w, &r);
    std::set<int> found;
    for (int y = 0; y < r.height(); y += 3)
      for (int x = 0; x < r.width(); x += 3) {
        const plat::Colour c = hl::pixel(w, x, y);
        for (int k = 0; k < 16; ++k)
          if ((dispset.colourtable[k] & 0xFFFFFF) == (c & 0xFFFFFF) && c != plat::rgb(255, 255, 255)) found.insert(k);
      }
    return static_cast<int>(found.size());
  }

  void show() {
    showsectionscommand(d, w, kCmdShowTopography);
    ASSERT_EQ(records().topos.size(), 1u) << hl::transcripttext();
  }

  DisplayWindowState& d = displaywin;
  SectionDrawers saved;
};

// The run keeps its electrode tables last electrode first; the drawer takes the first first.
void sameelectrodes(const TopoRecord& r, int iss) {
  ASSERT_EQ(r.iss, iss);
  for (int k = 0; k < iss; ++k) {
    const size_t e = static_cast<size_t>(iss - 1 - k);
    EXPECT_NEAR(r.xelec[k], dataset.elecxw[e], 1e-4) << k;
    EXPECT_NEAR(r.zelec[k], dataset.eleczw[e], 1e-4) << k;
  }
}

TEST_F(TopographyDisplay, UniformDistortedGrid) {
  runandread(2);
  show();
  const TopoRecord& r = records().topos[0];
  EXPECT_EQ(r.tcal, 2);
  sameelectrodes(r, kElectrodes);
  EXPECT_NEAR(r.shiftx, topostate.trendx0, 1e-4);
  EXPECT_NEAR(r.shiftz, topostate.trendz0, 1e-4);
  EXPECT_NEAR(r.angle, topostate.trendangle, 1e-4);
  EXPECT_TRUE(r.distortion.empty());
  EXPECT_EQ(r.nlayers, modelgeom.nlayers);
  EXPECT_EQ(r.npoints, modelgeom.nblocks);
  EXPECT_EQ(d.topodisp, 1);
  EXPECT_EQ(d.dispkind, kCmdShowTopography);
  EXPECT_GE(classesdrawn(), 3);
}

TEST_F(TopographyDisplay, SchwarzChristoffelMap) {
  runandread(1);
  show();
  const TopoRecord& r = records().topos[0];
  const ScMap& map = dataset.scmap;
  EXPECT_EQ(r.tcal, 1);
  ASSERT_EQ(r.nvert, map.ntopo);
  for (int k = 0; k < map.ntopo; ++k) {
    const size_t p = static_cast<size_t>(k);
    EXPECT_NEAR(r.vertx[p], map.wx[p], 1e-4) << k;
    EXPECT_NEAR(r.verty[p], map.wy[p], 1e-4) << k;
    EXPECT_NEAR(r.ang[p], map.ang[p], 1e-4) << k;
    EXPECT_NEAR(r.prevertex[p], map.x[p], 1e-4) << k;
  }
  EXPECT_NEAR(r.ax, map.ax, 1e-4);
  EXPECT_NEAR(r.ay, map.ay, 1e-4);
  EXPECT_NEAR(r.depthdiv, map.sfac, 1e-4);
  ASSERT_EQ(r.flatelec.size(), static_cast<size_t>(kElectrodes));
  for (int k = 0; k < kElectrodes; ++k)
    EXPECT_NEAR(r.flatelec[k], map.elec[static_cast<size_t>(kElectrodes - 1 - k)], 1e-6) << k;
  EXPECT_NEAR(r.shiftx, topostate.trendx0, 1e-4);
  EXPECT_NEAR(r.angle, topostate.trendangle, 1e-4);
  EXPECT_GE(classesdrawn(), 3);
}

}  // namespace
}  // namespace frametest
