// plotsip: three Cole-Cole model sections of a line one below the other under one title.
#include <string>

#include "draw/draw.h"
#include "draw/sectiontexts.h"

// Draws a centred title and then three contour sections downwards, each starting where contourxyz
// reported the previous one to end, plus twice halfgap. Without a device context nothing is drawn,
// yet the result is still kSectionDrawn and nexty holds the starting top.
int plotsip(const SipSections& s, int* nexty) {
  const ContourSection& base = s.line;
  if (nexty) *nexty = s.top;
  if (!base.hdc) return kSectionDrawn;
  if (s.startfont) plat::selectobject(base.hdc, s.startfont);
  plat::TextMetrics tm;
  plat::gettextmetrics(base.hdc, &tm);
  const std::string title = s.maintitle ? s.maintitle : "";
  sectiontext::writetext(base.hdc, (base.clientwidth - tm.avecharwidth * static_cast<int>(title.size())) / 2, 1, title);

  int result = kSectionDrawn;
  int top = s.top;
  for (int k = 0; k < 3; ++k) {
    ContourSection c = base;
    c.contlines = dispset.contlines;
    c.iptype = k == 2 ? 1 : 0;
    c.mode = 0;
    c.model = 1;
    c.legend = 1;
    c.kind = k == 2 ? kModelTitled : kModelPlain;
    c.labeln = 1;
    c.title = s.titles[k];
    c.unittext = s.units[k];
    c.levels = s.levels[k];
    c.values = s.values[k];
    c.top = top;
    int below = top;
    result = contourxyz(c, &below);
    // A section that fails ends the stack; nexty keeps the end of the last one drawn, and endfont
    // is still selected.
    if (result != kSectionDrawn) break;
    if (nexty) *nexty = below;
    top = below + 2 * s.halfgap;
  }
  if (s.endfont) plat::selectobject(base.hdc, s.endfont);
  return result;
}
