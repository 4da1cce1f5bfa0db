// The loop of the cross-borehole inversion: the first normal equations,
// then per iteration the resistivity step and the normal equations of the
// next, with the damping of the next iteration, N and Esc.
#include <algorithm>

#include "borehole/bore4iter.h"
#include "borehole/borestep.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "invert/iterstep.h"
#include "platform/platform.h"

int bore4enditeration(Bore4DriverRun& r) {
  if (r.iter == 1) r.jactype = r.jacobian ? 1 : 0;
  if (r.s.iptype <= 0) {
    tracelogf(traceflag, "start print4 1\n");
    if (bore4results(r) != kOk) return 1;
    tracelogf(traceflag, "end print4 1\n");
  }
  drawboresection(r);
  r.itermisfit[static_cast<size_t>(r.iter)] = r.misfit;
  if (r.s.iptype > 0 && bore4ipstep(r) != kOk) return 1;
  r.itertime[static_cast<size_t>(r.iter)] = static_cast<double>(plat::tickcount() - r.clock) / 1000.0;
  // The seconds up to here are the iteration's: a stop from now on counts
  // only those after them.
  r.clock = plat::tickcount();
  if (quitflag != 0 || pumpmsg() != 0) return bore4stop(r);
  return bore4questions(r);
}

int bore4stop(Bore4DriverRun& r, bool box) {
  notestop(r.stopseconds, r.clock);
  if (box) userstopbox(r.call.hwnd);
  r.road = kRoadStop;
  return 1;
}

void bore4iterate(Bore4DriverRun& r) {
  // The first iteration's clock runs from the start of the inversion (deconbor4).
  if (!bore4arrays(r) || bore4firstnormeq(r) != kOk) return;
  while (r.iter < r.set.niter && r.iter < kMaxIterations) {
    if (bore4step(r) != kOk || bore4enditeration(r) != kOk) return;
    if (r.iter >= r.set.niter || r.iter >= kMaxIterations) return;
    if (bore4nextnormeq(r) != kOk) return;
    if (quitflag != 0 || pumpmsg() != 0) {
      bore4stop(r);
      return;
    }
    r.fmarq = borenextdamping(r.fmarq, r.set.dampmin);
    if (nextflag != 0) return;
  }
}
