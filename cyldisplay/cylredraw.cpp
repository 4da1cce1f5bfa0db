// The redraw keys of the Cylindrical Sections Window and the compositions of the sections they draw.
//
// Sections: 1 the iteration shown, 2 the section set of a surface file,
// 3 the displays by kind, 4 the keys.
#include "cyldisplay/cylredraw.h"

#include <algorithm>
#include <string>

#include "data/progress.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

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
  int series = w.tsindex;
  const int seqiter = r.seqiter > 0 ? r.seqiter : r.nitfile;
  const int it = readiter(seqiter, r.timeinv, 2.0f, r.itercap, w.tsindex, r.ntime, &series, misfitkind,
                          static_cast<int>(w.iterreq), st, out, hwnd);
  w.tsindex = series;
  return it;
}

namespace {

// The IP values of the series shown, for the IP sections.
void copyipseries(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks), t = static_cast<size_t>(w.tsindex);
  std::copy_n(r.measip.begin() + static_cast<long>(t * m), m, w.measip1.data());
  std::copy_n(w.calcipval.data() + t * m, m, w.calcip1.data());
  std::copy_n(w.modelipval.data() + t * n, n, w.modelip1.data());
}

// ---- 2. the section set of a surface file --------------------------------------------------------

// What differs between the resistivity and IP drawings of one display.
struct Values {
  const float* measured = nullptr;
  const float* calculated = nullptr;
  const float* model = nullptr;
  int iptype = 0;
  int conductivity = 0;
  float rms = 0, rms2 = 0;
  SectionFlags flags;
  int ndisp = 1;
  int top = 0;
  float* levels = nullptr;
  float* levels2 = nullptr;
};

// The measured and calculated pseudosections and the model section of the
// series shown. A pole-dipole file with reverse data shows its forward part
// while pdreverse is 0 and that part has more than one level, else its
// reverse part when that has more than one level, else nothing.
void drawsectionset(CylWindowState& w, plat::Window hwnd, const Values& v) {
  const CylDisplayState& r = w.res;
  const size_t m = static_cast<size_t>(r.mdata), t = static_cast<size_t>(w.tsindex);
  int first = 0, count = r.mdata, row0 = 0, rows = r.nlevels;
  if (r.ndatrev != 0) {
    if (dispset.pdreverse == 0 && r.nlevfwd > 1) {
      count = w.ndatfwd, rows = r.nlevfwd;
    } else if (w.nlevrev > 1) {
      first = w.ndatfwd, count = r.ndatrev, row0 = r.nlevfwd, rows = w.nlevrev;
    } else {
      return;
    }
  }
  const size_t at = static_cast<size_t>(first);
  const bool blocks = dispset.modeldisplay != 0;
  SectionSet s;
  s.kind = w.difftype ? kDifferenceDisplay : kNormalDisplay;
  s.shown[0] = v.flags.measured, s.shown[1] = v.flags.calculated, s.shown[2] = v.flags.model;
  s.ndisp = v.ndisp;
  s.top = v.top;
  s.left = w.leftmargin;
  s.clientwidth = w.clientw;
  s.charwidth = w.charw;
  s.charheight = w.lineh;
  s.xspac = w.pxspac;
  s.vexag = w.vscale;
  s.depthextent = w.maxdepth;
  s.title = w.plottitle;
  s.contlines = dispset.contlines;
  s.mode = w.legendopt;
  s.markdata = w.showdatum;
  s.conductivity = v.conductivity;
  s.iptype = v.iptype;
  s.ipunit = r.ipunit;
  s.errvalue = v.rms;
  s.errvalue1 = v.rms2;
  s.iteration = w.itershown;
  s.colourmode = dispset.colourmode;
  s.nlevels = w.nclass;
  s.levels = v.levels;
  s.levels2 = v.levels2;
  s.xelec = r.eleccx.data();
  s.nelectrodes = r.iss;
  s.xfirst = r.xfirst;
  s.spacing = r.unitspac;
  s.arraytype = r.earray;
  s.ndata = count;
  s.datx = w.datx.data() + at;
  s.datdepth = w.daty.data() + at;
  s.nrows = rows;
  s.rowcount = r.levcount.data() + row0;
  s.measured = v.measured + at;
  s.calculated = v.calculated + at;
  s.diffvalues = w.misfit.data() + t * m + at;
  s.pseudokind = w.showpsd ? kPseudoDepth : kPseudoRows;
  s.modelx = blocks ? w.blkedgex.data() : w.blkx.data();
  s.modeldepth = blocks ? w.blkedgez.data() : w.blkz.data();
  s.blocksperlayer = r.layerblk.data();
  s.nlayers = r.nlayers;
  s.nmodel = r.nblocks;
  s.model = v.model;
  s.hwnd = hwnd;
  s.hdc = w.hdc;
  s.brushes = dispset.brushes;
  s.pens = dispset.pens;
  s.textfont = dispset.textfont;
  s.exitfont = dispset.textfont;
  plotsections(s);
}

// The resistivity values of the series shown.
Values resistivityvalues(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks), t = static_cast<size_t>(w.tsindex);
  Values v;
  v.measured = r.measval.data() + t * m;
  v.calculated = w.calcval.data() + t * m;
  v.model = w.modelval.data() + t * n;
  v.conductivity = w.condflag;
  v.rms = w.rmsfrac;
  v.rms2 = w.rmsfrac2;
  v.flags = w.secflags;
  v.ndisp = w.ndisp;
  v.top = static_cast<int>(w.fontheight3);
  v.levels = w.contres;
  v.levels2 = w.contdiff;
  return v;
}

// The IP values of the series shown, with the IP misfits.
Values ipvalues(CylWindowState& w) {
  Values v = resistivityvalues(w);
  v.measured = w.measip1.data();
  v.calculated = w.calcip1.data();
  v.model = w.modelip1.data();
  v.iptype = w.res.iptype;
  v.conductivity = 0;
  v.rms = w.rmsipshown;
  v.rms2 = w.rmsipshown2;
  return v;
}

// ---- 3. the displays by kind ---------------------------------------------------------------------

void notopography(plat::Window hwnd) {
  msgbeep();
  plat::messagebox(hwnd,
                   "Hello! The current input file does not\nseem to have the necessary topographical\ninformation.",
                   "Message", plat::kMbOk | plat::kMbIconWarning);
}

bool hastopography(const CylWindowState& w) {
  return w.res.ntopo > 0 && w.res.topomethod >= 1 && w.res.nlayers > 0;
}

// The resistivity display; flags and ndisp replace the window's section
// flags (the combined display shows the model section alone).
void resistivitydisplay(CylWindowState& w, plat::Window hwnd, const SectionFlags& flags, int ndisp) {
  w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
  w.rmsfrac = 0.01f * w.rmsshown;
  w.rmsfrac2 = 0.01f * w.rmsshown2;
  clearpaint(hwnd);
  if (w.dispmode == kCylSectionsDisplay) {
    Values v = resistivityvalues(w);
    v.flags = flags;
    v.ndisp = ndisp;
    drawsectionset(w, hwnd, v);
  } else if (!hastopography(w)) {
    notopography(hwnd);
  }
}

void ipdisplay(CylWindowState& w, plat::Window hwnd) {
  w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
  copyipseries(w);
  clearpaint(hwnd);
  if (w.dispmode == kCylSectionsDisplay) drawsectionset(w, hwnd, ipvalues(w));
}

// The resistivity model section, and the IP model section below it.
void combineddisplay(CylWindowState& w, plat::Window hwnd) {
  resistivitydisplay(w, hwnd, w.secflags2, 1);
  w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
  copyipseries(w);
  if (w.dispmode != kCylSectionsDisplay) return;
  Values v = ipvalues(w);
  v.flags = w.secflags2;
  v.ndisp = 1;
  v.top = static_cast<int>(w.pxspac * w.maxdepth / w.vscale + static_cast<float>(8 * w.lineh) + w.fontheight3 + 6.0f);
  v.levels = w.contipm;
  drawsectionset(w, hwnd, v);
}

// One model section of a cross-borehole file from the iteration extracted
// (IP values when ip), its left edge at left.
void boreholesection(CylWindowState& w, plat::Window hwnd, bool ip, int left) {
  const CylDisplayState& r = w.res;
  const size_t n = static_cast<size_t>(r.nblocks), t = static_cast<size_t>(w.tsindex);
  std::string title = "Model resistivity section", unit = "Resistivity in ohm.m";
  if (ip) title = "Model I.P. section", unit = std::string("I.P. in ") + r.ipunit;
  else if (w.condflag) title = "Model conductivity section", unit = "Conductivity in 0.001 Siemen/M";
  CylBoreholeCall c;
  c.title = title.c_str();
  c.unit = unit.c_str();
  c.values = (ip ? w.modelipval.data() : w.modelval.data()) + t * n;
  c.levels = w.contsec;
  c.rms = ip ? w.rmsipshown : w.rmsshown;
  c.conductivity = ip ? 0 : w.condflag;
  c.left = left;
  cylboreholesection(w, hwnd, c);
}

}  // namespace

void cylboreholesection(CylWindowState& w, plat::Window hwnd, const CylBoreholeCall& k) {
  const CylDisplayState& r = w.res;
  const size_t n = static_cast<size_t>(r.nblocks);
  if (dispset.modeldisplay == 0) {
    // Contoured through the block centres, the mean of the four corners.
    for (size_t b = 0; b < n; ++b) {
      w.blkx[b] = 0.25f * (r.blkcx[4 * b] + r.blkcx[4 * b + 1] + r.blkcx[4 * b + 2] + r.blkcx[4 * b + 3]);
      w.blkz[b] = 0.25f * (r.blkcz[4 * b] + r.blkcz[4 * b + 1] + r.blkcz[4 * b + 2] + r.blkcz[4 * b + 3]);
    }
    const int nbelec[2] = {r.nbore1, r.nbore2};
    ContourBoreholeSection c;
    c.title = k.title;
    c.caption = k.unit;
    c.contlines = dispset.contlines;
    c.layout = k.left == w.leftmargin ? 1 : 2;
    c.iteration = w.itershown;
    c.misfit = k.rms;
    c.conductivity = k.conductivity;
    c.nsurface = r.nsurfelec;
    c.sx = r.surfelx.data();
    c.sz = r.surfelz.data();
    c.nboreholes = 2;
    c.nbelec = nbelec;
    c.bx = r.bore1x.data();
    c.bz = r.bore1z.data();
    c.bx2 = r.bore2x.data();
    c.bz2 = r.bore2z.data();
    c.hscale = w.pxspac;
    c.vscale = w.secscalez;
    c.xmin = w.secxmin, c.xmax = w.secxmax, c.zmin = w.seczmin, c.zmax = w.maxdepth;
    c.top = w.secorig;
    c.left = k.left;
    c.nrows = r.nlayers;
    c.ncols = r.layerblk[0];
    c.cx = w.blkx.data();
    c.cz = w.blkz.data();
    c.values = k.values;
    c.nlevels = w.nclass;
    c.levels = k.levels;
    c.colourmode = dispset.colourmode;
    c.xfirst = r.xfirst;
    c.spacing = r.unitspac;
    c.hwnd = hwnd;
    c.hdc = w.hdc;
    c.brushes = dispset.brushes;
    c.pens = dispset.pens;
    plotmodsec2(c);
    return;
  }
  QuadSection q;
  q.electrodes[0] = {r.nsurfelec, r.surfelx.data(), r.surfelz.data()};
  q.electrodes[1] = {r.nbore1, r.bore1x.data(), r.bore1z.data()};
  q.electrodes[2] = {r.nbore2, r.bore2x.data(), r.bore2z.data()};
  q.corners = 4;
  q.title = w.plottitle;
  q.iteration = w.itershown;
  q.rms = k.rms;
  q.caption = k.title;
  q.unittext = k.unit;
  q.conductivity = k.conductivity;
  q.nlevels = w.nclass;
  q.levels = k.levels;
  q.values = k.values;
  q.xfirst = r.xfirst;
  q.spacing = r.unitspac;
  q.nlayers = r.nlayers;
  q.blocksperlayer = r.layerblk.data();
  q.nblocks = r.nblocks;
  q.cornerx = r.blkcx.data();
  q.cornerz = r.blkcz.data();
  q.left = k.left;
  q.top = w.secorig;
  q.scale = w.pxspac;
  q.vexag = 1.0f;
  q.hwnd = hwnd;
  q.hdc = w.hdc;
  q.brushes = dispset.brushes;
  q.pens = dispset.pens;
  plotbhsec(q, nullptr);
}

namespace {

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
  boreholesection(w, hwnd, iponly, w.leftmargin);
  if (dispset.ipdisplay == 2 && r.iptype > 0) {
    w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &w.rmsshown2);
    boreholesection(w, hwnd, true, w.leftmargin0 + w.clientw / 2);
  }
}

// ---- 4. the keys ---------------------------------------------------------------------------------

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
