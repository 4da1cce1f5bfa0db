// Damped least-squares step by Cholesky factorisation of the normal
// equations in packed upper-triangular storage, in double precision.
#include <cmath>

#include "data/progress.h"
#include "forward/scmap.h"
#include "platform/memory.h"

int lschold(const float* jac, int m, int p, const double* resid, float* sol, float lambda) {
  const size_t P = static_cast<size_t>(p), M = static_cast<size_t>(m);
  plat::WorkBuffer<double> a(P * (P + 1) / 2), rhs(P);
  if (!a.ok() || !rhs.ok()) {
    msgbeep();
    showstatus("Insufficient memory for least-squares matrix.");
    return 1;
  }
  // Row i of the packed matrix starts at row(i); entry (i, j), j >= i, at row(i) + j - i.
  auto row = [P](size_t i) { return i * P - i * (i - 1) / 2; };
  auto col = [jac, M](size_t j) { return jac + M * j; };

  // Normal matrix J^T J + lambda I and right-hand side -J^T E.
  for (size_t i = 0; i < P; ++i) {
    const float* ci = col(i);
    for (size_t j = i; j < P; ++j) {
      const float* cj = col(j);
      double s = 0.0;
      for (size_t r = 0; r < M; ++r) s += static_cast<double>(ci[r]) * cj[r];
      a[row(i) + j - i] = s;
    }
    a[row(i)] += lambda;
    double s = 0.0;
    for (size_t r = 0; r < M; ++r) s += ci[r] * resid[r];
    rhs[i] = -s;
  }

  // A = U^T U, row by row, U overwriting A: once row i of U is known, it is
  // taken off the rows below it (contiguous rows; the sums subtract in the
  // same order as row-by-row inner products). A pivot that is not a number
  // fails as a non-positive one.
  for (size_t i = 0; i < P; ++i) {
    double* ui = &a[row(i)];  // ui[j - i] = U(i, j)
    const double d = ui[0];
    if (!(d > 0.0)) {
      msgbeep();
      showstatus("Least-squares matrix not positive definite!");
      return 2;
    }
    ui[0] = std::sqrt(d);
    for (size_t j = i + 1; j < P; ++j) ui[j - i] /= ui[0];
    for (size_t j = i + 1; j < P; ++j) {
      const double uij = ui[j - i];
      double* aj = &a[row(j)];
      for (size_t l = j; l < P; ++l) aj[l - j] -= uij * ui[l - i];
    }
  }

  // U^T y = rhs, then U x = y, in place.
  for (size_t i = 0; i < P; ++i) {
    const double* ui = &a[row(i)];
    rhs[i] /= ui[0];
    for (size_t j = i + 1; j < P; ++j) rhs[j] -= ui[j - i] * rhs[i];
  }
  for (size_t i = P; i-- > 0;) {
    const double* ui = &a[row(i)];
    double s = rhs[i];
    for (size_t j = i + 1; j < P; ++j) s -= ui[j - i] * rhs[j];
    rhs[i] = s / ui[0];
  }
  for (size_t i = 0; i < P; ++i) sol[i] = static_cast<float>(rhs[i]);
  return 0;
}
