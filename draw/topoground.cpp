// The ground of a section with topography: the water body over it, the ground line through the electrodes with its ticks, and the electrode labels.
#include <algorithm>
#include <cstdio>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "draw/topolayout.h"

namespace topo {

namespace {

constexpr plat::Colour kWaterBlue = 0xFF0000;
constexpr int kWaterBrush = 3;

void tick(plat::Dc hdc, int x, int y, int len) { drawline(x, y, x, y - len, hdc); }

// The water between the water level and the ground, interval by interval
// from right to left: whole quadrilaterals where both electrodes lie below
// the level, a triangle where the level crosses the ground.
void waterbelowlevel(const TopoSection& s, const Layout& l) {
  const int yw = s.top + iround((-s.unitspac * s.wlevel - l.dmin) * l.sz);
  plat::selectobject(s.hdc, s.brushes[kWaterBrush]);
  plat::selectobject(s.hdc, s.pens[kWaterBrush]);
  for (int i = s.nelec - 1; i >= 1; --i) {
    const int xa = l.ex[i - 1], ya = l.ey[i - 1], xb = l.ex[i], yb = l.ey[i];
    const bool wa = ya > yw, wb = yb > yw;
    if (wa && wb) {
      const plat::Point q[4] = {{xa, ya}, {xb, yb}, {xb, yw}, {xa, yw}};
      plat::polygon(s.hdc, q, 4);
    } else if (wa != wb) {
      const int xc = xa + iround(static_cast<float>(xb - xa) * static_cast<float>(yw - ya) / static_cast<float>(yb - ya));
      const int xw = wa ? xa : xb, yg = wa ? ya : yb;
      const plat::Point t[3] = {{xw, yg}, {xc, yw}, {xw, yw}};
      plat::polygon(s.hdc, t, 3);
    }
  }
}

// The band above the electrodes, from a little below the title lines down
// to the ground, filled up to the ground line; its box lines are erased again.
void waterabove(const TopoSection& s, const Layout& l) {
  const int n = s.nelec;
  const int x0 = l.ex[0] - 1, x1 = l.ex[n - 1] + 1, ytop = s.top - l.ch - 10;
  plat::selectobject(s.hdc, s.pens[kBlackPenIndex]);
  drawline(x0, ytop, x1, ytop, s.hdc);
  drawline(x0, ytop, x0, l.ey[0], s.hdc);
  drawline(x1, ytop, x1, l.ey[n - 1], s.hdc);
  plat::selectobject(s.hdc, s.brushes[l.waterbrush]);
  plat::floodfill(s.hdc, (x0 + x1) / 2, ytop + 1, plat::kBlack, plat::FloodType::border);
  plat::selectobject(s.hdc, s.pens[kWhitePenIndex]);
  drawline(x0, ytop, x1, ytop, s.hdc);
  drawline(x0, ytop, x0, l.ey[0], s.hdc);
  drawline(x1, ytop, x1, l.ey[n - 1], s.hdc);
  plat::selectobject(s.hdc, s.pens[kBlackPenIndex]);
}

// Whether electrode k (0-based) of n carries a label.
bool labelled(int k, int n) {
  if (k % 4 != 0) return false;
  if (n <= 31) return true;
  if (n <= 50) return k % 8 == 0;
  if (n <= 500) return k % 16 == 0;
  if (n <= 1000) return k % 32 == 0;
  return k % 64 == 0;
}

// x of the label of width w of electrode k (0-based) of n in a block
// section: centred, then half a character to the left, except where one of
// the inner electrodes 1 .. n - 3 lies higher than the electrode two places
// to its right (its label stays centred above the rise).
int blocklabelx(const Layout& l, int k, int n, int w) {
  const int centred = l.ex[k] - w / 2;
  const bool rise = k >= 1 && k <= n - 3 && l.ey[k] < l.ey[k + 2];
  return rise ? centred : centred - l.cw / 2;
}

}  // namespace

void drawground(const TopoSection& s, const Layout& l) {
  const int n = s.nelec;
  if (n < 1) return;
  plat::Dc hdc = s.hdc;
  const bool water = s.wkflag != 0 && s.colourmode == kColourMode;
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  if (water) {
    for (int k = n - 1; k >= 1; --k) drawline(l.ex[k], l.ey[k], l.ex[k - 1], l.ey[k - 1], hdc);
    for (int k = n - 1; k >= 0; --k)
      if (k == n - 1 || l.xscale > 2.0f) tick(hdc, l.ex[k], l.ey[k], 2);
    if ((n - 1) % 8 == 0) tick(hdc, l.ex[n - 1], l.ey[n - 1], 5);
    tick(hdc, l.ex[0], l.ey[0], 5);
    if (s.wsurface == 1) waterbelowlevel(s, l);
    else waterabove(s, l);
    plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  }

  // The ground line, thinned on dense lines to every fourth electrode.
  tick(hdc, l.ex[n - 1], l.ey[n - 1], 2);
  if ((n - 1) % 8 == 0) tick(hdc, l.ex[n - 1], l.ey[n - 1], 5);
  int px = l.ex[n - 1], py = l.ey[n - 1];
  for (int k = n - 2; k >= 0; --k) {
    if (l.groundticks == 1 || k % 4 == 0 || l.width >= 2 * n || l.xscale > 2.0f) {
      drawline(px, py, l.ex[k], l.ey[k], hdc);
      tick(hdc, l.ex[k], l.ey[k], 2);
      px = l.ex[k];
      py = l.ey[k];
    }
  }
  tick(hdc, l.ex[0], l.ey[0], 5);

  // Labels from right to left, 1.5 character heights above the highest of
  // the electrode and its neighbours; one that would reach the label to its
  // right is left out.
  if (water) {
    plat::setbkmode(hdc, s.wsurface == 1 ? plat::kTransparent : plat::kOpaque);
    if (s.wsurface != 1) {
      plat::settextcolor(hdc, plat::kWhite);
      plat::setbkcolor(hdc, kWaterBlue);
    }
  }
  int nextleft = 1 << 30;
  char buf[64];
  for (int k = n - 1; k >= 0; --k) {
    if (!labelled(k, n)) continue;
    tick(hdc, l.ex[k], l.ey[k], 5);
    const float x = s.scalefit == 0 && s.xlabel ? s.xlabel[k] : s.xfirst + static_cast<float>(k) * s.unitspac;
    numlabel(buf, x, x < 100.0f ? 1 : 0);
    const int w = plat::gettextextent(hdc, buf).cx;
    const int high = std::min({l.ey[k], l.ey[std::max(k - 1, 0)], l.ey[std::min(k + 1, n - 1)]});
    const int tx = l.blockrules == 1 ? blocklabelx(l, k, n, w) : k == 0 ? s.left - l.cw + 2 : l.ex[k] - w / 2;
    if (tx + w >= nextleft) continue;
    plat::textout(hdc, tx, high - (3 * l.ch) / 2, buf);
    nextleft = tx;
  }
  plat::setbkmode(hdc, plat::kOpaque);
  plat::setbkcolor(hdc, plat::kWhite);
  plat::settextcolor(hdc, plat::kBlack);

  if (traceflag == 1) {
    tracelogf(traceflag, "contourxyzt\nPlot of topo\n%3d  %8.2f  %8.2f\n", n, s.xelec[n - 1], s.zelec[n - 1]);
    for (int k = 0; k < n; ++k) tracelogf(traceflag, "%3d  %8.2f  %8.2f\n", k + 1, s.xelec[k], s.zelec[k]);
  }
}

}  // namespace topo
