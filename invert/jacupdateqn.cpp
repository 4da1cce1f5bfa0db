// The quasi-Newton path between iterations: the Jacobian estimated from the
// last change of the model and of the calculated data (Broyden's update), a
// fresh right-hand side, and the stored normal equations corrected in place
// instead of being formed again.
//
// With the Jacobian in memory (levels 1 and 2, when it can be had) qnupdate
// does the update; otherwise the JacobianFile is updated in three passes of
// row blocks and the HessianFile corrected in chunks of rows. Either way the
// solve of the next iteration finds what its level expects: the matrix in
// memory at levels 1 to 3, in the HessianFile (upper form, lower at level 5)
// at every level.
#include <cmath>
#include <cstdint>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/qncorrect.h"
#include "invert/stages.h"
#include "lsq/messages.h"
#include "lsq/normeq.h"
#include "lsq/qnupdate.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

namespace {

// The work vectors of one update (float64): dm the model change (becomes p),
// u and v the vectors of the matrix correction, w the data change (becomes e).
struct SecantVectors {
  plat::WorkBuffer<double> dm, u, v, w;
  double scale = 0;  // 1 / (dm^T dm); 0 when the change carries no secant information
};

// The end of the run on a failure of this path.
int failed(DriverRun& run) {
  msgbeep();
  plat::messagebox(run.call.hwnd, "Error in normal equations calculation!", "Message",
                   plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

bool normalequations(const DriverRun& run) { return run.set.incomplete_solve <= 1; }

// The solves of levels 1 to 3 take the matrix from memory.
bool matrixinmemory(const DriverRun& run) { return normalequations(run) && run.lsqmethod <= kLsqDiskMatrixInMemory; }

// dm(i) = ln(m(i) / m0(i)) and d(j) = ln(c(j) / c0(j)) from the model and the
// calculated values now and at the start of the iteration (saved by the
// iteration step in modelwork and calcwork).
void secantvectors(const DriverRun& run, SecantVectors& sv) {
  const DriverArrays& a = run.a;
  long double ss = 0;
  bool finite = true;
  for (int i = 0; i < run.nblocks; ++i) {
    sv.dm[i] = std::log(static_cast<double>(a.model[i]) / static_cast<double>(a.modelwork[i]));
    ss += static_cast<long double>(sv.dm[i]) * sv.dm[i];
    finite = finite && std::isfinite(sv.dm[i]);
  }
  for (int j = 0; j < run.mdata; ++j) {
    sv.w[j] = std::log(static_cast<double>(a.calc[j]) / static_cast<double>(a.calcwork[j]));
    finite = finite && std::isfinite(sv.w[j]);
  }
  // An unchanged model gives nothing to learn from, and a calculated value
  // that is not positive no usable change: the update is then skipped.
  const double s = static_cast<double>(ss);
  sv.scale = finite && s > 0 && std::isfinite(1.0 / s) ? 1.0 / s : 0;
}

// calrhs of the run: from the Jacobian in memory when jacobian is given, else
// streamed from the JacobianFile.
int runrhs(DriverRun& run, const float* jacobian) {
  return calrhs(run.a.robustweight.data(), run.set.datacutoff, run.set.dataconstr, run.call.jacfile.c_str(),
                run.nblocks, run.mdata, jacobian, run.a.resid.data(), run.a.rhs.data(), drivermemfree(run));
}

// The matrix of the HessianFile into memory for the solves of levels 1 to 3.
int loadmatrix(DriverRun& run) {
  if (!matrixinmemory(run)) return kOk;
  showstatus("Loading Hessian matrix");
  const int64_t n = run.nblocks;
  if (!commit(run, run.a.normeq, static_cast<size_t>(n * (n + 1) / 2 + 1))) return failed(run);
  return loadhess(run.call.hessfile.c_str(), run.a.normeq.data(), n) == 0 ? kOk : failed(run);
}

// Nothing is updated: the Jacobian and the normal equations of the previous
// iteration stay in use with a right-hand side for the present residuals.
int keepandrefresh(DriverRun& run) {
  if (runrhs(run, nullptr) != 0) return failed(run);
  return loadmatrix(run);
}

// Levels 1 and 2: qnupdate on the Jacobian in memory, then the matrix read,
// corrected, saved and kept in memory.
int updateinmemory(DriverRun& run, SecantVectors& sv) {
  char msg[kLsqMessageSize] = {};
  const int n = run.nblocks;
  int rhscode = 0;
  const int code = qnupdate(msg, sizeof msg, sv.scale, sv.dm.data(), sv.u.data(), sv.v.data(), sv.w.data(),
                            run.a.robustweight.data(), run.set.datacutoff, run.set.dataconstr,
                            run.call.jacfile.c_str(), n, run.mdata, run.a.jacobian.data(), run.a.resid.data(),
                            run.a.rhs.data(), drivermemfree(run), run.call.hwnd, &rhscode);
  release(run, run.a.jacobian);
  if (code != 0) {
    // A failed save has shown its box already; a failed load only its status line.
    if (msg[0] == '\0') return failed(run);
    run.road = kRoadError;
    return 1;
  }
  if (rhscode != 0) return failed(run);
  if (!normalequations(run)) return kOk;
  if (!commit(run, run.a.normeq, static_cast<size_t>(int64_t{n} * (n + 1) / 2 + 1))) return failed(run);
  const char* hess = run.call.hessfile.c_str();
  if (loadhess(hess, run.a.normeq.data(), n) != 0) return failed(run);
  qncorrectpacked(run.a.normeq.data(), n, sv.dm.data(), sv.u.data(), sv.v.data());
  return savehess(hess, run.a.normeq.data(), n) == 0 ? kOk : failed(run);
}

// Levels 3 to 5, or no room for the Jacobian: the files are updated in place.
int updateoutofcore(DriverRun& run, SecantVectors& sv) {
  const int n = run.nblocks, m = run.mdata;
  const int64_t memfree = drivermemfree(run);
  {
    const int64_t rows = qnblockrows(memfree, m, n);
    plat::WorkBuffer<float> block(static_cast<size_t>(rows * m + 1));
    if (!block.ok()) return keepandrefresh(run);
    if (qnupdatefile(run.call.jacfile.c_str(), n, m, sv.scale, sv.dm.data(), sv.u.data(), sv.v.data(),
                     sv.w.data(), block.data(), rows) != 0)
      return failed(run);
  }
  sv.w.reset();
  if (runrhs(run, nullptr) != 0) return failed(run);
  if (!normalequations(run)) return kOk;

  showstatus("Updating Hessian matrix");
  const int64_t values = qnchunkvalues(memfree, n);
  plat::WorkBuffer<double> chunk(static_cast<size_t>(values));
  if (!chunk.ok()) return failed(run);
  const bool lower = run.lsqmethod == kLsqDiskCholeskyLower;
  if (qncorrecthessfile(run.call.hessfile.c_str(), n, lower, sv.dm.data(), sv.u.data(), sv.v.data(), chunk.data(),
                        values) != 0)
    return failed(run);
  chunk.reset();
  return loadmatrix(run);
}

}  // namespace

int quasinewtonupdate(DriverRun& run) {
  showstatus("Updating Jacobian matrix.");
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  SecantVectors sv;
  if (!sv.dm.allocate(n) || !sv.u.allocate(n) || !sv.v.allocate(n) || !sv.w.allocate(m)) return arraysmissing(run);
  secantvectors(run, sv);
  if (sv.scale == 0) return keepandrefresh(run);

  if (run.lsqmethod <= kLsqJacobianInMemory && commit(run, run.a.jacobian, n * m + 1)) return updateinmemory(run, sv);
  return updateoutofcore(run, sv);
}
