// Shared fixture of the block-display tests: a window of a named size with the display tools, hand-made block layouts and the scales the section must use.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/numeric.h"
#include "draw/draw.h"
#include "draw/plotblocks.h"
#include "draw_fixture.h"
#include "forward/handlayout.h"
#include "forward/modelgeometry.h"
#include "platform/headless/headless.h"

namespace blocktest {

// A layout written by hand on iss electrodes: the layer bottoms (zd[1..])
// and the inner boundaries of every layer (general array: fractional), in
// columns of iss + 2 closed by iss + 30.
inline ModelGeometry handmodel(int iss, const std::vector<float>& bottoms, const std::vector<std::vector<float>>& inner) {
  ModelGeometry g;
  EXPECT_EQ(allocmodelgeometry(g, 28, iss + 2, 5000), 0);
  modeltest::handlayers(g, iss + 2, static_cast<float>(iss + 30), bottoms, inner);
  return g;
}

// A window of w x h with the display tools (palette, 32 brushes and pens)
// and where the section must start: X0 = 4 character widths, Y0 = 3
// character heights, plot width W - 8 character widths.
class BlockFixture : public drawtest::DrawFixture {
 protected:
  void canvas(int w, int h) {
    cwin = makewindow(w, h);
    cdc = plat::getdc(cwin);
    ASSERT_EQ(makedisplaytools(cwin, cdc, dispset, &palette), 0);
    plat::TextMetrics tm;
    ASSERT_TRUE(plat::gettextmetrics(cdc, &tm));
    cw = tm.avecharwidth;
    ch = tm.height;
    X0 = 4 * cw;
    Y0 = 3 * ch;
    PW = w - 8 * cw;
  }

  // A fresh layer, display settings and canvas, for a row of a table of cases.
  void freshcanvas(int w, int h) {
    plat::headless::reset();
    SetUp();
    canvas(w, h);
  }

  plat::Colour at(int x, int y) { return plat::getpixel(cdc, x, y); }
  static plat::Colour black() { return tablecolour(kBlackPenIndex); }
  static plat::Colour white() { return plat::kWhite; }

  // Texts drawn on the canvas, in order.
  std::vector<plat::TranscriptEntry> drawntexts() const {
    std::vector<plat::TranscriptEntry> v;
    for (const plat::TranscriptEntry& e : plat::headless::entries(plat::EventKind::text))
      if (e.window == cwin) v.push_back(e);
    return v;
  }
  bool drew(const std::string& t) const {
    for (const plat::TranscriptEntry& e : drawntexts())
      if (e.text == t) return true;
    return false;
  }

  plat::Window cwin = nullptr;
  plat::Dc cdc = nullptr;
  int cw = 0, ch = 0, X0 = 0, Y0 = 0, PW = 0;
};

}  // namespace blocktest
