// The reliability displays of the Cylindrical Sections Window: the section windows' shared routine on this window's
// results, its chosen iteration and its cross-borehole sections.
#include "cyldisplay/cylreliability.h"

#include <algorithm>

#include "cyldisplay/cylcompositions.h"
#include "cyldisplay/cylredraw.h"
#include "data/progress.h"
#include "display/reliability.h"
#include "platform/draw.h"
#include "platform/window.h"

namespace {

// A cross-borehole section as the display command draws it: the one or
// the left of two at the left margin, the right one from the middle.
void placedsection(CylWindowState& w, plat::Window hwnd, const PlacedSection& s) {
  w.sectop = w.clienth - 2 * w.lineh;
  w.secdrawn = 1;
  CylBoreholeCall c;
  c.title = s.title;
  c.unit = s.unit;
  c.values = s.values;
  c.levels = s.levels;
  c.rms = w.rmsshown;
  c.left = s.place == SectionPlace::right ? w.leftmargin0 + w.clientw / 2 : w.leftmargin;
  cylboreholesection(w, hwnd, c);
}

}  // namespace

void cylreliability(CylWindowState& w, plat::Window hwnd, int cmd) {
  CylDisplayState& r = w.res;
  w.curcmd = cmd;
  clearpaint(hwnd);
  const plat::Dc outer = w.hdc;
  w.hdc = plat::getdc(hwnd);
  ReliabilityWindow v;
  v.hdc = w.hdc;
  v.sensflag = r.sensflag;
  v.sensunc = r.sensval.data();
  v.mdata = r.mdata;
  v.nlayers = r.nlayers;
  v.nblocks = r.nblocks;
  v.xborehole = r.boreflag != 0;
  v.measured = r.measval.data();
  v.values = w.modelip1.data();
  v.levels = w.contsec;
  v.levels2 = w.contipm;
  v.nlevels = &w.nclass;
  v.texty = &w.texty;
  v.lineh = w.lineh;
  v.charw = w.charw;
  v.left = &w.leftmargin;
  v.top = &w.secorig;
  v.difftype = &w.difftype;
  v.title = w.plottitle;
  v.titlefont = plat::stockfont(plat::StockFont::systemfixed);
  ModelLayout& l = v.layout;
  l.xelec = r.eleccx.data();
  l.nelectrodes = r.iss;
  l.xfirst = r.xfirst;
  l.spacing = r.unitspac;
  l.arraytype = r.earray;
  l.xspac = w.pxspac;
  l.vexag = w.vscale;
  l.clientwidth = w.clientw;
  l.nlayers = r.nlayers;
  l.blocksperlayer = r.layerblk.data();
  l.cornerx = w.blkedgex.data();
  l.cornerz = w.blkedgez.data();
  l.centrex = w.blkx.data();
  l.centrez = w.blkz.data();
  l.markdata = w.showdatum;
  l.maxdepth = w.maxdepth;
  l.titlespace = w.fontheight3;
  v.texts.senstitle = "Model resistivity relative sensitivity section";
  v.texts.sensunit = "Model resistivity relative sensitivity";
  v.texts.unctitle = "Model resistivity percentage uncertainty section";
  v.texts.uncunit = "Model resistivity percentage uncertainty";
  v.texts.mintitle = "Inverse Model Minimum Resistivity Section";
  v.texts.maxtitle = "Inverse Model Maximum Resistivity Section";
  // The iteration the user chooses (none asked for a file of one).
  v.extract = [&w, hwnd] {
    const CylDisplayState& f = w.res;
    std::copy_n(f.measval.begin(), static_cast<long>(f.ntime) * f.mdata, w.calcval.data());
    if (f.nlayers > 0) {
      w.iterreq = 0;
      w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
    }
    w.rmsfrac = 0.01f * w.rmsshown;
    w.rmsfrac2 = 0.01f * w.rmsshown2;
    const size_t shown = static_cast<size_t>(w.tsindex) * static_cast<size_t>(f.nblocks);
    return ShownModel{w.modelval.data() + shown, w.itershown, w.rmsfrac};
  };
  v.boreholesection = [&w, hwnd](const PlacedSection& s) { placedsection(w, hwnd, s); };
  reliabilitycommand(v, hwnd, cmd);
  plat::releasedc(hwnd, w.hdc);
  w.hdc = outer;
}
