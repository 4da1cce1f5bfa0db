// The normal equations of one series of a time-lapse run: its Jacobian read
// from its own file, its right-hand side from its residuals, and the packed
// matrix formed at the run's storage level (1 to 3: a time-lapse run solves
// in memory) and kept in the series' normal-equation file.
#include <cstdio>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/iterstep.h"
#include "invert/normeqjob.h"
#include "invert/stages.h"
#include "invert/timelapse.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

namespace {

size_t packedsize(int n) { return static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1; }

// A stop request while the normal equations are formed ends the run
// without the trailer.
int stopaborts(DriverRun& run) {
  userstop(run);
  run.road = kRoadError;
  return 1;
}

int aborted(DriverRun& run) {
  run.road = kRoadError;
  return 1;
}

// A failure of the out-of-core forms: its status line for three seconds.
int failedline(DriverRun& run, const char* text) {
  showstatus(text);
  delayms(3000);
  return aborted(run);
}

// The matrix read back from the series' file into memory for the solve.
int loadmatrix(DriverRun& run) {
  if (run.a.normeq.size() < packedsize(run.nblocks) && !commit(run, run.a.normeq, packedsize(run.nblocks)))
    return 1;
  return loadhess(run.series->hessfile.c_str(), run.a.normeq.data(), run.nblocks);
}

}  // namespace

int seriesnormeq(DriverRun& run) {
  const SeriesStep& step = *run.series;
  const int n = run.nblocks, m = run.mdata;
  DriverArrays& a = run.a;
  const char* jacpath = step.jacfile.c_str();
  const char* hesspath = step.hessfile.c_str();
  const int level = run.lsqmethod;

  // Levels 1 and 2 read the series' Jacobian into memory; without room for
  // it the Jacobian is streamed from its file.
  float* jacobian = nullptr;
  if (level <= kLsqJacobianInMemory && commit(run, a.jacobian, static_cast<size_t>(m) * static_cast<size_t>(n) + 1)) {
    showstatus("Reading Jacobian.");
    if (loadjacob(jacpath, a.jacobian.data(), m, n) != 0) {
      release(run, a.jacobian);
      char text[700];
      std::snprintf(text, sizeof text, "Data set %d.\nError in reading file %s.", step.k, jacpath);
      plat::messagebox(run.call.hwnd, text, "Message", plat::kMbOk | plat::kMbIconWarning);
      return aborted(run);
    }
    jacobian = a.jacobian.data();
  }
  int code = kOk;
  if (stoprequested()) code = stopaborts(run);

  const int robust = step.dataswitch > 0 ? 1 : 0;
  float* weights = robust && a.robustweight.size() >= static_cast<size_t>(m) ? a.robustweight.data() : nullptr;
  int weighted = weights ? robust : 0;
  if (code == kOk && calrhs(weights, run.set.datacutoff, weighted, jacpath, n, m, jacobian, a.resid.data(),
                            a.rhs.data(), drivermemfree(run)) != 0)
    code = aborted(run);  // calrhs reported it
  // The missing readings of the series (residual 0, so nothing in the
  // right-hand side) take no part in the normal equations either: weight 0.
  std::vector<float> present = steppresence(run);
  if (code == kOk && !present.empty()) weights = leaveoutweights(present.data(), m, weights, weighted);

  if (code == kOk && level == kLsqInMemory) {
    showstatus("Calculating normal equations.");
    if (a.normeq.size() < packedsize(n) && !commit(run, a.normeq, packedsize(n))) code = arraysmissing(run);
    if (code == kOk && (jacobian ? calnormeq(weights, weighted, a.normeq.data(), n, jacobian, m, hesspath)
                                 : calnormeqdisk(weights, weighted, n, m, hesspath, jacpath) ||
                                       loadhess(hesspath, a.normeq.data(), n)) != 0)
      code = aborted(run);
  } else if (code == kOk && level == kLsqJacobianInMemory) {
    int rc;
    if (!jacobian) {
      showstatus("Normal equations being calculated.");
      rc = calnormeqdisk(weights, weighted, n, m, hesspath, jacpath);
    } else if (run.jacinmemory) {
      plat::WorkBuffer<double> matrix;
      rc = commit(run, matrix, packedsize(n)) ? calnormeq(weights, weighted, matrix.data(), n, jacobian, m, hesspath)
                                              : calnormeqbuf(jacpath, weights, weighted, n, jacobian, m, hesspath);
      release(run, matrix);
    } else {
      showstatus("Normal equations being calculated.");
      rc = calnormeqbuf(jacpath, weights, weighted, n, jacobian, m, hesspath);
    }
    if (rc != 0) code = aborted(run);
    if (code == kOk && stoprequested()) code = stopaborts(run);
    if (code == kOk && loadmatrix(run) != 0) code = aborted(run);
  } else if (code == kOk) {
    showstatus("Computing normal equations.");
    if (calnormeqdisk(weights, weighted, n, m, hesspath, jacpath) != 0)
      code = failedline(run, "Error in calculating normal equations");
    if (code == kOk && stoprequested()) code = stopaborts(run);
    if (code == kOk && loadmatrix(run) != 0) code = failedline(run, "Error in loading normal equations");
  }
  release(run, a.jacobian);
  if (code != kOk) return code;
  if (stoprequested()) return userstop(run);
  return kOk;
}
