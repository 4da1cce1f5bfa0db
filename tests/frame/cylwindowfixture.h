// Fixture of the Cylindrical Sections Window tests: 519 on a cylinder data set through the headless backend, and results files written for it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "borehole/print4.h"
#include "cyldisplay/cylwindowstate.h"
#include "data/survey.h"
#include "state/rmsflags.h"
#include "frame/commandfixture.h"
#include "forward/handlayout.h"
#include "invert/resultsfile.h"
#include "display/sectionrecorder.h"
#include "invert/resultstestutil.h"
#include "invert/trailertestutil.h"
#include "settings/displaysettings.h"
#include "sip/resultssip.h"

namespace frametest {

// A Wenner line of 24 data (first electrode e = 1..8, spacing a = 1..3)
// with a model of two layers (3 and 1 blocks) and niter iterations.
struct WennerResults {
  resultstest::SmallRun run{12};
  std::vector<std::vector<float>> inner{{3, 6}, {}};  // inner block boundaries of each layer
  std::vector<float> calcscale;  // per datum in write order, a factor on the calculated values (empty: 1)
  static float measured(int e, int a) { return 100.0f + 10.0f * static_cast<float>(a) + static_cast<float>(e); }
  static float modelvalue(int it, int b) { return 10.0f * static_cast<float>(it) + static_cast<float>(b); }
  // The line's 17 electrodes: x = 10 + 2k m (k from 0) and elevation 50 + 0.25 k^2.
  static constexpr int kElectrodes = 17;
  static float elevation(int k) { return 50.0f + 0.25f * static_cast<float>(k * k); }
  // The distortion of the damped mesh at electrode e (0-based) and layer boundary j, unit spacings.
  static float shift(int e, int j) { return 0.0625f * static_cast<float>(e) + static_cast<float>(j); }

  void setup(resultstest::SmallRun& r) const {
    r.head("Wenner test line", kWenner, 2.0f, 10.0f);
    std::vector<resultstest::StdDatum> d;
    for (int e = 1; e <= 8; ++e)
      for (int a = 1; a <= 3; ++a) d.push_back({e, a, 1, {measured(e, a)}});
    r.standard(d);
    modeltest::handlayers(r.g, 12, 40.0f, {0.5f, 1.25f}, inner);
  }

  // The trailer of a run whose topography (four points) was modelled by
  // tcal (2 finite elements, 4 the damped mesh), appended to the file. The
  // ground rises by rise k^2 at electrode k (elevation() for the default).
  void topography(const std::string& path, int tcal, float rise = 0.25f) const {
    const auto ground = [rise](int k) { return 50.0f + rise * static_cast<float>(k * k); };
    trailertest::TrailerRun t;
    setup(t);
    t.s.iss = kElectrodes;
    for (int k = kElectrodes - 1; k >= 0; --k) {  // the driver's tables: last electrode first
      t.elecx.push_back(10.0f + 2.0f * static_cast<float>(k));
      t.elecz.push_back(ground(k));
    }
    t.s.ntopo = 4;
    t.s.tflag = 1;
    t.s.xtelec1 = 1;
    for (size_t p = 0; p < 4; ++p) {
      t.s.xtopo[p] = 10.0f + 10.0f * static_cast<float>(p);
      t.s.ztopo[p] = ground(5 * static_cast<int>(p));
    }
    for (int e = 0; e < kElectrodes; ++e)
      for (int j = 0; j <= t.g.nlayers; ++j) t.shift.push_back(shift(e, j));
    t.call.tcal = tcal;
    t.call.topo.trendx0 = 1.5f;
    t.call.topo.trendz0 = 50.25f;
    t.call.topo.trendangle = 0.0625f;
    t.call.topo.meshdamp = 0.375f;
    ASSERT_EQ(printtrailer(t.point(path)), 0);
  }

  void write(const std::string& path, int niter) {
    setup(run);
    PrintResCall c = run.res(path, 0);
    c.rms = 0.05f;
    ASSERT_EQ(printres(c), 0);
    for (int it = 1; it <= niter; ++it) {
      std::vector<float> model(static_cast<size_t>(run.g.nblocks)), calc(24);
      for (int b = 1; b <= run.g.nblocks; ++b) model[static_cast<size_t>(b - 1)] = modelvalue(it, b);
      for (size_t i = 0; i < 24; ++i) {
        calc[i] = run.s.ares[i] * (1.0f + 0.01f * static_cast<float>(it));
        if (i < calcscale.size()) calc[i] *= calcscale[i];
      }
      PrintResCall b = run.res(path, it);
      b.rms = 0.04f / static_cast<float>(it);
      b.model = model.data();
      b.calc = calc.data();
      ASSERT_EQ(printres(b), 0);
    }
    // A file of the data part alone: the part that waits for its first
    // block is put at the name.
    if (niter == 0) resultstest::keepdatapart(path);
  }
};

// Model values of the files writesipfile writes, block b (from 0) of
// iteration it: each tells its iteration and block.
struct SipValues {
  static float rho(int it, int b) { return static_cast<float>(10 * it + b + 1); }
  static float charge(int it, int b) { return 0.001f * rho(it, b); }  // V/V (the file holds mV/V)
  static float tau(int it, int b) { return static_cast<float>(it) + 0.125f * static_cast<float>(b + 1); }
  static float exponent(int it, int b) { return 0.1f * static_cast<float>(it) + 0.01f * static_cast<float>(b + 1); }
};

// A results file of the spectral-IP writer.
struct SipFile {
  int rings = 2;   // a cylinder model of rings rings (radii 1, 0.6, 0.4, ...) under 12 electrodes;
                   // 0: a surface Wenner line of 24 data with 4 blocks in 2 layers
  int ipkind = 0;  // 0 no IP values; 1 chargeability; 2 spectral IP, with the Cole-Cole parameters of each block
  int niter = 1;
  int ringblocks = 24;  // blocks of a ring (the window takes two per electrode interval)
};

// rho, when not empty, is the resistivity of every block in every iteration;
// bottoms are the depths of the two layers of a line (unit spacings).
inline void writesipfile(const std::string& path, const SipFile& f, const std::vector<float>& rho = {},
                         const std::vector<float>& bottoms = {0.5f, 1.25f}) {
  resultstest::SmallRun run(12);
  const bool cylinder = f.rings > 0;
  run.head(cylinder ? "Core sample" : "Spectral line", kWenner, 1.0f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 8; ++e) data.push_back({e, a, 1, {20.0f + static_cast<float>(a + e)}});
  run.standard(data);
  const size_t m = data.size();
  ModelGeometry& g = run.g;
  if (cylinder) {
    run.s.cylflag = 1;
    run.s.cylradius = 2.5f;
    run.s.iss = 12;
    g.nlayers = f.rings;
    g.nblocks = f.ringblocks * f.rings;
    g.stride = f.ringblocks + 1;
    const float radii[4] = {1.0f, 0.6f, 0.4f, 0.25f};
    for (int l = 1; l <= f.rings; ++l) {
      g.nblay[static_cast<size_t>(l - 1)] = f.ringblocks;
      for (int j = 1; j <= f.ringblocks; ++j)
        g.xblockf[static_cast<size_t>(cmidx(j, l, g.stride))] = 0.5f * static_cast<float>(j);
      g.zd[static_cast<size_t>(l - 1)] = radii[l - 1];
    }
  } else {
    modeltest::handlayers(g, 12, 40.0f, bottoms, {{3, 6}, {}});
  }
  ColeColeModel model;
  model.nblocks = g.nblocks;
  std::vector<float> calc(m), calcip(m), calcre(3 * m), calcim(3 * m), datfac(m, 2.0f);
  if (f.ipkind == 2) {
    run.s.ipflag = 2;
    model.nfreq = 3;
    model.freq = {0.125f, 1.0f, 8.0f};
    model.componentmode = 2;
  }
  for (size_t d = 0; d < m; ++d) {
    run.s.ipdata[d] = 0.01f + 0.001f * static_cast<float>(d);
    for (size_t k = 0; k < 3; ++k) {
      run.s.sipre[k * m + d] = run.s.ares[d] + 0.5f * static_cast<float>(k);
      run.s.sipim[k * m + d] = -1.0f - 0.25f * static_cast<float>(k);
    }
  }
  PrintResSipCall c;
  c.path = path.c_str();
  c.s = &run.s;
  c.g = &g;
  c.model = &model;
  c.ipflag = f.ipkind > 0 ? 1 : 0;
  if (cylinder) c.datfac = datfac.data();
  c.rms = 0.05f;
  ASSERT_EQ(printressip(c), 0);
  for (int it = 1; it <= f.niter; ++it) {
    const float grow = 1.0f + 0.01f * static_cast<float>(it);
    model.rho0.clear(), model.m.clear(), model.tau.clear(), model.c.clear();
    for (int b = 0; b < g.nblocks; ++b) {
      model.rho0.push_back(rho.empty() ? SipValues::rho(it, b) : rho[static_cast<size_t>(b)]);
      model.m.push_back(f.ipkind > 0 ? SipValues::charge(it, b) : 0.0f);
      model.tau.push_back(SipValues::tau(it, b));
      model.c.push_back(SipValues::exponent(it, b));
    }
    for (size_t d = 0; d < m; ++d) {
      calc[d] = run.s.ares[d] * grow;
      calcip[d] = run.s.ipdata[d] * grow;
      for (size_t k = 0; k < 3; ++k) {
        calcre[k * m + d] = run.s.sipre[k * m + d] * grow;
        calcim[k * m + d] = run.s.sipim[k * m + d] * grow;
      }
    }
    c.iteration = it;
    c.calc = calc.data();
    c.calcip = calcip.data();
    c.calcre = calcre.data();
    c.calcim = calcim.data();
    c.rms = 0.04f / static_cast<float>(it);
    c.sipmisfit = 0.5f / static_cast<float>(it);
    ASSERT_EQ(printressip(c), 0);
  }
  if (f.niter == 0) resultstest::keepdatapart(path);
}

// A cylinder-model file of rings rings of 24 blocks (two per electrode
// interval) without IP values, with niter iterations.
inline void writecylinder(const std::string& path, int rings, int niter = 1) {
  writesipfile(path, {rings, 0, niter, 24});
}

// A cross-borehole file: unit spacing 2 m from x = 10 m, three surface
// electrodes, two boreholes of four (at x 0.5 and 2.5 unit spacings), 24
// data and 4 blocks with corners x 0.5 .. 2.5 and z 1 .. 4, two iterations.
inline void writeborehole(const std::string& path) {
  resultstest::SmallRun run;
  run.head("Cross borehole", kCrossBorehole, 2.0f, 10.0f);
  std::vector<float> sx = {0, 1, 2}, sz = {0, 0, 0};
  std::vector<int> nb = {4, 4};
  std::vector<float> bx = {0.5f, 0.5f, 0.5f, 0.5f, 2.5f, 2.5f, 2.5f, 2.5f};
  std::vector<float> bz = {1, 2, 3, 4, 1.5f, 2.5f, 3.5f, 4.5f};
  std::vector<resultstest::GenDatum> data;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      data.push_back({2, {bx[a], bz[a], bx[4 + b], bz[4 + b]}, {50.0f + 1.25f * static_cast<float>(data.size())}});
  for (int k = 0; k < 8; ++k)
    data.push_back({3, {bx[k % 4], bz[k % 4], bx[4 + k % 4], bz[4 + k % 4], sx[k % 3], sz[k % 3]},
                    {20.0f + 0.5f * static_cast<float>(k)}});
  run.general(data);
  BoreholeModel model;
  model.nlayers = 2;
  model.nblay = {2, 2};
  model.nblocks = 4;
  for (int b = 0; b < 4; ++b) {
    const float x = 0.5f + static_cast<float>(b % 2), z = 1.0f + 1.5f * static_cast<float>(b / 2);
    const float cx[4] = {x, x, x + 1, x + 1}, cz[4] = {z, z + 1.5f, z + 1.5f, z};
    for (int k = 0; k < 4; ++k) model.cornerx.push_back(cx[k]), model.cornerz.push_back(cz[k]);
  }
  BoreholeElectrodes e;
  e.isstop = 3, e.surfx = sx.data(), e.surfz = sz.data();
  e.nbore = 2, e.nborelec = nb.data(), e.borex = bx.data(), e.borez = bz.data();
  resultstest::createempty(path);
  Print4Call c;
  c.path = path.c_str();
  c.s = &run.s;
  c.e = e;
  c.m = &model;
  c.rms = 0.083f;
  ASSERT_EQ(print4(c), 0);
  const size_t m = data.size();
  for (int it = 1; it <= 2; ++it) {
    std::vector<float> values = {100.0f + it, 33.25f * it, 1234.5f, 7.5f / it}, calc(m);
    for (size_t i = 0; i < m; ++i) calc[i] = run.s.ares[i] * (1.0f + 0.01f * static_cast<float>(it));
    c.iteration = it;
    c.model = values.data();
    c.calc = calc.data();
    c.rms = 0.05f / static_cast<float>(it);
    ASSERT_EQ(print4(c), 0);
  }
}

// The section drawers replaced by the recorders of the display tests while it lives.
struct RecordedDrawers {
  SectionDrawers saved = displaydrawers;
  RecordedDrawers() {
    displaydrawers.plotsections = &displaytest::recordsections;
    displaydrawers.plotst = &displaytest::recordtopo;
    displaydrawers.plotmodsec2 = &displaytest::recordmodsec;
    displaydrawers.plotbhsec = &displaytest::recordbhsec;
    displaytest::records() = displaytest::Records{};
  }
  ~RecordedDrawers() {
    displaydrawers = saved;
    displaytest::records() = displaytest::Records{};
  }
  RecordedDrawers(const RecordedDrawers&) = delete;
  RecordedDrawers& operator=(const RecordedDrawers&) = delete;
};

class CylWindowFixture : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    survey.cylflag = 1;
    mainframe.progdir = mainframe.outputdir = home.path();
    mainframe.recentfile.clear();
  }
  void TearDown() override {
    if (plat::iswindow(cylinderwindow())) plat::destroywindow(cylinderwindow());
    survey.cylflag = 0;
    dispset.ipdisplay = dispset.pdreverse = dispset.modeldisplay = 0;
    saveedited = 0;
    CommandFixture::TearDown();
  }
  // 519 (or id), and the first paint unless paint is false.
  plat::Window open(bool paint = true, int id = 519) {
    command(id);
    plat::Window d = cylinderwindow();
    EXPECT_TRUE(plat::iswindow(d));
    if (paint) hl::dispatchpending();
    return d;
  }
  // Opens the window on the results file at path.
  plat::Window openon(const std::string& path) {
    mainframe.recentfile = path;
    return open();
  }
  static std::vector<std::string> textson(plat::Window d) {
    std::vector<std::string> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == d) out.push_back(e.text);
    return out;
  }
  // A paint of d with a clean transcript; the titles of the file dialogs it opened.
  static std::vector<std::string> paintfiledialogs(plat::Window d) {
    hl::cleartranscript();
    plat::invalidaterect(d, nullptr, false);
    hl::dispatchpending();
    std::vector<std::string> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::filedialog)) out.push_back(e.caption);
    return out;
  }
  // Answers the next ChooseIterBox with iteration.
  static void chooseiteration(int iteration) {
    plat::DialogAnswer a;
    a.texts = {{860, std::to_string(iteration)}};
    a.press = plat::kIdOk;
    hl::answerdialog("ChooseIterBox", a);
  }
  static size_t beeps() { return hl::entries(plat::EventKind::beep).size(); }
  static void key(plat::Window d, unsigned k) {
    plat::sendmessage(d, plat::kMsgKeyDown, k, 0);
    hl::dispatchpending();
  }
  // Resizes d so that its client area is width x height.
  static void clientsize(plat::Window d, int width, int height) {
    plat::Rect wr, cr;
    plat::getwindowrect(d, &wr);
    plat::getclientrect(d, &cr);
    ASSERT_TRUE(plat::movewindow(d, wr.left, wr.top, width + wr.width() - cr.width(),
                                 height + wr.height() - cr.height()));
    hl::dispatchpending();
  }
  // A file of the home folder holding text, padded with blanks to the reader's smallest size.
  std::string textfile(const std::string& name, std::string text) const {
    if (text.size() < 600) text.append(600 - text.size(), ' ');
    const std::string path = home.file(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return path;
  }
};

}  // namespace frametest
