// The compositions of the Cylindrical Sections Window's displays.
//
// Sections: 1 the section set of a surface file, 2 the displays of a
// surface file, 3 topography, 4 cross-borehole files.
#include "cyldisplay/cylcompositions.h"

#include <algorithm>
#include <string>

#include "data/progress.h"
#include "display/sectiondrawers.h"
#include "display/sectionrecords.h"
#include "display/topomodel.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

// Fills the argument records of the section, topography and borehole drawing routines from the
// window state, the file's results in w.res and the settings in dispset, then calls the routines
// through displaydrawers. Per-series tables hold the series one after another, so series tsindex
// starts at tsindex times mdata or nblocks. This first function copies one series' IP values into
// measip1, calcip1 and modelip1, which the IP section and topography drawings read, so it has to
// run before them; borehole drawings read modelipval directly. The section drawings split into a
// step that gathers values and a shared one that draws.
void cylcopyipseries(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks), t = static_cast<size_t>(w.tsindex);
  std::copy_n(r.measip.begin() + static_cast<long>(t * m), m, w.measip1.data());
  std::copy_n(w.calcipval.data() + t * m, m, w.calcip1.data());
  std::copy_n(w.modelipval.data() + t * n, n, w.modelip1.data());
}

namespace {

// ---- 1. the section set of a surface file --------------------------------------------------------

// What differs between the resistivity and IP drawings of one display.
struct Values {
  // These point at the start of the series shown; drawsectionset adds the offset of the reverse
  // part to measured and calculated, but not to model.
  const float* measured = nullptr;
  const float* calculated = nullptr;
  const float* model = nullptr;
  // Stays 0 for resistivity drawings; ipvalues sets it from the file.
  int iptype = 0;
  int conductivity = 0;
  float rms = 0, rms2 = 0;
  SectionFlags flags;
  int ndisp = 1;
  // Client y in pixels where the set begins.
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
  // Without reverse data the whole series is drawn, all mdata values in nlevels rows.
  int first = 0, count = r.mdata, row0 = 0, rows = r.nlevels;
  if (r.ndatrev != 0) {
    if (dispset.pdreverse == 0 && r.nlevfwd > 1) {
      count = w.ndatfwd, rows = r.nlevfwd;
    } else if (w.nlevrev > 1) {
      // Reverse data follow the forward data in the same tables. With 100 forward and 80 reverse
      // values, first is 100 and count 80; the rows are skipped separately, by nlevfwd.
      first = w.ndatfwd, count = r.ndatrev, row0 = r.nlevfwd, rows = w.nlevrev;
    } else {
      return;
    }
  }
  // This offset applies to every per-datum table below; leaving it out of one would pair forward
  // positions with reverse values.
  const size_t at = static_cast<size_t>(first);
  const bool blocks = dispset.modeldisplay != 0;
  // The record keeps pointers into labels, so labels must live until plotsections returns.
  const RowLabels labels = rowlabels(r.nfac.data() + at, r.datspac.data() + at, count);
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
  // Data positions take no series offset, since one set serves all the series.
  s.datx = w.datx.data() + at;
  s.datdepth = w.daty.data() + at;
  s.nrows = rows;
  // Indexed by row, not by datum, hence row0 instead of at.
  s.rowcount = r.levcount.data() + row0;
  s.measured = v.measured + at;
  s.calculated = v.calculated + at;
  // The misfits need both offsets. With mdata 180, series 2 and a reverse part starting at 100,
  // the first one read is entry 2 * 180 + 100 = 460.
  s.diffvalues = w.misfit.data() + t * m + at;
  s.nfactor = labels.n.data();
  s.afactor = labels.a.data();
  s.pseudokind = w.showpsd ? kPseudoDepth : kPseudoRows;
  // Block form takes the tables of block edges, contoured form those of block centres, so x and
  // depth must switch together.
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
  displaydrawers.plotsections(s);
}

// The resistivity values of the series shown.
Values resistivityvalues(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks), t = static_cast<size_t>(w.tsindex);
  Values v;
  // Skips the series before the one shown: with mdata 180, series 2 starts at entry 360.
  v.measured = r.measval.data() + t * m;
  v.calculated = w.calcval.data() + t * m;
  v.model = w.modelval.data() + t * n;
  v.conductivity = w.condflag;
  v.rms = w.rmsfrac;
  v.rms2 = w.rmsfrac2;
  v.flags = w.secflags;
  v.ndisp = w.ndisp;
  v.top = static_cast<int>(w.fontheight3);
  v.levels = w.contsec;
  v.levels2 = w.contsec2;
  return v;
}

// The IP values of the series shown, with the IP misfits.
Values ipvalues(CylWindowState& w) {
  // Starting from the resistivity values carries over the flags, ndisp, top and both level tables;
  // only what differs for IP is replaced.
  Values v = resistivityvalues(w);
  // These three tables hold just the series shown, so no series offset is added. They are as
  // current as the last cylcopyipseries call.
  v.measured = w.measip1.data();
  v.calculated = w.calcip1.data();
  v.model = w.modelip1.data();
  v.iptype = w.res.iptype;
  // The conductivity option concerns the resistivity values only.
  v.conductivity = 0;
  v.rms = w.rmsipshown;
  v.rms2 = w.rmsipshown2;
  return v;
}

}  // namespace

// ---- 2. the displays of a surface file -----------------------------------------------------------

void cyldrawresistivitysections(CylWindowState& w, plat::Window hwnd, const SectionFlags& flags, int ndisp) {
  Values v = resistivityvalues(w);
  // The caller's choice of sections replaces the window's own secflags and ndisp.
  v.flags = flags;
  v.ndisp = ndisp;
  drawsectionset(w, hwnd, v);
}

// Expects cylcopyipseries to have been run for the series shown.
void cyldrawipsections(CylWindowState& w, plat::Window hwnd) { drawsectionset(w, hwnd, ipvalues(w)); }

void cyldrawipmodelbelow(CylWindowState& w, plat::Window hwnd) {
  Values v = ipvalues(w);
  v.flags = w.secflags2;
  v.ndisp = 1;
  // Adds the depth of the model above in pixels, eight lines and 6 pixels to the top of that
  // model. With pxspac 20, maxdepth 10, vscale 2, lineh 16 and fontheight3 48 this is 100 + 128 +
  // 48 + 6 = 282.
  v.top = static_cast<int>(w.pxspac * w.maxdepth / w.vscale + static_cast<float>(8 * w.lineh) + w.fontheight3 + 6.0f);
  // The IP levels are a table of their own, but they share the class count w.nclass with the
  // resistivity levels.
  v.levels = w.contipm;
  drawsectionset(w, hwnd, v);
}

// ---- 3. topography -------------------------------------------------------------------------------

bool cylhastopography(const CylWindowState& w) { return w.res.ntopo > 0 && w.res.topomethod >= 1; }

void cylnotopography(plat::Window hwnd) {
  msgbeep();
  plat::messagebox(hwnd,
                   "Hello! The current input file does not\nseem to have the necessary topographical\ninformation.",
                   "Message", plat::kMbOk | plat::kMbIconWarning);
}

namespace {

// The window's tables for the topography drawing. The file's distortion
// table already holds the electrodes' rows and then the depths.
TopoTables topotables(CylWindowState& w) {
  CylDisplayState& r = w.res;
  TopoTables t;
  t.earray = r.earray;
  t.nelec = r.iss;
  t.xelec = r.eleccx.data();
  t.zelec = r.eleccz.data();
  t.xtopo = r.topoptx.data();
  t.ztopo = r.topoptz.data();
  t.xfirst = r.xfirst;
  t.unitspac = r.unitspac;
  t.topomethod = r.topomethod;
  t.ntopo = r.ntopo;
  t.scvertx = r.sctopo1.data();
  t.scverty = r.sctopo2.data();
  t.scangle = r.sctopo3.data();
  t.scprevertex = r.sctopo4.data();
  t.scpar1 = r.scpar1;
  t.scpar2 = r.scpar2;
  t.flatelec = r.elecct.data();
  t.scscale = r.scscale;
  t.trendx = r.trend1;
  t.trendz = r.trend2;
  t.trendangle = r.trend3;
  t.distortion = r.shiftmat.data();
  t.geom = &w.geom;
  t.xblock = w.blkx.data();
  t.zblock = w.blkz.data();
  t.xcell = w.blkcornx.data();
  t.zcell = w.blkcornz.data();
  t.cellvalues = w.blkgrid.data();
  // The results go into the window's tables because the XYZ export reads them later: block centres
  // from topotab3 and topotab4, corners from topowork1 and topowork2.
  t.xelecout = w.topotab1.data();
  t.zelecout = w.topotab2.data();
  t.xblockout = w.topotab3.data();
  t.zblockout = w.topotab4.data();
  t.xcornout = w.topowork1.data();
  t.zcornout = w.topowork2.data();
  // The default flag is the window's own; topographysection can put another in its place.
  t.transformed = &w.topostate;
  return t;
}

// What differs between the sections of a topography display.
struct TopoLook {
  bool ip = false;
  int top = 0;
  int info = 1;            // 0 for the upper of two sections
  int clientheight = 0;
  float* levels = nullptr;
  // Null keeps the window's topostate.
  int* transformed = nullptr;
};

// Draws one section and returns plotst's result without storing it, so each caller decides whether
// topostate changes.
int topographysection(CylWindowState& w, plat::Window hwnd, const TopoLook& look) {
  const CylDisplayState& r = w.res;
  // plotst fits the scale it is handed to the true length of the line; the
  // window keeps its own, so that a redraw draws the same section.
  float xscale = w.pxspac;
  // modelip1 already holds one series, while modelval holds them all and needs the offset.
  const float* values = look.ip ? w.modelip1.data()
                                : w.modelval.data() + static_cast<size_t>(w.tsindex) * static_cast<size_t>(r.nblocks);
  TopoModel m;
  formtopomodel(topotables(w), values, m);
  // Has to follow formtopomodel, so that the caller's flag is the one in the record when plotst
  // runs.
  if (look.transformed) m.transformed = look.transformed;
  m.maintitle = w.plottitle;
  m.errvalue = look.ip ? w.rmsipshown : w.rmsshown;
  m.iteration = w.itershown;
  m.iptype = look.ip ? r.iptype : 0;
  m.ipunit = r.ipunit;
  m.conductivity = look.ip ? 0 : w.condflag;
  m.info = look.info;
  m.markpoints = w.showdatum;
  m.nlevels = w.nclass;
  m.levels = look.levels;
  m.top = look.top;
  m.xscale = &xscale;
  m.vexag = w.vscale;
  m.charwidth = w.charw;
  m.charheight = w.lineh;
  m.clientwidth = w.clientw;
  m.clientheight = look.clientheight;
  // cyldrawbothtopography reads ybottom after the upper section to place the lower one.
  m.nexty = &w.ybottom;
  m.hwnd = hwnd;
  m.hdc = w.hdc;
  return displaydrawers.plotst(m);
}

}  // namespace

bool cyldrawtopography(CylWindowState& w, plat::Window hwnd, bool ip) {
  // Tested before clearing, so a refused call leaves the window's contents alone.
  if (!cylhastopography(w) || w.res.nlayers <= 0) return false;
  clearpaint(hwnd);
  TopoLook look;
  look.ip = ip;
  look.clientheight = w.clienth;
  look.levels = w.contsec;
  w.topostate = topographysection(w, hwnd, look);
  // With topomethod 1, topostate2 keeps its earlier value. The XYZ export passes both flags to its
  // warning about undisplayed topography.
  if (w.res.topomethod > 1) w.topostate2 = w.topostate;
  return true;
}

void cyldrawbothtopography(CylWindowState& w, plat::Window hwnd) {
  if (!cylhastopography(w) || w.res.nlayers <= 0) return;
  // Both sections come from one transformation of the tables; the window's
  // own flag stays as it was.
  int transformed = w.topostate;
  clearpaint(hwnd);
  TopoLook look;
  look.top = 3 * w.lineh;
  look.info = 0;
  // Each section is given half the client height.
  look.clientheight = w.clienth / 2;
  look.levels = w.contsec;
  look.transformed = &transformed;
  topographysection(w, hwnd, look);
  // The same record serves the lower section, so the height and the shared flag carry over.
  look.ip = true;
  // Must come after the first call, which is handed ybottom. With lineh 16 and ybottom 300 the IP
  // section starts at 80 + 300 = 380.
  look.top = 5 * w.lineh + w.ybottom;
  look.info = 1;
  look.levels = w.contipm;
  topographysection(w, hwnd, look);
}

// ---- 4. cross-borehole files ---------------------------------------------------------------------

void cylboreholesection(CylWindowState& w, plat::Window hwnd, const CylBoreholeCall& k) {
  const CylDisplayState& r = w.res;
  const size_t n = static_cast<size_t>(r.nblocks);
  if (dispset.modeldisplay == 0) {
    // Contoured through the block centres, the mean of the four corners.
    for (size_t b = 0; b < n; ++b) {
      // Block b has its corners at entries 4b to 4b + 3, so block 2 uses 8 to 11; corner x values
      // 0, 2, 2, 0 give a centre of 1. The previous contents of blkx and blkz are lost.
      w.blkx[b] = 0.25f * (r.blkcx[4 * b] + r.blkcx[4 * b + 1] + r.blkcx[4 * b + 2] + r.blkcx[4 * b + 3]);
      w.blkz[b] = 0.25f * (r.blkcz[4 * b] + r.blkcz[4 * b + 1] + r.blkcz[4 * b + 2] + r.blkcz[4 * b + 3]);
    }
    // The record holds only a pointer to this local array, which is valid until the function
    // returns.
    const int nbelec[2] = {r.nbore1, r.nbore2};
    ContourBoreholeSection c;
    c.title = k.title;
    c.caption = k.unit;
    c.contlines = dispset.contlines;
    // A section at the window's left margin gets layout 1, one placed anywhere else layout 2.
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
    // Takes the first layer's block count for every row, so the contoured form relies on layers of
    // equal length; the block form passes the whole table.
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
    displaydrawers.plotmodsec2(c);
    return;
  }
  // The block form takes the file's corners directly and leaves blkx and blkz untouched.
  QuadSection q;
  q.electrodes[0] = {r.nsurfelec, r.surfelx.data(), r.surfelz.data()};
  q.electrodes[1] = {r.nbore1, r.bore1x.data(), r.bore1z.data()};
  q.electrodes[2] = {r.nbore2, r.bore2x.data(), r.bore2z.data()};
  q.corners = 4;
  q.title = w.plottitle;
  q.iteration = w.itershown;
  q.rms = k.rms;
  // Here k.title is the caption under the window's plot title, whereas the contoured form uses it
  // as the title itself.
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
  displaydrawers.plotbhsec(q, nullptr);
}

void cyldrawboreholesection(CylWindowState& w, plat::Window hwnd, bool ip, int left, float* levels) {
  const CylDisplayState& r = w.res;
  const size_t n = static_cast<size_t>(r.nblocks), t = static_cast<size_t>(w.tsindex);
  std::string title = "Model resistivity section", unit = "Resistivity in ohm.m";
  // IP is tested first, so condflag has no effect on an IP section.
  if (ip) title = "Model I.P. section", unit = std::string("I.P. in ") + r.ipunit;
  else if (w.condflag) title = "Model conductivity section", unit = "Conductivity in 0.001 Siemen/M";
  CylBoreholeCall c;
  // The call record borrows the text of these local strings, which outlive the drawing call below.
  c.title = title.c_str();
  c.unit = unit.c_str();
  // Both tables hold every series, so one offset serves either, and cylcopyipseries is not needed
  // here.
  c.values = (ip ? w.modelipval.data() : w.modelval.data()) + t * n;
  c.levels = levels;
  c.rms = ip ? w.rmsipshown : w.rmsshown;
  c.conductivity = ip ? 0 : w.condflag;
  c.left = left;
  cylboreholesection(w, hwnd, c);
}
