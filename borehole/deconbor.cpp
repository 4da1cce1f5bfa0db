// deconbor: block layout and block sensitivities of two-borehole data sets.
#include "borehole/deconbor.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/blockcornerfile.h"
#include "borehole/boreholemodel.h"
#include "borehole/borerun.h"
#include "borehole/elecnobor.h"
#include "borehole/geofacbor.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "invert/driverrun.h"
#include "invert/startmodel.h"
#include "lsq/blocksens.h"
#include "lsq/misfit.h"
#include "platform/platform.h"
#include "state/mainframe.h"

BoreholeModellingFn boremodellinghook;

// The hook is tested at each call, so it can be set or cleared between runs.
int runboremodelling(BoreholeForward& f) { return boremodellinghook ? boremodellinghook(f) : calresisbor(f); }

namespace {

// Step 3: every datum's electrodes among the surface and the two boreholes.
int checkelectrodes(BoreDriverRun& r) {
  // borex and borez hold the first hole's n1 electrodes followed by the second's, so the second
  // hole starts at offset n1.
  const int n1 = r.e.nborelec[0], n2 = r.e.nborelec[1];
  char msg[1024];
  const ElectrodeCheckReport report = electrodereport(r, msg, sizeof msg);
  return checkelecbor(datumpositions(r.s), r.c1.data(), r.c2.data(), r.p1.data(), r.p2.data(), r.e.isstop, n1, n2,
                      r.e.surfx, r.zeros.data(), r.e.borex, r.e.borez, r.e.borex + n1, r.e.borez + n1, report);
}

// Steps 3 to 13; the end (step 14) is the caller's.
void run(BoreDriverRun& r, bool& pastcheck) {
  if (r.e.nbore != 2 || r.mdata < 1 || boreholemodel.nblocks < 1) return;
  if (!allocate(r)) return nomemory(r);
  if (checkelectrodes(r) != 0) return;
  if (r.s.tflag > 0) return;
  // From here on, even an early return lets deconbor drop the pp work files of IP data; the
  // returns above leave those files alone.
  pastcheck = true;
  dataweights(r);
  if (r.call.drawblocks == 1) statuslines(r, "Setting model boundaries.", false);
  else statuslines(r, "Calculating sensitivity values for cross-borehole data set.", true);

  // setmeshbor works on r.m, so the block layout has to be put there first.
  r.m = boreholemodel;
  setmeshbor(r.e, r.set.nodesper, r.set.boremodel, BoreholeMeshKind::twoborehole, 0, nullptr, r.m);
  if (!geofactors(r)) return;
  startmodel(r);
  if (r.s.nregions > 0) {
    msgbeep();
    tracelogf(traceflag, "fixed regions\n");
    // The null stands where deconbor4 passes its block damping; no iterations follow here that
    // would use it.
    mixfixedregions(r.s, r.nblocks, r.m.cornerx.data(), r.m.cornerz.data(), r.model.data(), nullptr);
    if (r.call.hdc) plat::textout(r.call.hdc, 8, r.textrow, strfmt("%d fixed zones set.", r.s.nregions).c_str());
  }
  bool jacobian = false;
  if (!firstmodelling(r, jacobian, false)) return;
  // Written for both display modes, but only after firstmodelling has succeeded.
  writeblockcorners(mainframe.workfiles.dumpcorn, r.m);
  if (r.call.drawblocks != 1) sensitivities(r, jacobian);
}

}  // namespace

int deconbor(InversionRun call) {
  tracelogf(traceflag, "deconbor tflag %d\n", call.data->tflag);
  boreentry();
  // call is this function's own copy, so its settings end with the return, while invset keeps
  // dataconstr at 1.
  if (call.settings.invvariable > 0) {
    invset.dataconstr = 1;
    call.settings.dataconstr = 1;
  }
  bool pastcheck = false;
  float misfit = 0;
  {
    // r lives only inside these braces: it is destroyed before the work files are dropped and
    // boreexit runs, so the misfit is copied out for finalrms.
    BoreDriverRun r(call);
    r.mdata = r.s.mdata;
    r.nblocks = boreholemodel.nblocks;
    run(r, pastcheck);
    misfit = r.misfit;
  }
  if (call.finalrms) *call.finalrms = misfit;
  dropworkfile(call.jacnewfile);
  if (pastcheck && call.data->iptype != 0) {
    dropworkfile(swaptail(call.jacfile, "pp"));
    dropworkfile(swaptail(call.hessfile, "pp"));
  }
  boreexit();
  return 0;
}
