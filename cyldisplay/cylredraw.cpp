// The redraw keys of the Cylindrical Sections Window: the iteration asked for, drawn by the display on the screen.
//
// Sections: 1 the iteration shown, 2 the displays by kind, 3 the keys.
#include "cyldisplay/cylredraw.h"

#include <algorithm>
#include <string>

#include "cyldisplay/cylcompositions.h"
#include "data/progress.h"
#include "draw/draw.h"
#include "platform/window.h"
#include "settings/displaysettings.h"

// ---- 1. the iteration shown ----------------------------------------------------------------------

int cylreaditer(CylWindowState& w, plat::Window hwnd, bool ip, float* rms, float* rms2, float* misfit) {
  return cylreaditerkind(w, hwnd, ip, ip ? 1 : 0, rms, rms2, misfit);
}

int cylreaditerkind(CylWindowState& w, plat::Window hwnd, bool ip, int misfitkind, float* rms, float* rms2,
                    float* misfit) {
  CylDisplayState& r = w.res;
  IterStores st;
  st.model = ip ? r.modelip.data() : r.modelall.data();
  st.calculated = ip ? r.calcip.data() : r.calcall.data();
  st.ld = r.maxdata;
  st.nblocks = r.nblocks;
  st.ndata = r.mdata;
  st.niter = r.nitfile;
  st.measured = ip ? r.measip.data() : r.measval.data();
  st.itermisfit = ip ? r.iprms.data() : r.rmsiter.data();
  IterOutputs out;
  out.desaturation = w.tlrate.data();
  out.ratio = w.tlratio.data();
  out.change = w.tlpctchange.data();
  out.model = ip ? w.modelipval.data() : w.modelval.data();
  out.calculated = ip ? w.calcipval.data() : w.calcval.data();
  out.misfit = misfit ? misfit : w.misfit.data();
  out.itermisfit = rms;
  out.refmisfit = rms2;
  out.cancelled = &w.itercancel;
  int series = w.tsindex;
  // The iterations of the later series as the reader counted them: those of
  // every block in a simultaneous file, those of the sections (none when
  // they are missing) in a sequential one.
  const int seqiter = r.ntime >= 2 ? r.seqiter : r.nitfile;
  const int it = readiter(seqiter, r.timeinv, 2.0f, r.itercap, w.tsindex, r.ntime, &series, misfitkind,
                          static_cast<int>(w.iterreq), st, out, hwnd);
  w.tsindex = series;
  return it;
}

namespace {

// ---- 2. the displays by kind ---------------------------------------------------------------------

// The resistivity display; flags and ndisp replace the window's section
// flags (the combined display shows the model section alone).
void resistivitydisplay(CylWindowState& w, plat::Window hwnd, const SectionFlags& flags, int ndisp) {
  w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
  w.rmsfrac = 0.01f * w.rmsshown;
  w.rmsfrac2 = 0.01f * w.rmsshown2;
  clearpaint(hwnd);
  if (w.dispmode == kCylSectionsDisplay) cyldrawresistivitysections(w, hwnd, flags, ndisp);
  else if (!cyldrawtopography(w, hwnd, false) && !cylhastopography(w)) cylnotopography(hwnd);
}

void ipdisplay(CylWindowState& w, plat::Window hwnd) {
  w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
  cylcopyipseries(w);
  clearpaint(hwnd);
  if (w.dispmode == kCylSectionsDisplay) cyldrawipsections(w, hwnd);
  else cyldrawtopography(w, hwnd, true);
}

// The resistivity model section, and the IP model section below it.
void combineddisplay(CylWindowState& w, plat::Window hwnd) {
  resistivitydisplay(w, hwnd, w.secflags2, 1);
  w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
  cylcopyipseries(w);
  if (w.dispmode == kCylSectionsDisplay) cyldrawipmodelbelow(w, hwnd);
}

// The model section of a cross-borehole file; with the combined display
// and IP data the IP model section beside it.
void boreholedisplay(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  const bool iponly = dispset.ipdisplay == 1 && r.iptype > 0;
  if (iponly) w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
  else w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
  w.secdrawn = 1;
  w.sectop = w.clienth - 2 * w.lineh;
  clearpaint(hwnd);
  cyldrawboreholesection(w, hwnd, iponly, w.leftmargin, w.contsec);
  if (dispset.ipdisplay == 2 && r.iptype > 0) {
    w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
    cyldrawboreholesection(w, hwnd, true, w.seccentre, w.contipm);
  }
}

// ---- 3. the keys ---------------------------------------------------------------------------------

bool redrawkey(unsigned key) {
  return key == plat::kKeyPageUp || key == plat::kKeyPageDown || key == 'R' || key == plat::kKeyHome ||
         key == plat::kKeyEnd;
}

void stepiteration(CylWindowState& w, unsigned key) {
  w.iterreq = static_cast<float>(w.itershown);
  if (key == plat::kKeyPageUp) w.iterreq -= 1.0f;
  if (key == plat::kKeyPageDown) w.iterreq += 1.0f;
  w.iterreq = std::max(w.iterreq, 1.0f);
}

}  // namespace

void cylredrawkey(CylWindowState& w, plat::Window hwnd, unsigned key) {
  const CylDisplayState& r = w.res;
  if (!redrawkey(key) || w.dispmode == kCylNoDisplay || r.nitfile <= 1 || r.nlayers <= 0) return;
  const bool ipshown = dispset.ipdisplay != 0 && r.iptype != 0;
  const plat::Dc outer = w.hdc;
  w.hdc = plat::getdc(hwnd);
  if (r.cylflag || r.ntime >= 2) {
    // No display of these files is repeated by the keys: they only move the
    // iteration and the series, and clear what was shown.
    stepiteration(w, key);
    if (key == plat::kKeyEnd) w.tsindex = std::min(w.tsindex + 1, r.ntime - 1);
    if (key == plat::kKeyHome) w.tsindex = std::max(w.tsindex - 1, 0);
    if (!r.boreflag && !ipshown) clearpaint(hwnd);
  } else if (key != plat::kKeyHome && key != plat::kKeyEnd) {
    stepiteration(w, key);
    if (r.boreflag) {
      boreholedisplay(w, hwnd);
    } else if (ipshown) {
      if (dispset.ipdisplay == 1) ipdisplay(w, hwnd);
      else if (dispset.ipdisplay == 2) combineddisplay(w, hwnd);
    } else {
      resistivitydisplay(w, hwnd, w.secflags, w.ndisp);
    }
  }
  plat::releasedc(hwnd, w.hdc);
  w.hdc = outer;
}
