// plotmodsec and plotmodsec2: a cross-borehole model contoured through its block centres, with electrodes, scales, title line and colour scale.
//
// Sections: work storage and placing, texts and scales, the grid fill (band
// polygons, or cells with the gap fill), electrodes, one drawing and the
// redraw after an overflow.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/numeric.h"
#include "data/progress.h"
#include "draw/draw.h"
#include "draw/sectionfill.h"
#include "draw/sectiontexts.h"
#include "state/mainframe.h"

using sectiontext::writetext;

namespace {

constexpr int kLinePen = 19;      // black: frame, ticks, scales
constexpr int kPlainBrush = 18;   // white, selected when the drawing ends
constexpr int kBoxBrush = 19;     // selected after each box of the colour scale
constexpr int kSectionBrush = 21; // prefill of the black-and-white sections
constexpr float kRetryThick = 3.0f;

enum class Variant { display, cylinder };

// ---- work storage and placing ----------------------------------------------------------

struct Work {
  plat::WorkBuffer<float> v;   // plotted values, M x N
  plat::WorkBuffer<int> px, py;  // pixel of every centre
  plat::WorkBuffer<plat::Point> side;  // one side of the grid, max(M, N) points
  ContourLists lists;
  int cap = 0;                 // segments before the levels count as overflowing
};

// Where the section lies in the window, fixed once per call.
struct Place {
  int W = 0;        // client width
  int X0 = 0, K = 0, w = 0, H = 0;
  int a = 0, h = 0; // average character width and height of the selected font
  float xmin = 0, xmax = 0, zmin = 0, zmax = 0;
};

int64_t capacity(const ContourBoreholeSection& s, Variant var) {
  if (var == Variant::cylinder) return 10000;
  const int64_t mn = int64_t{s.nrows} * s.ncols;
  return std::max<int64_t>(5000, (mn <= 3000 ? 18 : 9) * mn + 1000);
}

bool allocate(const ContourBoreholeSection& s, Variant var, bool flood, Work& wk) {
  const auto mn = static_cast<size_t>(int64_t{s.nrows} * s.ncols);
  const int64_t cap = capacity(s, var);
  // Cells: four per segment, and a retry list 50 longer than that.
  const int64_t cells = 4 * (cap + 100) + 100;
  if (cells > INT_MAX) return false;
  wk.cap = static_cast<int>(cap);
  return wk.v.allocate(mn) && wk.px.allocate(mn) && wk.py.allocate(mn) &&
         wk.side.allocate(static_cast<size_t>(std::max(s.nrows, s.ncols))) &&
         wk.lists.allocate(wk.cap + 100, flood ? static_cast<int>(cells) : 0);
}

// Extents widened to the points, the section size and the pixel of every centre.
Place place(const ContourBoreholeSection& s, Variant var, Work& wk) {
  Place p;
  plat::Rect r;
  plat::getclientrect(s.hwnd, &r);
  p.W = r.width();
  plat::TextMetrics tm;
  plat::gettextmetrics(s.hdc, &tm);
  p.a = tm.avecharwidth;
  p.h = tm.height;
  const int mn = s.nrows * s.ncols;
  p.xmin = s.xmin;
  p.zmin = s.zmin;
  p.xmax = s.xmax;
  p.zmax = s.zmax;
  for (int i = 0; i < mn; ++i) {
    p.xmax = std::max(p.xmax, s.cx[i]);
    p.zmax = std::max(p.zmax, s.cz[i]);
  }
  for (int i = 0; i < s.nsurface; ++i) p.xmax = std::max(p.xmax, s.sx[i]);
  auto widenz = [&](const float* z, int n) {
    for (int i = 0; z && i < n; ++i) p.zmax = std::max(p.zmax, z[i]);
  };
  if (var == Variant::cylinder) {
    widenz(s.bz, s.nbelec ? s.nbelec[0] : 0);
    widenz(s.bz2, s.nbelec ? s.nbelec[1] : 0);
  } else {
    int nb = 0;
    for (int b = 0; b < s.nboreholes; ++b) nb += s.nbelec[b];
    widenz(s.bz, nb);
  }
  p.w = iround((p.xmax - p.xmin) * s.hscale);
  p.H = iround((p.zmax - p.zmin) * s.hscale);
  p.X0 = s.layout == 1 ? (p.W - p.w) / 2 : s.left;
  p.K = s.top;
  if (var == Variant::display && s.topography > 0 && s.nsurface > 0) {
    float top = s.sz[0];
    for (int i = 1; i < s.nsurface; ++i) top = std::max(top, s.sz[i]);
    p.K += iround((top + p.zmin) * s.vscale);
  }
  for (int i = 0; i < mn; ++i) {
    wk.v[i] = s.conductivity == 1 ? 1.0f / s.values[i] : s.values[i];
    wk.px[i] = iround((s.cx[i] - p.xmin) * s.hscale) + p.X0;
    wk.py[i] = iround((s.cz[i] - p.zmin) * s.vscale) + p.K;
  }
  return p;
}

// ---- texts and scales ----------------------------------------------------------------

void line(plat::Dc hdc, int x1, int y1, int x2, int y2) {
  plat::moveto(hdc, x1, y1);
  plat::lineto(hdc, x2, y2);
}

std::string fmt(const char* format, double v) {
  char buf[120];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

int len(const std::string& t) { return static_cast<int>(t.size()); }

// Ticks and distance labels of the surface electrodes (with topography the
// ground line through them); returns the smallest tick y.
int surfaceelectrodes(const ContourBoreholeSection& s, Variant var, const Place& p) {
  plat::Dc hdc = s.hdc;
  const bool topo = var == Variant::display && s.topography > 0;
  const int fonth = dispset.charheight > 0 ? dispset.charheight : p.h;
  int smallest = p.K, lastx = 0, lasty = 0;
  for (int i = 0; i < s.nsurface; ++i) {
    const int x = p.X0 + iround(s.sx[i] * s.hscale);
    const int y = var == Variant::cylinder ? p.K : p.K - iround((s.sz[i] + p.zmin) * s.vscale);
    line(hdc, x, y, x, y - 3);
    smallest = std::min(smallest, y);
    if (i % 4 == 0) {
      const float d = var == Variant::cylinder ? s.sx[i] : s.sdist[i];
      const float value = d * s.spacing + s.xfirst;
      const float whole = s.nsurface > 16 ? 9.999f : 99.99f;
      const std::string label = fmt(value > whole ? "%.0f" : "%.1f", value);
      const int start = x - 4 * len(label);
      if (start >= 8) {
        line(hdc, x, p.K - 3, x, p.K - 4);
        writetext(hdc, start, y - fonth - 4, label);
      }
    }
    if (topo && i > 0) line(hdc, lastx, lasty, x, y);
    lastx = x;
    lasty = y;
  }
  return smallest;
}

// One side of the depth or elevation scale: ticks of 2 pixels outward at x,
// joined from y0 down, and labels that keep a character height apart.
void scaleside(const ContourBoreholeSection& s, const Place& p, int x, int y0, int out, bool elevation, bool right,
               const int* py) {
  plat::Dc hdc = s.hdc;
  int prevy = y0, lastlabel = 0;
  for (int r = 0; r < s.nrows; ++r) {
    const int k = r * s.ncols + (right ? s.ncols - 1 : 0);
    const int y = py[k];
    line(hdc, x, y, x + 2 * out, y);
    line(hdc, x, prevy, x, y);
    prevy = y;
    std::string label;
    if (elevation) {
      const float e = (s.refelev - s.cz[k]) * s.spacing;
      const float m = std::fabs(e);
      label = fmt(m >= 1000 ? "%.0f" : m >= 100 ? "%.1f" : "%.2f", e);
    } else {
      const float z = s.cz[k] * s.spacing;
      label = fmt(std::fabs(z) > 99.99f ? "%.1f" : "%.2f", z);
    }
    const int ly = y - p.h / 2;
    if (ly <= lastlabel + p.h) continue;
    const int lx = right ? x + p.a + 2 : x - p.a * (len(label) + 1) - 2;
    writetext(hdc, lx, ly, label);
    lastlabel = ly;
  }
}

void depthscale(const ContourBoreholeSection& s, Variant var, const Place& p, const int* py) {
  if (var == Variant::display && s.topography > 0 && s.nsurface > 0) {
    const int n = s.nsurface - 1;
    const int xl = p.X0 + iround(s.sx[0] * s.hscale), xr = p.X0 + iround(s.sx[n] * s.hscale);
    const int yl = p.K - iround((s.sz[0] + p.zmin) * s.vscale), yr = p.K - iround((s.sz[n] + p.zmin) * s.vscale);
    scaleside(s, p, xl, yl, -1, true, false, py);
    scaleside(s, p, xr, yr, 1, true, true, py);
    return;
  }
  scaleside(s, p, p.X0, p.K, -1, false, false, py);
  scaleside(s, p, p.X0 + p.w, p.K, 1, false, true, py);
}

// A level of the colour scale as written under it.
std::string scalelabel(float level, int conductivity) {
  if (conductivity == 1) {
    const float c = level * 1000, m = std::fabs(c);
    return fmt(m < 0.01f ? "%.5f" : m < 0.1f ? "%.4f" : m < 1 ? "%.3f" : m < 10 ? "%.2f" : "%.1f", c);
  }
  const float m = std::fabs(level);
  return fmt(m >= 100 ? "%.0f" : m < 0.1f ? "%.3f" : m < 1 ? "%.2f" : "%.1f", level);
}

// The unit spacing note, the boxes of the classes with every second level,
// and the caption.
void colourscale(const ContourBoreholeSection& s, const Place& p) {
  plat::Dc hdc = s.hdc;
  const int L = s.nlevels;
  const int T = p.K + p.H + p.h + p.h / 2;
  const int step = std::max(4 * p.a + 4, 36);
  const std::string note = fmt("Unit Electrode Spacing %.1fM.", s.spacing);
  const int notecentre = p.X0 + (4 * p.a + 4) * (L + 2) / 4;
  if (s.layout == 1) writetext(hdc, (p.W - len(note) * p.a) / 2, T + 10 + 2 * p.h + 2, note);
  else writetext(hdc, notecentre - len(note) * p.a / 2, T + 10 + 3 * p.h + 16, note);

  const int x0 = s.layout == 1 ? (p.W - step * (L + 1)) / 2 : p.X0;
  int rowtop = T, first = 1;
  for (int k = 1; k <= L + 1 && k <= kToolCount; ++k) {
    if (s.layout == 2 && k == L / 2 + 1 && k > 1) {
      // The second row of the narrow layout.
      rowtop = rowtop + 10 + p.h + 4;
      first = k;
    }
    const int x = x0 + (k - first) * step;
    plat::selectobject(hdc, s.brushes[k - 1]);
    plat::rectangle(hdc, x, rowtop, x + 24, rowtop + 10);
    plat::selectobject(hdc, s.brushes[kBoxBrush]);
    if (k % 2 == 0 && k < L + 1) writetext(hdc, x + step / 2, rowtop + 11, scalelabel(s.levels[k - 1], s.conductivity));
  }
  const int capy = rowtop + 10 + p.h + 1;
  const std::string caption = s.caption ? s.caption : "";
  if (s.layout == 1) writetext(hdc, (p.W - len(caption) * p.a) / 2, capy, caption);
  else writetext(hdc, notecentre - len(caption) * p.a / 2, capy, caption);
}

// The four sides of the grid through its outer centres.
void gridsides(const ContourBoreholeSection& s, Work& wk) {
  const int M = s.nrows, N = s.ncols;
  plat::Point* pts = wk.side.data();
  auto side = [&](int start, int stride, int n) {
    for (int i = 0; i < n; ++i) pts[i] = {wk.px[start + i * stride], wk.py[start + i * stride]};
    plat::polyline(s.hdc, pts, n);
  };
  side(0, 1, N);
  side((M - 1) * N, 1, N);
  side(0, N, M);
  side(N - 1, N, M);
}

// ---- the grid fill ----------------------------------------------------------------------

// The class of the gap fill: a value at the last level takes the top class.
int gapclass(int L, const float* levels, float v) {
  if (L > 0 && v >= levels[L - 1]) return L;
  return colourclass(L, levels, v);
}

// Four triangles per grid cell around its middle; false when the segment list overflowed.
bool bandfill(const ContourBoreholeSection& s, Work& wk) {
  const int N = s.ncols;
  ContourLists& lists = wk.lists;
  lists.nseg = lists.ncells = 0;
  lists.full = false;
  plat::selectobject(s.hdc, s.pens[kBlackPenIndex]);
  for (int r = 0; r + 1 < s.nrows; ++r)
    for (int c = 0; c + 1 < N; ++c) {
      const int p00 = r * N + c, p01 = p00 + 1, p10 = p00 + N, p11 = p10 + 1;
      const int mx = (wk.px[p00] + wk.px[p01] + wk.px[p10] + wk.px[p11]) / 4;
      const int my = (wk.py[p00] + wk.py[p01] + wk.py[p10] + wk.py[p11]) / 4;
      const float mv = 0.25f * (wk.v[p00] + wk.v[p01] + wk.v[p10] + wk.v[p11]);
      const int tri[4][2] = {{p00, p01}, {p00, p10}, {p01, p11}, {p10, p11}};
      for (const auto& t : tri) {
        const float va = wk.v[t[0]], vb = wk.v[t[1]];
        float vm = mv;
        // A flat triangle gets a slope so that its corners have an order.
        if (va == vb && vb == vm) vm *= 1.000001f;
        if (va == vb && vb == vm) continue;
        filltriangle(s.nlevels, s.colourmode, wk.px[t[0]], wk.px[t[1]], mx, wk.py[t[0]], wk.py[t[1]], my, va, vb, vm,
                     s.levels, lists, s.hdc, s.brushes, s.pens);
      }
      if (lists.full || lists.nseg > wk.cap) return false;
    }
  return true;
}

// After the triangles of the cell flood fill: the cells, the gaps between
// them and the thin cells filled.
void cellfill(const ContourBoreholeSection& s, Work& wk) {
  const int M = s.nrows, N = s.ncols, L = s.nlevels;
  ContourLists& lists = wk.lists;
  for (int k = 0; k < lists.nseg; ++k) --lists.seglevel[k];
  for (int k = 0; k < lists.ncells; ++k) --lists.cellclass[k];
  const FillFrame box{wk.px[0], wk.py[0], wk.px[N - 1], wk.py[M * N - 1]};
  const int nretry = sectionfill::cellfills(lists, kRetryThick, s.hdc, s.brushes, box);
  if (lists.ncells == 0 && M * N > 1)
    floodcell(wk.px[1], wk.py[1], colourclass(L, s.levels, wk.v[0]), s.hdc, s.brushes, box);

  // Gaps the cells left: from every centre, then from the middle of every grid cell.
  for (int i = 0; i < M * N; ++i) floodcell(wk.px[i], wk.py[i], gapclass(L, s.levels, wk.v[i]), s.hdc, s.brushes, box);
  for (int r = 0; r + 1 < M; ++r)
    for (int c = 0; c + 1 < N; ++c) {
      const int p00 = r * N + c, p01 = p00 + 1, p10 = p00 + N, p11 = p10 + 1;
      const int x = (wk.px[p00] + wk.px[p01]) / 2, y = (wk.py[p00] + wk.py[p10]) / 2;
      const float v = 0.25f * (wk.v[p00] + wk.v[p01] + wk.v[p10] + wk.v[p11]);
      floodcell(x, y, gapclass(L, s.levels, v), s.hdc, s.brushes, box);
    }

  int x[4], y[4];
  auto load = [&](int k) {
    for (int j = 1; j <= 4; ++j) {
      x[j - 1] = lists.cellx[cmidx(j, k, 4)];
      y[j - 1] = lists.celly[cmidx(j, k, 4)];
    }
  };
  for (int r = 0; r < nretry; ++r) {
    const int k = lists.retry[r];
    load(k);
    if (lists.cellcorners[k - 1] >= 3) floodscan(lists.cellcorners[k - 1], x, y, lists.cellclass[k - 1], s.hdc, s.brushes, box);
  }
  for (int k = 1; k <= lists.ncells; ++k) {
    load(k);
    if (lists.cellcorners[k - 1] >= 2) floodcorner(lists.cellcorners[k - 1], x, y, lists.cellclass[k - 1], s.hdc, s.brushes, box);
  }
}

// ---- one drawing ---------------------------------------------------------------------

void electrodes(const ContourBoreholeSection& s, Variant var, const Place& p) {
  plat::Dc hdc = s.hdc;
  plat::selectobject(hdc, s.brushes[kBlackPenIndex]);
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  auto circle = [&](int x, int y) { plat::ellipse(hdc, x - 2, y - 2, x + 2, y + 2); };
  for (int i = 0; i < s.nsurface; ++i) {
    const int x = iround((s.sx[i] - p.xmin) * s.hscale + static_cast<float>(p.X0));
    const int y = var == Variant::cylinder ? iround((s.sz[i] - p.zmin) * s.vscale + static_cast<float>(p.K))
                                           : iround(static_cast<float>(p.K) - (s.sz[i] + p.zmin) * s.vscale);
    circle(x, y);
  }
  if (var == Variant::cylinder) {
    const float* xs[2] = {s.bx, s.bx2};
    const float* zs[2] = {s.bz, s.bz2};
    for (int b = 0; b < 2; ++b)
      for (int i = 0; xs[b] && zs[b] && i < s.nbelec[b]; ++i)
        circle(iround((xs[b][i] - p.xmin) * s.hscale + static_cast<float>(p.X0)),
               iround((zs[b][i] - p.zmin) * s.vscale + static_cast<float>(p.K)));
  } else {
    const float* bx = s.topography > 0 && s.bxtopo ? s.bxtopo : s.bx;
    int e = 0;
    for (int b = 0; b < s.nboreholes; ++b) {
      const int head = s.heads ? s.heads[b] : 0;
      const float zhead = head >= 1 && head <= s.nsurface ? s.sz[head - 1] : 0.0f;
      for (int i = 0; i < s.nbelec[b]; ++i, ++e)
        circle(iround(bx[e] * s.hscale + static_cast<float>(p.X0)),
               iround((s.bz[e] - zhead - p.zmin) * s.vscale + static_cast<float>(p.K)));
    }
  }
  plat::selectobject(hdc, s.brushes[kWhitePenIndex]);
}

// The whole section once; false when the segment list overflowed.
bool drawonce(const ContourBoreholeSection& s, Variant var, const Place& p, Work& wk) {
  plat::Dc hdc = s.hdc;
  const bool flood = dispset.filltype < 2;
  const bool colour = s.colourmode == kColourMode || s.colourmode == kGreyMode;
  const bool patterned = s.colourmode == kBlackWhiteMode || s.colourmode == kHalftoneMode;
  plat::selectobject(hdc, s.pens[kLinePen]);

  const std::string title = s.title ? s.title : "";
  writetext(hdc, (p.W - len(title) * p.a) / 2, p.h / 2, title);
  const int ticky = surfaceelectrodes(s, var, p);
  if (var == Variant::display && s.nsurface > 0) {
    const char* caption = s.topography > 0 ? "Elevation" : "Depth";
    const int x = p.X0 + iround(s.sx[0] * s.hscale) - p.a * (static_cast<int>(std::strlen(caption)) + 3) - 3;
    writetext(hdc, std::max(x, 1), p.K - iround((s.sz[0] + p.zmin) * s.vscale) - 2 * p.h, caption);
  }
  depthscale(s, var, p, wk.py.data());
  line(hdc, p.X0, p.K, p.X0, p.K + p.H + 1);
  line(hdc, p.X0 + p.w, p.K, p.X0 + p.w, p.K + p.H + 1);
  colourscale(s, p);
  if (flood) {
    plat::selectobject(hdc, s.pens[kLinePen]);
    gridsides(s, wk);
    line(hdc, p.X0, p.K + p.H + 1, p.X0 + p.w - 1, p.K + p.H + 1);
    line(hdc, p.X0 + p.w, p.K, p.X0 + p.w, p.K + p.H + 1);
  }
  const bool abs = var == Variant::display && abserror != 0;
  char tl[120];
  std::snprintf(tl, sizeof tl, abs ? "Iteration %d Abs. error = %3.1f%s" : "Iteration %d RMS error = %3.1f%s",
                s.iteration, static_cast<double>(s.misfit), s.percent == 0 ? " %" : "");
  writetext(hdc, p.X0, ticky - 2 * p.h - 6, tl);

  // The black-and-white sections are filled first, so that their empty area
  // differs from the white around them; the halftone mode fills the same
  // way, as its cell fills look for the same colour.
  if (flood && patterned) {
    plat::selectobject(hdc, s.brushes[kSectionBrush]);
    const int cx = p.X0 + p.w / 2, cy = p.K + p.H / 2;
    plat::floodfill(hdc, cx, cy, dispset.bordercol1, plat::FloodType::border);
    dispset.bordercol2 = plat::getpixel(hdc, cx, cy);
  }
  dispset.linemode = patterned ? 2 : 1;

  if (!bandfill(s, wk)) return false;
  ContourLists& lists = wk.lists;
  if (flood) {
    cellfill(s, wk);
    const plat::Point corners[4] = {
        {p.X0 + 1, p.K + 1}, {p.X0 + p.w - 1, p.K + 1}, {p.X0 + 1, p.K + p.H - 2}, {p.X0 + p.w - 1, p.K + p.H - 2}};
    plat::selectobject(hdc, s.brushes[kWhitePenIndex]);
    for (const plat::Point& c : corners)
      if (plat::getpixel(hdc, c.x, c.y) != plat::kWhite)
        plat::floodfill(hdc, c.x, c.y, dispset.bordercol1, plat::FloodType::border);
    if (s.contlines == 0) {
      sectionfill::segmentsinclass(lists, 0, colour, hdc, s.pens);
      dispset.linemode = 1;
    }
    plat::selectobject(hdc, s.pens[kPlainBrush]);
    line(hdc, p.X0 + 1, p.K + p.H + 1, p.X0 + p.w - 1, p.K + p.H + 1);
  }
  if (colour) {
    plat::selectobject(hdc, s.pens[kBlackPenIndex]);
    if (s.contlines == 1 && dispset.filltype == 2)
      for (int k = 0; k < lists.nseg; ++k)
        drawline(lists.segx1[k], lists.segy1[k], lists.segx2[k], lists.segy2[k], hdc);
    gridsides(s, wk);
  }
  if (s.colourmode != kBlackWhiteMode) electrodes(s, var, p);
  return true;
}

int plotgrid(const ContourBoreholeSection& s, Variant var) {
  const int M = s.nrows, N = s.ncols;
  if (M < 1 || N < 1 || !s.cx || !s.cz || !s.values || !s.levels || s.nlevels < 1 || s.nlevels > kMaxLevels ||
      !s.hdc || !s.brushes || !s.pens || (s.nsurface > 0 && (!s.sx || !s.sz)) ||
      (var == Variant::display && s.nsurface > 0 && !s.sdist) || (s.nboreholes > 0 && (!s.nbelec || !s.bx || !s.bz)) ||
      (var == Variant::cylinder && !s.nbelec))
    return kSectionDrawn;

  const int savedfill = dispset.filltype;
  if (dispset.filltype == 2 && s.colourmode == kBlackWhiteMode) dispset.filltype = 1;
  Work wk;
  if (!allocate(s, var, dispset.filltype < 2, wk)) {
    dispset.filltype = savedfill;
    return kSectionNoStorage;
  }
  int savedpolyfill = 0;
  if (dispset.filltype == 2) savedpolyfill = plat::setpolyfillmode(s.hdc, plat::kWinding);

  const Place p = place(s, var, wk);
  int status = kSectionAbandoned;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (drawonce(s, var, p, wk)) {
      status = kSectionDrawn;
      break;
    }
    if (attempt == 0) {
      sectionfill::overflowlevels(M * N, wk.v.data(), s.nlevels, s.levels, s.colourmode == kBlackWhiteMode, s.hwnd);
      if (s.hwnd) clearpaint(s.hwnd);
    }
  }
  if (savedpolyfill) plat::setpolyfillmode(s.hdc, savedpolyfill);
  dispset.filltype = savedfill;
  plat::selectobject(s.hdc, s.pens[kLinePen]);
  plat::selectobject(s.hdc, s.brushes[kPlainBrush]);
  return status;
}

}  // namespace

int plotmodsec(const ContourBoreholeSection& s) { return plotgrid(s, Variant::display); }

int plotmodsec2(const ContourBoreholeSection& s) { return plotgrid(s, Variant::cylinder); }
