// plotst's TopoModel from the tables of a display window.
#include "display/topomodel.h"

#include "data/numeric.h"
#include "platform/draw.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

namespace {

// These two topomethod values are the ones whose runs come with a distortion table; for the others
// the drawer gets a null pointer.
enum : int { kDampedGrid = 4, kSchwarzGrid = 5 };

// Both functions below ask this same test, so the table is laid out for exactly the methods for
// which it is later handed to the drawer.
bool hasdistortion(int topomethod) { return topomethod == kDampedGrid || topomethod == kSchwarzGrid; }

// The shift matrix keeps electrode j (1-based) in row j and the depths in
// row nelec + 1, a column per layer boundary; the drawer wants the rows one
// after the other with the depths last.
void distortiontable(const DisplayWindowState& w, std::vector<float>& out) {
  // ld is the row stride of the stored matrix and follows from the window's capacity, not from the
  // electrode count; indexing with iss instead would read the wrong entries.
  const int iss = w.nelec, nb = w.geom.nlayers + 1, ld = displayshiftld(w.cap);
  // With 3 electrodes and 2 layers nb is 3 and the table has 4 x 3 = 12 values: electrode 2 starts
  // at out[3] and the depths at out[9].
  out.assign(static_cast<size_t>(iss + 1) * static_cast<size_t>(nb), 0.0f);
  for (int row = 1; row <= iss + 1; ++row)
    for (int c = 1; c <= nb; ++c)
      out[static_cast<size_t>(row - 1) * static_cast<size_t>(nb) + static_cast<size_t>(c - 1)] =
          w.shiftmat[static_cast<size_t>(cmidx(row, c, ld))];
}

}  // namespace

// Only the resblocks call computes anything; the rest hands over pointers and settings. Since
// t.cellvalues is the window's own buffer, forming a second model from the same tables overwrites
// the cell values the first one points to.
void formtopomodel(const TopoTables& t, const float* values, TopoModel& m) {
  const ModelGeometry& g = *t.geom;
  resblocks(t.earray, t.cellvalues, values, g, t.nelec);
  m.earray = t.earray;
  m.wkflag = t.wkflag;
  m.wsurface = t.abovewater;
  m.rwater = t.rwater;
  m.wlevel = t.waterlevel;

  m.iss = t.nelec;
  m.xelec = t.xelec;
  m.zelec = t.zelec;
  // The work arrays are the window's output tables, so the positions written while drawing stay in
  // the window for later use, such as the XYZ export.
  m.xwork = t.xelecout;
  m.zwork = t.zelecout;
  m.topox = t.xtopo;
  m.topoz = t.ztopo;
  m.xfirst = t.xfirst;
  m.unitspac = t.unitspac;
  m.scalefit = 0;

  m.tcal = t.topomethod;
  m.prevertex = t.scprevertex;
  m.vertx = t.scvertx;
  m.verty = t.scverty;
  m.ang = t.scangle;
  m.ax = t.scpar1;
  m.ay = t.scpar2;
  m.nvert = t.ntopo;
  m.flatelec = t.flatelec;
  m.depthdiv = t.scscale;
  m.shiftx = t.trendx;
  m.shiftz = t.trendz;
  m.angle = t.trendangle;
  // The method is tested again here, so a table left in t for another method never reaches the
  // drawer.
  m.distortion = hasdistortion(t.topomethod) ? t.distortion : nullptr;

  m.nlayers = g.nlayers;
  // This points into the geometry's own vector; resizing nblay while m is in use would leave it
  // dangling.
  m.rowcount = g.nblay.data();
  m.npoints = g.nblocks;
  m.pos = t.xblock;
  m.depth = t.zblock;
  m.ptvalues = values;
  m.ptx = t.xblockout;
  m.ptz = t.zblockout;
  m.xcell = t.xcell;
  m.zcell = t.zcell;
  m.cellval = t.cellvalues;
  m.cornx = t.xcornout;
  m.cornz = t.zcornout;
  // A pointer, not a copy: what is stored through it lands in the window's flag, which the exports
  // compare with 1.
  m.transformed = t.transformed;

  // What both windows draw with.
  m.abserr = abserror;
  m.contlines = dispset.contlines;
  m.colourmode = dispset.colourmode;
  m.brushes = dispset.brushes;
  m.pens = dispset.pens;
  m.exitfont = plat::stockfont(plat::StockFont::systemfixed);
  m.textfont = dispset.textfont;
}

// The window is not const because the result holds writable pointers to its cell values, its
// transformed positions and its topodisp flag. Resizing one of these vectors afterwards
// invalidates the tables.
TopoTables displaytopotables(DisplayWindowState& w, std::vector<float>& distortion) {
  TopoTables t;
  t.earray = w.earray;
  t.wkflag = w.wkflag;
  t.abovewater = w.abovewater;
  t.rwater = w.rwater;
  t.waterlevel = w.waterp4;
  t.nelec = w.nelec;
  t.xelec = w.xelec.data();
  t.zelec = w.yelec.data();
  t.xtopo = w.xtopo.data();
  t.ztopo = w.ztopo.data();
  t.xfirst = w.xfirst;
  t.unitspac = w.unitspac;
  t.topomethod = w.topomethod;
  t.ntopo = w.ntopo;
  // The order of topot1 to topot4 is vertex x, vertex y, angle and prevertex; exchanging two of
  // them would still compile, as all four are float tables.
  t.scvertx = w.topot1.data();
  t.scverty = w.topot2.data();
  t.scangle = w.topot3.data();
  t.scprevertex = w.topot4.data();
  // Despite their names, trenda and trendb go to the two map parameters; the trend removal takes
  // topoc1 to topoc3 below.
  t.scpar1 = w.trenda;
  t.scpar2 = w.trendb;
  t.flatelec = w.elect3.data();
  t.scscale = w.scscale;
  t.trendx = w.topoc1;
  t.trendz = w.topoc2;
  t.trendangle = w.topoc3;
  // For other methods the caller's vector is left untouched and t.distortion stays null.
  if (hasdistortion(w.topomethod)) {
    distortiontable(w, distortion);
    t.distortion = distortion.data();
  }
  t.geom = &w.geom;
  t.xblock = w.xblock.data();
  t.zblock = w.zblock.data();
  t.xcell = w.xcorn.data();
  t.zcell = w.zcorn.data();
  t.cellvalues = w.resblk.data();
  t.xelecout = w.xelectopo.data();
  t.zelecout = w.zelectopo.data();
  t.xblockout = w.xblocktopo.data();
  t.zblockout = w.zblocktopo.data();
  t.xcornout = w.xcorntopo.data();
  t.zcornout = w.zcorntopo.data();
  t.transformed = &w.topodisp;
  return t;
}
