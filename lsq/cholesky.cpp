// Packed Cholesky factorisation by blocks of rows (cholasm) and the two
// triangular substitutions.
#include "lsq/cholesky.h"

#include <cmath>


namespace {

constexpr int kBlockRows = 48;  // rows factorised together before the trailing update

// row[l] -= s x src[l] for l < len, four columns at a time.
inline void subtractscaled(double* row, double s, const double* src, int64_t len) {
  int64_t l = 0;
  for (; l + 4 <= len; l += 4) {
    row[l] -= s * src[l];
    row[l + 1] -= s * src[l + 1];
    row[l + 2] -= s * src[l + 2];
    row[l + 3] -= s * src[l + 3];
  }
  for (; l < len; ++l) row[l] -= s * src[l];
}

// The trailing update of row k (1-based, at or after row j1) by the factor rows
// j0 .. j1 - 1: for each element, the subtractions of those rows in order.
// Eight elements are kept in registers across the rows of the block.
void trailingrow(double* a, int64_t n, int64_t k, int64_t j0, int64_t j1) {
  double* row = a + packeddiag(k, n);  // elements (k, k..n)
  const int64_t len = n - k + 1;
  const double* src[kBlockRows];
  double scale[kBlockRows];
  const int64_t nb = j1 - j0;
  for (int64_t b = 0; b < nb; ++b) {
    const int64_t j = j0 + b;
    const double* rj = a + packeddiag(j, n);  // elements (j, j..n)
    scale[b] = rj[k - j];
    src[b] = rj + (k - j);                     // elements (j, k..n)
  }
  int64_t l = 0;
  for (; l + 8 <= len; l += 8) {
    double c0 = row[l], c1 = row[l + 1], c2 = row[l + 2], c3 = row[l + 3];
    double c4 = row[l + 4], c5 = row[l + 5], c6 = row[l + 6], c7 = row[l + 7];
    for (int64_t b = 0; b < nb; ++b) {
      const double s = scale[b];
      const double* x = src[b] + l;
      c0 -= s * x[0];
      c1 -= s * x[1];
      c2 -= s * x[2];
      c3 -= s * x[3];
      c4 -= s * x[4];
      c5 -= s * x[5];
      c6 -= s * x[6];
      c7 -= s * x[7];
    }
    row[l] = c0; row[l + 1] = c1; row[l + 2] = c2; row[l + 3] = c3;
    row[l + 4] = c4; row[l + 5] = c5; row[l + 6] = c6; row[l + 7] = c7;
  }
  for (; l < len; ++l) {
    double c = row[l];
    for (int64_t b = 0; b < nb; ++b) c -= scale[b] * src[b][l];
    row[l] = c;
  }
}

}  // namespace

void cholasm(int n, double* a, int* error) {
  *error = 0;
  const int64_t nn = n;
  for (int64_t j0 = 1; j0 <= nn; j0 += kBlockRows) {
    const int64_t j1 = j0 + kBlockRows <= nn + 1 ? j0 + kBlockRows : nn + 1;
    // The rows of the block among themselves, as the row loop does them.
    for (int64_t j = j0; j < j1; ++j) {
      double* rj = a + packeddiag(j, nn);
      if (!(rj[0] > 0.0)) {
        *error = 1;
        return;
      }
      const double u = std::sqrt(rj[0]);
      rj[0] = u;
      for (int64_t l = 1; l <= nn - j; ++l) rj[l] /= u;
      for (int64_t k = j + 1; k < j1; ++k)
        subtractscaled(a + packeddiag(k, nn), rj[k - j], rj + (k - j), nn - k + 1);
    }
    // Every later row takes the block's subtractions in one pass.
    for (int64_t k = j1; k <= nn; ++k) trailingrow(a, nn, k, j0, j1);
  }
}

void cholsubst(int n, const double* u, const double* b, double* x) {
  const int64_t nn = n;
  if (x != b)
    for (int64_t i = 0; i < nn; ++i) x[i] = b[i];
  // U^T y = b, by columns of U^T (rows of U).
  for (int64_t i = 1; i <= nn; ++i) {
    const double* ri = u + packeddiag(i, nn);
    const double yi = x[i - 1] / ri[0];
    x[i - 1] = yi;
    for (int64_t l = 1; l <= nn - i; ++l) x[i - 1 + l] -= ri[l] * yi;
  }
  // U x = y, row by row from the last.
  for (int64_t i = nn; i >= 1; --i) {
    const double* ri = u + packeddiag(i, nn);
    double s = x[i - 1];
    for (int64_t l = 1; l <= nn - i; ++l) s -= ri[l] * x[i - 1 + l];
    x[i - 1] = s / ri[0];
  }
}
