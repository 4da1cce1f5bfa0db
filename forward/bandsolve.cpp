// Band Cholesky factorisation and substitutions of the finite-element modelling.
#include "forward/bandsolve.h"

#include <cmath>
#include <cstddef>

#include "data/progress.h"

int factoribnd(int n, double* a, int m) {
  const int rc = factoribndquiet(n, a, m);
  if (rc != 0) msgbeep();
  return rc;
}

int factoribndquiet(int n, double* a, int m) {
  const size_t c = static_cast<size_t>(m) + 1;
  for (int i = 1; i <= n; ++i) {
    double* rowi = a + c * static_cast<size_t>(i - 1);
    // Every earlier row r that reaches column i takes u U(r, j) off (i, j),
    // j = i .. r + m.
    const int k = i - 1 < m ? i - 1 : m;
    for (int r = i - k; r <= i - 1; ++r) {
      const double* rowr = a + c * static_cast<size_t>(r - 1) + (i - r);
      const double u = rowr[0];
      const int count = r + m - i + 1;
      for (int t = 0; t < count; ++t) rowi[t] -= u * rowr[t];
    }
    const double p = rowi[0];
    if (!(p > 0.0)) return 2;
    const double d = std::sqrt(p);
    rowi[0] = d;
    if (i < n) {
      const double rinv = 1.0 / d;
      for (int t = 1; t <= m; ++t) rowi[t] *= rinv;
    }
  }
  return 0;
}

void solvebnd(const double* u, int n, double* x, int m, int s, int e) {
  const size_t c = static_cast<size_t>(m) + 1;
  // U^T y = b from row s on.
  for (int i = s; i <= n; ++i) {
    const double* row = u + c * static_cast<size_t>(i - 1);
    const double y = x[i - 1] / row[0];
    x[i - 1] = y;
    const int count = n - i < m ? n - i : m;
    double* next = x + i;
    for (int t = 1; t <= count; ++t) next[t - 1] -= row[t] * y;
  }
  // U x = y from row n back to row e.
  x[n - 1] = x[n - 1] / u[c * static_cast<size_t>(n - 1)];
  for (int i = n - 1; i >= e; --i) {
    const double* row = u + c * static_cast<size_t>(i - 1);
    const int count = n - i < m ? n - i : m;
    const double* next = x + i;
    double sum = 0;
    for (int t = 1; t <= count; ++t) sum += row[t] * next[t - 1];
    x[i - 1] = (x[i - 1] - sum) / row[0];
  }
}

// The two substitutions lane by lane in the order of solvebnd, so every lane
// gets the same values. The eight lanes are written out, so that their
// values stay in registers and go two by two through the vector unit.
void solvebndbatch(const double* u, int n, double* x, int m, int s, int e) {
  static_assert(kBandBatch == 8, "the lanes are written out");
  constexpr int B = kBandBatch;
  const size_t c = static_cast<size_t>(m) + 1;
  for (int i = s; i <= n; ++i) {
    const double* row = u + c * static_cast<size_t>(i - 1);
    double* xi = x + static_cast<size_t>(i - 1) * B;
    const double d = row[0];
    const double y0 = xi[0] / d, y1 = xi[1] / d, y2 = xi[2] / d, y3 = xi[3] / d;
    const double y4 = xi[4] / d, y5 = xi[5] / d, y6 = xi[6] / d, y7 = xi[7] / d;
    xi[0] = y0, xi[1] = y1, xi[2] = y2, xi[3] = y3, xi[4] = y4, xi[5] = y5, xi[6] = y6, xi[7] = y7;
    const int count = n - i < m ? n - i : m;
    for (int t = 1; t <= count; ++t) {
      double* xt = xi + static_cast<size_t>(t) * B;
      const double ut = row[t];
      xt[0] -= ut * y0, xt[1] -= ut * y1, xt[2] -= ut * y2, xt[3] -= ut * y3;
      xt[4] -= ut * y4, xt[5] -= ut * y5, xt[6] -= ut * y6, xt[7] -= ut * y7;
    }
  }
  double* xn = x + static_cast<size_t>(n - 1) * B;
  const double dn = u[c * static_cast<size_t>(n - 1)];
  for (int b = 0; b < B; ++b) xn[b] = xn[b] / dn;
  for (int i = n - 1; i >= e; --i) {
    const double* row = u + c * static_cast<size_t>(i - 1);
    double* xi = x + static_cast<size_t>(i - 1) * B;
    const int count = n - i < m ? n - i : m;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
    for (int t = 1; t <= count; ++t) {
      const double* xt = xi + static_cast<size_t>(t) * B;
      const double ut = row[t];
      s0 += ut * xt[0], s1 += ut * xt[1], s2 += ut * xt[2], s3 += ut * xt[3];
      s4 += ut * xt[4], s5 += ut * xt[5], s6 += ut * xt[6], s7 += ut * xt[7];
    }
    const double d = row[0];
    xi[0] = (xi[0] - s0) / d, xi[1] = (xi[1] - s1) / d, xi[2] = (xi[2] - s2) / d, xi[3] = (xi[3] - s3) / d;
    xi[4] = (xi[4] - s4) / d, xi[5] = (xi[5] - s5) / d, xi[6] = (xi[6] - s6) / d, xi[7] = (xi[7] - s7) / d;
  }
}
