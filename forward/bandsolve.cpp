// Band Cholesky factorisation and substitutions of the finite-element modelling.
#include "forward/bandsolve.h"

#include <cmath>
#include <cstddef>

#include "data/progress.h"

int factoribnd(int n, float* a, int m) {
  const int rc = factoribndquiet(n, a, m);
  if (rc != 0) msgbeep();
  return rc;
}

int factoribndquiet(int n, float* a, int m) {
  const size_t c = static_cast<size_t>(m) + 1;
  for (int i = 1; i <= n; ++i) {
    float* rowi = a + c * static_cast<size_t>(i - 1);
    // Every earlier row r that reaches column i takes u U(r, j) off (i, j),
    // j = i .. r + m.
    const int k = i - 1 < m ? i - 1 : m;
    for (int r = i - k; r <= i - 1; ++r) {
      const float* rowr = a + c * static_cast<size_t>(r - 1) + (i - r);
      const float u = rowr[0];
      const int count = r + m - i + 1;
      for (int t = 0; t < count; ++t) rowi[t] -= u * rowr[t];
    }
    const float p = rowi[0];
    if (!(p > 0.0f)) return 2;
    const float d = std::sqrt(p);
    rowi[0] = d;
    if (i < n) {
      const float rinv = 1.0f / d;
      for (int t = 1; t <= m; ++t) rowi[t] *= rinv;
    }
  }
  return 0;
}

namespace {

// The two substitutions on a vector x (0-based) of type T, with the sums of
// the back substitution in S.
template <class T, class S>
void substitute(const float* u, int n, T* x, int m, int s, int e) {
  const size_t c = static_cast<size_t>(m) + 1;
  // U^T y = b from row s on.
  for (int i = s; i <= n; ++i) {
    const float* row = u + c * static_cast<size_t>(i - 1);
    const T y = x[i - 1] / static_cast<T>(row[0]);
    x[i - 1] = y;
    const int count = n - i < m ? n - i : m;
    T* next = x + i;
    for (int t = 1; t <= count; ++t) next[t - 1] -= static_cast<T>(row[t]) * y;
  }
  // U x = y from row n back to row e.
  x[n - 1] = x[n - 1] / static_cast<T>(u[c * static_cast<size_t>(n - 1)]);
  for (int i = n - 1; i >= e; --i) {
    const float* row = u + c * static_cast<size_t>(i - 1);
    const int count = n - i < m ? n - i : m;
    const T* next = x + i;
    S sum = 0;
    for (int t = 1; t <= count; ++t) sum += static_cast<S>(row[t]) * static_cast<S>(next[t - 1]);
    x[i - 1] = static_cast<T>((static_cast<S>(x[i - 1]) - sum) / static_cast<S>(row[0]));
  }
}

// The two substitutions on kBandBatch interleaved vectors, lane by lane in
// the order of substitute, so every lane gets the same values.
template <class T, class S>
void substitutebatch(const float* u, int n, T* x, int m, int s, int e) {
  constexpr int B = kBandBatch;
  const size_t c = static_cast<size_t>(m) + 1;
  for (int i = s; i <= n; ++i) {
    const float* row = u + c * static_cast<size_t>(i - 1);
    T* xi = x + static_cast<size_t>(i - 1) * B;
    const T d = static_cast<T>(row[0]);
    T y[B];
    for (int b = 0; b < B; ++b) y[b] = xi[b] = xi[b] / d;
    const int count = n - i < m ? n - i : m;
    for (int t = 1; t <= count; ++t) {
      T* xt = xi + static_cast<size_t>(t) * B;
      const T ut = static_cast<T>(row[t]);
      for (int b = 0; b < B; ++b) xt[b] -= ut * y[b];
    }
  }
  T* xn = x + static_cast<size_t>(n - 1) * B;
  const T dn = static_cast<T>(u[c * static_cast<size_t>(n - 1)]);
  for (int b = 0; b < B; ++b) xn[b] = xn[b] / dn;
  for (int i = n - 1; i >= e; --i) {
    const float* row = u + c * static_cast<size_t>(i - 1);
    T* xi = x + static_cast<size_t>(i - 1) * B;
    const int count = n - i < m ? n - i : m;
    const S d = static_cast<S>(row[0]);
    // Four lanes at a time, so that the four sums stay in registers (long
    // double has only the eight of the x87 stack).
    for (int b0 = 0; b0 < B; b0 += 4) {
      S s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      for (int t = 1; t <= count; ++t) {
        const T* xt = xi + static_cast<size_t>(t) * B + b0;
        const S ut = static_cast<S>(row[t]);
        s0 += ut * static_cast<S>(xt[0]);
        s1 += ut * static_cast<S>(xt[1]);
        s2 += ut * static_cast<S>(xt[2]);
        s3 += ut * static_cast<S>(xt[3]);
      }
      T* xb = xi + b0;
      xb[0] = static_cast<T>((static_cast<S>(xb[0]) - s0) / d);
      xb[1] = static_cast<T>((static_cast<S>(xb[1]) - s1) / d);
      xb[2] = static_cast<T>((static_cast<S>(xb[2]) - s2) / d);
      xb[3] = static_cast<T>((static_cast<S>(xb[3]) - s3) / d);
    }
  }
}

}  // namespace

void solvebndbatch(const float* u, int n, float* x, int m, int s, int e) {
  substitutebatch<float, long double>(u, n, x, m, s, e);
}

void solvebnddbatch(const float* u, int n, float* x, int m, int s, int e, double* work) {
  const size_t total = static_cast<size_t>(n) * kBandBatch;
  for (size_t q = 0; q < total; ++q) work[q] = x[q];
  substitutebatch<double, double>(u, n, work, m, s, e);
  for (size_t q = 0; q < total; ++q) x[q] = static_cast<float>(work[q]);
}

void solvebnd(const float* u, int n, float* b, int m, int s, int e) {
  substitute<float, long double>(u, n, b, m, s, e);
}

void solvebndd(const float* u, int n, float* b, int m, int s, int e, double* work) {
  for (int i = 0; i < n; ++i) work[i] = b[i];
  substitute<double, double>(u, n, work, m, s, e);
  for (int i = 0; i < n; ++i) b[i] = static_cast<float>(work[i]);
}
