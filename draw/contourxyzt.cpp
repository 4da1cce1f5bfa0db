// Contoured model section with topography: set-up and scales, the fill of the triangles between the layer rows with its overflow rule, contour lines, and the order in which the parts are drawn.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "draw/sectionfill.h"
#include "draw/topolayout.h"

namespace {

using topo::Layout;

constexpr int kWhiteBrush = 25;    // restores the white outside the section
constexpr int kSectionBrush = 21;  // prefill of the black-and-white and halftone sections

// Cell-list capacity of a section of n points.
int cellcapacity(int n) {
  const int64_t c = n > 3000 ? 9 * int64_t{n} + 1000 : 18 * int64_t{n} + 1000;
  return static_cast<int>(std::clamp<int64_t>(c, 5000, INT32_MAX - 300));
}

// The four inner corners of the section rectangle.
void innercorners(const TopoSection& s, const Layout& l, plat::Point c[4]) {
  c[0] = {s.left + 1, s.top + 1};
  c[1] = {s.left + l.width - 1, s.top + 1};
  c[2] = {s.left + 1, s.top + l.height - 2};
  c[3] = {s.left + l.width - 1, s.top + l.height - 2};
}

void frame(const TopoSection& s, const Layout& l, int pen) {
  plat::selectobject(s.hdc, s.pens[pen]);
  const int x0 = s.left - 6, y0 = s.top - 6, x1 = s.left + l.width + 6, y1 = s.top + l.height + 6;
  drawline(x0, y0, x1, y0, s.hdc);
  drawline(x1, y0, x1, y1, s.hdc);
  drawline(x1, y1, x0, y1, s.hdc);
  drawline(x0, y1, x0, y0, s.hdc);
}

// The work storage of one call, taken before anything is drawn.
struct Work {
  plat::WorkBuffer<float> values, fx;
  plat::WorkBuffer<int> px, py, rowstart, ex, ey;
  ContourLists lists;
  int cap = 0;

  bool allocate(const TopoSection& s) {
    const auto np = static_cast<size_t>(s.npoints), ne = static_cast<size_t>(s.nelec);
    cap = cellcapacity(s.npoints);
    return values.allocate(np) && fx.allocate(np) && px.allocate(np) && py.allocate(np) &&
           rowstart.allocate(static_cast<size_t>(s.nlayers)) && ex.allocate(ne) && ey.allocate(ne) &&
           lists.allocate(cap + 300, cap + 300);
  }
};

// The section drawn from its titles on (again after an overflow, so that the
// redrawn window keeps its titles). Returns false when the cell list overflowed.
bool drawsection(TopoSection& s, Layout& l, Work& wk) {
  plat::Dc hdc = s.hdc;
  const int np = s.npoints, nl = s.nlayers;
  topo::drawtitles(s, l);
  int y0 = s.top + l.height + 20;
  if (s.legend == 1) y0 = topo::drawlegend(s, l);
  const int nexty = topo::drawinfo(s, l, y0);
  if (s.nexty) *s.nexty = nexty;

  const int mode = s.colourmode;
  const bool flood = dispset.filltype < 2;
  const int trianglelinemode = mode == kBlackWhiteMode || mode == kHalftoneMode ? 2 : 1;
  auto outline = [&](int m) {
    dispset.linemode = 1;
    outlinet(wk.px.data(), wk.py.data(), wk.rowstart.data(), nl, np, m, mode, hdc, s.pens);
    dispset.linemode = trianglelinemode;
  };
  plat::Point corner[4];
  innercorners(s, l, corner);

  // The area between the frame and the section is set apart from the empty
  // colour, so that the cell fills stay inside the section.
  if (flood) {
    dispset.linemode = 1;
    frame(s, l, kBlackPenIndex);
    outline(1);
    if (mode == kBlackWhiteMode || mode == kHalftoneMode) {
      // Halftone sections are prefilled like black-and-white ones: the cell
      // fills of both modes look for bordercol2, which nothing else sets.
      const int r = std::max(nl / 2, 1) - 1;
      const int i = wk.rowstart[r] - 1 + s.rowcount[r] / 2;
      plat::selectobject(hdc, s.brushes[kSectionBrush]);
      plat::floodfill(hdc, wk.px[i], wk.py[i], plat::kBlack, plat::FloodType::border);
      dispset.bordercol2 = plat::getpixel(hdc, wk.px[i], wk.py[i]);
      if (dispset.bordercol2 == dispset.blankcolour) {
        const int cx = s.left + l.width / 2, cy = s.top + l.height / 2;
        plat::floodfill(hdc, cx, cy, plat::kBlack, plat::FloodType::border);
        dispset.bordercol2 = plat::getpixel(hdc, cx, cy);
      }
    } else if ((mode == kColourMode || mode == kGreyMode) && dispset.numcolours > 16) {
      plat::selectobject(hdc, s.brushes[kNearWhiteIndex]);
      for (const plat::Point& c : corner) {
        if (dispset.filltype == 0) plat::floodfill(hdc, c.x, c.y, plat::kWhite, plat::FloodType::surface);
        else plat::floodfill(hdc, c.x, c.y, plat::kBlack, plat::FloodType::border);
      }
    }
  }

  // Triangles between the layer rows.
  dispset.linemode = trianglelinemode;
  dispset.linecolour = plat::kBlack;
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  ContourLists& lists = wk.lists;
  lists.nseg = lists.ncells = 0;
  lists.full = false;
  bool overflow = false;
  const float* v = wk.values.data();
  rowtriangles(wk.fx.data(), wk.rowstart.data(), s.rowcount, nl, [&](int a, int b, int c) {
    filltriangle(s.nlevels, mode, wk.px[a], wk.px[b], wk.px[c], wk.py[a], wk.py[b], wk.py[c], v[a], v[b], v[c],
                 s.levels, lists, hdc, s.brushes, s.pens);
    overflow = flood && (lists.ncells > wk.cap || lists.nseg > wk.cap || lists.full);
    return !overflow;
  });
  if (overflow) return false;

  if (flood) {
    for (int k = 0; k < lists.ncells; ++k) --lists.cellclass[k];
    SectionPoints pts{wk.px.data(), wk.py.data(), v, wk.rowstart.data(), nl, np};
    const FillFrame f{s.left, s.top, s.left + l.width, s.top + l.height};
    cellpass(lists, s.nlevels, s.levels, pts, hdc, s.brushes, f);
    outline(1);
    plat::selectobject(hdc, s.brushes[kWhiteBrush]);
    for (const plat::Point& c : corner)
      if (plat::getpixel(hdc, c.x, c.y) != plat::kWhite)
        plat::floodfill(hdc, c.x, c.y, plat::kBlack, plat::FloodType::border);

    // Contour lines left out are drawn over in the colour of the class below them.
    if (s.contlines == 0) sectionfill::segmentsinclass(lists, 1, mode == kColourMode || mode == kGreyMode, hdc, s.pens);
    dispset.linemode = 1;
    frame(s, l, kWhitePenIndex);
    outline(2);
  } else if (s.contlines == 1 && (mode == kColourMode || mode == kGreyMode)) {
    plat::selectobject(hdc, s.pens[kBlackPenIndex]);
    for (int k = 0; k < lists.nseg; ++k) drawline(lists.segx1[k], lists.segy1[k], lists.segx2[k], lists.segy2[k], hdc);
  }
  dispset.linemode = 1;

  // Model points in white: every point above the last row in colour mode 1,
  // the inner points of the inner rows in grey mode.
  if (s.markpoints == 1 && (mode == kColourMode || mode == kGreyMode)) {
    for (int r = 0; r + 1 < nl; ++r) {
      if (mode == kGreyMode && r == 0) continue;
      const int first = wk.rowstart[r] - 1, last = first + s.rowcount[r] - 1;
      for (int i = first; i <= last; ++i)
        if (mode == kColourMode || (i != first && i != last)) plat::setpixel(hdc, wk.px[i], wk.py[i], plat::kWhite);
    }
  }
  // The frame comes after the water: a band of water above the electrodes is
  // filled up to black lines and would otherwise stop at the frame's top.
  topo::drawground(s, l);
  if (flood) frame(s, l, kBlackPenIndex);
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  ElevAxis axis;
  axis.etop = -l.dmin;
  axis.ebottom = -l.dmax;
  axis.bottom = s.top + l.height;
  axis.sz = l.sz;
  axis.xleft = s.left - l.cw - 3;
  axis.xright = s.left + l.width + 3;
  axis.left = s.left;
  axis.charwidth = l.cw;
  elevaxis(axis, hdc);
  return true;
}

}  // namespace

int contourxyzt(TopoSection& s) {
  const int np = s.npoints, ne = s.nelec, nl = s.nlayers;
  if (np < 1 || ne < 1 || nl < 1 || !s.xscale || !s.hdc || !s.brushes || !s.pens) return 1;
  Work wk;
  if (!wk.allocate(s)) return 1;
  plat::Dc hdc = s.hdc;

  // Set-up: the values shown, the section worked in depth.
  for (int i = 0; i < np; ++i) wk.values[i] = s.conductivity == 1 ? 1.0f / s.values[i] : s.values[i];
  for (int i = 0; i < ne; ++i) s.zelec[i] = -s.zelec[i];
  for (int i = 0; i < np; ++i) s.zpt[i] = -s.zpt[i];
  Layout l;
  l.xmin = std::min(*std::min_element(s.xelec, s.xelec + ne), *std::min_element(s.xpt, s.xpt + np));
  l.xmax = std::max(*std::max_element(s.xelec, s.xelec + ne), *std::max_element(s.xpt, s.xpt + np));
  l.dmin = std::min(*std::min_element(s.zelec, s.zelec + ne), *std::min_element(s.zpt, s.zpt + np));
  l.dmax = std::max(*std::max_element(s.zelec, s.zelec + ne), *std::max_element(s.zpt, s.zpt + np));
  if (traceflag == 1) {
    tracelogf(traceflag, "starting contourxyzt\nElectrodes coords\n  1  %8.2f  %8.2f\n", s.xelec[0], s.zelec[0]);
    for (int i = 1; i < ne; ++i) tracelogf(traceflag, "%3d  %8.2f  %8.2f\n", i + 1, s.xelec[i], s.zelec[i]);
  }

  // Scales: pixels per unit spacing from the caller, or fitted to the true
  // span of the electrodes.
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  l.cw = s.charwidth > 0 ? s.charwidth : tm.avecharwidth;
  l.ch = s.charheight > 0 ? s.charheight : tm.height;
  const int w0 = iround(static_cast<float>(ne - 1) * *s.xscale);
  l.sx = *s.xscale / s.unitspac;
  const float span = std::fabs(s.xelec[ne - 1] - s.xelec[0]);
  if (s.scalefit == 0 && s.wkflag != 3 && span > 0) {
    l.sx = static_cast<float>(w0) / span;
    *s.xscale = s.unitspac * l.sx;
  }
  l.xscale = *s.xscale;
  l.width = std::max(w0, iround((l.xmax - l.xmin) * l.sx) + 2);
  l.sz = s.vexag > 0 && s.vexag != 1.0f ? l.sx / s.vexag : l.sx;
  l.height = static_cast<int>((l.dmax - l.dmin) * l.sz);

  if (s.left + l.width > s.clientwidth - 9 && (s.info == 0 || s.nsections <= 1)) topo::widthwarning(s.w);
  if (s.top + l.height + 10 * l.ch > s.clientheight && s.nsections <= 1) topo::heightwarning(s.w, l.sz / l.sx);

  // Drawn and flat pixel positions; row starts 1-based.
  for (int i = 0; i < np; ++i) {
    wk.px[i] = s.left + iround((s.xpt[i] - l.xmin) * l.sx);
    wk.py[i] = s.top + iround((s.zpt[i] - l.dmin) * l.sz);
    wk.fx[i] = s.flatpos[i] * l.sx + static_cast<float>(s.left);
  }
  for (int i = 0; i < ne; ++i) {
    wk.ex[i] = s.left + iround((s.xelec[i] - l.xmin) * l.sx);
    wk.ey[i] = s.top + iround((s.zelec[i] - l.dmin) * l.sz);
  }
  l.ex = wk.ex.data();
  l.ey = wk.ey.data();
  wk.rowstart[0] = 1;
  for (int r = 1; r < nl; ++r) wk.rowstart[r] = wk.rowstart[r - 1] + s.rowcount[r - 1];

  // The border flood fill serves colour mode 2 in place of the band polygons.
  const int filltype = dispset.filltype;
  int fillmode = 0;
  if (filltype == 2 && s.colourmode == kBlackWhiteMode) dispset.filltype = 1;
  else if (filltype == 2) fillmode = plat::setpolyfillmode(hdc, plat::kWinding);

  int status = 0;
  if (!drawsection(s, l, wk)) {
    sectionfill::overflowlevels(s.npoints, wk.values.data(), s.nlevels, s.levels, s.colourmode == kBlackWhiteMode, s.w);
    clearpaint(s.w);
    if (!drawsection(s, l, wk)) {
      clearpaint(s.w);
      status = 9;
    }
  }

  if (fillmode) plat::setpolyfillmode(hdc, fillmode);
  dispset.filltype = filltype;
  for (int i = 0; i < np; ++i) s.zpt[i] = -s.zpt[i];
  if (s.drawcount) ++*s.drawcount;
  return status;
}
