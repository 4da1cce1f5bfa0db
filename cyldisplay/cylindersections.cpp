// The cylinder and Cole-Cole model sections of the Cylindrical Sections Window.
#include "cyldisplay/cylindersections.h"

#include <algorithm>
#include <string>

#include "cyldisplay/readitersip.h"
#include "data/colourtable.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

namespace {

// Quantities whose contour levels are chosen (the contour dialogs word their headings by them).
enum : int { kQtyResistivity = 0, kQtyChargeability = 1, kQtyTau = 4, kQtyExponent = 5 };

// The levels of one quantity from the range of its block values; their
// count becomes the window's class count.
void chooselevels(CylWindowState& w, plat::Window hwnd, int quantity, const float* values, float* levels) {
  dispset.contourtype = quantity;
  dispset.contmin = rminmax(w.res.nblocks, values, dispset.contmax);
  w.nclass = choosecontour(dispset.contmin, dispset.contmax, levels, dispset.colourmode, hwnd);
}

// The iteration shown: asked for, resistivity misfits as ratios.
void readshown(CylWindowState& w, plat::Window hwnd) {
  w.itershown = readitersip(w, hwnd, 0, 0);
  w.fontheight3 = 3.0f * static_cast<float>(w.lineh);
}

// ---- surface spectral-IP files -------------------------------------------------------------------

// The vertical divisor of the three Cole-Cole sections. The window's own
// is fitted to its pseudosections, which carry less below them; each model
// section has its legend bar, labels, spacing note and unit text below it
// (3 line heights and 25 pixels) and two half gaps after it. When the
// sections would push the last legend out of the window, they are drawn
// with the larger divisor that fits them.
float colecoledivisor(const CylWindowState& w, int top, int halfgap) {
  const CylDisplayState& r = w.res;
  if (r.nblocks < 1) return w.vscale;
  const float deepest = w.blkz[static_cast<size_t>(r.nblocks - 1)];
  const int below = 3 * w.lineh + 25;
  const int room = w.clienth - top - 3 * below - 4 * halfgap - w.lineh;
  if (room <= 0 || deepest <= 0) return w.vscale;
  return std::max(w.vscale, 3.0f * deepest * w.pxspac / static_cast<float>(room));
}

void colecolesections(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  if (r.ipflag < 2 || r.nlayers < 2) return;
  tracelog("displaysip-readitersip\n", traceflag);
  readshown(w, hwnd);
  tracelog("displaysip-rminmax tau\n", traceflag);
  chooselevels(w, hwnd, kQtyTau, w.tauval.data(), w.contsec);
  tracelog("displaysip-rminmax c\n", traceflag);
  chooselevels(w, hwnd, kQtyExponent, w.cval.data(), w.contc);
  tracelog("displaysip-rminmax ip\n", traceflag);
  chooselevels(w, hwnd, kQtyChargeability, w.modelipval.data(), w.contchg);
  clearpaint(hwnd);
  msgline3 = std::string(r.filetitle) + " - SIP model";
  tracelog("displaysip-plotsip\n", traceflag);

  SipSections s;
  s.maintitle = msgline3.c_str();
  s.titles[0] = "Tau model section", s.titles[1] = "C exponent model section";
  s.titles[2] = "Chargeability model section";
  s.units[0] = "Tau in secs.", s.units[1] = "C in units", s.units[2] = "Chargeability in V/V";
  s.levels[0] = w.contsec, s.levels[1] = w.contc, s.levels[2] = w.contchg;
  s.values[0] = w.tauval.data(), s.values[1] = w.cval.data(), s.values[2] = w.modelipval.data();
  s.top = static_cast<int>(w.fontheight3);
  s.halfgap = w.lineh;
  s.startfont = s.endfont = dispset.textfont;
  ContourSection& c = s.line;
  c.arraytype = r.earray2;
  c.xelec = r.topoptx.data();
  c.nelectrodes = r.iss;
  c.xfirst = r.xfirst;
  c.spacing = r.unitspac;
  c.xspac = w.pxspac;
  c.vexag = colecoledivisor(w, s.top, s.halfgap);
  c.left = w.leftmargin;
  c.clientwidth = w.clientw;
  c.ndata = r.nblocks;
  c.datx = w.blkx.data();
  c.datdepth = w.blkz.data();
  c.nrows = r.nlayers;
  c.rowcount = r.layerblk.data();
  c.nfactor = r.datspac.data();
  c.afactor = r.nfac.data();
  c.nlevels = w.nclass;
  c.colourmode = dispset.colourmode;
  c.errvalue = w.rmsipshown;
  c.iteration = w.itershown;
  c.markdata = w.showdatum;
  c.conductivity = w.condflag;
  c.hwnd = hwnd;
  c.hdc = w.hdc;
  c.brushes = dispset.brushes;
  c.pens = dispset.pens;
  plotsip(s, nullptr);
}

// ---- cylinder-model files ------------------------------------------------------------------------

// One cylinder section from top y down; returns the y below it.
int cylsection(CylWindowState& w, plat::Window hwnd, const char* unit, int iteration, float error,
               const float* values, const float* levels) {
  const CylDisplayState& r = w.res;
  CylSection s;
  s.maintitle = r.filetitle;
  s.fillstyle = dispset.modeldisplay;
  s.caption = unit;
  s.abserr = abserror;
  s.iteration = iteration;
  s.error = error;
  s.label = r.filetitle;
  s.nelectrodes = r.iss;
  s.nrings = r.nlayers;
  // The sine part of cylcorners' tables across, the cosine part upward:
  // electrode 1 (angle 0) at the top, the electrodes numbered clockwise.
  s.markx = w.cylmarky.data();
  s.markz = w.cylmarkx.data();
  s.nblocks = r.nblocks;
  s.cornerx = w.cylpolyy.data();
  s.cornerz = w.cylpolyx.data();
  s.ncorners = w.cylnvert.data();
  s.values = values;
  s.nlevels = w.nclass;
  s.levels = levels;
  s.clientwidth = w.clientw;
  s.height = w.clienth / 2;
  s.charwidth = w.charw;
  s.charheight = w.lineh;
  s.top = static_cast<int>(w.fontheight3);
  s.hwnd = hwnd;
  s.hdc = w.hdc;
  s.brushes = dispset.brushes;
  s.pens = dispset.pens;
  CylPixels out;
  out.interval = &w.pxspac;
  return plotcyl(s, out);
}

void cylindermodel(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  if (r.nlayers < 2) return;
  readshown(w, hwnd);
  clearpaint(hwnd);
  w.leftmargin = w.clientw / 2;
  if (r.sipform > 0) windowdialogbox("CylDispDiaBox", hwnd, &w.cyldispmode);
  else w.cyldispmode = 0;

  const bool ip = w.cyldispmode == 0 && r.iptype > 0;
  if (w.cyldispmode == 0) {
    chooselevels(w, hwnd, kQtyResistivity, w.modelval.data(), w.contsec);
    if (ip) {
      // The chargeabilities shown are in V/V; this section is in mV/V.
      for (int b = 0; b < r.nblocks; ++b) w.modelip1[b] = 1000.0f * w.modelipval[b];
      chooselevels(w, hwnd, kQtyChargeability, w.modelip1.data(), w.contchg);
    } else {
      w.rmsipshown = r.rmsiter[static_cast<size_t>(w.itershown - 1)];
    }
  } else {
    chooselevels(w, hwnd, kQtyTau, w.tauval.data(), w.contsec);
    chooselevels(w, hwnd, kQtyExponent, w.cval.data(), w.contc);
  }

  if (w.cyldispmode == 0)
    w.sectop = cylsection(w, hwnd, "Resistivity in ohm.m", w.itershown, w.rmsshown, w.modelval.data(), w.contsec);
  else
    w.sectop = cylsection(w, hwnd, "Tau in seconds", w.itershown, w.rmsipshown, w.tauval.data(), w.contsec);
  if (w.cyldispmode == 0 && !ip) return;
  w.fontheight3 = static_cast<float>(w.sectop + 2 * w.lineh + 4);
  if (ip)
    w.sectop = cylsection(w, hwnd, "Chargeability in mV/V", 0, w.rmsipshown, w.modelip1.data(), w.contchg);
  else
    w.sectop = cylsection(w, hwnd, "C in units", 0, w.rmsipshown, w.cval.data(), w.contc);
}

}  // namespace

void cylindersections(CylWindowState& w, plat::Window hwnd) {
  plat::setcursor(plat::Cursor::arrow);
  w.curcmd = w.dispmode = kCmdCylinderSections;
  clearpaint(hwnd);
  const plat::Dc outer = w.hdc;
  w.hdc = plat::getdc(hwnd);
  w.nclass = nclasses(dispset.colourmode);
  const CylDisplayState& r = w.res;
  if (r.cylflag == 0 && r.sipform > 0) {
    colecolesections(w, hwnd);
  } else if (r.cylflag != 1) {
    plat::messagebox(hwnd, "Hello! The current input file does not\nseem to be for a cylindrical model.", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
  } else {
    cylindermodel(w, hwnd);
  }
  plat::releasedc(hwnd, w.hdc);
  w.hdc = outer;
}
