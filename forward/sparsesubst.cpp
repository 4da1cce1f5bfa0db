// Forward and back substitution with the double-precision sparse Cholesky
// factor for one right-hand side or a batch of them, in the four precisions
// of the solves.
//
// The forward pass starts at the source's position and skips columns whose
// value is still zero: their updates would subtract exact zeros, so the
// result is the same as the full pass. The back pass is a dot product per
// column in the fixed order of the column's subscripts.
#include <cassert>

#include "forward/sparsesolve.h"
#include "platform/memory.h"

namespace {

// Forward substitution L y = b over positions start..neqns, in the element
// type V of the right-hand side (float or double).
template <class V>
void forward(int start, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
             const double* diag, V* b) {
  for (int j = start; j <= neqns; ++j) {
    const V bj = b[j];
    if (bj == V(0)) continue;
    const V y = bj / static_cast<V>(diag[j]);
    b[j] = y;
    const int* sub = nzsub + xnzsub[j];
    const double* l = lnz + xlnz[j];
    const int len = xlnz[j + 1] - xlnz[j];
    for (int t = 0; t < len; ++t) b[sub[t]] -= static_cast<V>(l[t]) * y;
  }
}

// Back substitution L^T x = y over positions neqns..stop; S is the type in
// which each column's sum is kept.
template <class S, class V>
void backward(int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
              const double* diag, V* x) {
  for (int j = neqns; j >= stop; --j) {
    S s = static_cast<S>(x[j]);
    const int* sub = nzsub + xnzsub[j];
    const double* l = lnz + xlnz[j];
    const int len = xlnz[j + 1] - xlnz[j];
    for (int t = 0; t < len; ++t) s -= static_cast<S>(l[t]) * static_cast<S>(x[sub[t]]);
    x[j] = static_cast<V>(s / static_cast<S>(diag[j]));
  }
}

// Solve in a float64 work vector (the caller's, or one committed here) with
// back-substitution sums of type S; the result is copied back to rhs.
template <class S>
int solvedouble(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub,
                const int* nzsub, const double* diag, float* rhs, double* work) {
  plat::WorkBuffer<double> own;
  if (!work) {
    if (!own.allocate(static_cast<size_t>(neqns) + 1)) return 1;
    work = own.data();
  }
  for (int j = 1; j <= neqns; ++j) work[j] = rhs[j];
  forward(start, neqns, xlnz, lnz, xnzsub, nzsub, diag, work);
  backward<S>(stop, neqns, xlnz, lnz, xnzsub, nzsub, diag, work);
  for (int j = 1; j <= neqns; ++j) rhs[j] = static_cast<float>(work[j]);
  return 0;
}

// The batched passes: the same arithmetic as forward and backward, lane by
// lane, for kSolveBatch interleaved right-hand sides.
template <class V>
void forwardbatch(int start, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
                  const double* diag, V* b) {
  constexpr int W = kSolveBatch;
  for (int j = start; j <= neqns; ++j) {
    V* bj = b + static_cast<size_t>(j) * W;
    bool any = false;
    for (int r = 0; r < W; ++r) any |= bj[r] != V(0);
    if (!any) continue;
    const V d = static_cast<V>(diag[j]);
    V y[W];
    for (int r = 0; r < W; ++r) y[r] = bj[r] / d;
    for (int r = 0; r < W; ++r) bj[r] = y[r];
    const int* sub = nzsub + xnzsub[j];
    const double* l = lnz + xlnz[j];
    const int len = xlnz[j + 1] - xlnz[j];
    for (int t = 0; t < len; ++t) {
      V* bs = b + static_cast<size_t>(sub[t]) * W;
      const V lt = static_cast<V>(l[t]);
      for (int r = 0; r < W; ++r) bs[r] -= lt * y[r];
    }
  }
}

template <class V>
void backwardbatch(int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
                   const double* diag, V* x) {
  constexpr int W = kSolveBatch;
  for (int j = neqns; j >= stop; --j) {
    V* xj = x + static_cast<size_t>(j) * W;
    V s[W];
    for (int r = 0; r < W; ++r) s[r] = xj[r];
    const int* sub = nzsub + xnzsub[j];
    const double* l = lnz + xlnz[j];
    const int len = xlnz[j + 1] - xlnz[j];
    for (int t = 0; t < len; ++t) {
      const V* xs = x + static_cast<size_t>(sub[t]) * W;
      const V lt = static_cast<V>(l[t]);
      for (int r = 0; r < W; ++r) s[r] -= lt * xs[r];
    }
    const V d = static_cast<V>(diag[j]);
    for (int r = 0; r < W; ++r) xj[r] = s[r] / d;
  }
}

void checkrange(int start, int stop, int neqns) {
  assert(start >= 1 && start <= neqns && stop >= 1 && stop <= neqns && "sparse solve: start or stop outside 1..neqns");
  (void)start;
  (void)stop;
  (void)neqns;
}

}  // namespace

void gsslv(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
           const double* diag, float* rhs) {
  checkrange(start, stop, neqns);
  forward(start, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs);
  backward<float>(stop, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs);
}

int gsslvd(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
           const double* diag, float* rhs, double* work) {
  checkrange(start, stop, neqns);
  return solvedouble<double>(start, stop, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs, work);
}

void spsolveasmf(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub,
                 const int* nzsub, const double* diag, float* rhs) {
  checkrange(start, stop, neqns);
  forward(start, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs);
  backward<long double>(stop, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs);
}

int spsolveasm(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub,
               const int* nzsub, const double* diag, float* rhs, double* work) {
  checkrange(start, stop, neqns);
  return solvedouble<long double>(start, stop, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs, work);
}

void gsslvb(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
            const double* diag, float* rhs) {
  checkrange(start, stop, neqns);
  forwardbatch(start, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs);
  backwardbatch(stop, neqns, xlnz, lnz, xnzsub, nzsub, diag, rhs);
}

int gsslvdb(int start, int stop, int neqns, const int* xlnz, const double* lnz, const int* xnzsub, const int* nzsub,
            const double* diag, float* rhs, double* work) {
  checkrange(start, stop, neqns);
  const size_t total = (static_cast<size_t>(neqns) + 1) * kSolveBatch;
  plat::WorkBuffer<double> own;
  if (!work) {
    if (!own.allocate(total)) return 1;
    work = own.data();
  }
  for (size_t i = kSolveBatch; i < total; ++i) work[i] = rhs[i];
  forwardbatch(start, neqns, xlnz, lnz, xnzsub, nzsub, diag, work);
  backwardbatch(stop, neqns, xlnz, lnz, xnzsub, nzsub, diag, work);
  for (size_t i = kSolveBatch; i < total; ++i) rhs[i] = static_cast<float>(work[i]);
  return 0;
}
