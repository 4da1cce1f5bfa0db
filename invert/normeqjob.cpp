// The normal equations at a storage level, first and between iterations.
#include "invert/normeqjob.h"

#include <cstddef>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

namespace {

size_t packedsize(int n) { return static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1; }

void status(const char* text) {
  if (text) showstatus(text);
}

void trace(const NormEqJob& j, const char* line) {
  if (j.traced) tracelogf(traceflag, "%s", line);
}

template <class T>
void drop(NormEqJob& j, plat::WorkBuffer<T>& buf) {
  if (j.counted) j.counted(-static_cast<int64_t>(buf.size() * sizeof(T)));
  buf.reset();
}

// n zeroed elements in buf (whatever it held given back first); false when
// they cannot be had.
template <class T>
bool take(NormEqJob& j, plat::WorkBuffer<T>& buf, size_t n) {
  drop(j, buf);
  if (!buf.allocate(n, true)) return false;
  if (j.counted) j.counted(static_cast<int64_t>(n * sizeof(T)));
  return true;
}

int failed(const NormEqJob& j, const char* text) {
  if (text && j.failure) j.failure(text);
  else if (text) plat::messagebox(j.owner, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  return kNormEqFailed;
}

// The normal equations back from the HessianFile into memory.
int readback(NormEqJob& j) {
  if (!take(j, *j.normeq, packedsize(j.nblocks))) return kNormEqNoMemory;
  if (loadhess(j.hessfile, j.normeq->data(), j.nblocks) != 0) return failed(j, j.texts.loadfailed);
  return kOk;
}

bool stopasked() { return quitflag != 0 || pumpmsg() != 0; }

// The normal equations between iterations at the storage level, from the
// Jacobian in memory (jacobian) or from the JacobianFile. Whatever the level
// asks to keep in memory that cannot be had is formed out of core instead.
int formatlevel(NormEqJob& j, float* jacobian) {
  const int n = j.nblocks, m = j.mdata;
  const int level = j.lsqmethod;
  if (jacobian && level == 1) {
    status(j.texts.inmemory);
    return calnormeq(j.weights, j.weighted, j.normeq->data(), n, jacobian, m, j.hessfile);
  }
  if (jacobian && level == 2) {
    if (j.jacinmemory) {
      plat::WorkBuffer<double> matrix;
      if (take(j, matrix, packedsize(n))) {
        const int code = calnormeq(j.weights, j.weighted, matrix.data(), n, jacobian, m, j.hessfile);
        drop(j, matrix);
        return code;
      }
    }
    status(j.texts.streamed);
    return calnormeqbuf(j.jacfile, j.weights, j.weighted, n, jacobian, m, j.hessfile);
  }
  if (level == 5) {
    status(j.texts.lower);
    return calnormeqdiskw(j.weights, j.weighted, n, m, j.hessfile, j.jacfile);
  }
  status(j.texts.disk);
  int code = calnormeqdisk(j.weights, j.weighted, n, m, j.hessfile, j.jacfile);
  // Level 1 without room for the Jacobian: its matrix is still solved in memory.
  if (code == kOk && level == 1) code = loadhess(j.hessfile, j.normeq->data(), n);
  return code;
}

}  // namespace

float* leaveoutweights(float* present, int mdata, float* weights, int& weighted) {
  if (!present) return weights;
  if (weighted == 0 || !weights) {
    weighted = 1;
    return present;
  }
  for (int i = 0; i < mdata; ++i)
    if (present[i] == 0.0f) weights[i] = 0.0f;
  return weights;
}

int formfirstnormeq(NormEqJob& j) {
  if (j.incomplete_solve >= 2) return kOk;
  const int n = j.nblocks, m = j.mdata;
  j.weights = leaveoutweights(j.present, m, j.weights, j.weighted);
  float* jacobian = j.jacobian->data();
  const char* formfailed = "Error in calculating normal equations";
  status(j.texts.start);
  int rc = 0;
  switch (j.lsqmethod) {
    case 1:
      rc = calnormeq(j.weights, j.weighted, j.normeq->data(), n, jacobian, m, j.hessfile);
      if (rc == kStopped) return rc;
      if (rc != 0) return failed(j, "Error in saving normal equations matrix");
      drop(j, *j.jacobian);
      return kOk;
    case 2: {
      if (j.jacinmemory) {
        // Formed whole in a temporary matrix, which calnormeq also saves.
        plat::WorkBuffer<double> matrix;
        rc = matrix.allocate(packedsize(n)) ? calnormeq(j.weights, j.weighted, matrix.data(), n, jacobian, m,
                                                         j.hessfile)
                                            : 1;
      } else {
        status(j.texts.streamed);
        rc = calnormeqbuf(j.jacfile, j.weights, j.weighted, n, jacobian, m, j.hessfile);
      }
      if (rc == kStopped) return rc;
      if (rc != 0) return failed(j, formfailed);
      drop(j, *j.jacobian);
      if (stopasked()) return kNormEqStopAsked;
      return readback(j);
    }
    case 5:
      status(j.texts.lower);
      rc = calnormeqdiskw(j.weights, j.weighted, n, m, j.hessfile, j.jacfile);
      if (rc == kStopped) return rc;
      return rc != 0 ? failed(j, formfailed) : kOk;
    default:  // levels 3 and 4
      status(j.texts.disk);
      rc = calnormeqdisk(j.weights, j.weighted, n, m, j.hessfile, j.jacfile);
      if (rc == kStopped) return rc;
      if (rc != 0) return failed(j, j.quietdisk4 && j.lsqmethod == 4 ? nullptr : formfailed);
      if (stopasked()) return kNormEqStopAsked;
      return j.lsqmethod == 3 ? readback(j) : kOk;
  }
}

int formnextnormeq(NormEqJob& j) {
  const int n = j.nblocks, m = j.mdata;
  const bool normeq = j.incomplete_solve <= 1;
  if (normeq && j.lsqmethod == 1 && j.normeq->size() < packedsize(n) && !take(j, *j.normeq, packedsize(n)))
    j.lsqmethod = 2;  // for the rest of the run

  // Levels 1 and 2 read the whole Jacobian; when its memory cannot be had
  // this step streams it from the file as the out-of-core levels do.
  float* jacobian = nullptr;
  if (j.lsqmethod <= 2) {
    const size_t size = static_cast<size_t>(m) * static_cast<size_t>(n) + 1;
    if (j.jacobian->size() >= size || take(j, *j.jacobian, size)) {
      j.loadcode = loadjacob(j.jacfile, j.jacobian->data(), m, n);
      if (j.loadcode != 0) {
        drop(j, *j.jacobian);
        return kNormEqUnreadable;
      }
      jacobian = j.jacobian->data();
    }
  }
  trace(j, "kalvrn7 calrhs start\n");
  int code = calrhs(j.weights, j.cutoff, j.weighted, j.jacfile, n, m, jacobian, j.resid, j.rhs, j.freebytes);
  trace(j, "kalvrn7 calrhs end\n");
  // The robust weights calrhs gave a missing reading (its residual is 0)
  // would be the largest of all.
  j.weights = leaveoutweights(j.present, m, j.weights, j.weighted);
  // A failed right-hand side ends the step here: normal equations formed
  // after it would hide that the next solve has no valid right-hand side.
  if (code == kOk && normeq) {
    status(j.texts.start);
    code = formatlevel(j, jacobian);
  }
  drop(j, *j.jacobian);
  trace(j, "kalvrn7 free gr\n");
  return code;
}

int loadnextnormeq(NormEqJob& j) {
  const int n = j.nblocks;
  if (j.incomplete_solve > 1 || (j.lsqmethod != 2 && j.lsqmethod != 3)) return kOk;
  trace(j, "kalvrn7 loading hessian\n");
  showstatus("Loading Hessian matrix");
  // Without memory for the matrix the solve reads the same file out of core.
  if (j.normeq->size() < packedsize(n) && !take(j, *j.normeq, packedsize(n))) {
    j.lsqmethod = 4;
    return kOk;
  }
  return loadhess(j.hessfile, j.normeq->data(), n);
}
