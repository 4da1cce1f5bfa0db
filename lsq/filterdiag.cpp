// The balanced diagonal of a flatness filter: one pass over the stored
// entries for the sums of every row, then each diagonal.
#include "lsq/filterdiag.h"

#include <cmath>
#include <cstddef>

bool filterdiagonal(int n, const float* coeffs, const int* frow, const int* fcol, plat::WorkBuffer<double>& diag) {
  const size_t size = static_cast<size_t>(n) + 1;
  // Per row: the stored diagonal, the sum of the entries off the diagonal and
  // the sum of their magnitudes.
  plat::WorkBuffer<double> sums(2 * size, true);
  if (!sums.ok() || !diag.allocate(size, true)) return false;
  double* off = sums.data();
  double* magnitude = off + size;
  for (int i = 1; i <= n; ++i)
    for (int k = frow[i - 1]; k < frow[i]; ++k) {
      const int c = fcol[k - 1];
      const double v = coeffs[k - 1];
      if (c == i) {
        diag[i - 1] += v;
        continue;
      }
      off[i - 1] += v;
      off[c - 1] += v;
      magnitude[i - 1] += std::fabs(v);
      magnitude[c - 1] += std::fabs(v);
    }
  for (int i = 0; i < n; ++i) {
    const double sum = diag[i] + off[i];
    if (std::fabs(sum) <= kFilterRowRounding * (std::fabs(diag[i]) + magnitude[i])) diag[i] = -off[i];
  }
  return true;
}
