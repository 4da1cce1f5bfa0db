// Commands 522 and 523 of the Cylindrical Sections Window through the headless backend: the value range before the contour dialog, conductivity, the difference levels and giving up, the topography refusal, cylinder and pole-dipole files, the IP and combined displays, and the cross-borehole models side by side; the drawers' records are compared with the values of the files written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "frame/cylwindowfixture.h"

namespace frametest {
namespace {

using displaytest::records;

const char* const kNoTopography =
    "Hello! The current input file does not\nseem to have the necessary topographical\ninformation.";

class CylShowSections : public CylWindowFixture {
 protected:
  void TearDown() override {
    cylwin.res.iptype = 0;
    CylWindowFixture::TearDown();
  }
  plat::Window wennerwindow(int niter, const std::vector<float>& calcscale = {}) {
    const std::string path = home.file("line.inv");
    WennerResults r;
    r.calcscale = calcscale;
    r.write(path, niter);
    const plat::Window d = openon(path);
    EXPECT_EQ(cylwin.res.nitfile, niter) << hl::transcripttext();
    hl::cleartranscript();
    return d;
  }
  static void show(plat::Window d, int id) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0);
    hl::dispatchpending();
  }
  static void press(const char* dialog, int button, std::vector<int> clicks = {}) {
    plat::DialogAnswer a;
    a.clicks = std::move(clicks);
    a.press = button;
    hl::answerdialog(dialog, a);
  }
  // Texts drawn on d, in order.
  static std::vector<plat::TranscriptEntry> drawnon(plat::Window d) {
    std::vector<plat::TranscriptEntry> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == d) out.push_back(e);
    return out;
  }
  static bool drawnat(plat::Window d, const std::string& text, int x, int y) {
    for (const plat::TranscriptEntry& e : drawnon(d))
      if (e.text == text && e.x == x && e.y == y) return true;
    return false;
  }
  static size_t dialogs(const std::string& name) {
    size_t n = 0;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::dialog)) n += e.caption == name ? 1 : 0;
    return n;
  }
  // Linear levels: the centres of 16 equal intervals of lo .. hi.
  static float linearlevel(double lo, double hi, int k) {
    return static_cast<float>(lo + (k + 0.5) * (hi - lo) / 16.0);
  }
  // IP values written into the window by hand: measured 1 + 0.1 i, the
  // model of iteration 2 from 5 to 8 and its calculated values.
  static void ipvalues() {
    CylDisplayState& r = cylwin.res;
    r.iptype = 1;
    std::snprintf(r.ipunit, sizeof r.ipunit, "mV/V");
    const size_t md = static_cast<size_t>(r.maxdata);
    for (size_t i = 0; i < static_cast<size_t>(r.mdata); ++i) {
      r.measip[i] = 1.0f + 0.1f * static_cast<float>(i);
      r.calcip[md + i] = r.measip[i] + 0.05f;
    }
    for (size_t b = 0; b < static_cast<size_t>(r.nblocks); ++b) r.modelip[md + b] = 5.0f + static_cast<float>(b);
  }
};

// The measured values (111 .. 138) widened by the model of iteration 2
// (21 .. 24), or their reciprocals for the conductivity display.
TEST_F(CylShowSections, ValueRangeOfTheChosenIterationThenItsSections) {
  struct Case {
    int condflag;
    const char* max;
    const char* min;
  };
  const Case cases[] = {{0, "Maximum value 138.00", "Minimum value 21.00"},
                        {1, "Maximum value 0.05", "Minimum value 0.01"}};
  const plat::Window d = wennerwindow(3);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.condflag);
    hl::cleartranscript();
    RecordedDrawers rec;
    cylwin.condflag = k.condflag;
    chooseiteration(2);
    show(d, 522);
    const auto texts = drawnon(d);
    ASSERT_GE(texts.size(), 2u) << hl::transcripttext();
    EXPECT_TRUE(drawnat(d, k.max, 2, 2)) << hl::transcripttext();
    EXPECT_TRUE(drawnat(d, k.min, 2, 2 + cylwin.lineh));
    ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
    const displaytest::SetRecord& s = records().sets[0];
    EXPECT_EQ(s.iteration, 2);
    EXPECT_EQ(s.conductivity, k.condflag);
    EXPECT_EQ(s.top, 5 * cylwin.lineh);
    ASSERT_EQ(s.model.size(), 4u);
    for (size_t b = 0; b < 4; ++b) EXPECT_NEAR(s.model[b], WennerResults::modelvalue(2, static_cast<int>(b) + 1), 1e-3);
    EXPECT_EQ(s.levels, std::vector<float>(cylwin.contsec, cylwin.contsec + 16));
    EXPECT_EQ(cylwin.dispmode, kCylSectionsDisplay);
  }
  cylwin.condflag = 0;
}

// The difference pseudosection's levels: the message, the misfit range at
// (8, 8), a file of levels falling back to linear levels; giving up the
// dialog draws nothing.
TEST_F(CylShowSections, DifferenceLevelsAndGivingUp) {
  std::vector<float> scale(24);
  for (size_t i = 0; i < 24; ++i) scale[i] = 1.0f + 0.01f * static_cast<float>(i);
  const plat::Window d = wennerwindow(2, scale);
  cylwin.difftype = 1;
  // Misfits 100 ln(calculated / measured) of iteration 2: calculated = 1.02 x scale x measured.
  const double lo = 100.0 * std::log(1.02), hi = 100.0 * std::log(1.02 * 1.23);
  {
    RecordedDrawers rec;
    chooseiteration(2);
    press("ContourNegBox", plat::kIdOk, {kContourTypeFirst + 5});  // levels from a file
    show(d, 522);
    const auto boxes = boxtexts();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
      return b.find("resistivity values. As such, you also have to specify\n") != std::string::npos;
    })) << hl::transcripttext();
    EXPECT_TRUE(drawnat(d, strf("Maximum value %.2f", hi), 8, 8)) << hl::transcripttext();
    EXPECT_TRUE(drawnat(d, strf("Minimum value %.2f", lo), 8, 8 + cylwin.lineh));
    ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
    const displaytest::SetRecord& s = records().sets[0];
    EXPECT_EQ(s.kind, kDifferenceDisplay);
    ASSERT_EQ(s.levels2.size(), 16u);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(s.levels2[static_cast<size_t>(k)], linearlevel(lo, hi, k), 0.01) << k;
  }
  {
    RecordedDrawers rec;
    hl::cleartranscript();
    chooseiteration(2);
    press("ContourNegBox", plat::kIdCancel);
    show(d, 522);
    EXPECT_EQ(dialogs("ContourNegBox"), 1u);
    EXPECT_EQ(records().count(), 0u);
    EXPECT_EQ(cylwin.nclass, 0);
  }
  cylwin.difftype = 0;
}

// 523: refused without topography (the display on the screen stays); with
// it the model is drawn with topography and no difference levels are asked.
TEST_F(CylShowSections, TopographyCommand) {
  const plat::Window d = wennerwindow(2);
  cylwin.dispmode = kCylSectionsDisplay;
  RecordedDrawers rec;
  show(d, 523);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kNoTopography});
  EXPECT_EQ(beeps(), 1u);
  EXPECT_EQ(cylwin.dispmode, kCylSectionsDisplay);
  EXPECT_EQ(records().count(), 0u);
  plat::destroywindow(d);

  const std::string path = home.file("topo.inv");
  WennerResults line;
  line.write(path, 2);
  line.topography(path, 2);
  const plat::Window t = openon(path);
  hl::cleartranscript();
  cylwin.difftype = 1;
  chooseiteration(2);
  show(t, 523);
  EXPECT_EQ(dialogs("ContourNegBox"), 0u);
  ASSERT_EQ(records().topos.size(), 1u) << hl::transcripttext();
  EXPECT_NEAR(records().topos[0].ptvalues[0], WennerResults::modelvalue(2, 1), 1e-3);
  EXPECT_EQ(cylwin.dispmode, kCylTopoDisplay);
  cylwin.difftype = 0;
}

// A cylinder file shows its measured and calculated pseudosections, at the
// places of its data round the ring, and its section flags are the measured
// pseudosection alone again afterwards.
TEST_F(CylShowSections, CylinderFileShowsPseudosectionsOnly) {
  const std::string path = home.file("core.inv");
  writecylinder(path, 2, 2);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.nitfile, 2) << hl::transcripttext();
  ASSERT_EQ(cylwin.res.iss, 12);
  RecordedDrawers rec;
  chooseiteration(2);
  show(d, 522);
  ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
  const displaytest::SetRecord& s = records().sets[0];
  EXPECT_EQ(std::vector<int>(s.shown, s.shown + 3), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(s.ndisp, 2);
  // The file's Wenner data (first electrode e, spacing a, unit spacing 1 m,
  // as the reader lists them) on 12 electrodes: electrode k at the angle
  // 2 pi (k - 1) / 12, one unit spacing of the unrolled ring per 2 pi / 12;
  // a datum lies at the mean place of its four electrodes taken round the
  // ring from its first, 0.512 a deep.
  const double step = 2.0 * 3.14159265358979 / 12.0;
  const auto along = [step](int k) { return step * (k - 1) / step; };
  ASSERT_EQ(s.ndata, 24);
  ASSERT_EQ(s.datx.size(), 24u);
  ASSERT_EQ(s.datdepth.size(), 24u);
  for (size_t i = 0; i < 24; ++i) {
    const int e = cylwin.res.datpos[i], a = cylwin.res.datspac[i];
    const double x = (along(e) + along(e + a) + along(e + 2 * a) + along(e + 3 * a)) / 4.0;
    EXPECT_NEAR(s.datx[i], x, 1e-4) << e << " " << a;
    EXPECT_NEAR(s.datdepth[i], 0.512 * a, 1e-4) << e << " " << a;
  }
  // The vertical scale fits the deepest datum (a = 3) into the window below its texts.
  const float room = static_cast<float>(cylwin.clienth - 14 * cylwin.lineh - 24);
  EXPECT_NEAR(s.vexag, 3.0f * (0.512f * 3.0f) * cylwin.pxspac / room, 1e-4f);
  EXPECT_EQ(cylwin.secflags.measured, 1);
  EXPECT_EQ(cylwin.secflags.calculated, 0);
  EXPECT_EQ(cylwin.secflags.model, 0);
  EXPECT_EQ(cylwin.ndisp, 1);
}

// Forward part of one level, reverse part of two: the reverse part is shown while pdreverse is 0.
TEST_F(CylShowSections, PoleDipoleReversePartWhenTheForwardPartHasOneLevel) {
  const plat::Window d = wennerwindow(2);
  cylwin.res.ndatrev = 16;
  cylwin.res.nlevfwd = 1;
  cylwin.ndatfwd = 8;
  cylwin.nlevrev = 2;
  dispset.pdreverse = 0;
  RecordedDrawers rec;
  chooseiteration(2);
  show(d, 522);
  ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(records().sets[0].ndata, 16);
  EXPECT_EQ(records().sets[0].nrows, 2);
  // The reverse part starts after the 8 points of spacing 1.
  EXPECT_FLOAT_EQ(records().sets[0].measured[0], WennerResults::measured(1, 2));
  cylwin.res.ndatrev = 0;
}

// The IP display shows the IP values; the combined display asks for the
// iteration once and draws the IP model below the resistivity model with
// its own levels.
TEST_F(CylShowSections, IpAndCombinedDisplays) {
  const plat::Window d = wennerwindow(2);
  ipvalues();
  dispset.ipdisplay = 1;
  {
    RecordedDrawers rec;
    chooseiteration(2);
    show(d, 522);
    // Measured 1 .. 3.3 widened by the model 5 .. 8.
    EXPECT_TRUE(drawnat(d, "Maximum value 8.00", 2, 2)) << hl::transcripttext();
    EXPECT_TRUE(drawnat(d, "Minimum value 1.00", 2, 2 + cylwin.lineh));
    ASSERT_EQ(records().sets.size(), 1u) << hl::transcripttext();
    const displaytest::SetRecord& s = records().sets[0];
    EXPECT_EQ(s.iptype, 1);
    EXPECT_EQ(s.conductivity, 0);
    ASSERT_EQ(s.model.size(), 4u);
    for (size_t b = 0; b < 4; ++b) EXPECT_FLOAT_EQ(s.model[b], 5.0f + static_cast<float>(b));
    // The measured IP values in level order: 24 of them, 1 .. 3.3.
    std::vector<float> measured = s.measured;
    std::sort(measured.begin(), measured.end());
    for (size_t i = 0; i < 24; ++i) EXPECT_NEAR(measured[i], 1.0f + 0.1f * static_cast<float>(i), 1e-5);
  }
  dispset.ipdisplay = 2;
  hl::cleartranscript();
  RecordedDrawers rec;
  chooseiteration(2);
  show(d, 522);
  EXPECT_EQ(dialogs("ChooseIterBox"), 1u);
  ASSERT_EQ(records().sets.size(), 2u) << hl::transcripttext();
  const displaytest::SetRecord& res = records().sets[0];
  const displaytest::SetRecord& ip = records().sets[1];
  EXPECT_EQ(std::vector<int>(res.shown, res.shown + 3), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(res.iptype, 0);
  EXPECT_EQ(ip.iptype, 1);
  const int lineh = cylwin.lineh;
  const int top = static_cast<int>(cylwin.pxspac * cylwin.maxdepth / cylwin.vscale + static_cast<float>(8 * lineh) +
                                   static_cast<float>(5 * lineh) + 6.0f);
  EXPECT_EQ(ip.top, top);
  EXPECT_EQ(ip.levels, std::vector<float>(cylwin.contipm, cylwin.contipm + 16));
  EXPECT_EQ(cylwin.dispmode, kCylSectionsDisplay);
  dispset.ipdisplay = 0;
}

// Cross-borehole resistivity and IP models side by side: the IP range, its
// levels from -0.001, the second section at the centre; drawn twice
// without a layout, the second time at a quarter of the layout's scale
// (or the height limit).
TEST_F(CylShowSections, CrossBoreholeModelsSideBySide) {
  const std::string path = home.file("bore.inv");
  writeborehole(path);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.nitfile, 2) << hl::transcripttext();
  ipvalues();
  dispset.ipdisplay = 2;
  const float layout = cylwin.pxspac;
  const float room = static_cast<float>(cylwin.clienth - 16 * cylwin.lineh + 16);
  const float height = cylwin.maxdepth - cylwin.seczmin;
  auto held = [&](float h) { return h * height > room ? room / height : h; };
  float expected = held(0.5f * layout);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    hl::cleartranscript();
    RecordedDrawers rec;
    chooseiteration(2);
    show(d, 522);
    EXPECT_EQ(dialogs("ChooseIterBox"), 1u);
    const auto texts = drawnon(d);
    auto has = [&](const std::string& t) {
      return std::any_of(texts.begin(), texts.end(), [&](const plat::TranscriptEntry& e) { return e.text == t; });
    };
    EXPECT_TRUE(has("Maximum resistivity value 1234.50")) << hl::transcripttext();
    EXPECT_TRUE(has("Minimum resistivity value 3.75"));
    EXPECT_TRUE(has("Maximum I.P. value 8.00"));
    EXPECT_TRUE(has("Minimum I.P. value 5.00"));
    ASSERT_EQ(records().boreholes.size(), 2u) << hl::transcripttext();
    const displaytest::BoreholeRecord& left = records().boreholes[0];
    const displaytest::BoreholeRecord& right = records().boreholes[1];
    EXPECT_EQ(left.title, "Model resistivity section");
    EXPECT_EQ(right.title, "Model I.P. section");
    EXPECT_EQ(right.caption, "I.P. in mV/V");
    EXPECT_EQ(left.left, cylwin.leftmargin0);
    EXPECT_EQ(right.left, cylwin.leftmargin0 + cylwin.clientw / 2);
    EXPECT_FLOAT_EQ(left.hscale, expected);
    EXPECT_FLOAT_EQ(right.hscale, expected);
    ASSERT_EQ(right.levels.size(), 16u);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(right.levels[static_cast<size_t>(k)], linearlevel(-0.001, 8.0, k), 1e-4);
    ASSERT_EQ(right.values.size(), 4u);
    for (size_t b = 0; b < 4; ++b) EXPECT_FLOAT_EQ(right.values[b], 5.0f + static_cast<float>(b));
    expected = held(0.5f * expected);
  }
  if (0.25f * layout * height <= room) { EXPECT_FLOAT_EQ(cylwin.pxspac, 0.25f * layout); }
  dispset.ipdisplay = 0;
}

}  // namespace
}  // namespace frametest
