// plotlegend: a model section drawn as coloured rectangular blocks, with its scales, title line and legend.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/numeric.h"
#include "draw/draw.h"
#include "draw/sectiontexts.h"

using sectiontext::writetext;

namespace {

// The blocks in pixels, in one work buffer.
struct Blocks {
  int* x = nullptr;       // 2 per block: left, right
  int* y = nullptr;       // 2 per block: top, bottom
  float* v = nullptr;     // shown value per block
  float* pos = nullptr;   // irregular lines: normalised electrode positions
  float* metres = nullptr;
};

// Conductivity legends are scaled by a power of ten that brings the middle
// level to 1 or more; returns the multiplier and the suffix of the unit text.
float conductivityscale(int n, const float* levels, std::string& suffix) {
  const float lo = levels[0], hi = levels[n - 1];
  const float m = lo > 0 && hi > 0 ? std::sqrt(lo * hi) : (std::fabs(hi) + std::fabs(lo)) * 0.5f;
  const float g = std::log10(m);
  if (!(g < 0)) return 1;
  const int k = static_cast<int>(-g);
  if (k > 0) suffix = " x 0." + std::string(static_cast<size_t>(k - 1), '0') + "1";
  return std::pow(10.0f, static_cast<float>(k));
}

int resistivitydecimals(float level, float shown) {
  if (std::fabs(level) >= 100) return 0;
  return std::fabs(shown) < 10 ? 2 : 1;
}

int conductivitydecimals(float level, float shown) {
  if (std::fabs(level) >= 100) return 0;
  const float a = std::fabs(shown);
  if (a < 0.01f) return 5;
  if (a < 0.1f) return 4;
  if (a < 1) return 3;
  if (a < 10) return 2;
  return 1;
}

void penline(plat::Dc hdc, plat::Pen pen, int x1, int y1, int x2, int y2) {
  plat::selectobject(hdc, pen);
  plat::moveto(hdc, x1, y1);
  plat::lineto(hdc, x2, y2);
}

bool drawable(const BlockSection& s) {
  return s.nblocks >= 1 && s.nelectrodes >= 1 && s.levels && s.nlevels >= 1 && s.nlevels <= kMaxLevels &&
         s.cornerx && s.cornerz && s.values && s.hdc && s.brushes && s.pens;
}

// An electrode's position along an irregular line, in unit spacings.
float linepos(const BlockSection& s, int i) { return (s.xelec[i] - s.xfirst) / s.spacing; }

// The frame's width and the scales: an irregular line (turned round when it
// runs backwards) spreads its span over the width of the regular one.
struct Scales {
  bool irregular = false;
  int W = 0;
  float xspac = 0, vscale = 0;
};
Scales blockscales(const BlockSection& s) {
  const int ne = std::max(s.nelectrodes, 0);
  Scales c;
  c.xspac = s.xspac;
  c.W = iround(static_cast<float>(ne - 1) * s.xspac);
  c.irregular = s.arraytype == 0 && s.xelec && ne > 1;
  if (c.irregular) {
    const float span = std::fabs(linepos(s, ne - 1) - linepos(s, 0));
    if (span > 0) c.xspac = static_cast<float>(c.W) / span;
  }
  c.vscale = s.vexag > 0 && s.vexag != 1.0f ? c.xspac / s.vexag : c.xspac;
  return c;
}

// The frame's top: half a text line above the section's top.
int frametop(const BlockSection& s, int ch) { return s.top - ch / 2; }
// The pixel row of a block corner at that depth.
int cornery(int top, float vscale, float depth) { return iround(static_cast<float>(top) + depth * vscale); }

// The rows below blocks H pixels high from top: the legend bar's top and
// bottom (labels under it), the line of the unit text and the spacing note,
// and the first free y below the texts, with or without the legend.
struct TextRows {
  int bary0 = 0, bary1 = 0, liney = 0, below = 0;
};
TextRows textrows(const BlockSection& s, int top, int H, int ch) {
  TextRows r;
  r.bary0 = top + H + ch + 3;
  r.bary1 = top + H + ch + 13;
  r.liney = r.bary1 + 1 + ch - 1;
  r.below = s.legend == 1 ? r.liney + ch + 1 : top + H + 1 + ch + 1;
  return r;
}

}  // namespace

int plotlegendbottom(const BlockSection& s) {
  if (!drawable(s)) return s.top;
  plat::TextMetrics tm;
  plat::gettextmetrics(s.hdc, &tm);
  const int top = frametop(s, tm.height);
  const float vscale = blockscales(s).vscale;
  int bottom = top;
  for (int c = 0; c < 2 * s.nblocks; ++c) bottom = std::max(bottom, cornery(top, vscale, s.cornerz[c]));
  return textrows(s, top, bottom - top + 1, tm.height).below;
}

int plotlegend(const BlockSection& s, int* nexty) {
  if (nexty) *nexty = s.top;
  const int nb = std::max(s.nblocks, 0), ne = std::max(s.nelectrodes, 0), nl = std::max(s.nlayers, 0);
  if (!drawable(s)) return kSectionDrawn;
  plat::Dc hdc = s.hdc;

  const size_t bytes = 4 * (5 * static_cast<size_t>(nb) + 2 * static_cast<size_t>(ne));
  plat::WorkBuffer<uint64_t> storage((bytes + 7) / 8);
  if (!storage.ok()) return kSectionNoStorage;
  Blocks B;
  B.x = reinterpret_cast<int*>(storage.data());
  B.y = B.x + 2 * nb;
  B.v = reinterpret_cast<float*>(B.y + 2 * nb);
  B.pos = B.v + nb;
  B.metres = B.pos + ne;

  plat::TextMetrics tm;
  plat::gettextmetrics(hdc, &tm);
  const int cw = tm.avecharwidth, ch = tm.height;
  const int top = frametop(s, ch);

  // Irregular lines: positions in unit spacings from the first electrode,
  // turned round when they run backwards; block edges on the electrodes or
  // halfway between two.
  const Scales scales = blockscales(s);
  const float xspac = scales.xspac, vscale = scales.vscale;
  const int W = scales.W;
  const bool irregular = scales.irregular;
  if (irregular) {
    for (int i = 0; i < ne; ++i) {
      B.metres[i] = s.xelec[i];
      B.pos[i] = linepos(s, i);
    }
    if (B.pos[ne - 1] < B.pos[0]) {
      reversef(ne, B.pos);
      reversef(ne, B.metres);
    }
  }
  int bottom = top;
  for (int c = 0; c < 2 * nb; ++c) {
    float x = s.cornerx[c];
    if (irregular) {
      const float d = std::clamp(x, 0.0f, static_cast<float>(ne - 1));
      const int i = static_cast<int>(d);
      x = d - static_cast<float>(i) >= 0.01f && i + 1 < ne ? (B.pos[i] + B.pos[i + 1]) * 0.5f : B.pos[i];
    }
    B.x[c] = iround(static_cast<float>(s.left) + xspac * x);
    B.y[c] = cornery(top, vscale, s.cornerz[c]);
    bottom = std::max(bottom, B.y[c]);
  }
  const int H = bottom - top + 1;

  // Blocks in the brush of their class; outlined in black in colour mode 2.
  for (int k = 0; k < nb; ++k) {
    B.v[k] = s.conductivity == 1 ? 1.0f / s.values[k] : s.values[k];
    const int cls = colourclass(s.nlevels, s.levels, B.v[k]);
    plat::selectobject(hdc, s.brushes[cls]);
    plat::selectobject(hdc, s.pens[s.colourmode == kBlackWhiteMode ? kBlackPenIndex : cls]);
    plat::rectangle(hdc, B.x[2 * k], B.y[2 * k], B.x[2 * k + 1], B.y[2 * k + 1]);
  }

  // Frame: top and sides, the bottom in colour mode 2.
  plat::selectobject(hdc, s.brushes[kWhitePenIndex]);
  const plat::Pen black = s.pens[kBlackPenIndex];
  penline(hdc, black, s.left, top, s.left + W, top);
  penline(hdc, black, s.left, top, s.left, top + H);
  penline(hdc, black, s.left + W, top, s.left + W, top + H);
  if (s.colourmode == kBlackWhiteMode) penline(hdc, black, s.left, top + H, s.left + W + 1, top + H);
  if (s.mode == 1) penline(hdc, s.pens[28], s.left, top, s.left + W, top);
  writetext(hdc, s.left + 4, top + H + 1, s.title ? s.title : "");

  const TextRows rows = textrows(s, top, H, ch);
  if (s.legend == 1) {
    std::string unit = s.unittext ? s.unittext : "";
    float scale = 1;
    if (s.conductivity == 1) {
      std::string suffix;
      scale = conductivityscale(s.nlevels, s.levels, suffix);
      unit += suffix;
    }
    sectiontext::LegendBar bar;
    bar.y0 = rows.bary0;
    bar.y1 = rows.bary1;
    sectiontext::legendboxes(bar, s.nlevels, hdc, s.brushes, s.pens);
    sectiontext::legendlabels(bar, s.nlevels, s.levels, scale,
                              s.conductivity == 1 ? &conductivitydecimals : &resistivitydecimals, hdc);
    const int liney = rows.liney;
    const int ux = std::max((bar.end(s.nlevels + 1) - cw * static_cast<int>(unit.size())) / 2, 1);
    writetext(hdc, ux, liney, unit);
    const std::string note = sectiontext::spacingnote(s.spacing);
    const int noteright = std::min(s.left + W + 2 * cw, s.clientwidth - cw / 2);
    writetext(hdc, noteright - sectiontext::textwidth(hdc, note), liney, note);
  }
  if (nexty) *nexty = rows.below;

  sectiontext::DistanceAxis axis;
  axis.left = s.left;
  axis.top = top;
  axis.width = W;
  axis.xspac = xspac;
  axis.nelectrodes = ne;
  axis.pos = irregular ? B.pos : nullptr;
  axis.metres = irregular ? B.metres : nullptr;
  axis.xfirst = s.xfirst;
  axis.spacing = s.spacing;
  axis.cw = cw;
  axis.ch = ch;
  axis.blockrule = true;
  axis.labelgap = 4;
  sectiontext::distanceaxis(axis, hdc, s.pens);

  if (s.titleline == 1)
    writetext(hdc, s.left, top - 2 * ch - 7, sectiontext::titleline(s.iteration, s.rms, s.iptype, 0, false));

  // Depth scale: a tick on both sides at the top of every layer, labels where they do not crowd.
  writetext(hdc, std::max(1, s.left - 8 * cw - 3), top - 2 * ch, "Depth");
  int first = 0, lasty = 0;
  for (int l = 0; s.blocksperlayer && l < nl && first < nb; ++l) {
    const int y = B.y[2 * first];
    penline(hdc, black, s.left - 1, y, s.left - 4, y);
    penline(hdc, black, s.left + W + 1, y, s.left + W + 4, y);
    if (l == 0 || y > lasty + ch + 1) {
      const std::string label = sectiontext::metrelabel(s.spacing * s.cornerz[2 * first]);
      writetext(hdc, s.left - cw * static_cast<int>(label.size()) - 8, y - ch / 2, label);
      lasty = y;
    }
    first += std::max(s.blocksperlayer[l], 0);
  }
  return kSectionDrawn;
}
