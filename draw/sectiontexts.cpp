// The distance axis, title line, legend bar and spacing note that the contoured and block sections share.
#include "draw/sectiontexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/numeric.h"

namespace sectiontext {

void writetext(plat::Dc hdc, int x, int y, const std::string& text) {
  plat::textout(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
}

int textwidth(plat::Dc hdc, const std::string& text) {
  return plat::gettextextent(hdc, text.c_str(), static_cast<int>(text.size())).cx;
}

int writeohmmetre(plat::Dc hdc, int x, int y) {
  const std::string head = "Resistivity in ";
  writetext(hdc, x, y, head);
  x += textwidth(hdc, head);
  // The previous font doubles as a flag: it is null when there is no symbol font, and then the
  // sign is written in the current font and nothing is restored below.
  const plat::Font text = dispset.symbolfont ? plat::selectobject(hdc, dispset.symbolfont) : nullptr;
  const std::string sign(1, dispset.omegachar);
  writetext(hdc, x, y - dispset.omegashift, sign);
  // Measured while the symbol font is still selected; after the restore the width would be that of
  // another glyph.
  x += textwidth(hdc, sign);
  if (text) plat::selectobject(hdc, text);
  writetext(hdc, x, y, ".m");
  return x + textwidth(hdc, ".m");
}

std::string metrelabel(float value) {
  char buf[32];
  numlabel(buf, value, std::fabs(value) >= 100 ? 0 : 1);
  return buf;
}

int labelstep(int nelectrodes) {
  // Keeps the number of labels moderate: 31 electrodes give labels at 0, 4, up to 28, which is
  // eight, and 50 give 0, 8, up to 48, which is seven.
  if (nelectrodes <= 31) return 4;
  if (nelectrodes <= 50) return 8;
  if (nelectrodes <= 500) return 16;
  if (nelectrodes <= 1000) return 32;
  return 64;
}

namespace {

// Draws upward, with y1 above y0, and aims one pixel past y1.
void tick(plat::Dc hdc, int x, int y0, int y1) {
  plat::moveto(hdc, x, y0);
  plat::lineto(hdc, x, y1 - 1);
}

}  // namespace

void distanceaxis(const DistanceAxis& a, plat::Dc hdc, const plat::Pen* pens) {
  plat::selectobject(hdc, pens[kBlackPenIndex]);
  const int step = a.step > 0 ? a.step : labelstep(a.nelectrodes);
  const int rightlimit = a.left + a.width + a.cw - 7;  // labels end before this
  const int writelimit = a.left + a.width + a.cw - 8;  // and are written only when they end before this
  // One pixel left of the frame, which also serves the "m." below when there are no electrodes.
  int lastend = a.left - 1;
  bool first = true;
  for (int i = 0; i < a.nelectrodes; ++i) {
    const float p = a.pos ? a.pos[i] : static_cast<float>(i);
    const int x = a.left + iround(a.xspac * p);
    const int top = a.ticktop ? a.ticktop[i] : a.top;
    const int y = top - 7 - a.ch;
    // Electrode 0 always passes this test, so it is the one that gets the first label.
    if (i % step != 0) {
      const bool shortick = a.everytick || (a.blockrule ? (i % 2 == 0 || iround(a.xspac) > 1)
                                                        : (a.xspac > 2 || i == a.nelectrodes - 1));
      if (shortick) tick(hdc, x, top - 1, top - 4);
      continue;
    }
    tick(hdc, x, top - 1, top - 6);
    const float m = a.metres ? a.metres[i] : a.xfirst + static_cast<float>(i) * a.spacing;
    std::string label;
    if (a.decimals) {
      char buf[32];
      numlabel(buf, m, a.decimals(m));
      label = buf;
    } else {
      label = metrelabel(m);
    }
    const int len = static_cast<int>(label.size()) * a.cw;
    int lx = x - len / 2;
    if (lx + len > rightlimit) lx = rightlimit - len;
    if (first) {
      // The first label is always written, starting a little left of the frame.
      lx = a.left - (3 * a.cw) / 2;
      writetext(hdc, lx, y, label);
      lastend = lx + len;
      first = false;
      continue;
    }
    // Only the text is dropped, as the long tick is already drawn. lastend stays at the last label
    // written, so the next one is compared with that.
    if (lx < lastend + a.labelgap || lx + len >= writelimit) continue;
    writetext(hdc, lx, y, label);
    lastend = lx + len;
  }
  // Goes after the frame or the last label, whichever ends further right, but not beyond
  // writelimit.
  const int mx = std::min(std::max(a.left + a.width, lastend), writelimit);
  const int mtop = a.ticktop && a.nelectrodes > 0 ? a.ticktop[a.nelectrodes - 1] : a.top;
  writetext(hdc, mx, mtop - 8 - a.ch, "m.");
}

std::string titleline(int iteration, float misfit, int iptype, int abserr, bool fineip) {
  const char* what = abserr == 1 ? "Abs. error" : "RMS error";
  const double e = misfit;
  char buf[96];
  if (iptype == 0) {
    // The decimals are chosen before rounding, so 1.996 prints as "2.00 %" and 5.23 as "5.2 %".
    const double pct = 100.0 * e;
    std::snprintf(buf, sizeof buf, pct < 2.0 ? "Iteration %d %s = %.2f %%" : "Iteration %d %s = %.1f %%", iteration,
                  what, pct);
  } else if (!fineip) {
    std::snprintf(buf, sizeof buf, e < 2.0 ? "Iteration %d %s = %.2f" : "Iteration %d %s = %.1f", iteration, what, e);
  } else {
    // Small misfits keep significant digits: 0.034 is above 0.01 and prints as 0.034 with three
    // decimals. Seven remain for 0.0001 and below, including 0.
    int ndec = 7;
    if (e > 1.0) ndec = 1;
    else if (e > 0.1) ndec = 2;
    else if (e > 0.01) ndec = 3;
    else if (e > 0.001) ndec = 4;
    else if (e > 0.0001) ndec = 5;
    std::snprintf(buf, sizeof buf, "Iteration %d %s = %.*f", iteration, what, ndec, e);
  }
  return buf;
}

void legendboxes(const LegendBar& b, int nlevels, plat::Dc hdc, const plat::Brush* brushes, const plat::Pen* pens) {
  plat::selectobject(hdc, pens[kBlackPenIndex]);
  // The bounds keep k inside the kToolCount brushes, while x still counts from b.first, so a
  // clamped start does not shift the boxes. The last brush and the black pen stay selected
  // afterwards.
  for (int k = std::max(b.first, 0); k <= b.lastbox(nlevels) && k < kToolCount; ++k) {
    plat::selectobject(hdc, brushes[k]);
    const int x = b.x0 + (k - b.first) * b.pitch;
    plat::rectangle(hdc, x, b.y0, x + b.width, b.y1);
  }
}

void legendlabels(const LegendBar& b, int nlevels, const float* levels, float scale, int (*ndec)(float, float),
                  plat::Dc hdc) {
  // Level k is the border between classes k - 1 and k, hence the right edge of box k - 1. With the
  // default bar, level 3 belongs to box 2, whose right edge is 24 + 64 + 25 = 113, and a label of
  // four characters starts at 113 - 16 + 8 = 105.
  for (int k = 1; k <= nlevels; k += 2) {
    // In a legend of two rows this lets each bar label only its own levels when called with the
    // full list.
    if (k - 1 < b.first || k - 1 > b.lastbox(nlevels)) continue;
    const float shown = levels[k - 1] * scale;
    char buf[32];
    const int len = numlabel(buf, shown, ndec(levels[k - 1], shown));
    writetext(hdc, b.right(k - 1) - 4 * len + 8, b.y1 + 1, buf);
  }
}

std::string spacingnote(float spacing) {
  char buf[64];
  // A spacing of 0.25 needs the second decimal, which %.1f would lose.
  std::snprintf(buf, sizeof buf, spacing < 1 ? "Unit electrode spacing %.2f m." : "Unit electrode spacing %.1f m.",
                static_cast<double>(spacing));
  return buf;
}

}  // namespace sectiontext
