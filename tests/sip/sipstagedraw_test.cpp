// What deconsip's IP and spectral-IP stages hand to the section drawers
// (recorded through the drawing seams, then drawn): titles, unit texts, the
// sections shown with their count, the values and the levels, checked
// against levels made here over ranges worked out here. Then the final
// redraw of those stages after a question, and the iteration block it adds
// only when the results file lacks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/colourtable.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "invert/resultsscan.h"
#include "lsq/workfiles.h"
#include "settings/displaysettings.h"
#include "settings/questions.h"
#include "sip/colecoleblock.h"
#include "sip/colecolestage.h"
#include "sip/deconsiptestutil.h"
#include "sip/sipdrawing.h"
#include "sip/sipipstage.h"
#include "sip/colecoletestutil.h"

namespace {

namespace hl = plat::headless;

// What one drawer was handed.
struct Drawn {
  enum Kind { sections, colecole, cylinder } kind = sections;
  std::string title;
  std::vector<std::string> captions, units;  // per section (plotsip: both; plotcyl: the unit text)
  std::array<int, 3> shown{};
  int ndisp = 0, iptype = 0, iteration = 0;
  std::string ipunit;
  float misfit = 0;
  std::vector<std::vector<float>> levels;  // per section (plotsections: the one set)
  std::vector<std::vector<float>> values;  // plotsections: measured, calculated, model; else per section
};
std::vector<Drawn> drawn;

std::vector<float> span(const float* p, int n) { return p ? std::vector<float>(p, p + n) : std::vector<float>(); }

int recordsections(const SectionSet& s) {
  Drawn d;
  d.kind = Drawn::sections;
  d.title = s.title;
  for (int k = 0; k < 3; ++k) d.shown[static_cast<size_t>(k)] = s.shown[k];
  d.ndisp = s.ndisp;
  d.iptype = s.iptype;
  d.ipunit = s.ipunit ? s.ipunit : "";
  d.iteration = s.iteration;
  d.misfit = s.errvalue;
  d.levels.push_back(span(s.levels, s.nlevels));
  d.values = {span(s.shown[0] ? s.measured : nullptr, s.ndata), span(s.shown[1] ? s.calculated : nullptr, s.ndata),
              span(s.shown[2] ? s.model : nullptr, s.nmodel)};
  drawn.push_back(d);
  return plotsections(s);
}

int recordcolecole(const SipSections& s, int* nexty) {
  Drawn d;
  d.kind = Drawn::colecole;
  d.title = s.maintitle;
  d.iteration = s.line.iteration;
  d.misfit = s.line.errvalue;
  for (int k = 0; k < 3; ++k) {
    d.captions.push_back(s.titles[k]);
    d.units.push_back(s.units[k]);
    d.levels.push_back(span(s.levels[k], s.line.nlevels));
    d.values.push_back(span(s.values[k], s.line.ndata));
  }
  drawn.push_back(d);
  return plotsip(s, nexty);
}

int recordcylinder(const CylSection& s, const CylPixels& out) {
  Drawn d;
  d.kind = Drawn::cylinder;
  d.title = s.maintitle;
  d.units = {s.caption};
  d.iteration = s.iteration;
  d.misfit = s.error;
  d.levels = {span(s.levels, s.nlevels)};
  d.values = {span(s.values, s.nblocks)};
  drawn.push_back(d);
  return plotcyl(s, out);
}

std::vector<Drawn> ofkind(Drawn::Kind k) {
  std::vector<Drawn> v;
  for (const Drawn& d : drawn)
    if (d.kind == k) v.push_back(d);
  return v;
}

// The levels colorlim makes by rule over the range of the values given.
std::vector<float> levelsover(int rule, const std::vector<float>& values, int count) {
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  std::vector<float> l(static_cast<size_t>(count));
  colorlim(count, l.data(), rule, *hi, *lo, nullptr);
  return l;
}

void expectlevels(const std::vector<float>& got, int rule, const std::vector<float>& over) {
  const int count = std::min(nclasses(dispset.colourmode), kMaxLevels);
  ASSERT_EQ(got.size(), static_cast<size_t>(count));
  const std::vector<float> want = levelsover(rule, over, count);
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-5f * std::fabs(want[k]) + 1e-7f) << k;
}

std::vector<float> scaled(const std::vector<float>& v, float f) {
  std::vector<float> s(v);
  for (float& x : s) x *= f;
  return s;
}

using colecoletest::colecoleref;
using colecoletest::kC;
using colecoletest::kCharge;
using colecoletest::kFreq;
using colecoletest::kRho0;
using colecoletest::kTau;

class SipStageDraw : public colecoletest::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    invset.showsections = 1;
    sipsectionsdrawer = &recordsections;
    sipcolecoledrawer = &recordcolecole;
    sipcylinderdrawer = &recordcylinder;
    drawn.clear();
    hl::setforeground(main);
  }
  void TearDown() override {
    sipsectionsdrawer = &plotsections;
    sipcolecoledrawer = &plotsip;
    sipcylinderdrawer = &plotcyl;
    StageTest::TearDown();
  }

  // Spectral data of a homogeneous Cole-Cole model (the data reader makes
  // them IP data of type 1).
  void spectral() {
    colecoletest::homogeneous(line.s, kTau, kC);
    line.s.iptype = 1;
  }
  // A cylinder of 8 electrodes with 3 rings of blocks.
  void cylinder() {
    deconsiptest::cylinderline(line, 8, 3);
    blocksens.assign(2 * static_cast<size_t>(line.g.nblocks), 0.0f);
    invset.nodesper = 2;
    for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = 1.0f + 0.05f * static_cast<float>(i % 7);
  }
  // A Cole-Cole model of distinct values in every block, the stage's
  // misfit, and the iteration counter.
  static void varied(SpectralWork& w, int iteration) {
    const size_t n = static_cast<size_t>(w.n);
    float* p = w.model();
    for (size_t j = 0; j < n; ++j) {
      const float t = static_cast<float>((j * 5) % n) / static_cast<float>(n);
      p[kSipTau * n + j] = 0.05f * std::pow(40.0f, t);
      p[kSipC * n + j] = 0.25f + 0.4f * t * t;
      p[kSipM * n + j] = 0.02f + 0.1f * (1.0f - t);
    }
    w.rms = 0.0123f;
    w.run.iter = iteration;
  }
  static std::vector<float> group(SpectralWork& w, int g) {
    const size_t n = static_cast<size_t>(w.n);
    return std::vector<float>(w.model() + g * n, w.model() + (g + 1) * n);
  }
  std::string results() const {
    std::ifstream f(out.file("job.inv"));
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
  }
};

// ---- the spectral-IP stage ---------------------------------------------------------------------

TEST_F(SipStageDraw, ALineShowsItsMeasuredDataThenBothAmplitudesOfEachFrequency) {
  spectral();
  std::vector<float> ares(line.s.ares.begin(), line.s.ares.begin() + line.s.mdata);
  std::vector<Drawn> setup;
  std::array<float, 2> best{};
  run([&](DriverRun& r) {
    SpectralWork w(r);
    ASSERT_EQ(sipstagesetup(w), kSipGoOn);
    setup = drawn;
    ASSERT_EQ(sipgrid(w), kSipGoOn);
    best = {w.model()[0], w.model()[w.n]};
  });
  // The set-up: the measured apparent resistivities alone over equal ratios.
  ASSERT_EQ(setup.size(), 1u);
  const Drawn& first = setup[0];
  EXPECT_EQ(first.kind, Drawn::sections);
  EXPECT_EQ(first.title, line.s.title);
  EXPECT_EQ(first.shown, (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(first.ndisp, 1);
  EXPECT_EQ(first.iptype, 0);
  EXPECT_EQ(first.values[0], ares);
  expectlevels(first.levels[0], kLogLevels, ares);

  // The best trial model, one frequency after the other: measured and
  // calculated amplitudes over the same levels. The model is homogeneous:
  // every calculated amplitude is that of the Cole-Cole response of the
  // picked (tau, c) within the modelling's error on this mesh (6 %), and
  // the two frequencies stand in the ratio of that response within 0.5 %.
  EXPECT_NEAR(best[0], kTau, 1e-4f);
  EXPECT_NEAR(best[1], kC, 1e-4f);
  ASSERT_EQ(drawn.size(), 3u);
  const size_t m = ares.size();
  double amplitude[2] = {};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const Drawn& d = drawn[k + 1];
    EXPECT_EQ(d.shown, (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(d.ndisp, 2);
    EXPECT_EQ(d.levels[0], first.levels[0]);
    amplitude[k] = std::abs(colecoleref(kRho0, kCharge, best[0], best[1], kFreq[k]));
    ASSERT_EQ(d.values[0].size(), m);
    ASSERT_EQ(d.values[1].size(), m);
    for (size_t i = 0; i < m; ++i) {
      EXPECT_NEAR(d.values[0][i], std::hypot(line.s.sipre[k * m + i], line.s.sipim[k * m + i]), 1e-4f * ares[i]) << i;
      EXPECT_NEAR(d.values[1][i], amplitude[k], 0.06 * amplitude[k]) << i;
    }
  }
  for (size_t i = 0; i < m; ++i)
    EXPECT_NEAR(drawn[2].values[1][i] / drawn[1].values[1][i], amplitude[1] / amplitude[0], 0.005) << i;
}

TEST_F(SipStageDraw, AnIterationShowsTheColeColeSectionsOfALineWhenSectionsAreShown) {
  spectral();
  struct Case {
    const char* id;
    int showsections, earray2, invvariable;
    bool shown;
  };
  const Case cases[] = {{"shown", 1, kWenner, 0, true},
                        {"sections off", 0, kWenner, 0, false},
                        {"no arrangement", 1, 0, 0, false},
                        {"resistances", 1, kWenner, 1, false}};
  std::vector<std::vector<float>> groups;
  std::vector<size_t> counts;
  run([&](DriverRun& r) {
    SpectralWork w(r);
    ASSERT_EQ(sipstagesetup(w), kSipGoOn);
    varied(w, 3);
    for (int g = 0; g < 3; ++g) groups.push_back(group(w, g));
    for (const Case& c : cases) {
      drawn.clear();
      r.set.showsections = c.showsections;
      r.set.invvariable = c.invvariable;
      line.s.earray2 = c.earray2;
      EXPECT_EQ(sipiterationblock(w), 0) << c.id;
      counts.push_back(drawn.size());
      if (c.shown) {
        ASSERT_EQ(drawn.size(), 1u);
        const Drawn& d = drawn[0];
        EXPECT_EQ(d.kind, Drawn::colecole);
        EXPECT_EQ(d.title, std::string(line.s.title) + " - SIP model");
        EXPECT_EQ(d.captions, (std::vector<std::string>{"Tau model section", "C exponent model section",
                                                        "Chargeability model section"}));
        EXPECT_EQ(d.units, (std::vector<std::string>{"Tau in secs.", "C in units", "Chargeability in V/V"}));
        EXPECT_EQ(d.iteration, 3);
        EXPECT_FLOAT_EQ(d.misfit, 0.0123f);
        const int rules[3] = {kLogLevels, kLinearLevels, kLinearLevels};
        for (size_t g = 0; g < 3; ++g) {
          SCOPED_TRACE(g);
          EXPECT_EQ(d.values[g], groups[g]);
          expectlevels(d.levels[g], rules[g], groups[g]);
        }
      }
    }
    line.s.earray2 = kWenner;
  });
  ASSERT_EQ(counts.size(), 4u);
  for (size_t k = 1; k < 4; ++k) EXPECT_EQ(counts[k], 0u) << cases[k].id;
  // Every case wrote its block, shown or not.
  const resultsscan::Scan s = resultsscan::scanfile(out.file("job.inv"));
  EXPECT_EQ(s.iterations.size(), 4u);
}

TEST_F(SipStageDraw, ACylinderShowsItsTauAndExponentSectionsAndNoPseudosections) {
  cylinder();
  spectral();
  std::vector<float> tau, c;
  run([&](DriverRun& r) {
    SpectralWork w(r);
    ASSERT_EQ(sipstagesetup(w), kSipGoOn);
    EXPECT_TRUE(drawn.empty());
    varied(w, 2);
    tau = group(w, kSipTau);
    c = group(w, kSipC);
    ASSERT_EQ(sipiterationblock(w), 0);
  });
  ASSERT_EQ(drawn.size(), 2u);
  const std::string title = std::string(line.s.title) + " - SIP model";
  const Drawn& t = drawn[0];
  EXPECT_EQ(t.kind, Drawn::cylinder);
  EXPECT_EQ(t.title, title);
  EXPECT_EQ(t.units, std::vector<std::string>{"Tau in seconds"});
  EXPECT_EQ(t.iteration, 2);
  EXPECT_FLOAT_EQ(t.misfit, 0.0123f);
  EXPECT_EQ(t.values[0], tau);
  expectlevels(t.levels[0], kLogLevels, tau);
  const Drawn& e = drawn[1];
  EXPECT_EQ(e.title, title);
  EXPECT_EQ(e.units, std::vector<std::string>{"C in units"});
  EXPECT_EQ(e.iteration, 0);
  EXPECT_EQ(e.values[0], c);
  expectlevels(e.levels[0], kLinearLevels, c);
}

// A cylinder's resistivity section: a resistive block next to electrode 1
// is drawn at electrode 1's angle (electrode e stands at 2 pi (e - 1) / 8,
// clockwise from the top: x = r sin, up = r cos), and the iteration line
// carries the RMS of the logarithmic misfits of the run's values (here
// 100 ln 1.02 for every datum), not the run's own misfit.
TEST_F(SipStageDraw, ACylinderResistiveBlockAtElectrodeOneIsDrawnAtItsAngle) {
  cylinder();
  sipcylinderdrawer = &plotcyl;
  plat::Colour top = 0, background[3] = {};
  run([&](DriverRun& r) {
    const size_t m = static_cast<size_t>(r.mdata);
    ASSERT_GE(r.a.calc.size(), m);
    for (size_t i = 0; i < m; ++i) r.a.calc[i] = 1.02f * r.a.obs[i];
    r.rmslog = 0.5f;
    std::vector<float> model(static_cast<size_t>(r.nblocks), 10.0f);
    model[0] = 1000.0f;  // ring 1 (radii 0.80 to 1), the block centred on electrode 1
    // The main window's class brushes, as its first paint makes them.
    setcoltab(dispset.colourtable);
    ASSERT_EQ(makeframecolours(r.call.hdc, dispset), 0);
    hl::cleartranscript();
    sipdrawcylinder(r, model.data(), "Resistivity in ohm.m", 1);
    const int ch = r.textheight, y0 = std::max(2 * ch, sipcylindertop(r, r.clientheight - 6 * ch));
    const int height = r.clientheight - y0 - 4 * ch - 4 * ch - 28;
    const double scale = height / 2.0, cx = r.clientwidth / 2, cy = y0 + height / 2;
    const auto at = [&](int electrode) {
      const double angle = 2.0 * 3.14159265358979 * (electrode - 1) / 8.0;
      return hl::pixel(r.call.hwnd, static_cast<int>(std::lround(cx + 0.9 * scale * std::sin(angle))),
                       static_cast<int>(std::lround(cy - 0.9 * scale * std::cos(angle))));
    };
    top = at(1);
    background[0] = at(3), background[1] = at(5), background[2] = at(7);
    deletetools(r.call.hdc, dispset, dispset.framebrushes, dispset.framepens, &dispset.framepalette);
  });
  EXPECT_NE(top, background[0]);
  EXPECT_NE(background[0], plat::rgb(255, 255, 255));
  for (const plat::Colour c : background) EXPECT_EQ(c, background[0]);
  const std::string line = strf("Iteration 1 RMS error %.2f", 100.0 * std::log(1.02));
  int lines = 0;
  for (const std::string& t : hl::texts(plat::EventKind::text)) lines += t == line ? 1 : 0;
  EXPECT_EQ(lines, 1) << hl::transcripttext();
}

// The texts drawn on window w since the transcript was cleared, with their
// rectangles in the font selected in hdc; a text redrawn at its own place
// (the title of each of two sections) counts once.
struct DrawnText {
  std::string text;
  plat::Rect rect;
};
std::vector<DrawnText> drawntexts(plat::Window w, plat::Dc hdc) {
  std::vector<DrawnText> out;
  for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text)) {
    if (e.window != w || e.text.empty()) continue;
    const plat::Size size = plat::gettextextent(hdc, e.text.c_str());
    const plat::Rect rect{e.x, e.y, e.x + size.cx, e.y + size.cy};
    const bool again = std::any_of(out.begin(), out.end(), [&](const DrawnText& d) {
      return d.text == e.text && d.rect.left == rect.left && d.rect.top == rect.top;
    });
    if (!again) out.push_back({e.text, rect});
  }
  return out;
}

// No two of the texts share a pixel.
void expectapart(const std::vector<DrawnText>& texts) {
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const plat::Rect &a = texts[i].rect, &b = texts[j].rect;
      const bool meet = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      EXPECT_FALSE(meet) << "\"" << texts[i].text << "\" at (" << a.left << ", " << a.top << ") and \""
                         << texts[j].text << "\" at (" << b.left << ", " << b.top << ")";
    }
}

// A cylinder's sections with a long title: the iteration line above the
// first section, in the spectral-IP stage (tau and c, the title written
// for each) as in the resistivity stage (one section), stands apart from
// the title and every other text, in the window's full height and in a
// small one.
TEST_F(SipStageDraw, ACylinderIterationLineStandsApartFromTheTitle) {
  cylinder();
  spectral();
  std::snprintf(line.s.title, sizeof line.s.title, "%s",
                "Core K-17 after saturation, twelve electrodes round its middle, second day");
  std::vector<std::vector<DrawnText>> drawings;
  run([&](DriverRun& r) {
    setcoltab(dispset.colourtable);
    ASSERT_EQ(makeframecolours(r.call.hdc, dispset), 0);
    SpectralWork w(r);
    ASSERT_EQ(sipstagesetup(w), kSipGoOn);
    for (const int height : {r.clientheight, 400}) {
      SCOPED_TRACE(height);
      r.clientheight = height;
      varied(w, 2);
      hl::cleartranscript();
      ASSERT_EQ(sipiterationblock(w), 0);
      drawings.push_back(drawntexts(r.call.hwnd, r.call.hdc));
      std::vector<float> model(static_cast<size_t>(r.nblocks), 10.0f);
      model[0] = 1000.0f;
      clearpaint(r.call.hwnd);
      hl::cleartranscript();
      sipdrawcylinder(r, model.data(), "Resistivity in ohm.m", 3);
      drawings.push_back(drawntexts(r.call.hwnd, r.call.hdc));
    }
    deletetools(r.call.hdc, dispset, dispset.framebrushes, dispset.framepens, &dispset.framepalette);
  });
  ASSERT_EQ(drawings.size(), 4u);
  for (size_t k = 0; k < drawings.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<DrawnText>& texts = drawings[k];
    const std::string iteration = k % 2 == 0 ? "Iteration 2 RMS error" : "Iteration 3 RMS error";
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const DrawnText& d) { return d.text.rfind(iteration, 0) == 0; }),
              1)
        << hl::transcripttext();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const DrawnText& d) { return d.text.rfind("Core K-17", 0) == 0; }),
              1);
    expectapart(texts);
  }
}

// ---- the IP stage -----------------------------------------------------------------------------------

// A resistivity iteration of a batch run, then the IP stage in front: a line
// shows its observed values with the homogeneous start (mV/V) under the
// resistivity iteration, then every IP iteration; a cylinder every IP
// iteration's chargeability section over the model's own range.
TEST_F(SipStageDraw, TheIpStageShowsItsStartAndEveryIteration) {
  for (const bool cyl : {false, true}) {
    SCOPED_TRACE(cyl ? "cylinder" : "line");
    if (cyl) cylinder();
    SurveyData& s = line.s;
    const size_t m = static_cast<size_t>(s.mdata);
    s.iptype = 1;
    std::vector<float> observed(m);
    double sum = 0;
    for (size_t i = 0; i < m; ++i) {
      observed[i] = s.ipdata[i] = 0.01f + 0.004f * static_cast<float>((i * 7) % 5);
      sum += observed[i];
    }
    const float start = static_cast<float>(sum / static_cast<double>(m));
    invset.niter = 1;
    int resiter = 0, ipiter = 0;
    float resmisfit = 0;
    std::vector<float> iprms;
    sipstages = SipStages{};
    sipstages.ipstage = [&](DriverRun& r) {
      resiter = r.iter;
      resmisfit = r.rmslog;
      const int rc = sipipstage(r);
      ipiter = r.ipiterations;
      iprms.assign(r.ip.iterrms.begin() + 1, r.ip.iterrms.begin() + 1 + ipiter);
      return rc;
    };
    drawn.clear();
    ASSERT_EQ(deconsip(batchcall()), 1);
    ASSERT_GE(ipiter, 2);
    const std::vector<float> shownobs = scaled(observed, 1000.0f);
    if (cyl) {
      EXPECT_TRUE(ofkind(Drawn::sections).empty());
      std::vector<Drawn> ip;
      for (const Drawn& d : ofkind(Drawn::cylinder))
        if (d.units[0] == "Chargeability in mV/V") ip.push_back(d);
      ASSERT_EQ(ip.size(), static_cast<size_t>(ipiter));
      for (int k = 1; k <= ipiter; ++k) {
        SCOPED_TRACE(k);
        const Drawn& d = ip[static_cast<size_t>(k - 1)];
        EXPECT_EQ(d.iteration, k);
        EXPECT_FLOAT_EQ(d.misfit, 1000.0f * iprms[static_cast<size_t>(k - 1)]);
        expectlevels(d.levels[0], kLinearLevels, d.values[0]);
      }
      continue;
    }
    const std::vector<Drawn> sections = ofkind(Drawn::sections);
    ASSERT_EQ(sections.size(), static_cast<size_t>(ipiter) + 1);
    for (const Drawn& d : sections) {
      EXPECT_EQ(d.iptype, 1);
      EXPECT_EQ(d.ipunit, "mV/V");
      EXPECT_EQ(d.shown, (std::array<int, 3>{1, 1, 1}));
      EXPECT_EQ(d.ndisp, 3);
      ASSERT_EQ(d.values[0].size(), m);
      for (size_t i = 0; i < m; ++i) EXPECT_FLOAT_EQ(d.values[0][i], shownobs[i]) << i;
    }
    const Drawn& first = sections[0];
    EXPECT_EQ(first.iteration, resiter);
    EXPECT_FLOAT_EQ(first.misfit, 100.0f * resmisfit);
    for (size_t k = 1; k < 3; ++k)
      for (const float v : first.values[k]) EXPECT_NEAR(v, 1000.0f * start, 1e-3f) << k;
    std::vector<float> range = shownobs;
    range.push_back(1000.0f * start);
    expectlevels(first.levels[0], kLinearLevels, range);
    for (int k = 1; k <= ipiter; ++k) {
      SCOPED_TRACE(k);
      const Drawn& d = sections[static_cast<size_t>(k)];
      EXPECT_EQ(d.iteration, k);
      EXPECT_FLOAT_EQ(d.misfit, 1000.0f * iprms[static_cast<size_t>(k - 1)]);
      range = shownobs;
      range.insert(range.end(), d.values[2].begin(), d.values[2].end());
      expectlevels(d.levels[0], kLinearLevels, range);
    }
  }
}

// ---- the final redraw -------------------------------------------------------------------------------

// The final sections entered with the state the IP stage leaves: its last
// display's values in mV/V, its iterations and misfit.
struct IpLeft {
  int iptype = 1;  // of the data set
  int counter = 2, questionasked = 1, ipiterations = 3;
  float rmslog = 0.004f;
};

class SipFinalRedraw : public SipStageDraw {
 protected:
  // Runs deconsip with the stages replaced by the given state and the final
  // sections; model, observed and calculated are the values shown last.
  void finalwith(const IpLeft& left, const std::function<void(DriverRun&)>& more = nullptr) {
    line.s.iptype = left.iptype;
    sipstages.finalsections = sipfinalsections;
    sipstages.stagesections = sipstagesections;
    sipstages.stages = [this, left, more](DriverRun& r) {
      const size_t n = static_cast<size_t>(r.nblocks), m = static_cast<size_t>(r.mdata);
      ASSERT_TRUE(commit(r, r.a.ipmodelshown, n));
      ASSERT_TRUE(commit(r, r.a.ipobsshown, m));
      ASSERT_TRUE(commit(r, r.a.ipcalcshown, m));
      model.resize(n);
      observed.resize(m);
      for (size_t j = 0; j < n; ++j) model[j] = r.a.ipmodelshown[j] = 12.0f + static_cast<float>((j * 3) % 11);
      for (size_t i = 0; i < m; ++i) {
        observed[i] = r.a.ipobsshown[i] = 4.0f + static_cast<float>(i % 6);
        r.a.ipcalcshown[i] = 10.0f;
      }
      r.sectionopt = {1, 1, 1};
      r.iter = left.counter;
      r.questionasked = left.questionasked;
      r.ipiterations = left.ipiterations;
      r.rmslog = left.rmslog;
      if (more) more(r);
      resistivity.assign(r.a.model.data(), r.a.model.data() + n);
      // A cylinder's calculated values 1.03 times the observed ones.
      if (r.call.data->cylflag != 0)
        for (size_t i = 0; i < m; ++i) r.a.calc[i] = 1.03f * r.a.obs[i];
      drawn.clear();
      sipfinalsections(r);
    };
    ASSERT_EQ(deconsip(batchcall()), 1);
  }
  static int finallines() {
    int lines = 0;
    for (const std::string& t : hl::texts(plat::EventKind::text)) lines += t == "Final Iteration 2 : RMS Error 0.40%" ? 1 : 0;
    return lines;
  }
  std::vector<float> model, observed, resistivity;
};

TEST_F(SipFinalRedraw, TheIpSectionsComeBackOnlyAfterAQuestionInFrontOfMoreThanOneIteration) {
  struct Case {
    const char* id;
    int questionasked, counter;
    bool front;
    int showsections;
    bool redrawn, line;
  };
  const Case cases[] = {
      {"redrawn", 1, 2, true, 1, true, false},
      {"no question", 0, 2, true, 1, false, false},
      {"one iteration", 1, 1, true, 1, false, false},
      {"behind", 1, 2, false, 1, false, false},
      {"sections off", 1, 2, true, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::setforeground(c.front ? main : nullptr);
    invset.showsections = c.showsections;
    hl::cleartranscript();
    IpLeft left;
    left.questionasked = c.questionasked;
    left.counter = c.counter;
    finalwith(left);
    EXPECT_EQ(finallines(), c.line ? 1 : 0);
    if (!c.redrawn) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& d = drawn[0];
    EXPECT_EQ(d.kind, Drawn::sections);
    EXPECT_EQ(d.shown, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(d.iptype, 1);
    EXPECT_EQ(d.iteration, 3);
    EXPECT_FLOAT_EQ(d.misfit, 4.0f);
    EXPECT_EQ(d.values[2], model);
    EXPECT_EQ(d.values[0], observed);
    std::vector<float> range = model;
    range.insert(range.end(), observed.begin(), observed.end());
    expectlevels(d.levels[0], kLinearLevels, range);
  }
}

// A cylinder shows its chargeability section again: after the IP stage with
// that stage's iteration and misfit, after the spectral-IP stage with the
// counter and the spectral-IP misfit. Without IP values its resistivity
// section comes back under the counter and the RMS of its logarithmic
// misfits in percent, 100 ln 1.03 (the run's own misfit, 0.4 %, is not it).
TEST_F(SipFinalRedraw, ACylinderShowsTheSectionOfTheStageThatRanLast) {
  cylinder();
  struct Case {
    const char* id;
    int iptype;
    bool spectral;
    const char* unit;
    int iteration;
    float misfit;
  };
  const Case cases[] = {{"IP", 1, false, "Chargeability in mV/V", 3, 4.0f},
                        {"spectral IP", 1, true, "Chargeability in mV/V", 2, 0.025f},
                        {"resistivity", 0, false, "Resistivity in ohm.m", 2, 2.95588f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    line.s.sipform = c.spectral ? 1 : 0;
    IpLeft left;
    left.iptype = c.iptype;
    finalwith(left, [&c](DriverRun& r) {
      if (!c.spectral) return;
      ASSERT_TRUE(commit(r, r.a.sipmodel, 8 * (static_cast<size_t>(r.nblocks) + 1)));
      r.sipmisfit = 0.025f;
    });
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& d = drawn[0];
    EXPECT_EQ(d.units, std::vector<std::string>{c.unit});
    EXPECT_EQ(d.iteration, c.iteration);
    EXPECT_NEAR(d.misfit, c.misfit, 1e-4f * c.misfit);
    const std::vector<float>& shown = c.iptype != 0 ? model : resistivity;
    EXPECT_EQ(d.values[0], shown);
    expectlevels(d.levels[0], kLinearLevels, shown);
  }
}

// A line's spectral-IP run that ends at the question of the limit (2 here)
// gets its Cole-Cole sections drawn again; the results file keeps one block
// per iteration. When the stage ended in the iteration after more were
// asked for (a failed modelling), the redraw writes that iteration's block.
TEST_F(SipFinalRedraw, TheColeColeSectionsComeBackWithOneBlockPerIteration) {
  spectral();
  struct Case {
    const char* id;
    const char* more;  // answer to the limit question
    int failing;       // iteration whose full step fails to model (0: none)
    int counter;
  };
  const Case cases[] = {{"none asked for", "0", 0, 2}, {"one more, then a failure", "1", 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    drawn.clear();
    plat::DialogAnswer more;
    more.texts = {{kIterNumber, c.more}};
    more.press = plat::kIdOk;
    hl::answerdialog(kIterDiaBox, more);
    int counter = 0, asked = 0;
    float misfit = 0;
    std::vector<std::vector<float>> groups;
    sipstages.stagesections = sipstagesections;
    run([&](DriverRun& r) {
      SpectralWork w(r);
      ASSERT_EQ(sipstagesetup(w), kSipGoOn);
      const size_t n = static_cast<size_t>(w.n);
      std::fill_n(w.model(), n, kTau);
      std::fill_n(w.model() + n, n, kC);
      ASSERT_EQ(sipforward(w, w.model(), 0), 0);
      ASSERT_EQ(sipprepare(w), kSipGoOn);
      w.limit = 2;
      sipmodelhook = [&r, &c](int label, int) { return r.iter == c.failing && label == 1 ? 7 : 0; };
      while (sipiteration(w) == kSipGoOn) {
      }
      sipmodelhook = nullptr;
      counter = r.iter;
      asked = r.questionasked;
      sipfinish(w);
      dropworkfile(r.ipjacfile);
      for (int g = 0; g < 3; ++g) groups.push_back(group(w, g));
      misfit = r.sipmisfit;
      drawn.clear();
      sipfinalsections(r);
    });
    ASSERT_EQ(counter, c.counter);
    ASSERT_EQ(asked, 1);
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& d = drawn[0];
    EXPECT_EQ(d.kind, Drawn::colecole);
    EXPECT_EQ(d.title, std::string(line.s.title) + " - SIP model");
    EXPECT_EQ(d.iteration, c.counter);
    EXPECT_FLOAT_EQ(d.misfit, misfit);
    const int rules[3] = {kLogLevels, kLinearLevels, kLinearLevels};
    for (size_t g = 0; g < 3; ++g) {
      EXPECT_EQ(d.values[g], groups[g]);
      expectlevels(d.levels[g], rules[g], groups[g]);
    }
    const resultsscan::Scan s = resultsscan::scanfile(out.file("job.inv"));
    EXPECT_TRUE(s.results) << s.error;
    ASSERT_EQ(s.iterations.size(), static_cast<size_t>(c.counter));
    for (size_t k = 0; k < s.iterations.size(); ++k) EXPECT_EQ(s.iterations[k].number, static_cast<int>(k) + 1);
    // The last block holds the final model.
    ASSERT_EQ(s.iterations.back().tau.size(), groups[0].size());
    for (size_t j = 0; j < groups[0].size(); ++j)
      EXPECT_NEAR(s.iterations.back().tau[j], groups[0][j], 0.0005f * groups[0][j] + 1e-5f) << j;
  }
}

}  // namespace
