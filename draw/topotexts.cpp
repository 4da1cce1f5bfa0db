// Texts of a section with topography: titles, error line, legend of the classes, unit spacing and information lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "draw/topolayout.h"

namespace topo {

namespace {

// Decimals of a legend label by the value shown.
int legenddecimals(float shown) {
  // Zero is caught first because it would otherwise fall under the 0.001 limit and get five
  // decimals.
  if (shown == 0.0f) return 2;
  if (std::fabs(shown) >= 100.0f) return 0;
  const float a = std::fabs(shown);
  // Down to 0.0001 the steps keep two significant digits: 0.0123 gets 3 decimals and reads 0.012,
  // 0.5 gets 2 and reads 0.50.
  if (a < 0.001f) return 5;
  if (a < 0.01f) return 4;
  if (a < 0.1f) return 3;
  if (a < 1.0f) return 2;
  return 1;
}

// The width holds for the font selected in hdc at the call, so a text's own font must be selected
// before it is measured.
int textwidth(plat::Dc hdc, const char* t) { return plat::gettextextent(hdc, t).cx; }

void warn(plat::Window w, const char* text) {
  msgbeep();
  plat::messagebox(w, text, "Message", plat::kMbOk | plat::kMbIconWarning);
}

}  // namespace

void widthwarning(plat::Window w) {
  warn(w, "If the sections do not fit into the screen,\nplease change the horizontal display\nscaling factor.");
}

void heightwarning(plat::Window w, float factor) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "The present vertical display scaling\nfactor is %.2f. If part of the section\ndisplayed falls "
                "outside the display\nwindow you should reduce this value.",
                static_cast<double>(factor));
  warn(w, buf);
}

void drawtitles(const TopoSection& s, const Layout& l) {
  const std::string title = std::string(s.maintitle ? s.maintitle : "").substr(0, 70);
  // Centred by taking l.cw pixels for every character instead of measuring: 20 characters of 8
  // pixels in an 800 pixel client area start at x = 320.
  plat::textout(s.hdc, (s.clientwidth - l.cw * static_cast<int>(title.size())) / 2, 1, title.c_str());
  const int x = s.left + 2 * l.cw + 3;
  // Only a single section gets its own title line; with several, the error line below moves from
  // three to two line heights above the section.
  if (s.nsections <= 1) {
    const std::string t = std::string(s.sectiontitle ? s.sectiontitle : "") + " with topography";
    plat::textout(s.hdc, x, s.top - 4 * l.ch - 2, t.c_str());
  }
  char buf[128];
  const char* label = s.abserr ? "Abs. error" : "RMS error";
  if (s.errvalue < 1.0f) std::snprintf(buf, sizeof buf, "Iteration %d %s = %3.2f", s.iteration, label, s.errvalue);
  else std::snprintf(buf, sizeof buf, "Iteration %d %s = %3.1f", s.iteration, label, s.errvalue);
  plat::textout(s.hdc, x, s.top - (s.nsections > 1 ? 2 : 3) * l.ch, buf);
}

int drawlegend(const TopoSection& s, const Layout& l) {
  const int n = s.nlevels;
  // Conductivity levels are enlarged for the labels, so 0.025 is shown as 25 with the default of
  // 1000. The title suffix added further down has to state the matching factor, so legendscale and
  // legendsuffix belong together.
  const float mult = s.conductivity != 1 ? 1.0f : l.legendscale > 0 ? l.legendscale : 1000.0f;
  const int ybox = s.top + l.height + (s.clientheight >= 501 ? 20 : 10);
  const int hbox = s.clientheight > 770 ? 15 : 10;
  plat::selectobject(s.hdc, s.pens[kBlackPenIndex]);
  for (int k = 1; k <= n + 1; ++k) {
    const int x0 = s.left + 6 + 32 * (k - 1);
    // The index stops at kToolCount - 1, so all classes beyond that share the last brush.
    plat::selectobject(s.hdc, s.brushes[std::min(k - 1, kToolCount - 1)]);
    plat::rectangle(s.hdc, x0, ybox, x0 + 25, ybox + hbox);
  }
  const int ylabel = ybox + hbox + 1;
  char buf[64];
  // n levels separate n + 1 boxes, and level k is written under the right edge of box k. Every
  // second level is skipped, which leaves 64 pixels between label centres.
  for (int k = 1; k < n + 1; k += 2) {
    const float shown = s.levels[k - 1] * mult;
    numlabel(buf, shown, legenddecimals(shown));
    const int xr = s.left + 6 + 32 * (k - 1) + 25;
    plat::textout(s.hdc, xr - textwidth(s.hdc, buf) / 2, ylabel, buf);
  }

  // The title centred under the boxes.
  const int y0 = ylabel + l.ch + 2;
  // The boxes span 32 n + 25 pixels from left + 6; nine levels give 313 pixels and a centre 156
  // pixels into the row.
  const int centre = s.left + 6 + (32 * n + 25) / 2;
  if (s.conductivity == 0 && dispset.showohm && s.iptype == 0 && dispset.symbolfont) {
    const char* lead = "Resistivity in ";
    const int wlead = textwidth(s.hdc, lead), wtail = textwidth(s.hdc, ".m");
    plat::selectobject(s.hdc, dispset.symbolfont);
    const char omega[2] = {dispset.omegachar, 0};
    const int womega = textwidth(s.hdc, omega);
    // The three pieces are centred as one text, which is why all widths are measured before the
    // first piece is drawn.
    int x = centre - (wlead + womega + wtail) / 2;
    plat::selectobject(s.hdc, s.textfont);
    plat::textout(s.hdc, x, y0, lead);
    x += wlead;
    plat::selectobject(s.hdc, dispset.symbolfont);
    plat::textout(s.hdc, x, y0 - dispset.omegashift, omega);
    // The text font has to come back here, both for the tail and for whatever is drawn on this hdc
    // afterwards.
    plat::selectobject(s.hdc, s.textfont);
    plat::textout(s.hdc, x + womega, y0, ".m");
  } else {
    std::string t = s.legendtitle ? s.legendtitle : "";
    if (s.conductivity == 1) t += l.legendsuffix ? l.legendsuffix : " x 0.001";
    plat::textout(s.hdc, centre - textwidth(s.hdc, t.c_str()) / 2, y0, t.c_str());
  }
  return y0;
}

int drawinfo(const TopoSection& s, const Layout& l, int y0) {
  // Keeps the texts at least 4 pixels below the section even when the y0 passed in lies higher.
  y0 = std::max(y0, s.top + l.height + 4);
  char num[64], buf[256];
  numlabel(num, s.unitspac, s.unitspac < 1.0f ? 2 : 1);
  std::snprintf(buf, sizeof buf, "Unit Electrode Spacing = %s m.", num);
  const int right = s.left + l.width + (l.blockrules == 1 ? 0 : 2 * l.cw);
  // The line ends two characters left of the block edge or of the client area, whichever comes
  // first. With left 60, width 500, l.cw 8 and blockrules other than 1, right is 576 and the text
  // ends at 560.
  const int end = std::min(right, s.clientwidth - l.cw / 2) - 2 * l.cw;
  int y = y0 + l.ch;
  plat::textout(s.hdc, end - textwidth(s.hdc, buf), y, buf);

  int nexty = y0;
  // Advances the shared y before drawing, so the lines stack in call order and the water lines
  // continue below the information lines.
  auto line = [&](const char* t) {
    y += l.ch + 2;
    plat::textout(s.hdc, l.cw, y, t);
  };
  if (s.info == 1) {
    if (s.nsections <= 1) y += l.ch;
    std::snprintf(buf, sizeof buf, "Horizontal scale is %.2f pixels per unit spacing", l.xscale);
    line(buf);
    std::snprintf(buf, sizeof buf, "Vertical exaggeration in model section display = %.2f", l.sz / l.sx);
    line(buf);
    numlabel(num, s.xfirst, 1);
    std::snprintf(buf, sizeof buf, "First electrode is located at %s  m.", num);
    line(buf);
    // Without usable x labels the electrodes are taken as evenly spaced: 41 electrodes from 0 at 5
    // m end at 200.
    const float xlast = s.scalefit == 0 && s.xlabel ? s.xlabel[s.nelec - 1]
                                                    : s.xfirst + static_cast<float>(s.nelec - 1) * s.unitspac;
    numlabel(num, xlast, 1);
    std::snprintf(buf, sizeof buf, "Last electrode is located at %s m.", num);
    line(buf);
    nexty = y + 2 * l.ch;
  }
  if (s.wkflag != 0) {
    // wlevel counts in unit spacings, so it is multiplied by the spacing to give metres.
    std::snprintf(buf, sizeof buf, "Water surface elevation is %.2f meters.", s.wlevel * s.unitspac);
    line(buf);
    if (s.conductivity == 1) std::snprintf(buf, sizeof buf, "Water conductivity is %.2f siemen/m", 1.0f / s.rwater);
    else std::snprintf(buf, sizeof buf, "Water resistivity is %.2f ohm.m", s.rwater);
    line(buf);
  }
  return nexty;
}

}  // namespace topo
