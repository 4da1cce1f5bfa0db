// calxspac: the horizontal scale that all sections of a display share; secscale: that of a section of quadrilateral blocks.
#include <cmath>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "draw/draw.h"

namespace {

constexpr int kGeneralArray = 11;

}  // namespace

float calxspac(int inspacings, int arraytype, int general, const float* xelec, float spacing, int nelectrodes,
               int leftmargin, int rightmargin, SectionScale& out, plat::Window hwnd, plat::Dc hdc) {
  plat::Rect client;
  plat::getclientrect(hwnd, &client);
  out.clientwidth = std::abs(client.width());
  out.clientheight = std::abs(client.height());
  // Low windows draw their texts in the text font, so measure with it.
  if (out.clientheight < 550 && dispset.textfont) plat::selectobject(hdc, dispset.textfont);
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  out.charwidth = tm.avecharwidth;
  out.charheight = tm.height;

  const float width = static_cast<float>(out.clientwidth - leftmargin - rightmargin - out.charwidth);
  out.xspac = width;
  float span = static_cast<float>(nelectrodes - 1);
  const bool generalspan = arraytype == kGeneralArray && general == 0;
  if (generalspan && xelec && nelectrodes > 0) {
    span = std::fabs(xelec[nelectrodes - 1] - xelec[0]);
    if (inspacings > 0 && spacing != 0) span /= spacing;
  }
  // A line without length is drawn as one interval rather than divided by zero.
  if (!(span > 0)) span = 1;
  out.xspac = width / span;
  out.xlength = iround(out.xspac * span);
  const float scale = static_cast<float>(out.xlength) / span;
  if (generalspan && xelec && nelectrodes > 0) {
    tracelogf(traceflag, "xelec[iss-1] %.1f xelec[0] %.1f sp %.1f fvalue %.1f xspac %.1f\n",
              static_cast<double>(xelec[nelectrodes - 1]), static_cast<double>(xelec[0]), static_cast<double>(spacing),
              static_cast<double>(span), static_cast<double>(out.xspac));
    tracelogf(traceflag, "xspac %.1f xlength %d\n", static_cast<double>(out.xspac), out.xlength);
  }
  return scale;
}

float secscale(float zmin, float zmax, float xmin, float xmax, int leftmargin, int rightmargin, SecScale& out,
               plat::Window hwnd, plat::Dc hdc) {
  plat::Rect client;
  plat::getclientrect(hwnd, &client);
  out.clientwidth = std::abs(client.width());
  out.clientheight = std::abs(client.height());
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  const int cw = tm.avecharwidth, ch = tm.height;
  out.charwidth = cw;
  out.charheight = ch;

  // The section takes at most half of the width, and no more depth than the
  // texts above and below it leave.
  const float available = static_cast<float>(out.clientwidth - leftmargin - rightmargin - cw);
  float xrange = std::fabs(xmax - xmin);
  if (!(xrange > 0)) xrange = 1;
  float scale = 0.5f * available / xrange;
  out.top = 4 * ch + ch / 2;
  const float height = static_cast<float>(out.clientheight - 15 * ch + 16);
  const float zrange = zmax - zmin;
  if (zrange > 0 && zrange * scale > height) scale = height / zrange;
  out.width = iround((xmax - xmin) * scale);
  out.left = (out.clientwidth - out.width) / 2;
  return scale;
}
