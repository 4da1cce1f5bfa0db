// Command 1131 of the Display Sections Window: the last iteration of the series shown, its per-datum misfits, the RMS error statistics window opened on them, and the save of the set trimmed there.
#include "display/rmshandover.h"

#include <cmath>

#include "data/progress.h"
#include "dataedit/statrmswindow.h"
#include "display/saveediteddata.h"
#include "display/sectionrecords.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "state/mainframe.h"
#include "state/rmsflags.h"

float statmisfitof(float m, float c) {
  const double md = m, cd = c;
  if (md > 0 && cd > 0) return static_cast<float>(std::fabs(std::log(md / cd)));
  if (md == 0 && cd == 0) return 0.0f;
  return static_cast<float>(std::fabs(2.0 * (md - cd) / (std::fabs(md) + std::fabs(cd))));
}

bool rmsstatsrefused(int niter, int mdata, plat::Window hwnd) {
  if (rmswinopen) return true;
  if (niter > 0 && mdata > 0) return false;
  const char* text = mdata > 0
                         ? "Hello, there are no calculated apparent\nresistivity values to generate the error analysis!"
                         : "Hello, you must first read in a data\nfile with the inversion results!";
  plat::messagebox(hwnd, text, "Message", plat::kMbOk | plat::kMbIconWarning);
  return true;
}

plat::Window openrmsstats(const float* measured, const float* calculated, int n, float* misfit, const char* title,
                          plat::Window owner) {
  for (int i = 0; i < n; ++i) misfit[i] = statmisfitof(measured[i], calculated[i]);
  statmisfit = misfit;
  statcount = n;
  stattitle = title;
  // The window sets every flag to 1 when it opens and to its cutoff after
  // each move; the save after it reads them.
  keepflags.assign(static_cast<size_t>(n), 1);
  return openstatrmswindow(owner);
}

int rmsstatscommand(DisplayWindowState& w, plat::Window hwnd) {
  if (rmsstatsrefused(w.niter, w.mdata, hwnd)) return 0;
  clearpaint(hwnd);
  mainframe.splicekept = 0;
  w.curcmd = kCmdRmsStatistics;
  w.iteration = readresistivity(w, hwnd, w.niter);
  const size_t base = static_cast<size_t>(w.tindex) * static_cast<size_t>(w.mdata);
  w.hstat = openrmsstats(w.obsres.data() + base, w.calcres.data() + base, w.mdata, w.absmisfit.data(), w.titleline, hwnd);
  return 0;
}

void saveeditedset(DisplayWindowState& w, plat::Window hwnd) {
  if (w.mdata > 0 && keepflags.size() >= static_cast<size_t>(w.mdata)) {
    // The measured values of the series whose misfits were handed over.
    const size_t base = static_cast<size_t>(w.tindex) * static_cast<size_t>(w.mdata);
    EditDataSet d;
    d.title = w.datatitle;
    d.unitspac = w.unitspac;
    d.xfirst = w.xfirst;
    d.earray = w.earray;
    d.dipratio = w.eqdipoleu;
    d.arrangement = w.array2;
    d.meastype = resvalues != 0 ? 1 : 0;
    d.xloctype = w.xloc;
    d.ipkind = w.ipflag == 1 ? w.iptype : 0;
    d.ipunit = w.ipunit;
    d.ipparam1 = w.ippar1;
    d.ipparam2 = w.ippar2;
    d.mdata = w.mdata;
    d.keep = keepflags.data();
    d.firstelec = w.ielec1.data();
    d.spacunits = w.ispac.data();
    d.nfac = w.nfactor.data();
    d.value = w.obsres.data() + base;
    d.ipvalue = w.obsip.data() + base;
    d.nelec = w.nelecd.data();
    d.xc1 = w.dc1x.data(), d.zc1 = w.dc1z.data(), d.xc2 = w.dc2x.data(), d.zc2 = w.dc2z.data();
    d.xp1 = w.dp1x.data(), d.zp1 = w.dp1z.data(), d.xp2 = w.dp2x.data(), d.zp2 = w.dp2z.data();
    // A cross-borehole set keeps its surface electrodes as read (the reader
    // levels and, for surface distances, converts a copy) and its
    // topography block.
    d.nsurfelec = w.nsurf;
    d.xsurf = w.xborehole ? w.xsurf0.data() : w.xsurf.data();
    d.zsurf = w.xborehole ? w.zsurf0.data() : w.zsurf.data();
    if (w.xborehole) {
      d.topomode = w.btopotype;
      d.xdisttype = w.tflag;
    }
    d.nbore = w.nbore;
    d.nbelec = w.nbe.data();
    d.xbore = w.xbh.data();
    d.zbore = w.zbh.data();
    d.tflag = w.tflag;
    d.ntopo = w.ntopo;
    d.gcoord = 0;  // the window keeps no global coordinates
    d.xtopo = w.xtopo.data();
    d.ztopo = w.ztopo.data();
    saveediteddata(hwnd, d, plat::currentfolder());
  }
  saveedited = 0;
  w.curcmd = 0;
}
