// The Jacobian and normal equations between iterations: the path by jacmode
// and the recalculation path, which takes over the Jacobian of the last
// forward modelling and forms the right-hand side and the normal equations
// of the next solve anew at the run's storage level.
#include <cstddef>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

namespace {

void trace(const DriverRun& run, const char* line) {
  if (run.kind == DriverKind::resistivity) tracelogf(traceflag, "%s", line);
}

size_t packedsize(int n) { return static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1; }

// The normal equations at the storage level, from the Jacobian in memory
// (jacobian) or from the JacobianFile. Whatever the level asks to keep in
// memory that cannot be had is formed out of core instead.
int formnormeq(DriverRun& run, float* jacobian, const float* weights, int weighted) {
  const InversionRun& c = run.call;
  const char* jacpath = c.jacfile.c_str();
  const char* hesspath = c.hessfile.c_str();
  const int n = run.nblocks, m = run.mdata;
  // kalvrn8 shows no text of its own at level 1.
  const bool texts = run.kind != DriverKind::ip;
  const int level = run.lsqmethod;
  if (jacobian && level == kLsqInMemory) {
    if (texts) showstatus("Recalculating normal equations.");
    return calnormeq(weights, weighted, run.a.normeq.data(), n, jacobian, m, hesspath);
  }
  if (jacobian && level == kLsqJacobianInMemory) {
    if (run.jacinmemory) {
      plat::WorkBuffer<double> matrix;
      if (commit(run, matrix, packedsize(n))) {
        const int code = calnormeq(weights, weighted, matrix.data(), n, jacobian, m, hesspath);
        release(run, matrix);
        return code;
      }
    }
    showstatus("Recalculating normal equations..");
    return calnormeqbuf(jacpath, weights, weighted, n, jacobian, m, hesspath);
  }
  if (level == kLsqDiskCholeskyLower) {
    showstatus("Recalculating normal equations.....");
    return calnormeqdiskw(weights, weighted, n, m, hesspath, jacpath);
  }
  showstatus("Recalculating normal equations...");
  int code = calnormeqdisk(weights, weighted, n, m, hesspath, jacpath);
  // Level 1 without room for the Jacobian: its matrix is still solved in memory.
  if (code == kOk && level == kLsqInMemory) code = loadhess(hesspath, run.a.normeq.data(), n);
  return code;
}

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
  const InversionRun& c = run.call;
  const InversionSettings& set = run.set;
  const bool seven = run.kind == DriverKind::resistivity;
  const int n = run.nblocks, m = run.mdata;
  const bool normeq = set.incomplete_solve <= 1;

  // The Jacobian of the new model becomes the one of the next solve.
  if (seven) {
    if (takenewjacobian(run) != kOk) return 1;
    tracelogf(traceflag, "kalvrn7 incomplete_solve %d\n", set.incomplete_solve);
  }
  if (normeq && run.lsqmethod == kLsqInMemory && run.a.normeq.size() < packedsize(n) &&
      !commit(run, run.a.normeq, packedsize(n)))
    run.lsqmethod = kLsqJacobianInMemory;  // for the rest of the run

  // Levels 1 and 2 read the whole Jacobian; when its memory cannot be had
  // this step streams it from the file as the out-of-core levels do.
  float* jacobian = nullptr;
  if (run.lsqmethod <= kLsqJacobianInMemory) {
    const size_t size = static_cast<size_t>(m) * static_cast<size_t>(n) + 1;
    if (run.a.jacobian.size() >= size || commit(run, run.a.jacobian, size)) {
      if (loadjacob(c.jacfile.c_str(), run.a.jacobian.data(), m, n) != 0) {
        release(run, run.a.jacobian);
        run.road = kRoadError;
        return 1;
      }
      jacobian = run.a.jacobian.data();
    }
  }

  const int robust = set.dataconstr > 0 ? 1 : 0;
  float* weights = robust && run.a.robustweight.size() >= static_cast<size_t>(m) ? run.a.robustweight.data() : nullptr;
  const int weighted = weights ? robust : 0;
  trace(run, "kalvrn7 calrhs start\n");
  int code = calrhs(weights, set.datacutoff, weighted, c.jacfile.c_str(), n, m, jacobian, run.a.resid.data(),
                    run.a.rhs.data(), drivermemfree(run));
  trace(run, "kalvrn7 calrhs end\n");
  // A failed right-hand side ends the step here: normal equations formed
  // after it would hide that the next solve has no valid right-hand side.
  if (code == kOk && normeq) {
    showstatus(run.kind != DriverKind::ip ? "Recalculating normal equations" : "Recalculating normal equations.");
    code = formnormeq(run, jacobian, weights, weighted);
  }
  release(run, run.a.jacobian);
  trace(run, "kalvrn7 free gr\n");
  // A stop noticed here ends the run as a failure of this step does,
  // without the trailer.
  if (seven && stoprequested()) return stopped(run, kRoadError);

  // Levels 2 and 3 solve from the matrix in memory. When that memory cannot
  // be had the run goes on at level 4, whose solve reads the same file.
  const int level = run.lsqmethod;
  if (code == kOk && normeq && (level == kLsqJacobianInMemory || level == kLsqDiskMatrixInMemory)) {
    trace(run, "kalvrn7 loading hessian\n");
    showstatus("Loading Hessian matrix");
    if (run.a.normeq.size() < packedsize(n) && !commit(run, run.a.normeq, packedsize(n)))
      run.lsqmethod = kLsqDiskCholesky;
    else
      code = loadhess(c.hessfile.c_str(), run.a.normeq.data(), n);
  }

  if (code == kStopped || stoprequested()) return userstop(run);
  if (code != kOk) {
    if (run.kind != DriverKind::ip)
      plat::messagebox(c.hwnd, "Error in normal equations calculation!", "Message",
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
