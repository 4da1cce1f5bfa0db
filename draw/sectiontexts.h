// What the section drawers share around their sections: the distance axis, the title line, the legend bar and the spacing note.
#pragma once

#include <string>

#include "draw/draw.h"

namespace sectiontext {

// Writes text at (x, y) with what is selected in hdc.
void writetext(plat::Dc hdc, int x, int y, const std::string& text);
// Width of text in the font selected in hdc, pixels.
int textwidth(plat::Dc hdc, const std::string& text);
// "Resistivity in ", the Omega sign of dispset (omegachar in symbolfont,
// raised by omegashift) and ".m" from (x, y), the rest in the font selected
// in hdc. Returns the x after the text.
int writeohmmetre(plat::Dc hdc, int x, int y);
// A position or depth label in metres: no decimals from 100 on, else one.
std::string metrelabel(float value);

// The distance axis along the top of a section: a tick at every electrode,
// long ticks with the position in metres at the labelled ones, and "m."
// after the last label.
struct DistanceAxis {
  int left = 0, top = 0;   // ticks hang upward from top - 1
  int width = 0;           // W, pixels
  float xspac = 0;         // pixels per unit spacing
  int nelectrodes = 0;
  const float* pos = nullptr;     // normalised positions (unit spacings); null: electrode i at i
  const float* metres = nullptr;  // label positions, metres; null: xfirst + i * spacing
  float xfirst = 0, spacing = 1;
  int cw = 0, ch = 0;
  bool blockrule = false;  // short ticks: block sections tick even electrodes always and odd ones when
                           // the scale rounds above 1 pixel; contoured ones when xspac > 2 or at the last
  int labelgap = 0;        // a label starting less than this after the previous one is skipped
  bool everytick = false;  // a short tick at every electrode (overrides blockrule)
  int step = 0;            // electrodes from one label to the next; 0: labelstep
  int (*decimals)(float metres) = nullptr;  // decimals of a label; null: those of metrelabel
  const int* ticktop = nullptr;  // per electrode: the y its tick hangs from (ground lines); null: top
};
void distanceaxis(const DistanceAxis& a, plat::Dc hdc, const plat::Pen* pens);
// Every how many electrodes a position is labelled.
int labelstep(int nelectrodes);

// "Iteration %d RMS error = ..." (or "Abs. error"): for resistivity (iptype
// 0) the misfit is a fraction shown in percent with " %", two decimals below
// 2 %; for IP the misfit itself, with more decimals the smaller it is when
// fineip is set, else one decimal (two below 2).
std::string titleline(int iteration, float misfit, int iptype, int abserr, bool fineip);

// The boxes of the legend: box k (0-based, one per class first..nlevels, or
// first..last when last is not negative) at x0 + (k - first) * pitch, width
// pixels wide, from y0 to y1 (exclusive), in the class brush outlined by pen
// 24. A legend in two rows is two bars, the second starting at the class
// after the last of the first.
struct LegendBar {
  int x0 = 24, width = 25, pitch = 32, y0 = 0, y1 = 0;
  int first = 0, last = -1;
  int right(int k) const { return x0 + (k - first) * pitch + width; }  // right edge of box k
  int end(int nboxes) const { return x0 + nboxes * pitch; }            // x after the last box
  int lastbox(int nlevels) const { return last < 0 ? nlevels : last; }
};
void legendboxes(const LegendBar& b, int nlevels, plat::Dc hdc, const plat::Brush* brushes, const plat::Pen* pens);
// Labels under every second level from the first: level k (1-based) of
// levels times scale, with ndec(level, scaled) decimals, at the right edge of
// box k - 1 less 4 pixels a character plus 8, one pixel below the boxes;
// only under the boxes of the bar.
void legendlabels(const LegendBar& b, int nlevels, const float* levels, float scale, int (*ndec)(float, float),
                  plat::Dc hdc);
// "Unit electrode spacing %.1f m." ("%.2f" below 1 m).
std::string spacingnote(float spacing);

}  // namespace sectiontext
