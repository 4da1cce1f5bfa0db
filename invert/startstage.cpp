// Starting model and first Jacobian of a surface driver: every step from the
// display of the data to the first normal equations, and the data part of
// the results file.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/finalreport.h"
#include "invert/ipstep.h"
#include "invert/iterstep.h"
#include "invert/resultsfile.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "platform/platform.h"

int stopcheck(DriverRun& run) { return stoprequested() ? userstop(run) : kOk; }

// The data part and the header of the results file. 1 when the file could
// not be written: the run ends without trailer.
int writedatapart(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  int rc;
  if (run.kind == DriverKind::resistivity) {
    PrintResCall p;
    p.path = run.resultpath.c_str();
    p.s = &s;
    p.g = run.call.model;
    p.iteration = 0;
    p.ntime = run.ntimes;
    p.tsmode = run.set.timemethod == 1 ? kTimeSequential : kTimeSimultaneous;
    p.timeconstr = run.set.timeconstr;
    p.rms = run.rmslog;
    p.calc = run.a.calc.data();
    rc = printres(p);
  } else {
    std::vector<float> calcip;
    PrintResIpCall p;
    p.path = run.resultpath.c_str();
    p.s = &s;
    p.g = run.call.model;
    p.iteration = 0;
    p.iptype = s.iptype;
    p.absmisfit = run.meanabs;
    p.rms = run.rmslog;
    p.calc = run.a.calc.data();
    if (s.iptype > 0) {
      calcip.assign(static_cast<size_t>(run.mdata), startingip(s, run.mdata));
      p.calcip = calcip.data();
    }
    rc = printresip(p);
  }
  if (rc == 0) run.filestarted = 1;
  else resultswritefailed(run, diskerrortext(run));
  return rc;
}

namespace {

// A stop noticed once the first normal equations are formed: the final
// report of the starting model, and no trailer, since the results file does
// not hold its data part yet.
int stoppedatstart(DriverRun& run) {
  userstop(run);
  FinalReportCall f;
  f.variant = run.kind == DriverKind::resistivity ? TrailerVariant::kalvrn7 : TrailerVariant::kalvrn8;
  f.mainwnd = run.call.hwnd;
  f.dc = run.call.hdc;
  f.iter = run.iter;
  f.rmslog = run.rmslog;
  f.showsections = run.set.showsections;
  f.textrow = &run.textrow;
  f.lineheight = run.textheight > 0 ? run.textheight : 16;
  finalreport(f);
  run.road = kRoadStop;
  return 1;
}

}  // namespace

int startstage(DriverRun& run) {
  const bool resistivity = run.kind == DriverKind::resistivity;
  setuptrace(run, "kalvrn7 1.2h\n");
  if (plotpositions(run) != kOk) return 1;
  initialdisplay(run);
  const int64_t avail = memavailable();
  setuptrace(run, "memfreel %u\n", static_cast<unsigned>(std::min<int64_t>(avail, UINT32_MAX)));

  findsepmax(run);
  homogeneousstart(run, waterstart(run));
  applyfixedregions(run);
  if (resistivity) applytimeweights(run);
  int64_t tablesize = 0;
  if (supporttable(run, tablesize) != kOk) return 1;
  if (lsqmethod(run, tablesize) != kOk) return 1;
  if (flatnessfilter(run) != kOk) return 1;
  if (stopcheck(run) != kOk) return 1;

  int rhsresult = 0;
  if (firstjacobian(run, rhsresult) != kOk) return 1;
  setuptrace(run, "kalvrn7 1.6\n");
  if (resistivity && run.call.sensonly == 1) {
    sensitivityonly(run);
    return 1;
  }
  if (resistivity) copyseriesjacobians(run);
  if (stopcheck(run) != kOk) return 1;
  if (rhsresult != 0) return rhsfailed(run);

  const int formed = firstnormeq(run);
  release(run, run.a.jacobian);
  if (formed != 0 && formed != kStopped) return 1;
  if (formed == kStopped || stoprequested()) return stoppedatstart(run);
  return writedatapart(run) == 0 ? kOk : 1;
}
