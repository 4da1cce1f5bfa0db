// plotblocks: the block section of a model with its datum points, fixed regions and sharp boundaries,
// its blocks optionally coloured by sensitivity or uncertainty; and the drawing that Setmodel calls.
//
// Sections: 1 scales, 2 section, 3 texts and colour bar, 4 regions and
// boundaries, 5 plotblocks, 6 the drawing of Setmodel.
#include "draw/plotblocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "draw/draw.h"

namespace {

// ---- 1. scales -------------------------------------------------------------------------------

// Where the section lies in the window and how model units map to pixels.
struct Scales {
  int cw = 0, ch = 0;    // average character width and character height of the selected font
  int W = 0, H = 0;      // client area, pixels
  int PW = 0;            // plot width
  int X0 = 0, Y0 = 0;    // top left of the section
  int SH = 0;            // section height
  float sx = 0;          // pixels per unit spacing along the line
  float sz = 0;          // pixels per unit spacing in depth
};

// Position of electrode i (0-based) in unit spacings from the first electrode.
float electrodepos(const float* epos, int iss, int i) {
  i = std::clamp(i, 0, std::max(iss - 1, 0));
  return epos ? epos[i] : static_cast<float>(i);
}

// The vertical exaggeration q (sz = sx x q): 3 by default, 2 for a low
// window with few electrodes, 4 or 5 for a tall one with many; a section
// wider than half the plot width is flattened to 1.5 and then 1, one taller
// than two thirds of the window is halved (twice at most), and one shorter
// than a third of the window is stretched once.
void verticalscale(Scales& s, int iss, float zmax) {
  float q = 3.0f;
  if (s.H < 550 && iss < 120) q = 2.0f;
  if (s.H > 550 && iss > 200) q = 4.0f;
  if (s.H > 700 && iss > 200) q = 5.0f;
  auto apply = [&](float nq) {
    q = nq;
    s.sz = s.sx * q;
    s.SH = static_cast<int>(s.sz * zmax);
  };
  apply(q);
  if (s.PW / 2 < s.SH) apply(1.5f);
  if (s.PW / 2 < s.SH) apply(1.0f);
  for (int pass = 0; pass < 2; ++pass)
    if (2 * s.H / 3 < s.SH) apply(q * 0.5f);
  if (s.SH < s.H / 3) apply(q * 2.0f);
}

// ---- 2. section ------------------------------------------------------------------------------

int depthy(const Scales& s, float z) { return s.Y0 + static_cast<int>(z * s.sz); }

// x of inner boundary i of layer j: an electrode number in xblock, or in
// xblockf a position whose fraction of 0.1 or more puts the boundary
// halfway between two electrodes.
int boundaryx(const Scales& s, const ModelGeometry& g, bool equalsteps, const float* epos, int iss, int i, int j) {
  const int64_t at = cmidx(i, j, g.stride);
  if (equalsteps) return s.X0 + iround(s.sx * static_cast<float>(g.xblock[at] - 1));
  const float b = g.xblockf[at];
  const int k = static_cast<int>(std::floor(b));
  if (b - static_cast<float>(k) < 0.1f) return s.X0 + iround(s.sx * electrodepos(epos, iss, k - 1));
  return s.X0 + iround(s.sx * (electrodepos(epos, iss, k - 1) + electrodepos(epos, iss, k)) * 0.5f);
}

// An X of two diagonal strokes reaching arm pixels from (x, y).
void datumcross(int x, int y, int arm, plat::Dc hdc) {
  drawline(x - arm, y - arm, x + arm, y + arm, hdc);
  drawline(x - arm, y + arm, x + arm, y - arm, hdc);
}

// Layer lines and block boundaries; with colours (nlevels >= 0) every block
// filled with the class of its value, outlined in the fill colour when the
// blocks are only a few pixels wide.
void drawblocks(const Scales& s, const ModelGeometry& g, bool equalsteps, const float* epos, int iss,
                const float* values, int nlevels, const float* levels, plat::Dc hdc, const plat::Brush* brushes,
                const plat::Pen* pens) {
  for (int k = 1; k <= g.nlayers; ++k) {
    const int y = depthy(s, g.zd[static_cast<size_t>(k)]);
    drawline(s.X0, y, s.X0 + s.PW, y, hdc);
  }
  tracelogf(traceflag, "starting plot of blocks\n");
  const bool colours = nlevels >= 0;
  const bool narrow = s.PW < 5 * iss;
  int next = 0;  // the next block value
  auto fill = [&](int left, int top, int right, int bottom) {
    if (next >= g.nblocks) return;  // the layers hold more blocks than values were given
    const int c = colourclass(nlevels, levels, values[next++]);
    plat::selectobject(hdc, brushes[c]);
    if (narrow) plat::selectobject(hdc, pens[c]);
    plat::rectangle(hdc, left, top, right, bottom);
  };
  for (int j = 1; j <= g.nlayers; ++j) {
    const int yt = depthy(s, g.zd[static_cast<size_t>(j - 1)]);
    const int yb = depthy(s, g.zd[static_cast<size_t>(j)]);
    const int nb = g.nblay[static_cast<size_t>(j - 1)];
    int left = s.X0;
    for (int i = 2; i <= nb; ++i) {
      const int x = boundaryx(s, g, equalsteps, epos, iss, i, j);
      drawline(x, yt, x, yb, hdc);
      if (colours) fill(left, yt, x, yb);
      left = x;
    }
    if (colours && nb >= 1) fill(left, yt, s.X0 + s.PW, yb);
  }
  plat::selectobject(hdc, brushes[25]);
  plat::selectobject(hdc, pens[kBlackPenIndex]);
}

// ---- 3. texts and colour bar ---------------------------------------------------------------------

void text(plat::Dc hdc, int x, int y, const char* t) { plat::textout(hdc, x, y, t); }

// x at which a text of n characters is centred on c.
int centredon(const Scales& s, int c, const char* t) { return c - s.cw * static_cast<int>(std::strlen(t)) / 2; }

const char* subheading(int type, int relative) {
  if (type == kBlockSensitivity)
    return relative == 1 ? "Relative sensitivity of model blocks" : "Absolute sensitivity of model blocks";
  if (type == kBlockUncertainty) return "Percentage uncertainity of model resistivity values";
  return "ARRANGEMENT OF MODEL BLOCKS AND APPARENT RESISTIVITY DATUM POINTS";
}

// Title and subheading, centred over the plot width.
void headings(const Scales& s, const char* title, int type, int relative, plat::Dc hdc) {
  const char* t = title ? title : "";
  text(hdc, (s.PW - s.cw * static_cast<int>(std::strlen(t))) / 2, 1, t);
  const char* h = subheading(type, relative);
  text(hdc, (s.PW - s.cw * static_cast<int>(std::strlen(h))) / 2, s.ch + 2, h);
}

// The key below the section (a block square, a datum cross and the counts);
// returns the y below it.
int key(const Scales& s, const ModelGeometry& g, int mdata, float unitspac, plat::Dc hdc) {
  char buf[128];
  const int top = s.Y0 + s.SH + 20;
  const int xt = s.X0 + 36, xc = xt + 256;
  plat::rectangle(hdc, s.X0, top, s.X0 + 20, top + 20);
  int y = top + 10 - s.ch / 2;
  text(hdc, xt, y, "Model block");
  std::snprintf(buf, sizeof buf, "Number of model blocks %d", g.nblocks);
  text(hdc, xc, y, buf);

  const int yc = top + 35;
  datumcross(s.X0 + 10, yc, s.H > 550 ? 3 : 1, hdc);
  y = yc - s.ch / 2;
  text(hdc, xt, y, "Datum point");
  std::snprintf(buf, sizeof buf, "Number of datum points %d", mdata);
  text(hdc, xc, y, buf);

  y = top + 60 - s.ch / 2;
  std::snprintf(buf, sizeof buf, "Number of model layers is %d", g.nlayers);
  text(hdc, s.X0, y, buf);
  if (unitspac < 1.0f) std::snprintf(buf, sizeof buf, "Unit electrode spacing %.2f m.", unitspac);
  else std::snprintf(buf, sizeof buf, "Unit electrode spacing is %.1f", unitspac);
  text(hdc, xc, y, buf);
  return y + s.ch + 8;
}

// Decimals of a level under the colour bar.
int leveldecimals(float v) {
  const float a = std::fabs(v);
  if (a >= 100.0f) return 0;
  if (a < 1.0f) return 2;
  return 1;
}

// m + 1 class boxes with every second level under them and the captions;
// returns the y below it.
int colourbar(const Scales& s, int top, int type, int relative, float avgsens, int m, const float* levels,
              plat::Dc hdc, const plat::Brush* brushes) {
  char buf[128];
  const int x0 = s.X0 + 6;
  for (int k = 0; k <= m; ++k) {
    const int xb = x0 + 32 * k;
    plat::selectobject(hdc, brushes[k]);
    plat::rectangle(hdc, xb, top, xb + 25, top + 10);
    if (k % 2 == 0 && k < m) {
      numlabel(buf, levels[k], leveldecimals(levels[k]));
      text(hdc, centredon(s, xb + 25, buf), top + 12, buf);
    }
  }
  plat::selectobject(hdc, brushes[25]);
  const int centre = x0 + (32 * m + 25) / 2;
  int y = top + 12 + s.ch + 2;
  const char* caption = type == kBlockUncertainty   ? "Percentage uncertainity in model resistivity values"
                        : relative == 1             ? "Relative sensitivity values"
                                                    : "Absolute sensitivity of model blocks";
  text(hdc, centredon(s, centre, caption), y, caption);
  y += s.ch + 2;
  if (type == kBlockSensitivity) {
    std::snprintf(buf, sizeof buf, "Average sensitivity value is %.2f", avgsens);
    text(hdc, centredon(s, centre, buf), y, buf);
    y += s.ch + 2;
  }
  return y + 4;
}

void footer(const Scales& s, int top, int iss, int mdata, const float* psd, float unitspac, plat::Dc hdc) {
  char buf[128];
  const float first = mdata > 0 ? psd[0] * unitspac : 0.0f;
  const float last = mdata > 0 ? psd[mdata - 1] * unitspac : 0.0f;
  std::snprintf(buf, sizeof buf, "Minimum pseudodepth is %.2f.  Maximum pseudodepth is %.1f.", first, last);
  text(hdc, s.X0, top, buf);
  std::snprintf(buf, sizeof buf, "Number of electrodes is %d.", iss);
  text(hdc, s.X0, top + s.ch + 2, buf);
}

// ---- 4. regions and boundaries -----------------------------------------------------------------

// Fixed regions as closed outlines in pen 17 (corners 4 slots apart, file
// length unit relative to the first electrode).
void fixedregions(const Scales& s, const SetmodelPlot& p, plat::Dc hdc, const plat::Pen* pens) {
  if (p.nregions <= 0 || !p.regnvert || !p.regx || !p.regz || !(p.unitspac > 0)) return;
  plat::selectobject(hdc, pens[17]);
  for (int r = 0; r < p.nregions; ++r) {
    const int n = std::clamp(p.regnvert[r], 0, 4);
    int px[4], py[4];
    for (int c = 0; c < n; ++c) {
      px[c] = s.X0 + iround((p.regx[4 * r + c] - p.xfirst) * s.sx / p.unitspac);
      py[c] = s.Y0 + iround(p.regz[4 * r + c] * s.sz / p.unitspac);
    }
    for (int c = 0; c < n; ++c) drawline(px[c], py[c], px[(c + 1) % n], py[(c + 1) % n], hdc);
  }
  plat::selectobject(hdc, pens[kBlackPenIndex]);
}

// Sharp boundaries as open lines in pen 28 with a mark at every point
// (points of all boundaries in order, unit spacings).
void sharpboundaries(const Scales& s, const SetmodelPlot& p, plat::Dc hdc, const plat::Pen* pens) {
  if (p.nbounds <= 1 || !p.bndnpts || !p.bndx || !p.bndz) return;
  plat::selectobject(hdc, pens[28]);
  int at = 0;
  for (int b = 0; b < p.nbounds - 1; ++b) {
    const int n = std::max(p.bndnpts[b], 0);
    int lastx = 0, lasty = 0;
    for (int k = 0; k < n; ++k, ++at) {
      const int x = s.X0 + iround(p.bndx[at] * s.sx);
      const int y = s.Y0 + iround(p.bndz[at] * s.sz);
      if (k > 0) drawline(lastx, lasty, x, y, hdc);
      markdatum(x, y, hdc);
      lastx = x;
      lasty = y;
    }
  }
  plat::selectobject(hdc, pens[kBlackPenIndex]);
}

}  // namespace

// ---- 5. plotblocks -------------------------------------------------------------------------------

int plotblocks(const SetmodelPlot& plot, int relative, float avgsens, const ModelGeometry& g,
               const ModelDataSet& d, const float* epos, const float* xdata, const float* psd, plat::Window w,
               plat::Dc hdc, const plat::Brush* brushes, const plat::Pen* pens) {
  tracelogf(traceflag, "First plotblocks nlayers %d nblocks %d\n", g.nlayers, g.nblocks);
  const int iss = d.iss;
  const int mdata = std::max(d.mdata, 0);
  // Without block values there is nothing to colour: the layout is drawn.
  const int type = (plot.plotflag == kBlockSensitivity || plot.plotflag == kBlockUncertainty) && plot.values
                       ? plot.plotflag
                       : kBlockLayout;
  const bool equalsteps = d.earray2 != 0;

  // Levels of the colours, and whether the datum points are wanted with them.
  float levels[kMaxLevels] = {};
  int m = -1;  // no colours
  bool datumpoints = true;
  if (type != kBlockLayout) {
    float vmin = 0, vmax = 0;
    if (g.nblocks >= 1) vmin = rminmax(g.nblocks, plot.values, vmax);
    dispset.contmin = vmin;
    dispset.contmax = vmax;
    dispset.contourtype = 7;
    // Class k is drawn with brush k: no more classes than the tool set has.
    m = std::clamp(choosecontour(vmin, vmax, levels, dispset.colourmode, w), 0, kToolCount - 1);
    datumpoints = plat::messagebox(w, "Do you want to plot the\ndata points as well?", "Plot data points?",
                                   plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdNo;
  }

  Scales s;
  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  s.cw = tm.avecharwidth;
  s.ch = tm.height;
  plat::Rect r;
  plat::getclientrect(w, &r);
  s.W = std::abs(r.width());
  s.H = std::abs(r.height());
  s.PW = s.W - 8 * s.cw;
  s.X0 = 4 * s.cw;
  s.Y0 = 3 * s.ch;
  const float span = equalsteps ? static_cast<float>(iss - 1) : electrodepos(epos, iss, iss - 1);
  s.sx = span > 0 ? static_cast<float>(s.PW) / span : static_cast<float>(s.PW);
  tracelogf(traceflag, "array %d array2 %d iss %d xelec %.6f\n", d.earray, d.earray2, iss,
            electrodepos(epos, iss, iss - 1));
  const float zbottom = g.zd[static_cast<size_t>(g.nlayers)];
  const float zmax = mdata > 0 ? std::max(zbottom, psd[mdata - 1]) : zbottom;
  tracelogf(traceflag, "nlayers %d zmax %.2f\nDepths\n", g.nlayers, zmax);
  for (int k = 0; k <= g.nlayers; ++k) tracelogf(traceflag, "%3d %8.2f\n", k, g.zd[static_cast<size_t>(k)]);
  verticalscale(s, iss, zmax);

  plat::selectobject(hdc, pens[kBlackPenIndex]);
  plat::selectobject(hdc, brushes[25]);
  // Frame, open at the bottom.
  drawline(s.X0, s.Y0, s.X0 + s.PW, s.Y0, hdc);
  drawline(s.X0, s.Y0, s.X0, s.Y0 + s.SH, hdc);
  drawline(s.X0 + s.PW, s.Y0, s.X0 + s.PW, s.Y0 + s.SH, hdc);
  // Electrode ticks; on long lines only every second electrode.
  for (int i = 0; i < iss; ++i) {
    if (iss > 512 && i % 2 == 0) continue;
    const float e = equalsteps ? static_cast<float>(i) : electrodepos(epos, iss, i);
    const int x = s.X0 + iround(s.sx * e);
    drawline(x, s.Y0 - 1, x, s.Y0 - 4, hdc);
  }

  drawblocks(s, g, equalsteps, epos, iss, plot.values, m, levels, hdc, brushes, pens);

  if (datumpoints) {
    const int arm = s.H > 550 || mdata < 500 ? 3 : 1;
    for (int i = 0; i < mdata; ++i) {
      const int y = depthy(s, psd[i]);
      const int x = s.X0 + iround(s.sx * (equalsteps ? xdata[i] - 1.0f : xdata[i]));
      datumcross(x, y, arm, hdc);
    }
  }

  headings(s, plot.title, type, relative, hdc);
  int y = key(s, g, mdata, plot.unitspac, hdc);
  if (type != kBlockLayout) y = colourbar(s, y, type, relative, avgsens, m, levels, hdc, brushes);
  footer(s, y, iss, mdata, psd, plot.unitspac, hdc);
  fixedregions(s, plot, hdc, pens);
  sharpboundaries(s, plot, hdc, pens);
  tracelogf(traceflag, "End plotblocks nlayers %d nblocks %d\n", g.nlayers, g.nblocks);
  return 0;
}

// ---- 6. the drawing of Setmodel --------------------------------------------------------------------

void plotsetmodel(const SetmodelPlot& plot, const ModelGeometry& g, const ModelDataSet& d, const float* xdata,
                  const float* psd, plat::Window mainwin) {
  plat::Dc hdc = plat::getdc(mainwin);
  if (!hdc) return;
  plotblocks(plot, 0, 0.0f, g, d, nullptr, xdata, psd, mainwin, hdc, dispset.framebrushes, dispset.framepens);
  plat::releasedc(mainwin, hdc);
}

void installblockplot() { setmodelplot = &plotsetmodel; }
