// The elevation axis of the sections with topography: the tick interval of a range, and the axis on both sides of a section.
#include <algorithm>
#include <cmath>

#include "data/numeric.h"
#include "draw/draw.h"

float tickstep(float a, float b) {
  static const float kBounds[][2] = {
      {10000, 2000}, {5000, 1000}, {2000, 500}, {1000, 200}, {500, 100}, {200, 50}, {100, 20}, {50, 10},
      {20, 5},       {10, 2},      {5, 1},      {2, 0.5f},   {1, 0.2f},  {0.5f, 0.1f}, {0.2f, 0.05f},
  };
  const float r = std::fabs(a - b);
  for (const auto& row : kBounds)
    if (r >= row[0]) return row[1];
  return 0.02f;
}

int elevticks(float etop, float ebottom, float* lowest) {
  const float s = tickstep(etop, ebottom);
  // The axis reaches a whole multiple of the interval beyond the section at
  // both ends.
  const float highest = etop < 0 ? -std::floor(std::fabs(etop) / s) * s : (std::floor(etop / s) + 1) * s;
  *lowest = ebottom < 0 ? -(std::floor(std::fabs(ebottom) / s) + 1) * s : std::floor(ebottom / s) * s;
  return iround(std::fabs(highest - *lowest) / s) + 1;
}

void elevaxis(const ElevAxis& a, plat::Dc hdc) {
  float value = 0;
  const int nticks = elevticks(a.etop, a.ebottom, &value);
  const float s = tickstep(a.etop, a.ebottom);
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  const int ch = tm.height;

  auto tickat = [&](float v) { return a.bottom - iround((v - a.ebottom) * a.sz); };
  const int yfirst = tickat(value);
  int ylast = yfirst;
  int ylabel = 0;
  bool labelled = false;
  char buf[64];
  for (int i = 0; i < nticks; ++i, value += s) {
    const int y = tickat(value);
    if (i > 0) {
      // The minor tick half-way to the previous one.
      const int ym = (y + ylast) / 2;
      drawline(a.xleft, ym, a.xleft - 2, ym, hdc);
      drawline(a.xright, ym, a.xright + 2, ym, hdc);
    }
    // A label keeps a character height from the one below it.
    const bool label = !labelled || ylabel - y >= ch;
    const int len = label ? 4 : 3;
    drawline(a.xleft, y, a.xleft - len, y, hdc);
    drawline(a.xright, y, a.xright + len, y, hdc);
    if (label) {
      numlabel(buf, value, std::fabs(value) < 100.0f ? 1 : 0);
      const plat::Size ext = plat::gettextextent(hdc, buf);
      plat::textout(hdc, a.xleft - 8 - ext.cx, y - ch / 2, buf);
      ylabel = y;
      labelled = true;
    }
    ylast = y;
  }
  drawline(a.xleft, yfirst, a.xleft, ylast, hdc);
  drawline(a.xright, yfirst, a.xright, ylast, hdc);
  plat::textout(hdc, std::max(a.left - 9 * a.charwidth, 1), yfirst - 2 * ch, "Elevation");
}
