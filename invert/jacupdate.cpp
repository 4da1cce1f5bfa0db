// The Jacobian and normal equations between iterations: the path by jacmode
// and the recalculation path, which takes over the Jacobian of the last
// forward modelling and forms the right-hand side and the normal equations
// of the next solve anew at the run's storage level.
#include <cstddef>
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "invert/iterstep.h"
#include "invert/normeqjob.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

namespace {

// The box of a stop request, and the road the run takes after it.
int stopped(DriverRun& run, DriverRoad road) {
  userstop(run);
  run.road = road;
  return 1;
}

// The Jacobian of the model the iteration accepted, into the new
// JacobianFile: one forward modelling of that model, whatever trial or line
// search ran before it, so that the next solve uses the sensitivities of the
// model it starts from.
int modelnewjacobian(DriverRun& run) {
  return modeljacobian(run, run.a.model.data(), run.call.jacnewfile.c_str());
}

}  // namespace

int modeljacobian(DriverRun& run, const float* model, const char* path) {
  // The calculated values of the model are known already: they go to the
  // run's scratch vector.
  plat::WorkBuffer<float>& calc = run.a.serieswork;
  if (calc.size() < static_cast<size_t>(run.mdata) && !commit(run, calc, static_cast<size_t>(run.mdata)))
    return arraysmissing(run);
  showstatus("Calculating Jacobian matrix");
  int jacreq = 1;
  const int rc = modelblocks(run, model, jacreq, calc.data(), path);
  if (rc == kStopped) return stopped(run, kRoadStop);
  // A modelling that could not give the Jacobian leaves no new file to move.
  if (rc != 0 || jacreq != 1) {
    msgbeep();
    apperrmsg(run.call.batchjobs != 0 ? 1 : 0, run.call.hwnd, statuswnd.wnd);
    run.road = kRoadError;
    return 1;
  }
  return kOk;
}

int recalculatenormeq(DriverRun& run) {
  const InversionSettings& set = run.set;
  const bool seven = run.kind == DriverKind::resistivity;
  const int m = run.mdata;

  // The Jacobian of the new model becomes the one of the next solve.
  if (seven) {
    if (takenewjacobian(run) != kOk) return 1;
    tracelogf(traceflag, "kalvrn7 incomplete_solve %d\n", set.incomplete_solve);
  }
  NormEqJob j = normeqjob(run);
  // kalvrn8 shows no text of its own at level 1 and no box of its own.
  const bool texts = run.kind != DriverKind::ip;
  const int robust = set.dataconstr > 0 ? 1 : 0;
  j.weights = robust && run.a.robustweight.size() >= static_cast<size_t>(m) ? run.a.robustweight.data() : nullptr;
  j.weighted = j.weights ? robust : 0;
  std::vector<float> present = steppresence(run);
  if (!present.empty()) j.present = present.data();
  j.texts.start = texts ? "Recalculating normal equations" : "Recalculating normal equations.";
  j.texts.inmemory = texts ? "Recalculating normal equations." : nullptr;
  j.texts.streamed = "Recalculating normal equations..";
  j.texts.disk = "Recalculating normal equations...";
  j.texts.lower = "Recalculating normal equations.....";
  j.traced = seven;
  j.cutoff = set.datacutoff;
  j.resid = run.a.resid.data();
  j.rhs = run.a.rhs.data();
  j.freebytes = drivermemfree(run);
  int code = formnextnormeq(j);
  run.lsqmethod = j.lsqmethod;
  if (code == kNormEqUnreadable) {
    // deconsip names the two files of its renewal after loadjacob's message.
    if (run.kind == DriverKind::sip) {
      const std::string text = strf("Error %d in loading Jacobian matrix file\n%s\n%s!", j.loadcode,
                                    run.call.jacnewfile.c_str(), run.call.jacfile.c_str());
      plat::messagebox(run.call.hwnd, text.c_str(), "Message", plat::kMbOk | plat::kMbIconWarning);
    }
    run.road = kRoadError;
    return 1;
  }
  // A stop noticed here ends the run as a failure of this step does,
  // without the trailer.
  if (seven && stoprequested()) return stopped(run, kRoadError);
  // Levels 2 and 3 solve from the matrix in memory. When that memory cannot
  // be had the run goes on at level 4, whose solve reads the same file.
  if (code == kOk) code = loadnextnormeq(j);
  run.lsqmethod = j.lsqmethod;

  if (code == kStopped || stoprequested()) return userstop(run);
  if (code != kOk) {
    if (texts)
      plat::messagebox(run.call.hwnd, "Error in normal equations calculation!", "Message",
                       plat::kMbOk | plat::kMbIconWarning);
    run.road = kRoadError;
    return 1;
  }
  return kOk;
}

int takenewjacobian(DriverRun& run) {
  if (modelnewjacobian(run) != kOk) return 1;
  plat::deletefile(run.call.jacfile.c_str());
  if (!plat::renamefile(run.call.jacnewfile.c_str(), run.call.jacfile.c_str())) {
    run.road = kRoadError;
    return 1;
  }
  return kOk;
}

int updatejacobian(DriverRun& run) {
  // kalvrn8 always recalculates (its Jacobian is already in place).
  if (run.kind == DriverKind::ip) return recalculatenormeq(run);
  const int code = run.jacmode == 0 ? quasinewtonupdate(run) : recalculatenormeq(run);
  if (code == kOk) schedulejacmode(run);
  return code;
}
