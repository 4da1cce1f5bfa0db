// plotbhsec and plotsectionsbor4: sections of quadrilateral blocks (cross-borehole and cylinder models) with their axes and colour bar.
//
// Sections: 1 layout of the blocks in pixels, 2 blocks, electrodes and frame,
// 3 colour bar, 4 axes and texts, 5 the two routines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "draw/sectiontexts.h"
#include "state/mainframe.h"

using sectiontext::writetext;

namespace {

// ---- 1. layout -------------------------------------------------------------------------------

// Corners of a block by their place; blocks of two corners hold the top-left
// and the bottom-right one, the other two are made from them.
enum Place { kTopLeft, kBottomLeft, kBottomRight, kTopRight };

struct Layout {
  const QuadSection& s;
  const BoreholeSection* bor;  // null for plotbhsec
  plat::Dc hdc;
  int cw = 0, ch = 0, W = 0, H = 0;
  int left = 0, top = 0;
  float F = 1, E = 1;   // pixels per unit across and downward
  int G = 0, D = 0;     // section width and depth, pixels
  int c = 4;            // corners per block
  int nb = 0, ne = 0;
  int* px = nullptr;    // corner pixels, c per block
  int* py = nullptr;
  float* v = nullptr;   // value coloured, per block
  int* ex = nullptr;    // surface electrodes in pixels
  int* ey = nullptr;
  float* metres = nullptr;  // label of each surface electrode, metres

  Layout(const QuadSection& sec, const BoreholeSection* b) : s(sec), bor(b), hdc(sec.hdc) {}

  int corner(int block, Place p, bool wantx) const {
    const int* a = wantx ? px : py;
    const int base = c * block;
    if (c == 2) {
      const bool second = wantx ? (p == kBottomRight || p == kTopRight) : (p == kBottomLeft || p == kBottomRight);
      return a[base + (second ? 1 : 0)];
    }
    return a[base + std::min(static_cast<int>(p), c - 1)];
  }
  plat::Point at(int block, Place p) const { return {corner(block, p, true), corner(block, p, false)}; }
  float cornerz(int block, Place p) const {
    const int base = c * block;
    if (c == 2) return s.cornerz[base + (p == kBottomLeft || p == kBottomRight ? 1 : 0)];
    return s.cornerz[base + std::min(static_cast<int>(p), c - 1)];
  }
  int cx(float x) const { return iround(static_cast<float>(left) + F * x); }
  int cy(float z) const { return iround(static_cast<float>(top) + E * z); }
};

void line(plat::Dc hdc, plat::Point a, plat::Point b) {
  plat::moveto(hdc, a.x, a.y);
  plat::lineto(hdc, b.x, b.y);
}

// The layers' first and last blocks (0-based), within the blocks there are.
struct LayerBlocks {
  int first, last;
};
LayerBlocks layerblocks(const Layout& L, int layer) {
  int first = 0;
  for (int k = 0; k < layer; ++k) first += std::max(L.s.blocksperlayer[k], 0);
  const int last = first + std::max(L.s.blocksperlayer[layer], 0) - 1;
  return {first, std::min(last, L.nb - 1)};
}

// ---- 2. blocks, electrodes and frame ---------------------------------------------------------

void drawblocks(const Layout& L) {
  const QuadSection& s = L.s;
  const plat::Pen black = s.pens[kBlackPenIndex];
  for (int k = 0; k < L.nb; ++k) {
    if (s.outline != 0) {
      // Outlines only: the edges round the corners; a rectangle given by two
      // corners gets its four edges too.
      plat::selectobject(L.hdc, black);
      const int n = L.c == 2 ? 4 : L.c;
      for (int j = 0; j < n; ++j) {
        const Place a = static_cast<Place>(j), b = static_cast<Place>((j + 1) % n);
        if (L.c == 2 || L.c == 4) {
          drawline(L.corner(k, a, true), L.corner(k, a, false), L.corner(k, b, true), L.corner(k, b, false), L.hdc);
        } else {
          const int i = L.c * k + j, i2 = L.c * k + (j + 1) % n;
          drawline(L.px[i], L.py[i], L.px[i2], L.py[i2], L.hdc);
        }
      }
      continue;
    }
    const int cls = std::min(colourclass(s.nlevels, s.levels, L.v[k]), kToolCount - 1);
    plat::selectobject(L.hdc, s.brushes[cls]);
    plat::selectobject(L.hdc, dispset.colourmode == kBlackWhiteMode ? black : s.pens[cls]);
    const int base = L.c * k;
    if (L.c == 2) {
      plat::rectangle(L.hdc, std::min(L.px[base], L.px[base + 1]), std::min(L.py[base], L.py[base + 1]),
                      std::max(L.px[base], L.px[base + 1]), std::max(L.py[base], L.py[base + 1]));
    } else {
      plat::Point pts[8];
      const int n = std::min(L.c, 8);
      for (int j = 0; j < n; ++j) pts[j] = {L.px[base + j], L.py[base + j]};
      plat::polygon(L.hdc, pts, n);
    }
  }
  plat::selectobject(L.hdc, s.brushes[kBlackPenIndex]);
  plat::selectobject(L.hdc, black);
}

void circle(plat::Dc hdc, int x, int y) { plat::ellipse(hdc, x - 2, y - 2, x + 2, y + 2); }

// Electrode circles (none in black and white): the three sets placed like
// the corners, or for a cross-borehole section the surface electrodes at
// their height and the borehole electrodes below their head electrodes.
void drawelectrodes(const Layout& L) {
  if (dispset.colourmode == kBlackWhiteMode) return;
  const QuadSection& s = L.s;
  if (!L.bor) {
    for (const PointSet& set : s.electrodes) {
      if (!set.x || !set.z) continue;
      for (int i = 0; i < set.n; ++i) circle(L.hdc, L.cx(set.x[i]), L.cy(set.z[i]));
    }
    return;
  }
  for (int i = 0; i < L.ne; ++i) circle(L.hdc, L.ex[i], L.ey[i]);
  const BoreholeSection& b = *L.bor;
  if (!b.perborehole || !b.headelectrode || !b.boreholez || !(b.topography ? b.boreholextopo : b.boreholex)) return;
  const float* bx = b.topography ? b.boreholextopo : b.boreholex;
  int first = 0;
  for (int h = 0; h < b.nboreholes; ++h) {
    const int n = std::max(b.perborehole[h], 0);
    tracelogf(traceflag, "Borehole %d\n", h + 1);
    const int head = b.headelectrode[h];
    // A head electrode that is not on the line leaves its borehole undrawn.
    if (head >= 1 && head <= L.ne) {
      const float zs = s.electrodes[0].z[head - 1];
      for (int i = first; i < first + n; ++i) circle(L.hdc, L.cx(bx[i]), L.cy(b.boreholez[i] - zs));
    }
    first += n;
  }
}

void drawregions(const Layout& L) {
  const BoreholeSection& b = *L.bor;
  if (b.nregions <= 0 || !b.regioncorners || !b.regionx || !b.regionz) return;
  plat::selectobject(L.hdc, L.s.pens[17]);
  const float sp = L.s.spacing != 0 ? L.s.spacing : 1;
  auto point = [&](int i) {
    return plat::Point{L.left + iround(L.F * (b.regionx[i] - L.s.xfirst) / sp), L.top + iround(L.E * b.regionz[i] / sp)};
  };
  int first = 0;
  for (int r = 0; r < b.nregions; ++r) {
    const int n = std::max(b.regioncorners[r], 0);
    for (int j = 0; j < n; ++j) line(L.hdc, point(first + j), point(first + (j + 1) % n));
    first += n;
  }
}

// The frame: top edge and sides down to the deepest corner, no bottom edge;
// with topography the ground through the surface electrodes, the sides along
// the outer blocks and the bottom of the last layer.
void drawframe(const Layout& L) {
  const QuadSection& s = L.s;
  plat::selectobject(L.hdc, s.brushes[kWhitePenIndex]);
  plat::selectobject(L.hdc, s.pens[kBlackPenIndex]);
  const bool topo = L.bor && L.bor->topography == 1 && s.nlayers > 0;
  auto topedge = [&] {
    if (!topo) return line(L.hdc, {L.left, L.top}, {L.left + L.G, L.top});
    for (int i = 0; i + 1 < L.ne; ++i) line(L.hdc, {L.ex[i], L.ey[i]}, {L.ex[i + 1], L.ey[i + 1]});
  };
  topedge();
  if (topo) {
    const LayerBlocks firstlayer = layerblocks(L, 0), lastlayer = layerblocks(L, s.nlayers - 1);
    if (firstlayer.last >= firstlayer.first && lastlayer.last >= lastlayer.first) {
      line(L.hdc, L.at(firstlayer.first, kTopLeft), L.at(lastlayer.first, kBottomLeft));
      line(L.hdc, L.at(firstlayer.last, kTopRight), L.at(lastlayer.last, kBottomRight));
      line(L.hdc, L.at(lastlayer.first, kBottomLeft), L.at(lastlayer.last, kBottomRight));
    }
  } else {
    line(L.hdc, {L.left, L.top}, {L.left, L.top + L.D});
    line(L.hdc, {L.left + L.G, L.top}, {L.left + L.G, L.top + L.D});
  }
  if (s.topline == 1) {
    plat::selectobject(L.hdc, s.pens[28]);
    topedge();
    plat::selectobject(L.hdc, s.pens[kBlackPenIndex]);
  }
  writetext(L.hdc, L.left + 4, L.top + L.D + 1, s.caption ? s.caption : "");
}

// ---- 3. colour bar ---------------------------------------------------------------------------

int bardecimals(float level, float shown, bool conductivity) {
  (void)level;
  const float a = std::fabs(shown);
  if (a >= 100) return 0;
  if (!conductivity) return a < 10 ? 2 : 1;
  if (a < 0.01f) return 5;
  if (a < 0.1f) return 4;
  if (a < 1) return 3;
  if (a < 10) return 2;
  return 1;
}
int resistivitydecimals(float level, float shown) { return bardecimals(level, shown, false); }
int conductivitydecimals(float level, float shown) { return bardecimals(level, shown, true); }

// m + 1 boxes with every second level under them, the unit text and the
// spacing note; returns the first free y below them.
int colourbar(const Layout& L) {
  const QuadSection& s = L.s;
  const int m = s.nlevels;
  const bool tall = L.H > 780;
  sectiontext::LegendBar bar;
  bar.x0 = s.centring == kBarTwoRows ? L.left : s.centring == kBarCentred ? (L.W - 32 * m - 32) / 2 : 24;
  bar.y0 = L.top + L.D + L.ch + 3;
  bar.y1 = L.top + L.D + L.ch + (tall ? 21 : 15);
  const float scale = s.conductivity == 1 ? 1000.0f : 1.0f;
  auto decimals = s.conductivity == 1 ? &conductivitydecimals : &resistivitydecimals;
  int widest = m + 1;
  sectiontext::LegendBar last = bar;
  if (s.centring == kBarTwoRows && m / 2 >= 1) {
    // The first m / 2 boxes, the rest a text line lower from the same edge.
    bar.last = m / 2 - 1;
    last.first = m / 2;
    last.y0 = bar.y1 + L.ch + 4;
    last.y1 = bar.y1 + L.ch + (tall ? 22 : 14);
    widest = m + 1 - m / 2;
    sectiontext::legendboxes(bar, m, L.hdc, s.brushes, s.pens);
    sectiontext::legendlabels(bar, m, s.levels, scale, decimals, L.hdc);
  }
  sectiontext::legendboxes(last, m, L.hdc, s.brushes, s.pens);
  sectiontext::legendlabels(last, m, s.levels, scale, decimals, L.hdc);

  const int start = bar.x0, end = bar.x0 + 32 * widest - 7;
  const int uy = last.y1 + 1 + L.ch;
  if (dispset.showohm == 0 || s.conductivity == 1 || s.plainerror == 1) {
    const std::string unit = s.unittext ? s.unittext : "";
    writetext(L.hdc, (end + start - L.cw * static_cast<int>(unit.size())) / 2, uy, unit);
  } else {
    const int len = static_cast<int>(std::string("Resistivity in O.m").size());
    sectiontext::writeohmmetre(L.hdc, (end + start - L.cw * len) / 2, uy);
  }
  const std::string note = sectiontext::spacingnote(s.spacing);
  const int ny = uy + L.ch;
  const int nx = s.centring == kBarTwoRows ? L.left + L.cw : (L.W - sectiontext::textwidth(L.hdc, note) - L.cw) / 2;
  writetext(L.hdc, nx, ny, note);
  return ny + L.ch + 1;
}

// ---- 4. axes and texts -----------------------------------------------------------------------

int distancedecimals(float metres) { return metres >= 100 ? 1 : 2; }

int distancestep(int n) {
  if (n <= 31) return 4;
  if (n <= 50) return 8;
  return 16;
}

void distanceaxis(const Layout& L) {
  const QuadSection& s = L.s;
  sectiontext::DistanceAxis a;
  a.left = L.left;
  a.top = L.top;
  a.width = L.G;
  a.xspac = L.F;
  a.nelectrodes = L.ne;
  a.pos = s.electrodes[0].x;
  a.metres = L.metres;
  a.cw = L.cw;
  a.ch = L.ch;
  a.labelgap = 4;
  a.everytick = true;
  a.step = distancestep(L.ne);
  a.decimals = &distancedecimals;
  if (L.bor && L.bor->topography == 1) a.ticktop = L.ey;
  sectiontext::distanceaxis(a, L.hdc, s.pens);
}

void iterationline(const Layout& L) {
  const QuadSection& s = L.s;
  const bool abs = L.bor ? (abserror != 0 || s.abserr == 1) : s.abserr == 1;
  char buf[128];
  std::snprintf(buf, sizeof buf, abs ? "Iteration %d Abs. error = %3.1f" : "Iteration %d RMS error = %3.1f",
                s.iteration, static_cast<double>(s.rms));
  std::string text = buf;
  if (s.plainerror != 1) text += " %";
  writetext(L.hdc, L.left, L.top - 2 * L.ch - 6, text);
}

std::string depthlabel(float depth) {
  const float a = std::fabs(depth);
  char buf[32];
  numlabel(buf, depth, a >= 1000 ? 0 : a >= 100 ? 1 : 2);
  return buf;
}

// The depth of each layer's top at both sides, the first always labelled and
// the next ones where they leave room for a text line.
void depthaxes(const Layout& L) {
  const QuadSection& s = L.s;
  const bool topo = L.bor && L.bor->topography == 1;
  const std::string head = topo ? "Elevation" : "Depth";
  writetext(L.hdc, std::max(1, L.left - L.cw * (static_cast<int>(head.size()) + 1) - 3), L.top - 2 * L.ch, head);
  plat::selectobject(L.hdc, s.pens[kBlackPenIndex]);
  const float zref = L.bor ? L.bor->zref : 0;
  int lastleft = 0, lastright = 0;
  for (int k = 0; s.blocksperlayer && k < s.nlayers; ++k) {
    const LayerBlocks b = layerblocks(L, k);
    if (b.first >= L.nb || b.last < b.first) break;
    for (const bool right : {false, true}) {
      const int block = right ? b.last : b.first;
      const Place p = right ? kTopRight : kTopLeft;
      const int y = L.corner(block, p, false);
      const int x0 = right ? L.left + L.G + 1 : L.left - 1;
      line(L.hdc, {x0, y}, {right ? x0 + 3 : x0 - 3, y});
      int& last = right ? lastright : lastleft;
      if (k > 0 && y <= last + L.ch + 1) continue;
      // With topography the label is an elevation: the depth with its sign turned.
      const float z = L.cornerz(block, p);
      const float depth = topo ? s.spacing * (zref - z) : s.spacing * (z - zref);
      const std::string label = depthlabel(depth);
      const int lx = right ? L.left + L.G + 7 : L.left - L.cw * static_cast<int>(label.size()) - 8;
      writetext(L.hdc, lx, y - L.ch / 2, label);
      last = y;
    }
  }
}

// ---- 5. the two routines ---------------------------------------------------------------------

int drawquad(const QuadSection& s, const BoreholeSection* bor, int* nexty) {
  if (nexty) *nexty = s.top;
  const PointSet& surface = s.electrodes[0];
  const int nb = s.nblocks, ne = surface.n, c = s.corners;
  // A results file may give no surface electrodes or no blocks: there is
  // then no section width and nothing to draw.
  if (nb < 1 || ne < 1 || !surface.x || !surface.z || c < 2 || c > 8 || !s.cornerx || !s.cornerz || !s.values ||
      s.nlevels < 0 || s.nlevels > kMaxLevels || (s.nlevels > 0 && !s.levels) || !s.hdc || !s.brushes || !s.pens ||
      (s.nlayers > 0 && !s.blocksperlayer))
    return kSectionDrawn;
  if (bor) tracelogf(traceflag, "memory allocation\n");
  const size_t words = (2 * static_cast<size_t>(nb) * static_cast<size_t>(c) + static_cast<size_t>(nb) +
                        3 * static_cast<size_t>(ne) + 1) / 2 + 1;
  plat::WorkBuffer<uint64_t> storage(words);
  if (!storage.ok()) return kSectionNoStorage;

  Layout L(s, bor);
  L.nb = nb;
  L.ne = ne;
  L.c = c;
  L.px = reinterpret_cast<int*>(storage.data());
  L.py = L.px + nb * c;
  L.ex = L.py + nb * c;
  L.ey = L.ex + ne;
  L.v = reinterpret_cast<float*>(L.ey + ne);
  L.metres = L.v + nb;
  plat::Dc hdc = s.hdc;

  if (dispset.textfont) plat::selectobject(hdc, dispset.textfont);
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  L.cw = tm.avecharwidth;
  L.ch = tm.height;
  plat::Rect client;
  if (s.hwnd) plat::getclientrect(s.hwnd, &client);
  L.W = client.width();
  L.H = client.height();
  const std::string title = s.title ? s.title : "";
  writetext(hdc, (L.W - L.cw * static_cast<int>(title.size())) / 2, 2, title);
  const int fillmode = plat::setpolyfillmode(hdc, plat::kWinding);
  if (bor) tracelogf(traceflag, "plotsectionsbor4 1\n");

  for (int k = 0; k < nb; ++k) L.v[k] = s.conductivity == 1 ? 1.0f / s.values[k] : s.values[k];
  L.F = s.scale;
  L.E = s.vexag > 0 && s.vexag != 1.0f ? s.scale / s.vexag : s.scale;
  L.G = iround((surface.x[ne - 1] - surface.x[0]) * L.F);
  L.left = s.centring == kBarCentred ? (L.W - L.G) / 2 : s.left;
  L.top = s.top - L.ch / 2;
  if (bor) tracelogf(traceflag, "plotsectionsbor4 2\n");

  if (bor) tracelogf(traceflag, "plotsectionsbor4 3\nx and y coordinates\n");
  int deepest = L.top;
  for (int i = 0; i < nb * c; ++i) {
    L.px[i] = L.cx(s.cornerx[i]);
    L.py[i] = L.cy(s.cornerz[i]);
    deepest = std::max(deepest, L.py[i]);
    if (bor)
      tracelogf(traceflag, "%8.2f %8.2f %4d %4d\n", static_cast<double>(s.cornerx[i]),
                static_cast<double>(s.cornerz[i]), L.px[i], L.py[i]);
  }
  L.D = deepest - L.top + 1;
  if (bor) tracelogf(traceflag, "Surface electrodes\n");
  for (int i = 0; i < ne; ++i) {
    L.ex[i] = L.cx(surface.x[i]);
    // The cross-borehole surface electrodes stand at their height above the top.
    L.ey[i] = bor ? L.top - iround(surface.z[i] * L.E) : L.cy(surface.z[i]);
    const float lx = bor && bor->labelx ? bor->labelx[i] : surface.x[i];
    L.metres[i] = s.xfirst + s.spacing * lx;
    if (bor)
      tracelogf(traceflag, "%2d %8.2f %8.2f %4d %4d\n", i + 1, static_cast<double>(surface.x[i]),
                static_cast<double>(surface.z[i]), L.ex[i], L.ey[i]);
  }

  drawblocks(L);
  if (bor) {
    tracelogf(traceflag, "plotsectionsbor4 4\n");
    drawregions(L);
  }
  drawelectrodes(L);
  if (bor) tracelogf(traceflag, "plotsectionsbor4 5\n");
  drawframe(L);

  int below = L.top + L.D + 1 + L.ch + 1;
  if (s.outline == 0 && s.colourbar == 1) below = colourbar(L);
  if (nexty) *nexty = below;
  if (bor) tracelogf(traceflag, "plotsectionsbor4 6\n");

  distanceaxis(L);
  if (s.outline == 0) iterationline(L);
  if (bor) tracelogf(traceflag, "plotsectionsbor4 7\n");
  depthaxes(L);
  if (fillmode) plat::setpolyfillmode(hdc, fillmode);
  if (bor) tracelogf(traceflag, "plotsectionsbor4 8\n");
  return kSectionDrawn;
}

}  // namespace

int plotbhsec(const QuadSection& s, int* nexty) { return drawquad(s, nullptr, nexty); }

int plotsectionsbor4(const BoreholeSection& s, int* nexty) {
  tracelogf(traceflag, "start within plotsectionsbor4\n");
  return drawquad(s.section, &s, nexty);
}
