// blocksxyzt: the model section with topography as coloured cells, with the titles, legend, ground, information lines and elevation axis of the contoured one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "draw/draw.h"
#include "draw/topolayout.h"

namespace {

constexpr int kWaterBandBrush = 28;

// The factor of the legend labels of a conductivity section and the text
// after its title: a power of ten that brings the middle of the levels to 1
// or above ("x0.01" for 100).
float conductivityscale(int n, const float* levels, std::string* suffix) {
  const float a = levels[0], b = levels[n - 1];
  const double m = a > 0 && b > 0 ? std::sqrt(double{a} * b) : (std::fabs(double{a}) + std::fabs(double{b})) * 0.5;
  const double e = std::log10(m);
  suffix->clear();
  if (!(e < 0)) return 1.0f;
  const int p = iround(static_cast<float>(std::floor(-e)));
  *suffix = " x0." + std::string(static_cast<size_t>(std::max(p - 1, 0)), '0') + "1";
  return static_cast<float>(iround(static_cast<float>(std::pow(10.0, p))));
}

// The texts, legend, ground and information lines through the helpers of
// the contoured section, which read a TopoSection.
TopoSection textsof(const BlockTopoSection& b, const std::string& legendtitle, int top) {
  TopoSection s;
  s.maintitle = b.maintitle;
  s.sectiontitle = b.sectiontitle;
  s.legendtitle = legendtitle.c_str();
  s.iptype = b.iptype;
  s.conductivity = b.conductivity;
  s.info = b.info;
  s.wkflag = b.wkflag;
  s.wsurface = b.wsurface;
  s.wlevel = b.wlevel;
  s.nelec = b.nelec;
  s.xelec = b.xelec;
  s.zelec = b.zelec;
  s.xlabel = b.xlabel;
  s.scalefit = b.scalefit;
  s.xfirst = b.xfirst;
  s.unitspac = b.unitspac;
  s.nlevels = b.nlevels;
  s.levels = b.levels;
  s.colourmode = b.colourmode;
  s.left = b.left;
  s.top = top;
  s.clientwidth = b.clientwidth;
  s.clientheight = b.clientheight;
  s.w = b.w;
  s.hdc = b.hdc;
  s.brushes = b.brushes;
  s.pens = b.pens;
  s.textfont = b.textfont;
  return s;
}

}  // namespace

int blocksxyzt(BlockTopoSection& b) {
  const int n = b.nelec, nc = b.ncells;
  if (n < 2 || nc < 1 || !b.xscale || !b.hdc || !b.brushes || !b.pens || b.nlevels < 1) return 1;
  plat::WorkBuffer<int> px, py, ex, ey;
  if (!px.allocate(4 * static_cast<size_t>(nc)) || !py.allocate(4 * static_cast<size_t>(nc)) ||
      !ex.allocate(static_cast<size_t>(n)) || !ey.allocate(static_cast<size_t>(n)))
    return 1;
  plat::Dc hdc = b.hdc;
  const int fillmode = plat::setpolyfillmode(hdc, plat::kWinding);
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  const int cw = tm.avecharwidth, ch = tm.height;

  // Worked in depth: the elevations are negated here and back at the end.
  const int ncorner = 4 * nc;
  for (int i = 0; i < ncorner; ++i) b.cornz[i] = -b.cornz[i];
  for (int i = 0; i < n; ++i) b.zelec[i] = -b.zelec[i];
  topo::Layout l;
  l.xmin = std::min(*std::min_element(b.xelec, b.xelec + n), *std::min_element(b.cornx, b.cornx + ncorner));
  l.xmax = std::max(*std::max_element(b.xelec, b.xelec + n), *std::max_element(b.cornx, b.cornx + ncorner));
  l.dmin = std::min(*std::min_element(b.zelec, b.zelec + n), *std::min_element(b.cornz, b.cornz + ncorner));
  l.dmax = std::max(*std::max_element(b.zelec, b.zelec + n), *std::max_element(b.cornz, b.cornz + ncorner));
  l.cw = cw;
  l.ch = ch;

  // Scales in unit spacings: the caller's, or fitted to the span of the electrodes.
  const int w0 = iround(static_cast<float>(n - 1) * *b.xscale);
  const float span = std::fabs((b.xelec[n - 1] - b.xelec[0]) / b.unitspac);
  if (b.scalefit == 0 && b.wkflag != 3 && span > 0) *b.xscale = static_cast<float>(w0) / span;
  l.xscale = *b.xscale;
  l.sx = l.xscale / b.unitspac;
  l.sz = b.vexag > 0 && b.vexag != 1.0f ? l.sx / b.vexag : l.sx;
  l.width = std::max(w0, iround((l.xmax - l.xmin) * l.sx) + 2);
  l.height = static_cast<int>((l.dmax - l.dmin) * l.sz);
  if (b.left + l.width > b.clientwidth - 9 && (b.info == 0 || b.nsections == 1)) topo::widthwarning(b.w);
  if (8 * ch + l.height > b.clientheight && b.nsections < 2) topo::heightwarning(b.w, l.sz / l.sx);
  const int top = b.top + ch - ch / 2;  // half a character height lower
  for (int i = 0; i < ncorner; ++i) {
    px[i] = b.left + iround((b.cornx[i] - l.xmin) * l.sx);
    py[i] = top + iround((b.cornz[i] - l.dmin) * l.sz);
  }
  for (int i = 0; i < n; ++i) {
    ex[i] = b.left + iround((b.xelec[i] - l.xmin) * l.sx);
    ey[i] = top + iround((b.zelec[i] - l.dmin) * l.sz);
  }
  l.ex = ex.data();
  l.ey = ey.data();
  l.groundticks = 1;
  l.waterbrush = kWaterBandBrush;
  l.blockrules = 1;

  // Titles and the error line.
  const std::string title = std::string(b.maintitle ? b.maintitle : "").substr(0, 70);
  if (dispset.fixedfont) plat::selectobject(hdc, dispset.fixedfont);
  plat::textout(hdc, (b.clientwidth - cw * static_cast<int>(title.size())) / 2, 1, title.c_str());
  if (b.textfont) plat::selectobject(hdc, b.textfont);
  const int tx = b.left + 2 * cw + 3;
  if (b.nsections == 1) {
    const std::string t = std::string(b.sectiontitle ? b.sectiontitle : "") + " with topography";
    plat::textout(hdc, tx, top - 5 * ch, t.c_str());
  }
  char line[128];
  std::snprintf(line, sizeof line, b.errvalue < 1.0f ? "Iteration %d %s = %3.2f%s" : "Iteration %d %s = %3.1f%s",
                b.iteration, b.abserr ? "Abs. error" : "RMS error", static_cast<double>(b.errvalue),
                b.iptype == 0 ? " %" : "");
  plat::textout(hdc, tx, top - (b.nsections > 1 ? 2 : 4) * ch, line);

  // The cells, each in the class of its value; a conductivity section's
  // levels are conductivities, so its cells are classed by 1/value.
  plat::Point q[4];
  for (int c = 0; c < nc; ++c) {
    const float v = b.conductivity == 1 ? 1.0f / b.values[c] : b.values[c];
    const int cls = std::min(colourclass(b.nlevels, b.levels, v), kToolCount - 1);
    plat::selectobject(hdc, b.brushes[cls]);
    plat::selectobject(hdc, b.pens[b.colourmode == kBlackWhiteMode ? kBlackPenIndex : cls]);
    for (int k = 0; k < 4; ++k) q[k] = {px[4 * c + k], py[4 * c + k]};
    plat::polygon(hdc, q, 4);
  }
  plat::selectobject(hdc, b.brushes[kWhitePenIndex]);
  plat::selectobject(hdc, b.pens[kBlackPenIndex]);

  std::string suffix;
  if (b.conductivity == 1) {
    l.legendscale = conductivityscale(b.nlevels, b.levels, &suffix);
    l.legendsuffix = suffix.c_str();
  }
  const std::string legendtitle = b.legendtitle ? b.legendtitle : "";
  TopoSection s = textsof(b, legendtitle, top);
  topo::drawground(s, l);
  int y0 = top + l.height + 20;
  if (b.legend == 1) y0 = topo::drawlegend(s, l);
  s.wkflag = 0;  // no water lines under a block section
  const int nexty = topo::drawinfo(s, l, y0);
  if (b.nexty) *b.nexty = b.info == 1 ? nexty : y0;

  int right = px[0];
  for (int i = 1; i < ncorner; ++i) right = std::max(right, px[i]);
  plat::selectobject(hdc, b.pens[kBlackPenIndex]);
  ElevAxis axis;
  axis.etop = -l.dmin;
  axis.ebottom = -l.dmax;
  axis.bottom = top + l.height;
  axis.sz = l.sz;
  axis.xleft = b.left - cw - 3;
  axis.xright = right + 3;
  axis.left = b.left;
  axis.charwidth = cw;
  elevaxis(axis, hdc);

  for (int i = 0; i < ncorner; ++i) b.cornz[i] = -b.cornz[i];
  for (int i = 0; i < n; ++i) b.zelec[i] = -b.zelec[i];
  plat::setpolyfillmode(hdc, fillmode);
  return 0;
}
