// plotst's TopoModel from the state of the Display Sections Window.
#include "display/topomodel.h"

#include "data/numeric.h"

namespace {

enum : int { kDampedGrid = 4, kSchwarzGrid = 5 };

// The shift matrix keeps electrode j (1-based) in row j and the depths in
// row nelec + 1, a column per layer boundary; the drawer wants the rows one
// after the other with the depths last.
void distortiontable(const DisplayWindowState& w, std::vector<float>& out) {
  const int iss = w.nelec, nb = w.geom.nlayers + 1, ld = displayshiftld(w.cap);
  out.assign(static_cast<size_t>(iss + 1) * static_cast<size_t>(nb), 0.0f);
  for (int row = 1; row <= iss + 1; ++row)
    for (int c = 1; c <= nb; ++c)
      out[static_cast<size_t>(row - 1) * static_cast<size_t>(nb) + static_cast<size_t>(c - 1)] =
          w.shiftmat[static_cast<size_t>(cmidx(row, c, ld))];
}

}  // namespace

void formtopomodel(DisplayWindowState& w, const float* values, TopoModel& m, TopoModelTables& t) {
  const ModelGeometry& g = w.geom;
  m.earray = w.earray;
  m.wkflag = w.wkflag;
  m.wsurface = w.abovewater;
  m.rwater = w.rwater;
  m.wlevel = w.waterp4;

  m.iss = w.nelec;
  m.xelec = w.xelec.data();
  m.zelec = w.yelec.data();
  m.xwork = w.xelectopo.data();
  m.zwork = w.zelectopo.data();
  m.topox = w.xtopo.data();
  m.topoz = w.ztopo.data();
  m.xfirst = w.xfirst;
  m.unitspac = w.unitspac;
  m.scalefit = 0;

  m.tcal = w.topomethod;
  m.prevertex = w.topot4.data();
  m.vertx = w.topot1.data();
  m.verty = w.topot2.data();
  m.ang = w.topot3.data();
  m.ax = w.trenda;
  m.ay = w.trendb;
  m.nvert = w.ntopo;
  m.flatelec = w.elect3.data();
  m.depthdiv = w.scscale;
  m.shiftx = w.topoc1;
  m.shiftz = w.topoc2;
  m.angle = w.topoc3;
  if (w.topomethod == kDampedGrid || w.topomethod == kSchwarzGrid) {
    distortiontable(w, t.distortion);
    m.distortion = t.distortion.data();
  } else {
    t.distortion.clear();
    m.distortion = nullptr;
  }

  m.nlayers = g.nlayers;
  m.rowcount = g.nblay.data();
  m.npoints = g.nblocks;
  m.pos = w.xblock.data();
  m.depth = w.zblock.data();
  m.ptvalues = values;
  m.ptx = w.xblocktopo.data();
  m.ptz = w.zblocktopo.data();
  m.xcell = w.xcorn.data();
  m.zcell = w.zcorn.data();
  m.cellval = w.resblk.data();
  m.cornx = w.xcorntopo.data();
  m.cornz = w.zcorntopo.data();
  m.transformed = &w.topodisp;
}
