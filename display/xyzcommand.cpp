// Command 202 of the display window: the XYZ file of the chosen iteration.
#include "display/xyzcommand.h"

#include "data/progress.h"
#include "data/tracelog.h"
#include "display/windowexport.h"
#include "display/xyzfile.h"
#include "state/inversionsettings.h"

namespace {

// What both writers take alike: the line, the block centres and values,
// the RMS errors and the sensitivities.
template <class Model>
void sharedinputs(const DisplayWindowState& w, Model& m) {
  // The arrays are handed over as pointers into the window, so the window must stay unchanged
  // until the writer has made its text.
  m.title = w.titleline;
  m.unitspac = w.unitspac;
  m.xfirst = w.xfirst;
  m.nblocks = w.geom.nblocks;
  m.xblock = w.xblock.data();
  m.zblock = w.zblock.data();
  m.modelres = w.modelres.data();
  m.modelip = w.modelip.data();
  m.iptype = w.iptype;
  m.ipunit = w.ipunit;
  // The RMS errors are copied as they stand now, so the model has to be formed after the iteration
  // was extracted.
  m.rms = w.rmsshown;
  m.rmsip = w.rmsipshown;
  m.senspresent = w.senspresent;
  m.sensunc = w.sensunc.data();
}

// Relies on resblk having been laid out for the chosen iteration; otherwise the corner section
// would pair new block values with old cell values.
XyzModel surfacemodel(const DisplayWindowState& w) {
  XyzModel m;
  sharedinputs(w, m);
  m.xbc = w.xbc.data();
  m.zbc = w.zbc.data();
  m.topodisp = w.topodisp;
  m.xblocktopo = w.xblocktopo.data();
  m.zblocktopo = w.zblocktopo.data();
  // The same product as in layoutcellvalues, since the writer finds a cell's IP value this many
  // entries after its resistivity.
  m.ntopoblocks = (w.nelec - 1) * w.geom.nlayers;
  m.xcorntopo = w.xcorntopo.data();
  m.zcorntopo = w.zcorntopo.data();
  m.resblk = w.resblk.data();
  m.tflag = w.tflag;
  m.ntopo = w.ntopo;
  m.xtopo = w.xtopo.data();
  m.ztopo = w.ztopo.data();
  m.mdata = w.mdata;
  m.earray = w.earray;
  m.ielec1 = w.ielec1.data();
  m.ispac = w.ispac.data();
  m.nfactor = w.nfactor.data();
  m.obsres = w.obsres.data();
  m.calcres = w.calcres.data();
  m.misfit = w.misfit.data();
  m.obsip = w.obsip.data();
  m.calcip = w.calcip.data();
  m.globalflag = w.globalflag;
  // Sets the count and the position pointer together, so that they describe the same table.
  m.nglobal = globalpositions(w, &m.xglobal);
  m.longitude = w.longitude.data();
  m.latitude = w.latitude.data();
  m.dtiready = invset.doiparams;
  m.dti = w.dti.data();
  return m;
}

XyzBoreholeModel boreholemodel(const DisplayWindowState& w) {
  XyzBoreholeModel m;
  sharedinputs(w, m);
  m.xcorn4 = w.xcorn4.data();
  m.zcorn4 = w.zcorn4.data();
  m.tflag = w.tflag;
  // The reference level from which the writer subtracts the corner depths when tflag is not 0.
  m.topoc2 = w.topoc2;
  return m;
}

}  // namespace

int globalpositions(const DisplayWindowState& w, const float** x) {
  // A water layer of type 3 reads them again at the topography points.
  if (w.topomethod >= 1 && w.topomethod <= 5 && w.wkflag != 3) {
    *x = w.xelec.data();
    // Count and positions must come from the same choice; the electrode count with the topography
    // points could read past their end.
    return w.nelec;
  }
  *x = w.xtopo.data();
  return w.ntopo;
}

int xyzcommand(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdSaveXyz;
  clearpaint(hwnd);
  if (w.xborehole != 0) {
    msgbeep();
    // The beep has already sounded for every cross-borehole export, so the check is told not to
    // repeat it.
    if (!haveresults(w, hwnd, false)) return 0;
    // Fills the block centres that boreholemodel points to; it needs the corners alone, not the
    // iteration.
    boreholecentres(w);
    extractiteration(w, hwnd, 0);
    xyzpbor(boreholemodel(w), w.workdir, w.resultsname, hwnd);
    return 0;
  }
  // Just a notice: the export goes on, and without the displayed section the text leaves out the
  // blocks with topography.
  warnundisplayedtopography(w, hwnd);
  if (!haveresults(w, hwnd)) return 0;
  refreshxgrid(w);
  tracelog("readiter\n", traceflag);
  extractiteration(w, hwnd, 0);
  // Must follow the extraction, whose modelres and modelip it spreads over the cells in resblk.
  layoutcellvalues(w, "resblocks 1\n");
  tracelog("xyzp\n", traceflag);
  xyzp(surfacemodel(w), w.workdir, w.resultsname, hwnd);
  return 0;
}
