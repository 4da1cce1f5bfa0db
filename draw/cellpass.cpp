// The cell pass of the flood-fill method: every cell recorded by the band fill is flood-filled from an inner point, with fallbacks for thin cells and a fill around every datum.
#include <algorithm>

#include "data/numeric.h"
#include "draw/draw.h"
#include "draw/sectionfill.h"

namespace {

constexpr float kThin = 2.9f;  // cells not thicker than this (pixels) are tried again

// The colour an unfilled section area has.
plat::Colour targetcolour() {
  const int m = dispset.colourmode;
  return m == kBlackWhiteMode || m == kHalftoneMode ? dispset.bordercol2 : dispset.blankcolour;
}

bool insideframe(int x, int y, const FillFrame& f) { return x > f.xmin && x < f.xmax && y > f.ymin && y < f.ymax; }

// One fill at a point: true when the pixel had the target colour, lay inside
// the frame and was flood-filled with the brush of the class.
bool fillat(int x, int y, int cls, plat::Dc hdc, const plat::Brush* brushes, const FillFrame& f,
            plat::Colour* seen = nullptr) {
  const plat::Colour c = plat::getpixel(hdc, x, y);
  if (seen) *seen = c;
  if (c != targetcolour() || !insideframe(x, y, f) || cls < 0 || cls >= kToolCount) return false;
  const bool alternative = dispset.fillprobe == 1 && dispset.fillbrushes[cls];
  plat::selectobject(hdc, alternative ? dispset.fillbrushes[cls] : brushes[cls]);
  if (dispset.filltype == 0) plat::floodfill(hdc, x, y, c, plat::FloodType::surface);
  else plat::floodfill(hdc, x, y, dispset.bordercol1, plat::FloodType::border);
  if (alternative) plat::selectobject(hdc, brushes[cls]);
  return true;
}

// Bounding box of the first n corners.
void bounds(int n, const int* x, const int* y, int* x0, int* y0, int* x1, int* y1) {
  *x0 = *x1 = x[0];
  *y0 = *y1 = y[0];
  for (int i = 1; i < n; ++i) {
    *x0 = std::min(*x0, x[i]);
    *x1 = std::max(*x1, x[i]);
    *y0 = std::min(*y0, y[i]);
    *y1 = std::max(*y1, y[i]);
  }
}

// The incentre of corners (i, j, k) of a cell, rounded to a pixel; false when
// it lies outside the frame.
bool incentrepixel(const int* x, const int* y, int i, int j, int k, const FillFrame& f, int* px, int* py) {
  const float tx[3] = {float(x[i]), float(x[j]), float(x[k])}, ty[3] = {float(y[i]), float(y[j]), float(y[k])};
  float fy = 0;
  const float fx = incentre(tx, ty, &fy, float(f.xmin), float(f.xmax), float(f.ymin), float(f.ymax));
  if (fx == -1) return false;
  *px = iround(fx);
  *py = iround(fy);
  return true;
}

// The four corner slots of cell k (1-based).
void loadcell(const ContourLists& l, int k, int* x, int* y) {
  for (int j = 1; j <= 4; ++j) {
    x[j - 1] = l.cellx[cmidx(j, k, 4)];
    y[j - 1] = l.celly[cmidx(j, k, 4)];
  }
}

// Puts the corners of cell k (1-based) in order and returns how many it has.
int cleancell(ContourLists& l, int k, int* x, int* y) {
  loadcell(l, k, x, y);
  int n = 4;
  if (x[3] == 0 || y[3] == 0) n = 3;
  if (x[2] == 0 || y[2] == 0) n = 2;
  if (n > 2) n = uniqcorners(n, x, y);
  if (n == 4) {
    // Corners recorded across a band come as two crossing pairs: untwist them.
    const int64_t t2 = int64_t{x[1] - x[0]} * (y[2] - y[1]) - int64_t{y[1] - y[0]} * (x[2] - x[1]);
    const int64_t t3 = int64_t{x[2] - x[1]} * (y[3] - y[2]) - int64_t{y[2] - y[1]} * (x[3] - x[2]);
    if ((t2 < 0 && t3 > 0) || (t2 > 0 && t3 < 0)) {
      swap(x[2], x[3]);
      swap(y[2], y[3]);
    }
  }
  ccwcorners(n, x, y);
  for (int j = 1; j <= 4; ++j) {
    l.cellx[cmidx(j, k, 4)] = x[j - 1];
    l.celly[cmidx(j, k, 4)] = y[j - 1];
  }
  l.cellcorners[k - 1] = n;
  return n;
}

}  // namespace

plat::Colour floodcell(int x, int y, int cls, plat::Dc hdc, const plat::Brush* brushes, const FillFrame& f) {
  plat::Colour seen = 0;
  fillat(x, y, cls, hdc, brushes, f, &seen);
  return seen;
}

void floodscan(int n, const int* x, const int* y, int cls, plat::Dc hdc, const plat::Brush* brushes,
               const FillFrame& f) {
  if (n < 3) return;
  int x0, y0, x1, y1;
  bounds(n, x, y, &x0, &y0, &x1, &y1);
  for (int py = y0; py <= y1; ++py) {
    bool wasinside = false;
    for (int px = x0; px <= x1; ++px) {
      if (!inpolygon(n, x, y, px, py)) {
        if (wasinside) break;  // past the cell on this row
        continue;
      }
      wasinside = true;
      fillat(px, py, cls, hdc, brushes, f);
    }
  }
}

void floodcorner(int n, const int* x, const int* y, int cls, plat::Dc hdc, const plat::Brush* brushes,
                 const FillFrame& f) {
  if (n < 2) return;
  int x0, y0, x1, y1;
  bounds(n, x, y, &x0, &y0, &x1, &y1);
  for (int i = 0; i < n; ++i)
    for (int py = std::max(y[i] - 1, y0); py <= std::min(y[i] + 1, y1); ++py)
      for (int px = std::max(x[i] - 1, x0); px <= std::min(x[i] + 1, x1); ++px)
        if ((px != x[i] || py != y[i]) && inpolygon(n, x, y, px, py)) fillat(px, py, cls, hdc, brushes, f);
}

void flooddatum(int nlevels, int x, int y, float value, const float* levels, plat::Dc hdc,
                const plat::Brush* brushes, const FillFrame& f) {
  const int cls = colourclass(nlevels, levels, value);
  for (int py = y - 1; py <= y + 1; ++py)
    for (int px = x - 1; px <= x + 1; ++px) fillat(px, py, cls, hdc, brushes, f);
}

namespace sectionfill {

int cellfills(ContourLists& lists, float retrythick, plat::Dc hdc, const plat::Brush* brushes, const FillFrame& f) {
  int* retry = lists.retry;
  const int retrycap = lists.retrycap;
  int nretry = 0;
  int x[4], y[4];
  for (int k = 1; k <= lists.ncells; ++k) {
    const int n = cleancell(lists, k, x, y);
    const int cls = lists.cellclass[k - 1];
    bool filled = false;
    float thick = 0;
    if (n == 3) {
      const float area = cellarea(3, x, y);
      thick = cellthick(3, area, x, y);
      if (area > 0) {
        int px = 0, py = 0;
        bool inner = true;
        if (thick > kThin) {
          inner = incentrepixel(x, y, 0, 1, 2, f, &px, &py);
        } else {
          px = iround(static_cast<float>(x[0] + x[1] + x[2]) * 0.333333f);
          py = iround(static_cast<float>(y[0] + y[1] + y[2]) * 0.333333f);
        }
        if (inner && inpolygon(3, x, y, px, py)) filled = fillat(px, py, cls, hdc, brushes, f);
      }
    } else if (n == 4) {
      thick = cellthick(4, cellarea(4, x, y), x, y);
      if (thick >= kThin) {
        const int px = iround(static_cast<float>(x[0] + x[1] + x[2] + x[3]) * 0.25f);
        const int py = iround(static_cast<float>(y[0] + y[1] + y[2] + y[3]) * 0.25f);
        if (inpolygon(4, x, y, px, py)) filled = fillat(px, py, cls, hdc, brushes, f);
      } else {
        // Too thin for the mean of the corners: the incentres of three of its triangles.
        const int tries[3][3] = {{0, 1, 2}, {1, 2, 3}, {1, 2, 0}};
        for (const auto& t : tries) {
          int px = 0, py = 0;
          if (!filled && incentrepixel(x, y, t[0], t[1], t[2], f, &px, &py)) filled = fillat(px, py, cls, hdc, brushes, f);
        }
      }
    }
    if ((!filled || (thick > 0 && thick <= retrythick)) && nretry < retrycap) retry[nretry++] = k;
  }
  return nretry;
}

void segmentsinclass(const ContourLists& lists, int levelshift, bool colour, plat::Dc hdc, const plat::Pen* pens) {
  for (int k = 0; k < lists.nseg; ++k) {
    const int cls = std::clamp(lists.seglevel[k] - levelshift, 0, kToolCount - 1);
    if (colour) {
      plat::selectobject(hdc, pens[cls]);
      drawline(lists.segx1[k], lists.segy1[k], lists.segx2[k], lists.segy2[k], hdc);
    } else {
      dashline(lists.segx1[k], lists.segy1[k], lists.segx2[k], lists.segy2[k],
               dispset.patterns[std::min(cls, kMaxPatterns - 1)], hdc);
    }
  }
}

}  // namespace sectionfill

int cellpass(ContourLists& lists, int nlevels, const float* levels, const SectionPoints& pts, plat::Dc hdc,
             const plat::Brush* brushes, const FillFrame& f) {
  // Cells to try again, in the lists' storage: without it nothing is drawn.
  if (!lists.ready) return 1;
  const int nretry = sectionfill::cellfills(lists, kThin, hdc, brushes, f);
  const int* retry = lists.retry;
  int x[4], y[4];
  for (int r = 0; r < nretry; ++r) {
    const int k = retry[r];
    const int n = lists.cellcorners[k - 1];
    loadcell(lists, k, x, y);
    if (n > 2) floodscan(n, x, y, lists.cellclass[k - 1], hdc, brushes, f);
    if (n >= 2) floodcorner(n, x, y, lists.cellclass[k - 1], hdc, brushes, f);
  }
  // Around every datum, moved one pixel inward at the ends of the rows and in
  // the first and last row, so that areas no contour crosses are coloured too.
  for (int r = 0; r < pts.nrows; ++r) {
    const int first = pts.rowstart[r] - 1;
    const int end = r + 1 < pts.nrows ? pts.rowstart[r + 1] - 1 : pts.npoints;
    for (int i = first; i < end; ++i) {
      int px = pts.x[i], py = pts.y[i];
      if (i == first) ++px;
      if (i == end - 1) --px;
      if (r == 0) ++py;
      if (r == pts.nrows - 1) --py;
      flooddatum(nlevels, px, py, pts.values[i], levels, hdc, brushes, f);
    }
  }
  return 0;
}
