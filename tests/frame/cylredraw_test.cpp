// The redraw keys of the Cylindrical Sections Window on files read by its first paint, with a display command's state set here: the iteration drawn, the keys that do nothing, cylinder and time-lapse files, the pole-dipole parts, the topography message and the model drawn over a file's topography (resistivity and IP), the n and a of the pseudosection rows, and the combined display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "frame/cylwindowfixture.h"

namespace frametest {
namespace {

class CylRedraw : public CylWindowFixture {
 protected:
  plat::Window wennerwindow(int niter) {
    const std::string path = home.file("line" + std::to_string(niter) + ".inv");
    WennerResults r;
    r.write(path, niter);
    const plat::Window d = openon(path);
    EXPECT_EQ(cylwin.res.nitfile, niter) << hl::transcripttext();
    showing(kCylSectionsDisplay, niter);
    return d;
  }
  // As a display command leaves the window: its drawing, the iteration and levels.
  static void showing(int dispmode, int iteration) {
    cylwin.dispmode = dispmode;
    cylwin.itershown = iteration;
    cylwin.nclass = 16;
    for (int k = 0; k < 16; ++k) {
      cylwin.contsec[k] = 80.0f + 8.0f * static_cast<float>(k);
      cylwin.contsec2[k] = -8.0f + static_cast<float>(k);
      cylwin.contipm[k] = 0.001f * static_cast<float>(k);
    }
  }
  // Keys pressed, then the texts drawn on d.
  std::vector<std::string> press(plat::Window d, std::vector<unsigned> keys) {
    hl::cleartranscript();
    for (unsigned k : keys) key(d, k);
    return textson(d);
  }
  static std::vector<std::string> starting(const std::vector<std::string>& texts, const std::string& head) {
    std::vector<std::string> out;
    for (const std::string& t : texts)
      if (t.rfind(head, 0) == 0) out.push_back(t);
    return out;
  }
  static int ytext(plat::Window d, const std::string& text) {
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == d && e.text == text) return e.y;
    ADD_FAILURE() << "no text " << text;
    return -1;
  }
};

TEST_F(CylRedraw, PageKeysStepThroughTheIterationsWithinTheFile) {
  const plat::Window d = wennerwindow(5);
  struct Case {
    int shown;
    unsigned key;
    int drawn;
  };
  const Case cases[] = {{5, plat::kKeyPageDown, 5}, {1, plat::kKeyPageUp, 1}, {3, plat::kKeyPageDown, 4},
                        {3, plat::kKeyPageUp, 2},   {2, 'R', 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.shown) + " " + std::to_string(k.key));
    cylwin.itershown = k.shown;
    const auto titles = starting(press(d, {k.key}), "Iteration ");
    ASSERT_EQ(titles.size(), 1u) << hl::transcripttext();
    EXPECT_EQ(titles[0].rfind("Iteration " + std::to_string(k.drawn) + " ", 0), 0u) << titles[0];
    EXPECT_EQ(cylwin.itershown, k.drawn);
    EXPECT_EQ(cylwin.dispmode, kCylSectionsDisplay);
  }
  // Home and End do nothing on a file of one series.
  EXPECT_TRUE(press(d, {plat::kKeyHome, plat::kKeyEnd}).empty());
}

TEST_F(CylRedraw, KeysAreIgnoredWithoutADisplayIterationsOrLayers) {
  const plat::Window d = wennerwindow(3);
  struct Case {
    const char* id;
    int dispmode, nitfile, nlayers;
  };
  const Case cases[] = {{"no display", kCylNoDisplay, 3, 2}, {"one iteration", kCylSectionsDisplay, 1, 2},
                        {"no layers", kCylSectionsDisplay, 3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    cylwin.dispmode = k.dispmode;
    cylwin.res.nitfile = k.nitfile;
    cylwin.res.nlayers = k.nlayers;
    cylwin.itershown = 2;
    EXPECT_TRUE(press(d, {plat::kKeyPageDown, 'R'}).empty());
    EXPECT_EQ(cylwin.itershown, 2);
    EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
  }
}

TEST_F(CylRedraw, CylinderAndTimeLapseFilesAreClearedAndTheSeriesStaysInRange) {
  const std::string path = home.file("core.inv");
  writecylinder(path, 3, 2);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.nitfile, 2) << hl::transcripttext();
  showing(kCylCylinderDisplay, 1);
  plat::Dc dc = plat::getdc(d);
  plat::selectobject(dc, plat::stockbrush(plat::StockBrush::black));
  plat::rectangle(dc, 200, 200, 220, 220);
  plat::releasedc(d, dc);
  ASSERT_EQ(hl::pixel(d, 210, 210), plat::kBlack);
  EXPECT_TRUE(press(d, {plat::kKeyPageDown}).empty());
  EXPECT_EQ(hl::pixel(d, 210, 210), plat::rgb(255, 255, 255));
  EXPECT_FLOAT_EQ(cylwin.iterreq, 2.0f);
  EXPECT_EQ(cylwin.itershown, 1);  // nothing was drawn
  // Several series: End and Home move the series shown within them.
  cylwin.res.ntime = 3;
  press(d, {plat::kKeyEnd, plat::kKeyEnd, plat::kKeyEnd});
  EXPECT_EQ(cylwin.tsindex, 2);
  press(d, {plat::kKeyHome});
  EXPECT_EQ(cylwin.tsindex, 1);
  press(d, {plat::kKeyHome, plat::kKeyHome});
  EXPECT_EQ(cylwin.tsindex, 0);
  cylwin.res.ntime = 1;
}

TEST_F(CylRedraw, PoleDipolePartsWithMoreThanOneLevelAreDrawn) {
  const plat::Window d = wennerwindow(2);
  // The 24 data read as 16 forward and 8 reverse ones in 3 levels.
  struct Case {
    int pdreverse, nlevfwd;
    bool drawn;
  };
  const Case cases[] = {{0, 2, true}, {1, 2, false}, {0, 1, true}, {1, 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.pdreverse) + " " + std::to_string(k.nlevfwd));
    cylwin.res.ndatrev = k.nlevfwd == 2 ? 8 : 16;
    cylwin.res.nlevfwd = k.nlevfwd;
    cylwin.ndatfwd = 24 - cylwin.res.ndatrev;
    cylwin.nlevrev = 3 - k.nlevfwd;
    dispset.pdreverse = k.pdreverse;
    const auto texts = press(d, {'R'});
    EXPECT_EQ(starting(texts, "Iteration ").size(), k.drawn ? 1u : 0u) << hl::transcripttext();
  }
  cylwin.res.ndatrev = 0;
}

TEST_F(CylRedraw, CrossBoreholeModelSectionBlocksOrContoured) {
  const std::string path = home.file("bore.inv");
  writeborehole(path);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.nitfile, 2) << hl::transcripttext();
  for (const int blocks : {1, 0}) {
    SCOPED_TRACE(blocks);
    showing(kCylSectionsDisplay, 1);
    for (int k = 0; k < 16; ++k) cylwin.contsec[k] = 5.0f * static_cast<float>(k + 1);
    dispset.modeldisplay = blocks;
    const auto texts = press(d, {plat::kKeyPageDown});
    const auto titles = starting(texts, "Iteration 2 ");
    EXPECT_EQ(titles.size(), 1u) << hl::transcripttext();
    EXPECT_EQ(cylwin.itershown, 2);
    EXPECT_EQ(cylwin.secdrawn, 1);
    EXPECT_EQ(cylwin.sectop, cylwin.clienth - 2 * cylwin.lineh);
  }
}

TEST_F(CylRedraw, TopographyDisplayOfAFileWithoutTopographyRepeatsItsMessage) {
  const plat::Window d = wennerwindow(3);
  showing(kCylTopoDisplay, 2);
  press(d, {plat::kKeyPageDown, plat::kKeyPageUp});
  const std::string text =
      "Hello! The current input file does not\nseem to have the necessary topographical\ninformation.";
  EXPECT_EQ(hl::texts(plat::EventKind::messagebox), (std::vector<std::string>{text, text}));
  EXPECT_EQ(beeps(), 2u);
}

TEST_F(CylRedraw, CombinedDisplayDrawsTheIpModelBelowTheResistivityModel) {
  const plat::Window d = wennerwindow(2);
  cylwin.res.iptype = 1;
  std::snprintf(cylwin.res.ipunit, sizeof cylwin.res.ipunit, "mV/V");
  dispset.ipdisplay = 2;
  press(d, {'R'});
  const int yres = ytext(d, "Inverse Model Resistivity Section");
  const int yip = ytext(d, "Inverse Model Chargeability Section");
  const float top2 = cylwin.pxspac * cylwin.maxdepth / cylwin.vscale + 8.0f * static_cast<float>(cylwin.lineh) +
                     3.0f * static_cast<float>(cylwin.lineh) + 6.0f;
  EXPECT_EQ(yip - yres, static_cast<int>(top2) - 3 * cylwin.lineh) << hl::transcripttext();
  // The IP display alone: the IP sections, no resistivity model.
  dispset.ipdisplay = 1;
  const auto texts = press(d, {'R'});
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Inverse Model Chargeability Section"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Inverse Model Resistivity Section"), 0);
  cylwin.res.iptype = 0;
}

// A file whose run modelled its topography: the key draws the model of the
// iteration asked for over the file's electrodes, as the trailer lists them.
TEST_F(CylRedraw, TopographyDisplayDrawsTheModelOverTheFilesTopography) {
  for (const int tcal : {2, 4}) {
    SCOPED_TRACE(tcal);
    const std::string path = home.file("topo" + std::to_string(tcal) + ".inv");
    WennerResults line;
    line.write(path, 3);
    line.topography(path, tcal);
    const plat::Window d = openon(path);
    ASSERT_EQ(cylwin.res.topomethod, tcal) << hl::transcripttext();
    showing(kCylTopoDisplay, 1);
    cylwin.topostate = cylwin.topostate2 = 0;
    RecordedDrawers rec;
    press(d, {plat::kKeyPageDown});
    EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
    ASSERT_EQ(displaytest::records().topos.size(), 1u) << hl::transcripttext();
    const displaytest::TopoRecord& r = displaytest::records().topos[0];
    EXPECT_EQ(r.tcal, tcal);
    EXPECT_EQ(r.iptype, 0);
    ASSERT_EQ(r.iss, WennerResults::kElectrodes);
    for (int k = 0; k < r.iss; ++k) {
      EXPECT_NEAR(r.xelec[static_cast<size_t>(k)], 10.0f + 2.0f * static_cast<float>(k), 1e-4) << k;
      EXPECT_NEAR(r.zelec[static_cast<size_t>(k)], WennerResults::elevation(k), 1e-4) << k;
    }
    EXPECT_NEAR(r.shiftx, 1.5f, 1e-5);
    EXPECT_NEAR(r.shiftz, 50.25f, 1e-5);
    EXPECT_NEAR(r.angle, 0.0625f, 1e-5);
    // The model of iteration 2, and every display cell holds one of its values.
    ASSERT_EQ(r.npoints, 4);
    for (int b = 0; b < 4; ++b)
      EXPECT_NEAR(r.ptvalues[static_cast<size_t>(b)], WennerResults::modelvalue(2, b + 1), 1e-3);
    ASSERT_FALSE(r.cellval.empty());
    for (const float v : r.cellval) EXPECT_TRUE(v >= 21.0f && v <= 24.0f && v == std::floor(v)) << v;
    if (tcal == 4) {
      // The distortion table: every electrode's row, then the layer depths
      // (the file lists lengths in metres, 2 m a unit spacing).
      const size_t cols = 3;
      ASSERT_EQ(r.distortion.size(), (WennerResults::kElectrodes + 1) * cols);
      for (int e = 0; e < WennerResults::kElectrodes; ++e)
        for (size_t j = 0; j < cols; ++j)
          EXPECT_NEAR(r.distortion[static_cast<size_t>(e) * cols + j],
                      2.0f * WennerResults::shift(e, static_cast<int>(j)), 1e-3);
    } else {
      EXPECT_TRUE(r.distortion.empty());
    }
    EXPECT_EQ(cylwin.itershown, 2);
    EXPECT_EQ(cylwin.topostate, 1);
    EXPECT_EQ(cylwin.topostate2, 1);
    plat::destroywindow(d);
  }
}

// The IP display with topography draws the IP model; without topography it
// draws nothing and says nothing.
TEST_F(CylRedraw, IpTopographyDisplayDrawsTheIpModel) {
  const std::string path = home.file("topoip.inv");
  WennerResults line;
  line.write(path, 2);
  line.topography(path, 2);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.topomethod, 2) << hl::transcripttext();
  showing(kCylTopoDisplay, 1);
  CylDisplayState& r = cylwin.res;
  r.iptype = 1;
  const size_t md = static_cast<size_t>(r.maxdata);
  for (size_t b = 0; b < 4; ++b) r.modelip[md + b] = 5.0f + static_cast<float>(b);  // iteration 2
  dispset.ipdisplay = 1;
  RecordedDrawers rec;
  press(d, {plat::kKeyPageDown});
  ASSERT_EQ(displaytest::records().topos.size(), 1u) << hl::transcripttext();
  const displaytest::TopoRecord& t = displaytest::records().topos[0];
  EXPECT_EQ(t.iptype, 1);
  ASSERT_EQ(t.ptvalues.size(), 4u);
  for (size_t b = 0; b < 4; ++b) EXPECT_FLOAT_EQ(t.ptvalues[b], 5.0f + static_cast<float>(b));
  r.ntopo = 0;
  displaytest::records() = displaytest::Records{};
  press(d, {'R'});
  EXPECT_TRUE(displaytest::records().topos.empty());
  EXPECT_TRUE(hl::entries(plat::EventKind::messagebox).empty());
  r.iptype = 0;
}

// The pseudosection rows are labelled by n and a: each point's a, worked
// out from its measured value (100 + 10 a + e), also in the reverse part
// of a pole-dipole file, which starts after the forward points.
TEST_F(CylRedraw, PseudosectionRowsCarryTheirNAndA) {
  const plat::Window d = wennerwindow(2);
  auto aof = [](float measured) { return std::floor((measured - 100.0f) / 10.0f); };
  RecordedDrawers rec;
  press(d, {'R'});
  ASSERT_EQ(displaytest::records().sets.size(), 1u);
  const displaytest::SetRecord& all = displaytest::records().sets[0];
  ASSERT_EQ(all.afactor.size(), 24u);
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(all.nfactor[i], 1) << i;
    EXPECT_EQ(all.afactor[i], aof(all.measured[i])) << i;
  }
  // 8 forward points of one level, then 16 reverse ones in two levels.
  cylwin.res.ndatrev = 16;
  cylwin.res.nlevfwd = 1;
  cylwin.ndatfwd = 8;
  cylwin.nlevrev = 2;
  displaytest::records() = displaytest::Records{};
  press(d, {'R'});
  ASSERT_EQ(displaytest::records().sets.size(), 1u);
  const displaytest::SetRecord& rev = displaytest::records().sets[0];
  ASSERT_EQ(rev.afactor.size(), 16u);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(rev.afactor[i], aof(rev.measured[i])) << i;
  EXPECT_EQ(rev.afactor[0], 2.0f);
  cylwin.res.ndatrev = 0;
}

}  // namespace
}  // namespace frametest
