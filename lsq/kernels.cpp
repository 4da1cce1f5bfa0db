// Extended-precision dot products of the normal equations and solvers: the
// long double sums, the scalar double-double sum and the packing of panels.
#include "lsq/kernels.h"

#include <cmath>

double dotfloatsx(const float* a, const float* b, int64_t m) {
  long double s = 0.0L;
  for (int64_t l = 0; l < m; ++l) s += static_cast<long double>(a[l]) * b[l];
  return static_cast<double>(s);
}

double dotd(const double* a, const double* b, int64_t n) {
  long double s = 0.0L;
  for (int64_t l = 0; l < n; ++l) s += static_cast<long double>(a[l]) * b[l];
  return static_cast<double>(s);
}

double dotfloatsdd(const float* a, const float* b, int64_t m) {
  // The operations of one lane of the tile kernel (lsq/dottilebody.h), in the
  // same order: p exact, s = hi + p rounded, its error (hi - (s - z)) + (p - z)
  // exact with z = s - hi, gathered in lo.
  double hi = 0.0, lo = 0.0;
  for (int64_t l = 0; l < m; ++l) {
    const double p = static_cast<double>(a[l]) * static_cast<double>(b[l]);
    const double s = hi + p;
    const double z = s - hi;
    lo += (hi - (s - z)) + (p - z);
    hi = s;
  }
  return std::isfinite(hi) ? hi + lo : hi;
}

void dotpack(int64_t m, const float* rows, int64_t ld, int count, float* panel) {
  for (int64_t l = 0; l < m; ++l) {
    float* lanes = panel + l * kDotCols;
    for (int c = 0; c < count; ++c) lanes[c] = rows[c * ld + l];
    for (int c = count; c < kDotCols; ++c) lanes[c] = 0.0f;
  }
}
