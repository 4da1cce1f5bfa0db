// The block sensitivity, uncertainty and minimum and maximum model displays.
// They show the model of the last iteration of the series shown, and leave
// the display kind of the paging keys as it was.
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

constexpr const char* kResistivityUnit = "Resistivity in ohm.m";

float* shownmodel(DisplayWindowState& w) { return w.modelres.data() + modelshown(w); }

void surfacemargins(DisplayWindowState& w) {
  w.xleft = w.charw * 8 + 4;
  w.ytop = 5 * w.lineh;
  w.difftype = 0;
  dispset.contourtype = 0;
}

// The window's title line centred at the top.
void titleline(DisplayWindowState& w) {
  const int len = static_cast<int>(std::strlen(w.titleline));
  plat::textout(w.hdc, (w.clientw - len * w.charw) / 2, 1, w.titleline);
  if (dispset.textfont) plat::selectobject(w.hdc, dispset.textfont);
}

// The top of the section below the first.
void secondtop(DisplayWindowState& w) {
  w.ytop = static_cast<int>(w.zplot * w.xscale / w.vscaleinv + static_cast<float>(8 * w.lineh) + w.ytitle + 6.0f + 20.0f);
}

// One model section of a surface file: contoured (with the colour scale
// when legend) or as blocks (always with it).
void modelsection(DisplayWindowState& w, plat::Window hwnd, const char* title, const char* unit, const float* values,
                  float* levels, bool blocks, int legend) {
  const float rms = w.rmsshown * 0.01f;
  if (blocks) {
    BlockSection b;
    b.titleline = 1;
    b.legend = 1;
    b.iteration = w.iteration;
    b.rms = rms;
    b.title = title;
    b.unittext = unit;
    b.xelec = w.xtopo.data();
    b.nelectrodes = w.nelec;
    b.xfirst = w.xfirst;
    b.spacing = w.unitspac;
    b.arraytype = w.earray;
    b.xspac = w.xscale;
    b.vexag = w.vscaleinv;
    b.left = w.xleft;
    b.top = w.ytop;
    b.clientwidth = w.clientw;
    b.nlayers = w.geom.nlayers;
    b.blocksperlayer = w.geom.nblay.data();
    b.nblocks = w.geom.nblocks;
    b.cornerx = w.xbc.data();
    b.cornerz = w.zbc.data();
    b.values = values;
    b.nlevels = w.ncontour;
    b.levels = levels;
    b.colourmode = dispset.colourmode;
    b.hdc = w.hdc;
    b.brushes = dispset.brushes;
    b.pens = dispset.pens;
    displaydrawers.plotlegend(b, &w.ybottom);
    return;
  }
  ContourSection c;
  c.kind = kModelTitled;
  c.contlines = dispset.contlines;
  c.legend = legend;
  c.markdata = w.showdots;
  c.model = 1;
  c.title = title;
  c.unittext = unit;
  c.errvalue = rms;
  c.iteration = w.iteration;
  c.xelec = w.xtopo.data();
  c.nelectrodes = w.nelec;
  c.xfirst = w.xfirst;
  c.spacing = w.unitspac;
  c.arraytype = w.earray;
  c.xspac = w.xscale;
  c.vexag = w.vscaleinv;
  c.left = w.xleft;
  c.top = w.ytop;
  c.clientwidth = w.clientw;
  c.ndata = w.geom.nblocks;
  c.datx = w.xblock.data();
  c.datdepth = w.zblock.data();
  c.values = values;
  c.nrows = w.geom.nlayers;
  c.rowcount = w.geom.nblay.data();
  c.nlevels = w.ncontour;
  c.levels = levels;
  c.colourmode = dispset.colourmode;
  c.hwnd = hwnd;
  c.hdc = w.hdc;
  c.brushes = dispset.brushes;
  c.pens = dispset.pens;
  displaydrawers.contourxyz(c, &w.ybottom);
}

struct Texts {
  const char* title;
  const char* unit;
};
Texts textsof(int cmd) {
  if (cmd == kCmdSensitivity)
    return {"Model resistivity relative sensitivity section", "Model resistivity relative sensitivity"};
  return {"Model resistivity percentage uncertainty section (with smoothness constrain)",
          "Model resistivity percentage uncertainty (with smoothness constrain)"};
}

// Commands 1360 and 1361.
void blockvalues(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  const int nb = w.geom.nblocks;
  const bool sensitivity = cmd == kCmdSensitivity;
  auto takevalues = [&] {
    const float* from = w.sensunc.data() + (sensitivity ? 0 : static_cast<size_t>(nb));
    std::copy_n(from, nb, w.blockvals.begin());
    dispset.contourtype = sensitivity ? 2 : 3;
  };
  const Texts t = textsof(cmd);
  float hi = 0, lo = 0;
  if (w.xborehole) {
    if (dispset.textfont) plat::selectobject(w.hdc, dispset.textfont);
    takevalues();
    lo = rminmax(nb, w.blockvals.data(), hi);
    if (!chooselevels(w, hwnd, lo, hi, w.levels)) return;
    w.ybottom = w.clienth - 2 * w.lineh;
    clearpaint(hwnd);
    BoreholeCall c;
    c.sectiontitle = t.title;
    c.unittext = t.unit;
    c.values = w.blockvals.data();
    c.levels = w.levels;
    c.errvalue = w.rmsshown;
    c.left = w.xleft;
    drawboreholesection(w, hwnd, c);
    return;
  }
  surfacemargins(w);
  lo = rminmax(w.mdata, w.obsres.data(), hi);
  if (w.geom.nlayers > 0) widenrange(lo, hi, shownmodel(w), nb);
  if (!chooselevels(w, hwnd, lo, hi, w.levels)) return;
  takevalues();
  lo = rminmax(nb, w.blockvals.data(), hi);
  clearpaint(hwnd);
  if (!chooselevels(w, hwnd, lo, hi, w.levels2)) return;
  clearpaint(hwnd);
  titleline(w);
  modelsection(w, hwnd, "Inverse Model Resistivity Section", kResistivityUnit, shownmodel(w), w.levels,
               dispset.modeldisplay != 0, 1);
  secondtop(w);
  modelsection(w, hwnd, t.title, t.unit, w.blockvals.data(), w.levels2, true, 1);
}

// Command 1362: the minimum model into blockvals, the maximum over the model shown.
void minmaxmodels(DisplayWindowState& w, plat::Window hwnd) {
  if (w.geom.nlayers <= 0) return;
  const int nb = w.geom.nblocks;
  float* model = shownmodel(w);
  for (int i = 0; i < nb; ++i) {
    const size_t b = static_cast<size_t>(i);
    const float u = 1.0f + 0.01f * w.sensunc[static_cast<size_t>(nb) + b];
    w.blockvals[b] = model[b] / u;
    model[b] *= u;
  }
  const char* mintitle = "Inverse Model Minimum Resistivity Section (with smoothness constrain)";
  const char* maxtitle = "Inverse Model Maximum Resistivity Section (with smoothness constrain)";
  float hi = 0, lo = 0;
  if (w.xborehole) {
    lo = rminmax(nb, model, hi);
    widenrange(lo, hi, w.blockvals.data(), nb);
    if (!chooselevels(w, hwnd, lo, hi, w.levels, "resistivity ")) return;
    w.ybottom = w.clienth - 2 * w.lineh;
    clearpaint(hwnd);
    // Side by side, each at half the scale of the ordinary display.
    const float xscale = w.xscale, bhxscale = w.bhxscale;
    w.xscale *= 0.5f;
    w.bhxscale *= 0.5f;
    BoreholeCall c;
    c.unittext = kResistivityUnit;
    c.levels = w.levels;
    c.errvalue = w.rmsshown;
    c.sectiontitle = mintitle;
    c.values = w.blockvals.data();
    c.left = w.xleft0;
    drawboreholesection(w, hwnd, c);
    c.sectiontitle = maxtitle;
    c.values = model;
    c.left = w.clientw / 2 + w.xleft0;
    c.second = 1;
    drawboreholesection(w, hwnd, c);
    w.xscale = xscale;
    w.bhxscale = bhxscale;
    return;
  }
  surfacemargins(w);
  lo = rminmax(w.mdata, w.obsres.data(), hi);
  widenrange(lo, hi, model, nb);
  widenrange(lo, hi, w.blockvals.data(), nb);
  if (!chooselevels(w, hwnd, lo, hi, w.levels)) return;
  clearpaint(hwnd);
  titleline(w);
  const bool blocks = dispset.modeldisplay != 0;
  modelsection(w, hwnd, mintitle, kResistivityUnit, w.blockvals.data(), w.levels, blocks, 0);
  secondtop(w);
  modelsection(w, hwnd, maxtitle, kResistivityUnit, model, w.levels, blocks, 1);
}

}  // namespace

int reliabilitycommand(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  w.curcmd = cmd;
  clearpaint(hwnd);
  w.hdc = plat::getdc(hwnd);
  if (w.senspresent == 0) {
    plat::messagebox(hwnd, "Hello, there is no model sensitivity information to display!", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    dispset.ipdisplay = 0;
  } else {
    std::copy_n(w.obsres.begin(), w.mdata, w.calcres.begin());
    if (w.geom.nlayers > 0) {
      w.iterreq = static_cast<float>(w.niter);
      w.iteration = readresistivity(w, hwnd, w.niter);
    }
    if (cmd == kCmdMinMaxModels) minmaxmodels(w, hwnd);
    else blockvalues(w, hwnd, cmd);
  }
  plat::releasedc(hwnd, w.hdc);
  w.hdc = nullptr;
  return 0;
}
