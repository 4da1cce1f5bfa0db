// The cylinder and Cole-Cole sections of the Cylindrical Sections Window (1538) on written files, the iteration extraction behind them on encoded tables, the display-choice dialog and the block centres of polygon blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cyldisplay/blockaverage.h"
#include "cyldisplay/readitersip.h"
#include "cyldisplay/cylwindowstate.h"
#include "data/numeric.h"
#include "data/textscan.h"
#include "frame/cylwindowfixture.h"
#include "invert/resultsscan.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"
#include "state/rmsflags.h"

namespace frametest {
namespace {

constexpr const char* kNotCylinder = "Hello! The current input file does not\nseem to be for a cylindrical model.";

class CylinderSections : public CylWindowFixture {
 protected:
  void TearDown() override {
    resvalues = 0;
    CylWindowFixture::TearDown();
  }
  plat::Window openfile(const SipFile& f, const std::string& name, const std::vector<float>& rho = {}) {
    const std::string path = home.file(name);
    writesipfile(path, f, rho);
    const plat::Window d = openon(path);
    EXPECT_EQ(cylwin.res.nitfile, f.niter) << hl::transcripttext();
    hl::cleartranscript();
    return d;
  }
  static void display(plat::Window d) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(1538, 0), 0);
    hl::dispatchpending();
  }
  static bool asked(const std::string& templatename) {
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::dialog))
      if (e.caption == templatename) return true;
    return false;
  }
  // What the last dialog of the template returned; -1 when none ran.
  static int dialogresult(const std::string& templatename) {
    int result = -1;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::dialog))
      if (e.caption == templatename) result = e.answer;
    return result;
  }
  static std::vector<std::string> among(const std::vector<std::string>& texts, const std::vector<std::string>& want) {
    std::vector<std::string> out;
    for (const std::string& t : texts)
      if (std::find(want.begin(), want.end(), t) != want.end()) out.push_back(t);
    return out;
  }
  static std::vector<std::string> starting(const std::vector<std::string>& texts, const std::string& head) {
    std::vector<std::string> out;
    for (const std::string& t : texts)
      if (t.rfind(head, 0) == 0) out.push_back(t);
    return out;
  }
  static int ytext(plat::Window d, const std::string& head) {
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == d && e.text.rfind(head, 0) == 0) return e.y;
    ADD_FAILURE() << "no text " << head;
    return -1;
  }
};

const std::vector<std::string> kUnits = {"Resistivity in ohm.m", "Chargeability in mV/V", "Tau in seconds",
                                         "C in units"};

TEST_F(CylinderSections, EachKindOfFileGetsItsSections) {
  struct Case {
    const char* name;
    SipFile file;
    bool choicedialog;
    std::vector<std::string> units;  // colour-bar texts of the cylinder sections, top first
    std::vector<std::string> sip;    // texts of the Cole-Cole sections
    const char* message;
  };
  const std::vector<std::string> colecole = {"Spectral line - SIP model", "Tau model section",
                                             "C exponent model section", "Chargeability model section"};
  const Case cases[] = {
      {"cylinder with chargeability", {2, 1, 3}, false, {kUnits[0], kUnits[1]}, {}, nullptr},
      {"cylinder without IP", {2, 0, 3}, false, {kUnits[0]}, {}, nullptr},
      {"cylinder with Cole-Cole parameters", {2, 2, 3}, true, {kUnits[0], kUnits[1]}, {}, nullptr},
      {"cylinder of one ring", {1, 1, 3}, false, {}, {}, nullptr},
      {"spectral-IP line", {0, 2, 3}, false, {"C in units"}, colecole, nullptr},
      {"resistivity line", {0, 0, 3}, false, {}, {}, kNotCylinder},
      {"chargeability line", {0, 1, 3}, false, {}, {}, kNotCylinder},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plat::Window d = openfile(c.file, "case" + std::to_string(n++) + ".inv");
    const bool iterationasked = !c.message && c.file.rings != 1;
    if (iterationasked) chooseiteration(2);
    display(d);
    const std::vector<std::string> texts = textson(d);
    EXPECT_EQ(asked("CylDispDiaBox"), c.choicedialog);
    EXPECT_EQ(among(texts, kUnits), c.units) << hl::transcripttext();
    EXPECT_EQ(among(texts, colecole), c.sip);
    EXPECT_EQ(boxtexts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(asked("ChooseIterBox"), iterationasked);
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_EQ(cylwin.dispmode, 1538);
    if (c.file.rings >= 2) {
      // Only the upper cylinder section carries the iteration line, with the RMS error read for it.
      const std::string line = strf("Iteration 2 RMS error %.2f", cylwin.res.rmsiter[1]);
      EXPECT_EQ(starting(texts, "Iteration "), std::vector<std::string>{line});
    }
    plat::destroywindow(d);
  }
}

TEST_F(CylinderSections, ChargeabilitySectionShowsMilliVoltsPerVoltWithItsOwnLevels) {
  const plat::Window d = openfile({2, 1, 3}, "core.inv");
  chooseiteration(3);
  display(d);
  ASSERT_EQ(cylwin.itershown, 3);
  // The section shows the model chargeabilities (V/V) times 1000: the mV/V
  // values the file holds.
  float lo = 1e30f, hi = -1e30f;
  for (int b = 0; b < 48; ++b) {
    const float shown = 1000.0f * SipValues::charge(3, b);
    EXPECT_NEAR(cylwin.modelip1[static_cast<size_t>(b)], shown, 0.01f * shown) << b;
    lo = std::min(lo, shown), hi = std::max(hi, shown);
  }
  // The chargeability levels were chosen last, from the range of those values.
  EXPECT_EQ(dispset.contourtype, 1);
  EXPECT_NEAR(dispset.contmin, lo, 0.01f * lo);
  EXPECT_NEAR(dispset.contmax, hi, 0.01f * hi);
  ASSERT_GT(cylwin.nclass, 1);
  EXPECT_GE(cylwin.contchg[0], 0.9f * lo);
  EXPECT_LE(cylwin.contchg[cylwin.nclass - 1], 1.1f * hi);
  // The resistivity levels stay apart, in the range of the resistivities.
  EXPECT_LT(cylwin.contsec[cylwin.nclass - 1], 2.0f * SipValues::rho(3, 47));
}

TEST_F(CylinderSections, ChoiceDialogPicksTimeConstantAndExponentAndCancelKeepsIt) {
  const plat::Window d = openfile({2, 2, 2}, "cole.inv");
  EXPECT_GT(cylwin.res.sipform, 0);
  plat::DialogAnswer second;
  second.clicks = {1602};
  hl::answerdialog("CylDispDiaBox", second);
  display(d);
  EXPECT_EQ(among(textson(d), kUnits), (std::vector<std::string>{"Tau in seconds", "C in units"}))
      << hl::transcripttext();
  EXPECT_EQ(cylwin.cyldispmode, 1);
  EXPECT_EQ(dialogresult("CylDispDiaBox"), 1);
  // The exponent levels were chosen last, from the exponents of the iteration shown.
  EXPECT_EQ(dispset.contourtype, 5);
  EXPECT_NEAR(dispset.contmin, SipValues::exponent(cylwin.itershown, 0), 0.001f);
  EXPECT_NEAR(dispset.contmax, SipValues::exponent(cylwin.itershown, 47), 0.001f);

  hl::cleartranscript();
  plat::DialogAnswer cancel;
  cancel.clicks = {1601};
  cancel.press = plat::kIdCancel;
  hl::answerdialog("CylDispDiaBox", cancel);
  display(d);
  EXPECT_EQ(cylwin.cyldispmode, 1);
  EXPECT_EQ(dialogresult("CylDispDiaBox"), 0);
  EXPECT_EQ(among(textson(d), kUnits), (std::vector<std::string>{"Tau in seconds", "C in units"}));
}

TEST_F(CylinderSections, ColeColeSectionsShowTheIterationsOwnValues) {
  const plat::Window d = openfile({0, 2, 2}, "line.inv");
  chooseiteration(2);
  display(d);
  ASSERT_EQ(cylwin.itershown, 2);
  for (int b = 0; b < cylwin.res.nblocks; ++b) {
    const size_t i = static_cast<size_t>(b);
    EXPECT_NEAR(cylwin.tauval[i], SipValues::tau(2, b), 0.001f) << b;
    EXPECT_NEAR(cylwin.cval[i], SipValues::exponent(2, b), 0.001f) << b;
    EXPECT_NEAR(cylwin.modelipval[i], SipValues::charge(2, b), 1e-5f) << b;
  }
  // The chargeability levels were chosen last, from those values.
  EXPECT_EQ(dispset.contourtype, 1);
  EXPECT_NEAR(dispset.contmin, SipValues::charge(2, 0), 1e-5f);
  EXPECT_NEAR(dispset.contmax, SipValues::charge(2, cylwin.res.nblocks - 1), 1e-5f);
  // Only the last section carries the iteration line.
  const std::vector<std::string> lines = starting(textson(d), "Iteration 2 ");
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_GT(ytext(d, "Iteration 2 "), ytext(d, "C exponent model section"));
}

// The chargeability section of a spectral-IP line is labelled in V/V and
// draws V/V: the block values, the range its contour levels are chosen
// from and the numbers of its legend are the file's mV/V values over 1000,
// read here from the file by the tests' own results scanner.
TEST_F(CylinderSections, SpectralChargeabilitySectionDrawsVoltsPerVolt) {
  const std::string path = home.file("volts.inv");
  writesipfile(path, {0, 2, 2});
  const resultsscan::Scan scan = resultsscan::scanfile(path);
  ASSERT_TRUE(scan.ok) << scan.error;
  ASSERT_EQ(scan.iterations.size(), 2u);
  std::vector<float> volts;
  for (const float millivolts : scan.iterations[1].modelip[0]) volts.push_back(millivolts / 1000.0f);
  const auto [lo, hi] = std::minmax_element(volts.begin(), volts.end());

  const plat::Window d = openon(path);
  hl::cleartranscript();
  chooseiteration(2);
  display(d);
  ASSERT_EQ(cylwin.itershown, 2);
  ASSERT_EQ(static_cast<size_t>(cylwin.res.nblocks), volts.size());
  for (size_t b = 0; b < volts.size(); ++b) EXPECT_FLOAT_EQ(cylwin.modelipval[b], volts[b]) << b;
  EXPECT_EQ(dispset.contourtype, 1);
  EXPECT_FLOAT_EQ(dispset.contmin, *lo);
  EXPECT_FLOAT_EQ(dispset.contmax, *hi);

  // The legend labels stand one text line above the unit text.
  const int unity = ytext(d, "Chargeability in V/V");
  std::vector<double> labels;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text)) {
    if (e.window != d || e.y != unity - cylwin.lineh) continue;
    char* end = nullptr;
    const double v = std::strtod(e.text.c_str(), &end);
    if (end != e.text.c_str() && *end == '\0') labels.push_back(v);
  }
  ASSERT_GE(labels.size(), 2u) << hl::transcripttext();
  for (const double v : labels) {
    EXPECT_GE(v, *lo - 1e-4) << v;
    EXPECT_LE(v, *hi + 1e-4) << v;
  }
  EXPECT_GT(*std::max_element(labels.begin(), labels.end()), *lo + 0.5 * (*hi - *lo));
}

// A resistive block next to electrode 1 is drawn at electrode 1's angle, and
// the iteration line carries the RMS of the logarithmic misfits of the
// iteration's data, worked out here from the values written.
TEST_F(CylinderSections, AResistiveBlockAtElectrodeOneIsDrawnAtItsAngle) {
  std::vector<float> rho(48, 10.0f);
  rho[0] = 1000.0f;  // ring 1, the block centred on electrode 1
  const plat::Window d = openfile({2, 0, 1, 24}, "one.inv", rho);
  chooseiteration(1);
  display(d);
  ASSERT_EQ(cylwin.itershown, 1);
  // The section of the upper half of the window: 2 units of height (radius
  // 1) in clienth / 2 - 4 line heights - 28 pixels, centred across, its top
  // 3 line heights down. Electrode e stands at the angle 2 pi (e - 1) / 12
  // clockwise from the top: x = r sin, up = r cos. The resistive block fills
  // ring 1 (radii 0.6 to 1) round electrode 1.
  const int lineh = cylwin.lineh;
  const int height = cylwin.clienth / 2 - 4 * lineh - 28;
  const double scale = height / 2.0, cx = cylwin.clientw / 2, cy = 3 * lineh + height / 2;
  const auto at = [&](int electrode) {
    const double angle = 2.0 * 3.14159265358979 * (electrode - 1) / 12.0;
    return hl::pixel(d, static_cast<int>(std::lround(cx + 0.8 * scale * std::sin(angle))),
                     static_cast<int>(std::lround(cy - 0.8 * scale * std::cos(angle))));
  };
  const plat::Colour background = at(4);
  EXPECT_NE(at(1), background);
  for (const int e : {4, 7, 10}) EXPECT_EQ(at(e), background) << e;
  EXPECT_NE(background, plat::rgb(255, 255, 255));
  // Calculated values 1.01 x the measured ones: 100 ln(1.01) for every datum,
  // not the 4 % written as the iteration's misfit.
  const std::string line = strf("Iteration 1 RMS error %.2f", 100.0 * std::log(1.01));
  EXPECT_EQ(starting(textson(d), "Iteration "), std::vector<std::string>{line});
}

// A line whose model reaches deeper than its data: the three Cole-Cole
// sections, each with its legend, still end inside the window.
TEST_F(CylinderSections, ColeColeSectionsOfADeepModelKeepTheirLegendsInTheWindow) {
  const std::string path = home.file("deep.inv");
  writesipfile(path, {0, 2, 2}, {}, {1.0f, 3.0f});
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.nitfile, 2) << hl::transcripttext();
  hl::cleartranscript();
  chooseiteration(2);
  display(d);
  int lowest = 0;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
    if (e.window == d) lowest = std::max(lowest, e.y + cylwin.lineh);
  EXPECT_EQ(ytext(d, "Chargeability in V/V") + cylwin.lineh, lowest);
  EXPECT_LE(lowest, cylwin.clienth);
}

// A sequential time-lapse file of two series over a cylinder of two rings
// of 24 blocks (two per interval of its 12 electrodes): nfirst iterations of
// the first series, then nlater sections of the second. The writer of
// time-lapse results has no cylinder block; it goes in after the time
// block, where the data part of a cylinder file has it.
void writecylinderseries(const std::string& path, int nfirst, int nlater) {
  resultstest::SmallRun run;
  run.head("Core series", kWenner, 1.0f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 8; ++e) {
      const float v = 20.0f + static_cast<float>(a + e);
      data.push_back({e, a, 1, {v, 1.25f * v}});
    }
  run.standard(data);
  run.timeseries("Hours", {5.0f});
  ModelGeometry& g = run.g;
  g.nlayers = 2;
  g.nblocks = 48;
  g.stride = 25;
  g.zd[0] = 1.0f, g.zd[1] = 0.6f, g.zd[2] = 0.4f;
  for (int l = 1; l <= 2; ++l) {
    g.nblay[static_cast<size_t>(l - 1)] = 24;
    for (int j = 1; j <= 24; ++j) g.xblock[static_cast<size_t>(cmidx(j, l, g.stride))] = j;
  }
  resultstest::createempty(path);
  PrintResCall c = run.res(path, 0);
  c.tsmode = kTimeSequential;
  c.rms = 0.05f;
  ASSERT_EQ(printres(c), 0);
  const size_t m = data.size();
  const std::vector<float> later{0.03f};
  for (int pass = 0; pass < 2; ++pass)
    for (int it = 1; it <= (pass == 0 ? nfirst : nlater); ++it) {
      std::vector<float> model(2 * 48), calc(2 * m);
      for (size_t b = 0; b < 48; ++b) model[b] = model[48 + b] = SipValues::rho(it, static_cast<int>(b));
      for (size_t i = 0; i < 2 * m; ++i) calc[i] = run.s.ares[i] * (1.0f + 0.01f * static_cast<float>(it));
      PrintResCall b = run.res(path, it);
      b.tsmode = pass == 0 ? kTimeSequential : kTimeSection;
      b.rms = 0.04f / static_cast<float>(it);
      b.rmslater = later.data();
      b.model = model.data();
      b.calc = calc.data();
      ASSERT_EQ(printres(b), 0);
    }
  std::string text = resultstest::filetext(path);
  const size_t interval = text.find("time section interval\r\n");
  ASSERT_NE(interval, std::string::npos);
  const size_t rows = text.find('\n', text.find('\n', interval) + 1) + 1;
  text.insert(rows,
              "Cylinder radius\r\n2.5000\r\nNumber of electrodes\r\n12\r\n"
              "Type of measurement (Resistance=1,Resistivity=0)\r\n0\r\n");
  resultstest::spitfile(path, text);
}

// With two time series the iteration dialog proposes the file's iteration
// count, that of the first series; a later series holds the iteration
// accepted to its own count.
TEST_F(CylinderSections, SeveralSeriesProposeTheFilesIterationCount) {
  const std::string path = home.file("series.inv");
  writecylinderseries(path, 3, 2);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.ntime, 2) << hl::transcripttext();
  ASSERT_EQ(cylwin.res.nitfile, 3);
  ASSERT_EQ(cylwin.res.seqiter, 2);
  ASSERT_EQ(cylwin.res.cylflag, 1) << hl::transcripttext();
  struct Case {
    const char* series;  // typed; the iteration is left as proposed
    int shown, index;
  };
  for (const Case c : {Case{"1", 3, 0}, Case{"2", 2, 1}}) {
    SCOPED_TRACE(c.series);
    hl::cleartranscript();
    plat::DialogAnswer a;
    a.texts = {{862, c.series}};
    hl::answerdialog("ChooseIterTimeBox", a);
    display(d);
    EXPECT_TRUE(asked("ChooseIterTimeBox"));
    EXPECT_EQ(msgline3, "3");
    EXPECT_EQ(cylwin.itershown, c.shown);
    EXPECT_EQ(cylwin.tsindex, c.index);
    EXPECT_EQ(starting(textson(d), "Iteration ").size(), 1u) << hl::transcripttext();
    EXPECT_EQ(starting(textson(d), "Iteration " + std::to_string(c.shown) + " ").size(), 1u);
    EXPECT_EQ(hl::pendinganswers(), 0);
  }
}

// A file whose later series holds more iterations (4 sections) than the
// first (2 blocks): the first series is held to its 2, the later one shows
// up to its 4, each labelled with the iteration shown and its misfit (the
// first series' worked out from its values, 100 ln(1 + 0.01 k); the later
// one's 3 % as written).
TEST_F(CylinderSections, EachSeriesIsHeldToItsOwnIterations) {
  const std::string path = home.file("longer.inv");
  writecylinderseries(path, 2, 4);
  const plat::Window d = openon(path);
  ASSERT_EQ(cylwin.res.nitfile, 2) << hl::transcripttext();
  ASSERT_EQ(cylwin.res.seqiter, 4);
  struct Case {
    const char* iteration;
    const char* series;  // typed
    int shown, index;
    double rms;
  };
  const Case cases[] = {{"4", "1", 2, 0, 100.0 * std::log(1.02)},
                        {"1", "1", 1, 0, 100.0 * std::log(1.01)},
                        {"3", "2", 3, 1, 3.0},
                        {"9", "2", 4, 1, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.iteration) + " of series " + c.series);
    hl::cleartranscript();
    plat::DialogAnswer a;
    a.texts = {{860, c.iteration}, {862, c.series}};
    hl::answerdialog("ChooseIterTimeBox", a);
    display(d);
    EXPECT_EQ(cylwin.itershown, c.shown);
    EXPECT_EQ(cylwin.tsindex, c.index);
    EXPECT_EQ(starting(textson(d), "Iteration "),
              std::vector<std::string>{strf("Iteration %d RMS error %.2f", c.shown, c.rms)});
  }
}

// ---- readitersip on encoded tables --------------------------------------------------------

class ReadIterSip : public CylinderSections {
 protected:
  static constexpr int kBlocks = 3, kData = 4, kIters = 3;
  // Block or datum i (from 1) of iteration it of series k.
  static float code(int k, int it, int i) { return static_cast<float>(1000 * k + 100 * it + i); }
  static constexpr float kMeasured[kData] = {50, 120, 400, 80};

  plat::Window d = nullptr;
  void SetUp() override {
    CylinderSections::SetUp();
    d = open();
    fill(1);
    hl::cleartranscript();
  }
  // Tables of ntime series: model, calculated values and chargeabilities
  // coded, Cole-Cole parameters of series 0, misfits of iteration it
  // 10 it + k.
  void fill(int ntime) {
    CylDisplayState& r = cylwin.res;
    r.nblocks = kBlocks, r.mdata = kData, r.nitfile = kIters, r.ntime = ntime, r.seqiter = kIters, r.sipform = 1;
    r.timeinv = 0;
    for (int k = 0; k < ntime; ++k)
      for (int it = 1; it <= kIters; ++it) {
        const int col = k * r.itercap + it;
        for (int b = 1; b <= kBlocks; ++b) {
          r.modelall[static_cast<size_t>(cmidx(b, col, r.maxdata))] = code(k, it, b);
          r.modelip[static_cast<size_t>(cmidx(b, col, r.maxdata))] = -code(k, it, b);
        }
        for (int j = 1; j <= kData; ++j) r.calcall[static_cast<size_t>(cmidx(j, col, r.maxdata))] = code(k, it, j);
        r.rmsiter[static_cast<size_t>(col - 1)] = static_cast<float>(10 * it + k);
        r.iprms[static_cast<size_t>(col - 1)] = static_cast<float>(20 * it + k);
      }
    for (int it = 1; it <= kIters; ++it)
      for (int b = 1; b <= kBlocks; ++b) {
        r.ccmodel1[static_cast<size_t>(cmidx(b, it, r.maxdata))] = 0.5f * code(0, it, b);
        r.ccmodel2[static_cast<size_t>(cmidx(b, it, r.maxdata))] = 0.25f * code(0, it, b);
      }
    for (int k = 0; k < ntime; ++k)
      for (int j = 0; j < kData; ++j) r.measval[static_cast<size_t>(k * kData + j)] = kMeasured[j];
  }
};

TEST_F(ReadIterSip, OneSeriesAsksForTheIterationAndCopiesEveryTable) {
  struct Case {
    int answer, iteration;
  };
  for (const Case c : {Case{2, 2}, Case{7, 3}}) {
    SCOPED_TRACE(c.answer);
    hl::cleartranscript();
    chooseiteration(c.answer);
    EXPECT_EQ(readitersip(cylwin, d, 0, 0), c.iteration);
    EXPECT_TRUE(asked("ChooseIterBox"));
    EXPECT_FALSE(asked("ChooseIterTimeBox"));
    for (int b = 1; b <= kBlocks; ++b) {
      const size_t i = static_cast<size_t>(b - 1);
      EXPECT_EQ(cylwin.modelval[i], code(0, c.iteration, b));
      EXPECT_FLOAT_EQ(cylwin.modelipval[i], -code(0, c.iteration, b) / 1000.0f);  // mV/V stored, V/V shown
      EXPECT_EQ(cylwin.tauval[i], 0.5f * code(0, c.iteration, b));
      EXPECT_EQ(cylwin.cval[i], 0.25f * code(0, c.iteration, b));
    }
    EXPECT_EQ(cylwin.calcval[3], code(0, c.iteration, 4));
    EXPECT_EQ(cylwin.rmsshown, static_cast<float>(10 * c.iteration));
    EXPECT_EQ(cylwin.rmsshown2, static_cast<float>(10 * c.iteration));
    EXPECT_EQ(cylwin.rmsipshown, static_cast<float>(20 * c.iteration));
  }
  // An iteration given is not asked for; below 1 it becomes 1.
  hl::cleartranscript();
  EXPECT_EQ(readitersip(cylwin, d, 0, -4), 1);
  EXPECT_FALSE(asked("ChooseIterBox"));
}

TEST_F(ReadIterSip, MisfitsOfEachKind) {
  struct Case {
    const char* name;
    int kind, resistances;
    double (*misfit)(double m, double c);
  };
  const Case cases[] = {
      {"logarithmic ratio", 0, 0, [](double m, double c) { return 100.0 * std::log(c / m); }},
      {"resistances", 0, 1, [](double m, double c) { return 200.0 * (m - c) / (std::fabs(m) + std::fabs(c)); }},
      {"difference", 1, 0, [](double m, double c) { return c - m; }},
      {"difference with resistances", 1, 1, [](double m, double c) { return c - m; }},
  };
  // Hand values at iteration 2 (calculated 201 .. 204): 100 ln(201/50) = 139.13,
  // 200 (50 - 201) / 251 = -120.32.
  resvalues = 0;
  readitersip(cylwin, d, 0, 2);
  EXPECT_NEAR(cylwin.misfit[0], 139.13f, 0.01f);
  resvalues = 1;
  readitersip(cylwin, d, 0, 2);
  EXPECT_NEAR(cylwin.misfit[0], -120.32f, 0.01f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resvalues = c.resistances;
    readitersip(cylwin, d, c.kind, 2);
    for (int j = 0; j < kData; ++j)
      EXPECT_NEAR(cylwin.misfit[static_cast<size_t>(j)], c.misfit(kMeasured[j], code(0, 2, j + 1)), 1e-3) << j;
  }
}

TEST_F(ReadIterSip, SeveralSeriesAskForIterationAndSeries) {
  fill(3);
  for (size_t i = 0; i < kBlocks; ++i) cylwin.tauval[i] = -1;
  struct Case {
    const char* iteration;
    const char* series;
    int shown, index;
  };
  const Case cases[] = {{"2", "2", 2, 1}, {"9", "8", 3, 2}, {"1", "1", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.iteration) + " " + c.series);
    hl::cleartranscript();
    plat::DialogAnswer a;
    a.texts = {{860, c.iteration}, {862, c.series}};
    hl::answerdialog("ChooseIterTimeBox", a);
    EXPECT_EQ(readitersip(cylwin, d, 0, 0), c.shown);
    EXPECT_TRUE(asked("ChooseIterTimeBox"));
    EXPECT_EQ(cylwin.tsindex, c.index);
    // Every series is filled with its own iteration.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(cylwin.modelval[static_cast<size_t>(k * kBlocks + 1)], code(k, c.shown, 2)) << k;
    EXPECT_EQ(cylwin.rmsshown, static_cast<float>(10 * c.shown + c.index));
    // Time-lapse files carry no Cole-Cole tables.
    EXPECT_EQ(cylwin.tauval[0], -1.0f);
  }
  // A given iteration keeps the series shown.
  cylwin.tsindex = 2;
  hl::cleartranscript();
  EXPECT_EQ(readitersip(cylwin, d, 0, 2), 2);
  EXPECT_FALSE(asked("ChooseIterTimeBox"));
  EXPECT_EQ(cylwin.tsindex, 2);
  EXPECT_EQ(cylwin.rmsshown, 22.0f);
}

// ---- blockaverage ------------------------------------------------------------------------------

TEST(BlockAverage, MeansOfEachBlocksOwnPointsSummedInExtendedPrecision) {
  // Block 0: a central sector of 4 points, with entries 4 to 7 that must not
  // count; block 1: 8 points; block 2: 4 points whose float sum would lose
  // the ones (1e8 + 1 is 1e8 in float).
  std::vector<float> px = {1, 2, 3, 6, 1000, 1000, 1000, 1000, 1, 2, 3, 4, 5, 6, 7, 8, 1e8f, 1, -1e8f, 1, 9, 9, 9, 9};
  std::vector<float> pz(px.size());
  for (size_t i = 0; i < px.size(); ++i) pz[i] = -2.0f * px[i];
  const int n[3] = {4, 8, 4};
  std::vector<float> cx(3), cz(3), copyx(24, -7), copyz(24, -7);
  blockaverage(3, n, px.data(), pz.data(), cx.data(), cz.data(), copyx.data(), copyz.data());
  EXPECT_EQ(cx, (std::vector<float>{3.0f, 4.5f, 0.5f}));
  EXPECT_EQ(cz, (std::vector<float>{-6.0f, -9.0f, -1.0f}));
  EXPECT_EQ(copyx, px);
  EXPECT_EQ(copyz, pz);
}

}  // namespace
}  // namespace frametest
