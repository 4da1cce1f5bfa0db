// Export commands of the Cylindrical Sections Window.
#include "cyldisplay/cylexports.h"

#include <cstddef>
#include <vector>

#include "cyldisplay/blockaverage.h"
#include "cyldisplay/cylcompositions.h"
#include "cyldisplay/cylredraw.h"
#include "data/progress.h"
#include "display/lundout.h"
#include "display/windowexport.h"
#include "display/xyzfile.h"
#include "platform/dialogs.h"

namespace {

// The resistivity iteration asked for, then the IP one when the file has IP
// values; the tables of the series shown. The IP misfits go to a table of
// their own, so that the file's misfit column keeps the resistivity misfits.
void chooseiterations(CylWindowState& w, plat::Window hwnd) {
  w.iterreq = 0;
  w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
  if (w.res.iptype > 0) {
    w.iterreq = 0;
    float rmsipfirst = 0;
    std::vector<float> ipmisfit(w.misfit.size());
    w.itershown = cylreaditer(w, hwnd, true, &w.rmsipshown, &rmsipfirst, ipmisfit.data());
  }
}

// Where the series shown starts in the per-series block and datum tables.
size_t blockoffset(const CylWindowState& w) {
  return static_cast<size_t>(w.tsindex) * static_cast<size_t>(w.res.nblocks);
}
size_t datumoffset(const CylWindowState& w) {
  return static_cast<size_t>(w.tsindex) * static_cast<size_t>(w.res.mdata);
}

// What both writers take alike: the line, the block centres and the
// values, RMS errors and sensitivities of the iteration shown.
template <class Model>
void sharedinputs(const CylWindowState& w, Model& m) {
  const CylDisplayState& r = w.res;
  m.title = w.plottitle;
  m.unitspac = r.unitspac;
  m.xfirst = r.xfirst;
  m.nblocks = r.nblocks;
  m.xblock = w.blkx.data();
  m.zblock = w.blkz.data();
  m.modelres = w.modelval.data() + blockoffset(w);
  m.modelip = w.modelipval.data() + blockoffset(w);
  m.iptype = r.iptype;
  m.ipunit = r.ipunit;
  m.rms = w.rmsshown;
  m.rmsip = w.rmsipshown;
  m.senspresent = r.sensflag;
  m.sensunc = r.sensval.data();
}

// Cross-borehole files: each block centre is the mean of its four corners.
void boreholexyz(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  for (int b = 0; b < r.nblocks; ++b) {
    float x = 0, z = 0;
    for (int k = 0; k < 4; ++k) {
      x += r.blkcx[static_cast<size_t>(4 * b + k)];
      z += r.blkcz[static_cast<size_t>(4 * b + k)];
    }
    w.blkx[static_cast<size_t>(b)] = 0.25f * x;
    w.blkz[static_cast<size_t>(b)] = 0.25f * z;
  }
  chooseiterations(w, hwnd);
  XyzBoreholeModel m;
  sharedinputs(w, m);
  m.xcorn4 = r.blkcx.data();
  m.zcorn4 = r.blkcz.data();
  xyzpbor(m, w.startoutdir, r.resfile, hwnd);
}

// A cylinder model's blocks are the polygons the results set-up drew them
// with (only when the model has at least two rings); each centre is the mean
// of its polygon's points. Every other file keeps the centres of its
// rectangular blocks: it has no polygons, and averaging none would put every
// block at 0.
void cylindercentres(CylWindowState& w) {
  const CylDisplayState& r = w.res;
  if (r.cylflag != 1 || r.nlayers < 2) return;
  const size_t slots = 8 * static_cast<size_t>(r.nblocks);
  std::vector<float> copyy(slots), copyx(slots);
  blockaverage(r.nblocks, w.cylnvert.data(), w.cylpolyy.data(), w.cylpolyx.data(), w.blkx.data(), w.blkz.data(),
               copyy.data(), copyx.data());
}

// The blocks with topography, once the model section with topography has
// been drawn: the drawing left the block centres and cell corners in true x
// and elevation in the window's tables, which hold them for any iteration.
// The cells get the values of the iteration chosen, resistivities then IP.
void withtopography(CylWindowState& w, XyzModel& m) {
  const CylDisplayState& r = w.res;
  m.topodisp = cylhastopography(w) && w.topostate == 1 ? 1 : 0;
  if (m.topodisp != 1) return;
  layoutcellvalues(r.earray, w.geom, r.iss, m.modelres, m.modelip, w.blkgrid.data(), "resblocks 1\n");
  m.xblocktopo = w.topotab3.data();
  m.zblocktopo = w.topotab4.data();
  m.ntopoblocks = (r.iss - 1) * w.geom.nlayers;
  m.xcorntopo = w.topowork1.data();
  m.zcorntopo = w.topowork2.data();
  m.resblk = w.blkgrid.data();
}

void surfacexyz(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  chooseiterations(w, hwnd);
  cylindercentres(w);
  XyzModel m;
  sharedinputs(w, m);
  withtopography(w, m);
  // The window's results reader keeps no global coordinates or DOI values:
  // the file holds none of the sections built from them.
  m.globalflag = 0;
  m.dtiready = 0;
  m.xbc = w.blkedgex.data();
  m.zbc = w.blkedgez.data();
  m.ntopo = r.ntopo;
  m.xtopo = r.topoptx.data();
  m.ztopo = r.topoptz.data();
  m.mdata = r.mdata;
  m.earray = r.earray;
  m.ielec1 = r.datpos.data();
  m.ispac = r.datspac.data();
  m.nfactor = r.nfac.data();
  m.obsres = r.measval.data() + datumoffset(w);
  m.calcres = w.calcval.data() + datumoffset(w);
  m.misfit = w.misfit.data() + datumoffset(w);
  m.obsip = r.measip.data() + datumoffset(w);
  m.calcip = w.calcipval.data() + datumoffset(w);
  xyzp(m, w.startoutdir, r.resfile, hwnd);
}

}  // namespace

void cylsavexyz(CylWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdCylSaveXyz;
  clearpaint(hwnd);
  const CylDisplayState& r = w.res;
  if (r.boreflag) {
    msgbeep();
    if (haveresults(r.mdata, r.nlayers, hwnd, false)) boreholexyz(w, hwnd);
    return;
  }
  warnundisplayedtopography(r.ntopo > 0 && r.topomethod >= 1, w.topostate, w.topostate2, hwnd);
  if (haveresults(r.mdata, r.nlayers, hwnd)) surfacexyz(w, hwnd);
}

void cyllundoutput(CylWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdCylLundOutput;
  clearpaint(hwnd);
  const CylDisplayState& r = w.res;
  if (r.boreflag) {
    notforborehole(hwnd);
    return;
  }
  if (!haveresults(r.mdata, r.nlayers, hwnd)) return;
  w.iterreq = 0;
  w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
  LundModel m = lundgeometry(w.geom, r.earray, r.eleccx.data(), r.iss);
  m.model = w.modelval.data() + blockoffset(w);
  m.unitspac = r.unitspac;
  m.rms = w.rmsshown;
  m.xfirst = r.xfirst;
  lundout(hwnd, w.startoutdir, r.resfile, m);
}
