// deconbor4: the set-up of the cross-borehole driver and its two display modes.
#include "borehole/deconbor4.h"

#include <cmath>
#include <string>

#include "borehole/blockcornerfile.h"
#include "borehole/bore4end.h"
#include "borehole/bore4iter.h"
#include "borehole/bore4run.h"
#include "borehole/boreholemodel.h"
#include "borehole/elecnobor.h"
#include "data/progress.h"
#include "data/resultstext.h"
#include "data/tracelog.h"
#include "forward/calresis.h"
#include "forward/topoprep.h"
#include "invert/driverrun.h"
#include "invert/startmodel.h"
#include "platform/platform.h"
#include "state/mainframe.h"

namespace {

bool blocklayout(const BoreDriverRun& r) { return r.call.drawblocks == 1; }
bool inversion(const BoreDriverRun& r) { return r.call.sensonly != 1 && !blocklayout(r); }

// The smallest |value| above 0 and below limit; limit when there is none.
float smallestbelow(const SurveyData& s, float limit) {
  float best = limit;
  for (int i = 0; i < s.mdata; ++i) {
    const float a = std::fabs(s.ares[static_cast<size_t>(i)]);
    if (a > 0 && a < best) best = a;
  }
  return best;
}

// The surface electrodes and the borehole x as settopodist gives them.
bool topography(Bore4DriverRun& r) {
  tracelogf(traceflag, "settopobor tflag %d\n", r.s.tflag);
  const size_t ns = static_cast<size_t>(r.e.isstop), nbe = static_cast<size_t>(r.e.nborelectot());
  if (!takebuffer(r.surfx, ns, 0.0f) || !takebuffer(r.surfz, ns, 0.0f) || !takebuffer(r.borex, nbe, 0.0f))
    return false;
  int zeroout = 0;
  r.meanelevation = settopodist(r.s.tflag, r.e.isstop, r.e.surfx, r.e.surfz, r.surfx.data(), r.surfz.data(),
                                zeroout, static_cast<int>(nbe), r.e.borex, r.borex.data());
  r.e.surfx = r.surfx.data();
  r.e.surfz = r.surfz.data();
  r.e.borex = r.borex.data();
  return true;
}

// The data cutoff of the robust data norm, at most 0.05 of the smallest
// positive datum, and the cutoffs of the right-hand side and the IP step.
void cutoffs(Bore4DriverRun& r) {
  if (r.set.dataconstr == 1 && aresposmin > 0 && 0.05f * aresposmin < invset.datacutoff)
    invset.datacutoff = 0.05f * aresposmin;
  r.set.datacutoff = invset.datacutoff;
  r.rhscutoff = 10.0f * r.set.datacutoff;
  r.ipdatacutoff = 10.0f * r.set.datacutoff;
  r.ipmodelcutoff = 10.0f * r.set.modelcutoff;
}

// The set-up with its storage plan, then the iterations; the end of every
// run is the caller's. True when the inversion reached its end: its
// iterations ended without a failure, or a stop or a modelling error ended
// the first forward modelling.
bool setup(Bore4DriverRun& r) {
  if (r.e.nbore < 2 || r.mdata < 1 || r.nblocks < 1) return false;
  r.fmarq = r.set.dampinit;
  if (r.set.dataconstr != 0 || r.set.robustmodel != 0) r.jactype = 1;
  r.filtertype = r.set.filtertype;
  if (r.set.robustmodel > 0) r.filtertype = 1;
  if (!allocate(r)) {
    nomemory(r);
    return false;
  }
  if (boreelectrodes(r) != 0) return false;
  if (!topography(r)) {
    nomemory(r);
    return false;
  }
  dataweights(r);
  if (r.s.iptype > 0 && !boreipstart(r)) {
    nomemory(r);
    return false;
  }

  r.m = boreholemodel;
  boreholedamping(r);
  // The results file: a batch job's is named, the display modes need none,
  // an interactive inversion asks for it.
  if (r.call.batchjobs > 0 || (r.call.sensonly != 1 && !blocklayout(r))) {
    bool error = false;
    const bool named = r.call.batchjobs > 0;
    const uint32_t asked = plat::tickcount();
    const int chosen = chooseresults(r.call, named, false, r.resultpath, error);
    if (!named) pauseclock(r.clock, asked);
    if (chosen != 0) return false;
  }
  const char* mode = blocklayout(r)          ? "Setting model boundaries."
                     : r.call.sensonly == 1 ? "Calculating sensitivity values for cross-borehole data set."
                                            : "Inverting cross-borehole data set.";
  statuslines(r, mode, true);
  cutoffs(r);

  setmeshbor(r.e, r.set.nodesper, r.set.boremodel, BoreholeMeshKind::general, r.s.tflag, r.surfz.data(), r.m);
  if (!geofactors(r)) return false;
  startmodel(r);
  if (r.s.nregions > 0) {
    mixfixedregions(r.s, r.nblocks, r.m.cornerx.data(), r.m.cornerz.data(), r.model.data(), r.blockdamp.data(),
                    true);
    screenline(r, strfmt("%d fixed zones set.", r.s.nregions));
  }
  bool shortmemory = false;
  if (!firstmodelling(r, r.jacobian, true, &shortmemory)) {
    // A stop here ends the inversion without a box; its notice tells the set-up's time.
    if (quitflag != 0 && inversion(r)) {
      notestop(r.stopseconds, r.clock);
    } else if (!shortmemory && inversion(r)) {
      // A failed modelling ends the run as one in an iteration does: its
      // message and the error road, with the set-up's time in the notice.
      notestop(r.stopseconds, r.clock);
      msgbeep();
      apperrmsg(r.call.batchjobs != 0 ? 1 : 0, r.call.hwnd, statuswnd.wnd);
      r.road = kRoadError;
      return false;
    }
    return !shortmemory && inversion(r);
  }
  writeblockcorners(mainframe.workfiles.dumpcorn, r.m);
  tracelogf(traceflag, "drawblocks %d\n", r.call.drawblocks);
  if (blocklayout(r)) {
    tracelogf(traceflag, "drawblocks 1, skipdeconb\n");
    return false;
  }
  if (r.call.sensonly == 1) {
    sensitivities(r, r.jacobian);
    return false;
  }
  if (!storageandfilter(r)) return false;
  // Without a Jacobian from the set-up the normal equations would stand on
  // whatever JacobianFile an earlier run left in the buffer folder.
  if (!r.jacobian) {
    nomemory(r);
    return false;
  }
  bore4iterate(r);
  return r.road != kRoadError;
}

// Steps 1 to 4 of the end of every run, up to the release of the arrays.
void endofrun(Bore4DriverRun& r, float cutoff) {
  tracelogf(traceflag, "skipdeconb:\n");
  invset.datacutoff = cutoff;
  if (r.call.finalrms) *r.call.finalrms = r.misfit;
  if (r.call.sensonly != 1 && !blocklayout(r) && r.s.iptype > 0) {
    dropworkfile(swaptail(r.call.jacfile, "pp"));
    dropworkfile(swaptail(r.call.hessfile, "pp"));
  }
  tracelogf(traceflag, "skip 2\n");
  if (!blocklayout(r)) dropworkfile(r.call.jacnewfile);
  tracelogf(traceflag, "skip 3\n");
  tracelogf(traceflag, "skip 4\n");
}

}  // namespace

int deconbor4(InversionRun call) {
  const uint32_t start = plat::tickcount();
  tracelogf(traceflag, "deconbor4 tflag %d\n", call.data->tflag);
  boreentry();
  const float cutoff = invset.datacutoff;
  if (call.settings.invvariable > 0) {
    invset.dataconstr = 1;
    call.settings.dataconstr = 1;
    invset.datacutoff = smallestbelow(*call.data, invset.datacutoff);
    call.settings.datacutoff = invset.datacutoff;
  }
  bool keep = false;  // the end line of a run from the menus stays in view
  {
    Bore4DriverRun r(call);
    // The run's clock starts with the inversion: the first iteration's time
    // holds the set-up, and a stop before it reports the set-up's time.
    r.clock = start;
    r.mdata = r.s.mdata;
    r.nblocks = boreholemodel.nblocks;
    r.robustdata = call.settings.invvariable > 0 ? 1 : 0;
    const bool ended = setup(r);
    // Until the run writes its iteration blocks and trailer, the file made
    // for it is not handed back as the most recent results.
    if (call.resultfile && inversion(r)) call.resultfile->clear();
    const bool writefailed = ended && bore4endinversion(r);
    // A run without an iteration block leaves an older file of the name as it was.
    dropunfinishedresults(r.resultpath);
    const bool error = roadfailed(r.road, writefailed);
    // An inversion whose set-up failed (reported there) has failed too.
    if (call.runfailed) *call.runfailed = error || (!ended && inversion(r)) ? 1 : 0;
    endofrun(r, cutoff);
    keep = borenotice(r, r.iter, r.itertime.data(), runend(r.road, writefailed), r.stopseconds);
  }
  boreexit(keep);
  tracelogf(traceflag, "skip 5\n");
  return 0;
}
