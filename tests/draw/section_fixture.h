// Shared fixture of the section tests: a large headless window with the display tools and fonts, and pseudosections and block models built in the test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace sectiontest {

// A dipole-dipole line: electrodes at 0, 1, ... unit spacings (spacing metres
// apart, from xfirst), rows n = 1..nmax with the datum between the dipoles
// at the pseudodepth 0.3 + 0.5 n, values from f(x, depth) in unit spacings.
struct Pseudo {
  int nelec = 0;
  float spacing = 1, xfirst = 0;
  std::vector<float> xelec, datx, depth, values, afactor;
  std::vector<int> rowcount, nfactor;
  int ndata() const { return static_cast<int>(datx.size()); }
  int nrows() const { return static_cast<int>(rowcount.size()); }
};

inline Pseudo dipoledipole(int nelec, int nmax, const std::function<float(float, float)>& f, float spacing = 1,
                           float xfirst = 0) {
  Pseudo p;
  p.nelec = nelec;
  p.spacing = spacing;
  p.xfirst = xfirst;
  for (int i = 0; i < nelec; ++i) p.xelec.push_back(xfirst + static_cast<float>(i) * spacing);
  for (int n = 1; n <= nmax; ++n) {
    const int count = nelec - (n + 2);
    if (count < 1) break;
    p.rowcount.push_back(count);
    for (int i = 0; i < count; ++i) {
      const float x = static_cast<float>(i) + 0.5f * static_cast<float>(n + 2);
      const float z = 0.3f + 0.5f * static_cast<float>(n);
      p.datx.push_back(x);
      p.depth.push_back(z);
      p.values.push_back(f(x, z));
      p.nfactor.push_back(n);
      p.afactor.push_back(1);
    }
  }
  return p;
}

// A block model under a line of nelec electrodes: nlayers layers of
// nelec - 1 blocks between neighbouring electrodes, layer l from depth
// 0.5 l (1 + 0.1 l) to the next; values from f(x, depth) at the block centres.
struct BlockModel {
  std::vector<int> blocksperlayer;
  std::vector<float> centrex, centrez, cornerx, cornerz, values;
  int nblocks() const { return static_cast<int>(values.size()); }
};

inline float layertop(int l) { return 0.5f * static_cast<float>(l) * (1 + 0.1f * static_cast<float>(l)); }

inline BlockModel blockmodel(int nelec, int nlayers, const std::function<float(float, float)>& f) {
  BlockModel m;
  for (int l = 0; l < nlayers; ++l) {
    m.blocksperlayer.push_back(nelec - 1);
    for (int i = 0; i + 1 < nelec; ++i) {
      const float x0 = static_cast<float>(i), z0 = layertop(l), z1 = layertop(l + 1);
      m.centrex.push_back(x0 + 0.5f);
      m.centrez.push_back(0.5f * (z0 + z1));
      m.cornerx.insert(m.cornerx.end(), {x0, x0 + 1});
      m.cornerz.insert(m.cornerz.end(), {z0, z1});
      m.values.push_back(f(x0 + 0.5f, 0.5f * (z0 + z1)));
    }
  }
  return m;
}

// Ascending levels: n equal steps from lo to hi.
inline std::vector<float> evenlevels(int n, float lo, float hi) {
  std::vector<float> l;
  for (int k = 0; k < n; ++k) l.push_back(lo + (hi - lo) * static_cast<float>(k) / static_cast<float>(n - 1));
  return l;
}

// A w x h window (1024 x 768 unless a test says otherwise) with the display
// tools of a colour mode, the text fonts and the screen's colour count.
class SectionFixture : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    plat::releasedc(win, dc);
    usewindow(1024, 768, kColourMode);
  }
  void usewindow(int w, int h, int colourmode) {
    if (palette) deletedisplaytools(dc, dispset, &palette);
    win = makewindow(w, h);
    dc = plat::getdc(win);
    width = w;
    height = h;
    maketools(colourmode);
    ASSERT_EQ(makefonts(dc, 16, dispset), 0);
    plat::selectobject(dc, dispset.textfont);
    dispset.numcolours = screencolours(dc);
    plat::TextMetrics tm;
    plat::gettextmetrics(dc, &tm);
    cw = tm.avecharwidth;
    ch = tm.height;
  }
  void TearDown() override {
    deletefonts(dc, dispset);
    DrawFixture::TearDown();
  }

  // A contoured section of the line at (left, top) with the fixture's tools.
  ContourSection section(const Pseudo& p, std::vector<float>& levels, int left, int top, float xspac) {
    ContourSection s;
    s.xelec = p.xelec.data();
    s.nelectrodes = p.nelec;
    s.xfirst = p.xfirst;
    s.spacing = p.spacing;
    s.arraytype = 5;
    s.xspac = xspac;
    s.left = left;
    s.top = top;
    s.clientwidth = width;
    s.ndata = p.ndata();
    s.datx = p.datx.data();
    s.datdepth = p.depth.data();
    s.values = p.values.data();
    s.nrows = p.nrows();
    s.rowcount = p.rowcount.data();
    s.nfactor = p.nfactor.data();
    s.afactor = p.afactor.data();
    s.labeln = 1;
    s.nlevels = static_cast<int>(levels.size());
    s.levels = levels.data();
    s.colourmode = dispset.colourmode;
    s.hwnd = win;
    s.hdc = dc;
    s.brushes = dispset.brushes;
    s.pens = dispset.pens;
    s.title = "Section";
    s.unittext = "Resistivity in ohm.m";
    return s;
  }

  // Texts drawn so far, with their positions.
  static std::vector<plat::TranscriptEntry> drawntexts() { return plat::headless::entries(plat::EventKind::text); }
  // The first text t drawn so far; null when there is none. The entry stays
  // valid for the whole test.
  const plat::TranscriptEntry* findtext(const std::string& t) {
    for (const auto& e : drawntexts())
      if (e.text == t) return &found_.emplace_back(e);
    return nullptr;
  }

  int width = 0, height = 0, cw = 0, ch = 0;

 private:
  std::deque<plat::TranscriptEntry> found_;
};

}  // namespace sectiontest
