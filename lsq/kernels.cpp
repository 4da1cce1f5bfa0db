// Extended-precision dot-product kernels of the normal equations and solvers.
#include "lsq/kernels.h"

double dotfloatsx(const float* a, const float* b, int64_t m) {
  long double s = 0.0L;
  for (int64_t l = 0; l < m; ++l) s += static_cast<long double>(a[l]) * b[l];
  return static_cast<double>(s);
}

void dotrowsasm(int64_t m, const float* row, const float* rows, double* out, int64_t count) {
  int64_t t = 0;
  for (; t + 6 <= count; t += 6) {
    const float* r0 = rows + t * m;
    const float* r1 = r0 + m;
    const float* r2 = r1 + m;
    const float* r3 = r2 + m;
    const float* r4 = r3 + m;
    const float* r5 = r4 + m;
    long double s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L, s4 = 0.0L, s5 = 0.0L;
    for (int64_t l = 0; l < m; ++l) {
      const long double x = row[l];
      s0 += x * r0[l];
      s1 += x * r1[l];
      s2 += x * r2[l];
      s3 += x * r3[l];
      s4 += x * r4[l];
      s5 += x * r5[l];
    }
    out[t] = static_cast<double>(s0);
    out[t + 1] = static_cast<double>(s1);
    out[t + 2] = static_cast<double>(s2);
    out[t + 3] = static_cast<double>(s3);
    out[t + 4] = static_cast<double>(s4);
    out[t + 5] = static_cast<double>(s5);
  }
  for (; t < count; ++t) out[t] = dotfloatsx(row, rows + t * m, m);
}

double dotd(const double* a, const double* b, int64_t n) {
  long double s = 0.0L;
  for (int64_t l = 0; l < n; ++l) s += static_cast<long double>(a[l]) * b[l];
  return static_cast<double>(s);
}
