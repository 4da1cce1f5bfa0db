// Shared fixture of the block-display tests: a window of a named size with the display tools, hand-made block layouts and the scales the section must use.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/numeric.h"
#include "draw/draw.h"
#include "draw/plotblocks.h"
#include "draw_fixture.h"
#include "forward/modelgeometry.h"
#include "platform/headless/headless.h"

namespace blocktest {

// A layout written by hand: layer depths zd (nlayers + 1, zd[0] = 0) and the
// inner boundaries of every layer, as electrode numbers (general array:
// fractional) in both tables.
inline ModelGeometry handmodel(int iss, const std::vector<float>& zd, const std::vector<std::vector<float>>& inner) {
  ModelGeometry g;
  EXPECT_EQ(allocmodelgeometry(g, 28, iss + 2, 5000), 0);
  g.nlayers = static_cast<int>(inner.size());
  g.stride = iss + 2;
  for (size_t k = 0; k < zd.size(); ++k) g.zd[k] = zd[k];
  g.nblocks = 0;
  for (int k = 1; k <= g.nlayers; ++k) {
    const std::vector<float>& b = inner[static_cast<size_t>(k - 1)];
    const int nb = static_cast<int>(b.size()) + 1;
    g.nblay[static_cast<size_t>(k - 1)] = nb;
    g.nblocks += nb;
    g.xblock[cmidx(1, k, g.stride)] = -29;
    g.xblockf[cmidx(1, k, g.stride)] = -29;
    for (int j = 2; j <= nb; ++j) {
      g.xblock[cmidx(j, k, g.stride)] = static_cast<int>(b[static_cast<size_t>(j - 2)]);
      g.xblockf[cmidx(j, k, g.stride)] = b[static_cast<size_t>(j - 2)];
    }
    g.xblock[cmidx(nb + 1, k, g.stride)] = iss + 30;
    g.xblockf[cmidx(nb + 1, k, g.stride)] = static_cast<float>(iss + 30);
  }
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
