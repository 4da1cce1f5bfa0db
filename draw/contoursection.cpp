// contourxyz: one colour-contoured section of datum points in rows, with its frame, axes, title line and legend.
//
// Sections: layout of the points in pixels, texts above and below the
// section, colouring (preparation, triangles, cell pass, contour lines),
// markings and axes, the overflow and redraw.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "draw/draw.h"
#include "draw/sectionfill.h"
#include "draw/sectiontexts.h"
#include "state/mainframe.h"

using sectiontext::writetext;

namespace {

// ---- layout --------------------------------------------------------------------------

// The section in pixels, in the caller's storage carved out of the contour lists.
struct Layout {
  int n = 0;                  // points
  int nrows = 0;              // rows with their first point inside the n points
  int* x = nullptr;           // pixel x of each point
  int* y = nullptr;           // pixel y of each point (all points of a row at the row's first)
  float* v = nullptr;         // plotted value of each point
  int* rowstart = nullptr;    // 1-based first point of each row
  int* rowcount = nullptr;    // points of each row
  int* choice = nullptr;      // short-row point chosen for each pair of the long row
  float* pos = nullptr;       // irregular lines: normalised electrode positions
  float* metres = nullptr;    // irregular lines: electrode positions for the labels, metres
  bool irregular = false;
  int W = 0, H = 0;
  float xspac = 0, vscale = 0;
  int cw = 0, ch = 0;
};

// Bytes of the caller's storage that a section of n points, nrows rows and ne electrodes needs.
size_t layoutbytes(int n, int nrows, int ne) {
  const size_t ints = 3 * static_cast<size_t>(n) + 2 * static_cast<size_t>(nrows);
  const size_t floats = static_cast<size_t>(n) + 2 * static_cast<size_t>(ne);
  return 4 * (ints + floats);
}

void carve(Layout& L, void* extra, int n, int nrows, int ne) {
  int* p = static_cast<int*>(extra);
  L.x = p;
  L.y = p += n;
  L.choice = p += n;
  L.rowstart = p += n;
  L.rowcount = p += nrows;
  float* f = reinterpret_cast<float*>(p + nrows);
  L.v = f;
  L.pos = f += n;
  L.metres = f + ne;
}

// An electrode's position along an irregular line.
float linepos(const ContourSection& s, int i) { return s.mode == 3 ? s.xelec[i] : (s.xelec[i] - s.xfirst) / s.spacing; }

// The frame's width and the scales of a section. An irregular line is
// measured from its lower to its upper end (it is turned round when it runs
// backwards); during an inversion its span fills the width.
struct Scales {
  bool irregular = false;
  int W = 0;
  float xspac = 0, vscale = 0;
};
Scales sectionscales(const ContourSection& s) {
  const int ne = s.nelectrodes;
  Scales c;
  c.irregular = s.arraytype == 0 && s.xelec && ne > 1;
  c.xspac = s.xspac;
  c.W = iround(static_cast<float>(ne - 1) * s.xspac);
  if (c.irregular) {
    const float lo = std::min(linepos(s, 0), linepos(s, ne - 1)), hi = std::max(linepos(s, 0), linepos(s, ne - 1));
    c.W = iround(hi * s.xspac);
    const float span = hi - lo;
    if (s.mode != 3 && invrunning == 1 && span > 0) c.xspac = static_cast<float>(c.W) / span;
  }
  c.vscale = s.vexag > 0 && s.vexag != 1.0f ? c.xspac / s.vexag : c.xspac;
  return c;
}

// The pixel row of a row of points at that depth.
int rowy(const ContourSection& s, float vscale, float depth) {
  return iround(depth * vscale + static_cast<float>(s.top));
}

// Normalises an irregular line (reversed when it runs backwards), sets the
// width and scale, and places every point in pixels.
void place(const ContourSection& s, Layout& L) {
  const int ne = s.nelectrodes;
  const Scales c = sectionscales(s);
  L.irregular = c.irregular;
  L.xspac = c.xspac;
  L.W = c.W;
  L.vscale = c.vscale;
  if (L.irregular) {
    for (int i = 0; i < ne; ++i) {
      L.metres[i] = s.xelec[i];
      L.pos[i] = linepos(s, i);
    }
    if (L.pos[ne - 1] < L.pos[0]) {
      reversef(ne, L.pos);
      reversef(ne, L.metres);
    }
  }
  for (int k = 0; k < L.n; ++k) {
    float d = s.datx[k];
    if (L.irregular && s.model) {
      // Model points sit on the electrodes or halfway between two of them.
      d = std::clamp(d, 0.0f, static_cast<float>(ne - 1));
      const int i = static_cast<int>(d);
      d = d - static_cast<float>(i) >= 0.01f && i + 1 < ne ? (L.pos[i] + L.pos[i + 1]) * 0.5f : L.pos[i];
    }
    L.x[k] = std::clamp(iround(d * L.xspac + static_cast<float>(s.left)), s.left, s.left + L.W);
    L.v[k] = s.conductivity == 1 ? 1.0f / s.values[k] : s.values[k];
  }
  for (int r = 0; r < L.nrows; ++r) {
    const int first = L.rowstart[r] - 1;
    const int y = rowy(s, L.vscale, s.datdepth[first]);
    for (int k = first; k < first + L.rowcount[r]; ++k) L.y[k] = y;
  }
  L.H = L.y[L.n - 1] - s.top + 1;
}

// ---- texts -----------------------------------------------------------------------------

// Decimals of a legend label: none from 100 on, then more the smaller the shown value.
int legenddecimals(float level, float shown) {
  if (std::fabs(level) >= 100) return 0;
  const float a = std::fabs(shown);
  if (a == 0) return 2;
  if (a < 0.01f) return 5;
  if (a < 0.1f) return 4;
  if (a < 1) return 3;
  if (a < 10) return 2;
  return 1;
}

// The depth-axis heading and the title line above the section.
void headings(const ContourSection& s, const Layout& L, plat::Dc hdc) {
  auto heading = [&](const char* text, int y) {
    const int len = static_cast<int>(std::char_traits<char>::length(text));
    writetext(hdc, std::max(1, s.left - (len + 3) * L.cw - 3), y, text);
  };
  const int y = s.top - 2 * L.ch;
  switch (s.kind) {
    case kPseudoRows: {
      const bool na = s.labeln == 1 && s.afactor && s.afactor[L.n - 1] != 1.0f && s.arraytype >= 5 &&
                      s.arraytype <= 7;
      heading(na ? "n,a" : "n", y);
      break;
    }
    case kPseudoDepth: heading("Ps.Z", y); break;
    case kModelTitled:
      writetext(hdc, s.left, s.top - 2 * L.ch - 5, sectiontext::titleline(s.iteration, s.errvalue, s.iptype, s.abserr, true));
      heading("Depth", s.top - 2 * L.ch - L.ch / 3);
      break;
    default: heading("Depth", y); break;
  }
}

// The rows below a section H pixels high: the legend bar's top and bottom
// (labels under it), the line of the unit text and the spacing note, and
// the first free y below the texts, with or without the legend.
struct TextRows {
  int bary0 = 0, bary1 = 0, liney = 0, below = 0;
};
TextRows textrows(const ContourSection& s, int H, int ch) {
  TextRows r;
  const int cb = s.top + H + ch;
  r.bary0 = cb + 6;
  r.bary1 = s.clientwidth > 680 ? cb + 22 : cb + 16;
  r.liney = r.bary1 + 1 + ch;
  r.below = s.legend == 1 ? r.liney + ch + 1 : s.top + H + 4 + ch + 1;
  return r;
}

// The legend bar below the section title, its labels, the spacing note and
// the unit text; returns the first free y below them.
int legend(const ContourSection& s, const Layout& L, plat::Dc hdc) {
  const TextRows rows = textrows(s, L.H, L.ch);
  const bool wide = s.clientwidth > 680;
  sectiontext::LegendBar bar;
  bar.width = wide ? 30 : 25;
  bar.pitch = bar.width + 7;
  bar.y0 = rows.bary0;
  bar.y1 = rows.bary1;
  sectiontext::legendboxes(bar, s.nlevels, hdc, s.brushes, s.pens);
  sectiontext::legendlabels(bar, s.nlevels, s.levels, s.conductivity == 1 ? 1000.0f : 1.0f, &legenddecimals, hdc);

  const int liney = rows.liney;
  const std::string note = sectiontext::spacingnote(s.spacing);
  const int noteright = std::min(s.left + L.W + 2 * L.cw, s.clientwidth - L.cw / 2);
  const int notex = noteright - sectiontext::textwidth(hdc, note);
  writetext(hdc, notex, liney, note);

  const bool omega = dispset.showohm != 0 && s.conductivity != 1 && s.iptype == 0;
  std::string unit = s.unittext ? s.unittext : "";
  if (s.conductivity == 1) unit += " x 0.001";
  const int width = sectiontext::textwidth(hdc, omega ? std::string("Resistivity in O.m") : unit);
  int ux = (bar.x0 + bar.end(s.nlevels + 1) - bar.pitch + bar.width - width) / 2;
  if (ux + width > notex - 2 * L.cw) ux = notex - 2 * L.cw - width;
  ux = std::max(ux, 1);
  if (!omega) {
    writetext(hdc, ux, liney, unit);
  } else {
    sectiontext::writeohmmetre(hdc, ux, liney);
  }
  return rows.below;
}

// ---- colouring -------------------------------------------------------------------------

void penline(plat::Dc hdc, plat::Pen pen, int x1, int y1, int x2, int y2) {
  plat::selectobject(hdc, pen);
  plat::moveto(hdc, x1, y1);
  plat::lineto(hdc, x2, y2);
  plat::lineto(hdc, x2 + (x2 > x1) - (x2 < x1), y2 + (y2 > y1) - (y2 < y1));
}

// Before the triangles of the cell flood fill: the outline, and the area
// between frame and outline made different from the colour the cells fill
// (near-white in colour and grey modes; in the black-and-white modes the
// section itself is flooded and its colour becomes the fill target).
void prepareflood(const ContourSection& s, const Layout& L, plat::Dc hdc) {
  outlinesec(L.x, L.y, L.rowstart, L.nrows, L.n, 1, s.colourmode, hdc, s.pens);
  const int l = s.left, t = s.top, r = s.left + L.W, b = s.top + L.H;
  if (s.colourmode == kColourMode || s.colourmode == kGreyMode) {
    if (dispset.numcolours <= 16) return;
    plat::selectobject(hdc, s.brushes[kNearWhiteIndex]);
    const plat::Point corners[4] = {{l + 1, t + 1}, {r - 1, t + 1}, {l + 1, b - 2}, {r - 1, b - 2}};
    for (const plat::Point& p : corners) {
      if (dispset.filltype == 1) plat::floodfill(hdc, p.x, p.y, dispset.bordercol1, plat::FloodType::border);
      else plat::floodfill(hdc, p.x, p.y, dispset.blankcolour, plat::FloodType::surface);
    }
    return;
  }
  // The centre of the section: the middle point of its middle row, inside the outline.
  const int row = L.nrows / 2;
  const int k = L.rowstart[row] - 1 + L.rowcount[row] / 2;
  const int cy = L.nrows > 2 ? L.y[k] : (t + b) / 2;
  plat::selectobject(hdc, s.brushes[21]);
  plat::floodfill(hdc, L.x[k], cy, dispset.bordercol1, plat::FloodType::border);
  dispset.bordercol2 = plat::getpixel(hdc, L.x[k], cy);
}

struct Overflow {
  int capacity;
  bool operator()(const ContourLists& lists) const { return lists.full || lists.nseg > capacity; }
};

void triangle(const ContourSection& s, const Layout& L, ContourLists& lists, int a, int b, int c) {
  filltriangle(s.nlevels, s.colourmode, L.x[a], L.x[b], L.x[c], L.y[a], L.y[b], L.y[c], L.v[a], L.v[b], L.v[c],
               s.levels, lists, s.hdc, s.brushes, s.pens);
}

// Triangulates every pair of neighbouring rows: each pair of neighbouring
// points of the longer row with the nearest point of the shorter row, and the
// shorter row's points in between with the longer row's shared points.
// False when the segment list overflowed.
bool triangulate(const ContourSection& s, const Layout& L, ContourLists& lists, Overflow overflow) {
  for (int r = 0; r + 1 < L.nrows; ++r) {
    const int n1 = L.rowcount[r], n2 = L.rowcount[r + 1];
    if (n1 < 1 || n2 < 1 || (n1 < 2 && n2 < 2)) continue;
    const bool upperlong = n1 >= n2;
    const int lo = (upperlong ? L.rowstart[r] : L.rowstart[r + 1]) - 1;
    const int so = (upperlong ? L.rowstart[r + 1] : L.rowstart[r]) - 1;
    const int nl = upperlong ? n1 : n2, ns = upperlong ? n2 : n1;
    int c = 0;
    for (int p = 0; p + 1 < nl; ++p) {
      const float mid = 0.5f * static_cast<float>(L.x[lo + p] + L.x[lo + p + 1]);
      while (c + 1 < ns && std::fabs(static_cast<float>(L.x[so + c + 1]) - mid) <
                               std::fabs(static_cast<float>(L.x[so + c]) - mid))
        ++c;
      L.choice[p] = c;
      triangle(s, L, lists, lo + p, lo + p + 1, so + c);
      if (overflow(lists)) return false;
    }
    // Short-row points left between the choices join the long row's shared points.
    auto fan = [&](int from, int to, int apex) {
      for (int q = from; q < to; ++q) {
        triangle(s, L, lists, so + q, so + q + 1, lo + apex);
        if (overflow(lists)) return false;
      }
      return true;
    };
    if (!fan(0, L.choice[0], 0)) return false;
    for (int p = 1; p + 1 < nl; ++p)
      if (!fan(L.choice[p - 1], L.choice[p], p)) return false;
    if (!fan(L.choice[nl - 2], ns - 1, nl - 1)) return false;
  }
  return true;
}

// After the triangles of the cell flood fill: the cells filled, the
// surroundings made white again, and the contour lines redrawn in the
// colours of their levels unless they are to stay.
void finishflood(const ContourSection& s, const Layout& L, ContourLists& lists, plat::Dc hdc) {
  for (int k = 0; k < lists.nseg; ++k) --lists.seglevel[k];
  for (int k = 0; k < lists.ncells; ++k) --lists.cellclass[k];
  const SectionPoints pts{L.x, L.y, L.v, L.rowstart, L.nrows, L.n};
  cellpass(lists, s.nlevels, s.levels, pts, hdc, s.brushes, FillFrame{s.left, s.top, s.left + L.W, s.top + L.H});
  dispset.linemode = 1;
  outlinesec(L.x, L.y, L.rowstart, L.nrows, L.n, 1, s.colourmode, hdc, s.pens);
  const bool colour = s.colourmode == kColourMode || s.colourmode == kGreyMode;
  if (colour) {
    const int l = s.left, t = s.top, r = s.left + L.W, b = s.top + L.H;
    plat::selectobject(hdc, s.brushes[kWhitePenIndex]);
    const plat::Point corners[4] = {{l + 1, t + 1}, {r - 1, t + 1}, {l + 1, b - 2}, {r - 1, b - 2}};
    for (const plat::Point& p : corners) plat::floodfill(hdc, p.x, p.y, plat::kBlack, plat::FloodType::border);
  }
  if (s.contlines == 0) sectionfill::segmentsinclass(lists, 0, colour, hdc, s.pens);
  outlinesec(L.x, L.y, L.rowstart, L.nrows, L.n, 2, s.colourmode, hdc, s.pens);
}

// ---- markings and axes -----------------------------------------------------------------

void markings(const ContourSection& s, const Layout& L, plat::Dc hdc) {
  if (s.kind == kModelTitled && s.nline > 1 && s.linex && s.linedepth) {
    plat::selectobject(hdc, s.pens[kBlackPenIndex]);
    for (int k = 0; k < s.nline; ++k) {
      const int x = iround(L.xspac * (s.linex[k] - s.xfirst) / s.spacing) + s.left;
      const int y = iround(s.linedepth[k] / s.spacing * L.vscale) + s.top;
      if (k == 0) plat::moveto(hdc, x, y);
      else plat::lineto(hdc, x, y);
    }
  }
  if (s.markdata == 1 && s.colourmode != kBlackWhiteMode && s.colourmode != kHalftoneMode) {
    // Every row but the last; in grey mode only inside the section.
    for (int r = 0; r + 1 < L.nrows; ++r) {
      const int first = L.rowstart[r] - 1, last = first + L.rowcount[r] - 1;
      for (int k = first; k <= last; ++k) {
        const bool edge = r == 0 || k == first || k == last;
        if (s.colourmode == kColourMode || !edge) plat::setpixel(hdc, L.x[k], L.y[k], plat::kWhite);
      }
    }
  }
  const int l = s.left - 1, r = s.left + L.W + 1, t = s.top - 1, b = s.top + L.H + 1;
  if (dispset.filltype < 2) penline(hdc, s.pens[kWhitePenIndex], l, b, r, b);
  penline(hdc, s.pens[s.mode != 0 && s.colourmode == kColourMode ? 3 : kBlackPenIndex], l, t, r, t);
  penline(hdc, s.pens[kBlackPenIndex], l, t, l, b);
  penline(hdc, s.pens[kBlackPenIndex], r, t, r, b);

  sectiontext::DistanceAxis axis;
  axis.left = s.left;
  axis.top = s.top;
  axis.width = L.W;
  axis.xspac = L.xspac;
  axis.nelectrodes = s.nelectrodes;
  axis.pos = L.irregular ? L.pos : nullptr;
  axis.metres = L.irregular ? L.metres : nullptr;
  axis.xfirst = s.xfirst;
  axis.spacing = s.spacing;
  axis.cw = L.cw;
  axis.ch = L.ch;
  axis.labelgap = L.cw;
  sectiontext::distanceaxis(axis, hdc, s.pens);

  // Depth axis: a tick on both sides at every row, labels where they do not crowd.
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  int lasty = 0;
  for (int row = 0; row < L.nrows; ++row) {
    const int first = L.rowstart[row] - 1;
    const int y = L.y[first];
    penline(hdc, s.pens[kBlackPenIndex], s.left - 1, y, s.left - 2, y);
    penline(hdc, s.pens[kBlackPenIndex], r, y, r + 1, y);
    if (row > 0 && y <= lasty + L.ch + 1) continue;
    std::string label;
    char buf[48];
    if (s.kind != kPseudoRows) {
      label = sectiontext::metrelabel(s.datdepth[first] * s.spacing);
    } else if (s.labeln == 1 && s.nfactor) {
      const int last = first + L.rowcount[row] - 1;
      if (!s.afactor || std::fabs(s.afactor[L.n - 1]) <= 1) {
        std::snprintf(buf, sizeof buf, "%2d", s.nfactor[first]);
        label = buf;
      } else {
        std::snprintf(buf, sizeof buf, "%d,", s.nfactor[last]);
        label = buf + sectiontext::metrelabel(s.afactor[last] * s.spacing);
      }
    } else {
      std::snprintf(buf, sizeof buf, "%2d", row + 1);
      label = buf;
    }
    writetext(hdc, s.left - L.cw * static_cast<int>(label.size()) - 8, y - L.ch / 2, label);
    lasty = y;
  }
  penline(hdc, s.pens[kBlackPenIndex], l, t, l, b);
  penline(hdc, s.pens[kBlackPenIndex], r, t, r, b);
  writetext(hdc, s.left + 4, s.top + L.H + 4, s.title ? s.title : "");
}

// One drawing of the whole section; false when the segment list overflowed.
bool drawsection(const ContourSection& s, const Layout& L, ContourLists& lists, Overflow overflow, int* nexty) {
  plat::Dc hdc = s.hdc;
  const bool flood = dispset.filltype < 2;
  dispset.linemode = s.colourmode == kBlackWhiteMode || s.colourmode == kHalftoneMode ? 2 : 1;
  dispset.linecolour = plat::kBlack;
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  plat::selectobject(hdc, s.brushes[kBlackPenIndex]);
  if (flood) {
    const int l = s.left - 1, r = s.left + L.W + 1, t = s.top - 1, b = s.top + L.H + 1;
    drawline(l, t, r, t, hdc);
    drawline(r, t, r, b, hdc);
    drawline(r, b, l, b, hdc);
    drawline(l, b, l, t, hdc);
  }
  headings(s, L, hdc);
  int below = textrows(s, L.H, L.ch).below;
  if (s.legend == 1) below = legend(s, L, hdc);
  if (nexty) *nexty = below;

  if (flood) prepareflood(s, L, hdc);
  lists.nseg = lists.ncells = 0;
  lists.full = false;
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  if (!triangulate(s, L, lists, overflow)) return false;
  if (flood) {
    finishflood(s, L, lists, hdc);
  } else if (s.contlines == 1 && (s.colourmode == kColourMode || s.colourmode == kGreyMode)) {
    dispset.linemode = 1;
    plat::selectobject(hdc, s.pens[kBlackPenIndex]);
    for (int k = 0; k < lists.nseg; ++k)
      drawline(lists.segx1[k], lists.segy1[k], lists.segx2[k], lists.segy2[k], hdc);
  }
  markings(s, L, hdc);
  return true;
}

// The points and rows a section draws: the rows whose points lie within the
// data (a row cut by the count is shortened). False when there is nothing to
// draw.
bool drawnrows(const ContourSection& s, int* points, int* rows) {
  if (!s.datx || !s.datdepth || !s.values || !s.rowcount || !s.hdc || !s.brushes || !s.pens) return false;
  int n = std::max(s.ndata, 0);
  int nrows = 0, total = 0;
  for (int r = 0; r < s.nrows && total < n; ++r, ++nrows) total += std::max(s.rowcount[r], 0);
  n = std::min(n, total);
  *points = n;
  *rows = nrows;
  return n >= 1 && nrows >= 1 && s.nelectrodes >= 1 && s.levels && s.nlevels >= 0 && s.nlevels <= kMaxLevels;
}

}  // namespace

int contourxyzbottom(const ContourSection& s) {
  int n = 0, nrows = 0;
  if (!drawnrows(s, &n, &nrows)) return s.top;
  // The first point of the last row, whose depth is the section's height.
  int last = 0;
  for (int r = 0; r + 1 < nrows; ++r) last += std::min(std::max(s.rowcount[r], 0), n - last);
  const int H = rowy(s, sectionscales(s).vscale, s.datdepth[last]) - s.top + 1;
  plat::TextMetrics tm;
  plat::gettextmetrics(s.hdc, &tm);
  return textrows(s, H, tm.height).below;
}

int contourxyz(const ContourSection& s, int* nexty) {
  if (nexty) *nexty = s.top;
  int n = 0, nrows = 0;
  if (!drawnrows(s, &n, &nrows)) return kSectionDrawn;

  const int savedfill = dispset.filltype;
  int savedpolyfill = 0;
  if (dispset.filltype == 2 && s.colourmode == kBlackWhiteMode) dispset.filltype = 1;
  else if (dispset.filltype == 2) savedpolyfill = plat::setpolyfillmode(s.hdc, plat::kWinding);

  // One allocation: segments with room beyond the capacity for the last
  // triangle, the cells of the flood fill, and the pixel layout.
  // Counted in 64 bits: a count the lists cannot index is storage that cannot be had.
  const int64_t capacity64 = std::max<int64_t>(5000, (n > 3000 ? 9 : 18) * int64_t{n} + 1000);
  const bool countable = 4 * (capacity64 + 300) <= std::numeric_limits<int>::max();
  const int capacity = countable ? static_cast<int>(capacity64) : 0;
  const int segroom = capacity + 300;
  const int cellroom = dispset.filltype < 2 ? 4 * segroom : 0;
  ContourLists lists;
  int status = kSectionNoStorage;
  if (countable && lists.allocate(segroom, cellroom, layoutbytes(n, nrows, s.nelectrodes))) {
    Layout L;
    L.n = n;
    L.nrows = nrows;
    carve(L, lists.extra, n, nrows, s.nelectrodes);
    int start = 1;
    for (int r = 0; r < nrows; ++r) {
      L.rowstart[r] = start;
      L.rowcount[r] = std::min(std::max(s.rowcount[r], 0), n - (start - 1));
      start += L.rowcount[r];
    }
    place(s, L);
    plat::TextMetrics tm;
    plat::gettextmetrics(s.hdc, &tm);
    L.cw = tm.avecharwidth;
    L.ch = tm.height;
    status = kSectionAbandoned;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (drawsection(s, L, lists, Overflow{capacity}, nexty)) {
        status = kSectionDrawn;
        break;
      }
      if (attempt == 0) {
        const bool bw = s.colourmode == kBlackWhiteMode || s.colourmode == kHalftoneMode;
        sectionfill::overflowlevels(L.n, L.v, s.nlevels, s.levels, bw, s.hwnd);
        if (s.hwnd) clearpaint(s.hwnd);
      }
    }
  }
  if (savedpolyfill) plat::setpolyfillmode(s.hdc, savedpolyfill);
  dispset.filltype = savedfill;
  return status;
}
