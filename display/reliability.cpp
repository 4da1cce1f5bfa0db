// The block sensitivity, uncertainty and minimum and maximum model displays,
// and the Display Sections Window's use of them (the last iteration of the
// series shown, its sections drawn through its section records).
#include "display/reliability.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "display/sectiondrawers.h"
#include "display/sectionrecords.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/window.h"
#include "settings/displaysettings.h"

namespace {

// Draws block sensitivities, uncertainties or the minimum and maximum models from the uncertainty
// table in the results. The overload for DisplayWindowState fills a ReliabilityWindow with
// pointers into its own state and two callbacks, then calls the general overload, which checks for
// the table, extracts the model and passes it to blockvalues or minmaxmodels. These find the value
// ranges, let the user choose levels and draw one or two sections. Margins, level count and text
// row are shared through the pointers, and dispset is changed directly, so the order of the steps
// matters.
constexpr const char* kResistivityUnit = "Resistivity in ohm.m";

// Sets the starting corner for the first surface section and goes back to contour type 0. It has
// to come before the first choice of levels and before secondtop, which replaces the top set here.
void surfacemargins(const ReliabilityWindow& w) {
  *w.left = w.charw * 8 + 4;
  *w.top = 5 * w.lineh;
  *w.difftype = 0;
  dispset.contourtype = 0;
}

bool chooselevels(const ReliabilityWindow& w, plat::Window hwnd, float lo, float hi, float* levels,
                  const char* what = "") {
  *w.nlevels = chooselevels(TextRows{w.hdc, w.lineh, w.texty}, hwnd, lo, hi, levels, what);
  // A count of 0 or less makes the callers return without drawing. The count in nlevels belongs to
  // the latest choice, whichever level array was filled.
  return *w.nlevels > 0;
}

// The window's title line centred at the top.
void titleline(const ReliabilityWindow& w) {
  if (w.titlefont) plat::selectobject(w.hdc, w.titlefont);
  const int len = static_cast<int>(std::strlen(w.title));
  // The width is estimated as characters times charw: 40 characters of 8 pixels in a window 800
  // wide start at x = 240.
  plat::textout(w.hdc, (w.layout.clientwidth - len * w.charw) / 2, 1, w.title);
  if (dispset.textfont) plat::selectobject(w.hdc, dispset.textfont);
}

// The top of the section below the first.
void secondtop(const ReliabilityWindow& w) {
  // The depth of the first section in pixels plus room for its texts. With maxdepth 4, xspac 40,
  // vexag 0.5, lineh 16 and titlespace 30 this is 320 + 128 + 30 + 26 = 504. Call it after the
  // first section is drawn, as modelsection reads the same top.
  const ModelLayout& l = w.layout;
  *w.top = static_cast<int>(l.maxdepth * l.xspac / l.vexag + static_cast<float>(8 * w.lineh) + l.titlespace + 6.0f +
                            20.0f);
}

// One model section of a surface file: contoured (with the colour scale
// when legend) or as blocks (always with it).
void modelsection(const ReliabilityWindow& w, plat::Window hwnd, const ShownModel& shown, const char* title,
                  const char* unit, const float* values, float* levels, bool blocks, int legend) {
  const ModelLayout& l = w.layout;
  int below = 0;
  // The drawers get a usable address even when the window gives none; the row they report is then
  // dropped.
  int* nexty = w.nexty ? w.nexty : &below;
  // The block form draws from the corner arrays and ignores the legend argument; the contoured
  // form below draws from the block centres.
  if (blocks) {
    BlockSection b;
    b.titleline = 1;
    b.legend = 1;
    b.iteration = shown.iteration;
    b.rms = shown.rms;
    b.title = title;
    b.unittext = unit;
    b.xelec = l.xelec;
    b.nelectrodes = l.nelectrodes;
    b.xfirst = l.xfirst;
    b.spacing = l.spacing;
    b.arraytype = l.arraytype;
    b.xspac = l.xspac;
    b.vexag = l.vexag;
    b.left = *w.left;
    b.top = *w.top;
    b.clientwidth = l.clientwidth;
    b.nlayers = l.nlayers;
    b.blocksperlayer = l.blocksperlayer;
    b.nblocks = w.nblocks;
    b.cornerx = l.cornerx;
    b.cornerz = l.cornerz;
    b.values = values;
    b.nlevels = *w.nlevels;
    b.levels = levels;
    b.colourmode = dispset.colourmode;
    b.hdc = w.hdc;
    b.brushes = dispset.brushes;
    b.pens = dispset.pens;
    displaydrawers.plotlegend(b, nexty);
    return;
  }
  ContourSection c;
  c.kind = kModelTitled;
  c.contlines = dispset.contlines;
  c.legend = legend;
  c.markdata = l.markdata;
  c.model = 1;
  c.title = title;
  c.unittext = unit;
  c.errvalue = shown.rms;
  c.iteration = shown.iteration;
  c.xelec = l.xelec;
  c.nelectrodes = l.nelectrodes;
  c.xfirst = l.xfirst;
  c.spacing = l.spacing;
  c.arraytype = l.arraytype;
  c.xspac = l.xspac;
  c.vexag = l.vexag;
  c.left = *w.left;
  c.top = *w.top;
  c.clientwidth = l.clientwidth;
  c.ndata = w.nblocks;
  c.datx = l.centrex;
  c.datdepth = l.centrez;
  c.values = values;
  c.nrows = l.nlayers;
  c.rowcount = l.blocksperlayer;
  c.nlevels = *w.nlevels;
  c.levels = levels;
  c.colourmode = dispset.colourmode;
  c.hwnd = hwnd;
  c.hdc = w.hdc;
  c.brushes = dispset.brushes;
  c.pens = dispset.pens;
  displaydrawers.contourxyz(c, nexty);
}

// Commands 1360 and 1361.
void blockvalues(const ReliabilityWindow& w, plat::Window hwnd, int cmd, const ShownModel& shown) {
  const int nb = w.nblocks;
  const bool sensitivity = cmd == kCmdSensitivity;
  const char* title = sensitivity ? w.texts.senstitle : w.texts.unctitle;
  const char* unit = sensitivity ? w.texts.sensunit : w.texts.uncunit;
  auto takevalues = [&] {
    // The table holds nb sensitivities followed by nb uncertainties, so with 100 blocks the
    // uncertainty of block 0 is at 100. Working on a copy leaves the table itself untouched.
    std::copy_n(w.sensunc + (sensitivity ? 0 : nb), nb, w.values);
    dispset.contourtype = sensitivity ? 2 : 3;
  };
  float hi = 0, lo = 0;
  if (w.xborehole) {
    if (dispset.textfont) plat::selectobject(w.hdc, dispset.textfont);
    takevalues();
    // rminmax returns the smallest value and puts the largest into hi.
    lo = rminmax(nb, w.values, hi);
    if (!chooselevels(w, hwnd, lo, hi, w.levels)) return;
    clearpaint(hwnd);
    w.boreholesection(PlacedSection{title, unit, w.values, w.levels, SectionPlace::alone});
    return;
  }
  surfacemargins(w);
  lo = rminmax(w.mdata, w.measured, hi);
  // The range covers the measured values as well as the model, so the levels chosen for the
  // resistivity section suit both.
  if (w.nlayers > 0) widenrange(lo, hi, shown.model, nb);
  if (!chooselevels(w, hwnd, lo, hi, w.levels)) return;
  // Taken only after the first choice of levels, so that choice still runs with the contour type 0
  // set by surfacemargins.
  takevalues();
  lo = rminmax(nb, w.values, hi);
  clearpaint(hwnd);
  if (!chooselevels(w, hwnd, lo, hi, w.levels2)) return;
  clearpaint(hwnd);
  titleline(w);
  modelsection(w, hwnd, shown, "Inverse Model Resistivity Section", kResistivityUnit, shown.model, w.levels,
               dispset.modeldisplay != 0, 1);
  secondtop(w);
  // The second section is drawn as blocks whatever modeldisplay says; that setting governs only
  // the model above it.
  modelsection(w, hwnd, shown, title, unit, w.values, w.levels2, true, 1);
}

// Command 1362: the minimum model into values, the maximum over the model shown.
void minmaxmodels(const ReliabilityWindow& w, plat::Window hwnd, const ShownModel& shown) {
  if (w.nlayers <= 0) return;
  const int nb = w.nblocks;
  float* model = shown.model;
  for (int i = 0; i < nb; ++i) {
    // The percentage becomes a factor: a block of 100 ohm.m with 25 percent uncertainty gets a
    // minimum of 100 / 1.25 = 80 and a maximum of 125. The minimum is stored first because the
    // next line overwrites the model. A second pass over the same values would widen them again,
    // so the model must be freshly extracted for each call.
    const float u = 1.0f + 0.01f * w.sensunc[nb + i];
    w.values[i] = model[i] / u;
    model[i] *= u;
  }
  float hi = 0, lo = 0;
  if (w.xborehole) {
    lo = rminmax(nb, model, hi);
    // One set of levels serves both sections, so the range has to span the minimum and the maximum
    // model; equal colours then mean equal resistivities.
    widenrange(lo, hi, w.values, nb);
    if (!chooselevels(w, hwnd, lo, hi, w.levels, "resistivity ")) return;
    clearpaint(hwnd);
    w.boreholesection(PlacedSection{w.texts.mintitle, kResistivityUnit, w.values, w.levels, SectionPlace::left});
    w.boreholesection(PlacedSection{w.texts.maxtitle, kResistivityUnit, model, w.levels, SectionPlace::right});
    return;
  }
  surfacemargins(w);
  lo = rminmax(w.mdata, w.measured, hi);
  widenrange(lo, hi, model, nb);
  widenrange(lo, hi, w.values, nb);
  if (!chooselevels(w, hwnd, lo, hi, w.levels)) return;
  clearpaint(hwnd);
  titleline(w);
  const bool blocks = dispset.modeldisplay != 0;
  // When contoured, the first section goes without a colour scale, because the one drawn with the
  // second holds for both.
  modelsection(w, hwnd, shown, w.texts.mintitle, kResistivityUnit, w.values, w.levels, blocks, 0);
  secondtop(w);
  modelsection(w, hwnd, shown, w.texts.maxtitle, kResistivityUnit, model, w.levels, blocks, 1);
}

// The Display Sections Window's cross-borehole sections: one at the left
// margin, or two side by side, each at half the scale of its ordinary display.
void displayborehole(DisplayWindowState& w, plat::Window hwnd, const PlacedSection& s) {
  w.ybottom = w.clienth - 2 * w.lineh;
  BoreholeCall c;
  c.sectiontitle = s.title;
  c.unittext = s.unit;
  c.values = s.values;
  c.levels = s.levels;
  c.errvalue = w.rmsshown;
  if (s.place == SectionPlace::alone) {
    c.left = w.xleft;
    drawboreholesection(w, hwnd, c);
    return;
  }
  // The scales belong to the window and are used by its other drawing too, so they are saved and
  // put back. Without that, the right section would be drawn at a quarter of the scale.
  const float xscale = w.xscale, bhxscale = w.bhxscale;
  w.xscale *= 0.5f;
  w.bhxscale *= 0.5f;
  // The right section starts at the same margin within the right half: with clientw 1000 and
  // xleft0 40 it begins at 540.
  c.left = s.place == SectionPlace::left ? w.xleft0 : w.clientw / 2 + w.xleft0;
  c.second = s.place == SectionPlace::right ? 1 : 0;
  drawboreholesection(w, hwnd, c);
  w.xscale = xscale;
  w.bhxscale = bhxscale;
}

}  // namespace

int reliabilitycommand(const ReliabilityWindow& w, plat::Window hwnd, int cmd) {
  // A file without a model has no block to show a sensitivity or an
  // uncertainty for: the refusal of a file without the table. (1362 draws
  // nothing for it by itself.)
  const bool nomodel = (w.nlayers <= 0 || w.nblocks <= 0) && cmd != kCmdMinMaxModels;
  // A missing table refuses all three commands, while a missing model refuses only the first two.
  // The return comes before extraction, so the model values are not touched.
  if (w.sensflag == 0 || nomodel) {
    plat::messagebox(hwnd, "Hello, there is no model sensitivity information to display!", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    dispset.ipdisplay = 0;
    return 0;
  }
  const ShownModel shown = w.extract();
  if (cmd == kCmdMinMaxModels) minmaxmodels(w, hwnd, shown);
  else blockvalues(w, hwnd, cmd, shown);
  return 0;
}

int reliabilitycommand(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  w.curcmd = cmd;
  clearpaint(hwnd);
  // The device context is fetched before r copies it and released after the drawing. w.hdc is then
  // cleared so that no later code draws with a released handle.
  w.hdc = plat::getdc(hwnd);
  ReliabilityWindow r;
  r.hdc = w.hdc;
  r.sensflag = w.senspresent;
  // r holds addresses, not copies: levels, margins and block values written through it land in the
  // window and remain after the call.
  r.sensunc = w.sensunc.data();
  r.mdata = w.mdata;
  r.nlayers = w.geom.nlayers;
  r.nblocks = w.geom.nblocks;
  r.xborehole = w.xborehole != 0;
  r.measured = w.obsres.data();
  r.values = w.blockvals.data();
  r.levels = w.levels;
  r.levels2 = w.levels2;
  r.nlevels = &w.ncontour;
  r.texty = &w.texty;
  r.lineh = w.lineh;
  r.charw = w.charw;
  r.left = &w.xleft;
  r.top = &w.ytop;
  r.nexty = &w.ybottom;
  r.difftype = &w.difftype;
  r.title = w.titleline;
  ModelLayout& l = r.layout;
  l.xelec = w.xtopo.data();
  l.nelectrodes = w.nelec;
  l.xfirst = w.xfirst;
  l.spacing = w.unitspac;
  l.arraytype = w.earray;
  l.xspac = w.xscale;
  l.vexag = w.vscaleinv;
  l.clientwidth = w.clientw;
  l.nlayers = w.geom.nlayers;
  l.blocksperlayer = w.geom.nblay.data();
  l.cornerx = w.xbc.data();
  l.cornerz = w.zbc.data();
  l.centrex = w.xblock.data();
  l.centrez = w.zblock.data();
  l.markdata = w.showdots;
  l.maxdepth = w.zplot;
  l.titlespace = w.ytitle;
  r.texts.senstitle = "Model resistivity relative sensitivity section";
  r.texts.sensunit = "Model resistivity relative sensitivity";
  r.texts.unctitle = "Model resistivity percentage uncertainty section (with smoothness constrain)";
  r.texts.uncunit = "Model resistivity percentage uncertainty (with smoothness constrain)";
  r.texts.mintitle = "Inverse Model Minimum Resistivity Section (with smoothness constrain)";
  r.texts.maxtitle = "Inverse Model Maximum Resistivity Section (with smoothness constrain)";
  // The last iteration, without asking.
  r.extract = [&w, hwnd] {
    std::copy_n(w.obsres.begin(), w.mdata, w.calcres.begin());
    if (w.geom.nlayers > 0) {
      w.iterreq = static_cast<float>(w.niter);
      w.iteration = readresistivity(w, hwnd, w.niter);
    }
    // modelshown gives the offset of the shown series within modelres. rmsshown is a percentage,
    // so 5.2 is passed on as 0.052.
    return ShownModel{w.modelres.data() + modelshown(w), w.iteration, 0.01f * w.rmsshown};
  };
  r.boreholesection = [&w, hwnd](const PlacedSection& s) { displayborehole(w, hwnd, s); };
  reliabilitycommand(r, hwnd, cmd);
  plat::releasedc(hwnd, w.hdc);
  w.hdc = nullptr;
  return 0;
}
