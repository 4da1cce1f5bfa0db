// Shared fixture of the tests of sections with topography: a window of a given size with the display tools and Arial 16, and a synthetic sloping model in layer rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "draw_fixture.h"

namespace topotest {

// A line of electrodes on ground that falls linearly, with model rows at
// fixed depths below the ground; every point's value comes from a function
// of its true x and depth below the ground.
struct SlopeModel {
  int nelec = 24;
  float unitspac = 2.0f, xfirst = 0.0f;
  float ground0 = 50.0f, slope = -0.5f;  // ground elevation at x 0 and its slope
  std::vector<float> depths = {0, 2, 5, 8, 12};
  std::function<float(float x, float depth)> value = [](float x, float depth) { return 10 + 2 * x + 3 * depth; };

  std::vector<float> xe, ze, xlabel, xp, zp, fpos, fdepth, val, levels;
  std::vector<int> rows;
  float xscale = 30.0f;
  int nexty = 0, count = 0;

  float ground(float x) const { return ground0 + slope * x; }

  TopoSection build() {
    xe.clear(), ze.clear(), xlabel.clear(), xp.clear(), zp.clear(), fpos.clear(), fdepth.clear(), val.clear();
    rows.clear();
    for (int k = 0; k < nelec; ++k) {
      const float x = xfirst + unitspac * static_cast<float>(k);
      xe.push_back(x);
      ze.push_back(ground(x));
      xlabel.push_back(x);
    }
    for (float d : depths) {
      for (int k = 0; k < nelec; ++k) {
        xp.push_back(xe[k]);
        zp.push_back(ground(xe[k]) - d);
        fpos.push_back(static_cast<float>(k));
        fdepth.push_back(d);
        val.push_back(value(xe[k], d));
      }
      rows.push_back(nelec);
    }
    TopoSection s;
    s.maintitle = "Sloping line";
    s.sectiontitle = "Model resistivity";
    s.legendtitle = "Resistivity in ohm.m";
    s.nelec = nelec;
    s.xelec = xe.data();
    s.zelec = ze.data();
    s.xlabel = xlabel.data();
    s.xfirst = xfirst;
    s.unitspac = unitspac;
    s.npoints = static_cast<int>(xp.size());
    s.xpt = xp.data();
    s.zpt = zp.data();
    s.flatpos = fpos.data();
    s.flatdepth = fdepth.data();
    s.values = val.data();
    s.nlayers = static_cast<int>(depths.size());
    s.rowcount = rows.data();
    s.nlevels = static_cast<int>(levels.size());
    s.levels = levels.data();
    s.xscale = &xscale;
    s.nexty = &nexty;
    s.drawcount = &count;
    return s;
  }
};

class TopoFixture : public drawtest::DrawFixture {
 protected:
  void TearDown() override {
    if (font) plat::deleteobject(font);
    DrawFixture::TearDown();
  }
  // A window of w x h with the display tools of the colour mode and Arial 16 selected.
  void open(int w, int h, int colourmode) {
    win2 = makewindow(w, h);
    hdc = plat::getdc(win2);
    dispset.colourmode = colourmode;
    ASSERT_EQ(makedisplaytools(win2, hdc, dispset, &palette), 0);
    if (!font) font = plat::createfont("Arial", 16, 500);
    plat::selectobject(hdc, font);
    dispset.textfont = font;
    dispset.numcolours = screencolours(hdc);
    plat::gettextmetrics(hdc, &tm);
    width = w;
    height = h;
  }
  // The caller's part of a section: window, tools, fonts, margins.
  void place(TopoSection& s, int left = 80, int top = 120) {
    s.left = left;
    s.top = top;
    s.charheight = tm.height;
    s.charwidth = tm.avecharwidth;
    s.clientwidth = width;
    s.clientheight = height;
    s.colourmode = dispset.colourmode;
    s.w = win2;
    s.hdc = hdc;
    s.brushes = dispset.brushes;
    s.pens = dispset.pens;
    s.textfont = font;
  }
  plat::Colour px(int x, int y) { return plat::getpixel(hdc, x, y); }
  static std::vector<plat::TranscriptEntry> texts() { return plat::headless::entries(plat::EventKind::text); }
  static bool hastext(const std::string& t) {
    for (const plat::TranscriptEntry& e : texts())
      if (e.text == t) return true;
    return false;
  }

  plat::Window win2 = nullptr;
  plat::Dc hdc = nullptr;
  plat::Font font = nullptr;
  plat::TextMetrics tm;
  int width = 0, height = 0;
};

}  // namespace topotest
