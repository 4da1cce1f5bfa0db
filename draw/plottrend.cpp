// The topography trend plot: the profile as read above the profile after its trend was removed, at one scale with a chosen vertical exaggeration.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/numeric.h"
#include "draw/draw.h"

namespace {

struct Extent {
  float xmin, xmax, zmin, zmax;
};

Extent extentof(int n, const float* x, const float* z) {
  Extent e{};
  if (n < 1) return e;
  e.xmin = rminmax(n, x, e.xmax);
  e.zmin = rminmax(n, z, e.zmax);
  return e;
}

// One profile with its top at y0: a 4-pixel tick above every point, lines
// from point to point, the two elevation axes with their end ticks and the
// labels of the highest and lowest elevation.
void drawprofile(plat::Dc hdc, const char* label, int n, const float* x, const float* z, const Extent& e, int y0,
                 float sx, float sz, int left, int width, int cw, int ch, int* px, int* py) {
  plat::textout(hdc, cw, y0 - 2 * ch, label);
  for (int i = 0; i < n; ++i) {
    px[i] = left + static_cast<int>(sx * (x[i] - e.xmin));
    py[i] = y0 - static_cast<int>(sz * (z[i] - e.zmax));
  }
  for (int i = 0; i < n; ++i) drawline(px[i], py[i], px[i], py[i] - 4, hdc);
  for (int i = 1; i < n; ++i) drawline(px[i - 1], py[i - 1], px[i], py[i], hdc);

  const int yb = static_cast<int>((e.zmax - e.zmin) * sz + static_cast<float>(y0));
  const int xl = left - 3, xr = left + width + 3;
  drawline(xl, y0, xl, yb, hdc);
  drawline(xr, y0, xr, yb, hdc);
  for (int y : {y0, yb}) {
    drawline(xl, y, xl - 4, y, hdc);
    drawline(xr, y, xr + 4, y, hdc);
  }
  char buf[256];
  int len = numlabel(buf, e.zmax, 1);
  const int ytop = y0 - ch / 2;
  plat::textout(hdc, left - cw * (len + 1), ytop, buf);
  len = numlabel(buf, e.zmin, 1);
  // A nearly flat profile would write both labels on one line.
  plat::textout(hdc, left - cw * (len + 1), std::max(yb - ch / 2, ytop + 10), buf);
}

}  // namespace

int plottrend(const char* title, int n1, const float* x1, const float* z1, int n2, const float* x2, const float* z2,
              float unitspac, int trendtype, plat::Window w, plat::Dc hdc) {
  // Pixel tables for the longer list: both profiles are drawn through them.
  const size_t cap = static_cast<size_t>(std::max({n1, n2, 1}));
  plat::WorkBuffer<int> px(cap), py(cap);
  if (!px.ok() || !py.ok()) return 1;

  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  const int cw = tm.avecharwidth, ch = tm.height;
  plat::Rect rc;
  plat::getclientrect(w, &rc);
  const int wc = std::abs(rc.width()), hc = std::abs(rc.height());

  if (title) plat::textout(hdc, (wc - cw * static_cast<int>(std::strlen(title))) / 2, 2, title);
  const int left = 8 * cw, width = wc - 14 * cw;

  const Extent e1 = extentof(n1, x1, z1), e2 = extentof(n2, x2, z2);
  // A list without extent in x is drawn at one pixel per unit.
  const float xrange = e2.xmax - e2.xmin;
  const float sx = xrange > 0 ? static_cast<float>(width) / xrange : 1.0f;
  const float range = std::max(e1.zmax - e1.zmin, e2.zmax - e2.zmin);

  // The largest exaggeration that keeps a profile within a third of the
  // window; the last one stays even when it is still too high.
  static const float kFactors[] = {5.0f, 2.0f, 1.0f, 0.5f, 0.25f};
  static const char* const kFactorTexts[] = {"5", "2", "1", "0.5", "0.25"};
  int f = 0;
  float sz = kFactors[0] * sx;
  int h = static_cast<int>(range * sz);
  while (h > hc / 3 && f + 1 < 5) {
    ++f;
    sz = kFactors[f] * sx;
    h = static_cast<int>(range * sz);
  }

  const int y0 = 70;
  drawprofile(hdc, "Original topography", n1, x1, z1, e1, y0, sx, sz, left, width, cw, ch, px.data(), py.data());
  const int y1 = y0 + h + 5 * ch;
  drawprofile(hdc, "Topography after trend removal", n2, x2, z2, e2, y1, sx, sz, left, width, cw, ch, px.data(),
              py.data());

  char num[64], buf[256];
  numlabel(num, unitspac, unitspac < 1.0f ? 2 : 1);
  std::snprintf(buf, sizeof buf, "Unit electrode spacing %s m.", num);
  plat::textout(hdc, cw, y1 + h + 4 * ch, buf);
  std::snprintf(buf, sizeof buf, "Vertical exaggeration = %s", kFactorTexts[f]);
  plat::textout(hdc, cw, y1 + h + 5 * ch + 2, buf);
  const char* trend = trendtype == 0   ? "Average removed"
                      : trendtype == 1 ? "Least-squares straight line removed"
                                       : "End to end straight line removed";
  plat::textout(hdc, cw, y1 + h + 6 * ch + 4, trend);
  return 0;
}
