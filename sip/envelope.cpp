// The envelope solvers: set-up, entries, factorisation and substitutions of
// the real family and of the complex-symmetric twins, one algorithm over two
// kinds of value.
#include "sip/envelope.h"

#include <cmath>
#include <complex>
#include <utility>

namespace {

// A complex value of the twins; products without conjugation.
struct Cf {
  float re = 0, im = 0;
};
Cf operator*(Cf a, Cf b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Cf operator-(Cf a, Cf b) { return {a.re - b.re, a.im - b.im}; }
// a / b by Smith's rule: a real divisor gives the real quotient exactly.
Cf operator/(Cf a, Cf b) {
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    const float r = b.im / b.re, den = b.re + b.im * r;
    return {(a.re + a.im * r) / den, (a.im - a.re * r) / den};
  }
  const float r = b.re / b.im, den = b.re * r + b.im;
  return {(a.re * r + a.im) / den, (a.im * r - a.re) / den};
}
bool iszero(float a) { return a == 0.0f; }
bool iszero(Cf a) { return a.re == 0.0f && a.im == 0.0f; }

// Real values in one array.
struct RealArray {
  float* a;
  float get(int p) const { return a[p - 1]; }
  void set(int p, float v) const { a[p - 1] = v; }
};
// Complex values in two arrays.
struct ComplexArray {
  float* re;
  float* im;
  Cf get(int p) const { return {re[p - 1], im[p - 1]}; }
  void set(int p, Cf v) const {
    re[p - 1] = v.re;
    im[p - 1] = v.im;
  }
};

// The root of a pivot: false when the pivot fails.
bool pivotroot(float t, float* root) {
  if (!(t > 0.0f)) return false;
  *root = std::sqrt(t);
  return true;
}
bool pivotroot(Cf t, Cf* root) {
  if (iszero(t) || std::isnan(t.re) || std::isnan(t.im)) return false;
  const std::complex<float> r = std::sqrt(std::complex<float>(t.re, t.im));
  *root = {r.real(), r.imag()};
  return true;
}

// Row 1 of the real family fails on a pivot that is not positive (pivotroot),
// that of the twins when both parts are not positive.
bool firstpivotok(float) { return true; }
bool firstpivotok(Cf t) { return t.re > 0.0f || t.im > 0.0f; }

// Solves L y = rhs in place for the n rows of a leading block of L: row i of
// the block is row i of xenv, diag (both passed at the block's first row), and
// an envelope that reaches before the block is cut at its first row.
template <class A, class T>
void lowersolve(int n, const int* xenv, A env, A diag, A rhs) {
  int first = 1;
  while (first <= n && iszero(rhs.get(first))) ++first;
  if (first > n) return;
  rhs.set(first, rhs.get(first) / diag.get(first));
  int last = first;
  for (int i = first + 1; i <= n; ++i) {
    int band = xenv[i] - xenv[i - 1];
    if (band > i - 1) band = i - 1;
    T s = rhs.get(i);
    rhs.set(i, T{});
    if (band > 0 && last >= i - band) {
      const int start = xenv[i] - band;  // position of column i - band
      for (int k = 0; k < band; ++k) s = s - env.get(start + k) * rhs.get(i - band + k);
    }
    if (!iszero(s)) {
      rhs.set(i, s / diag.get(i));
      last = i;
    }
  }
}

template <class A, class T>
void uppersolve(int n, const int* xenv, A env, A diag, A rhs, int first) {
  for (int i = n; i >= first && i >= 1; --i) {
    if (iszero(rhs.get(i))) continue;
    const T s = rhs.get(i) / diag.get(i);
    rhs.set(i, s);
    const int band = xenv[i] - xenv[i - 1];
    for (int k = 0; k < band; ++k) {
      const int col = i - band + k;
      rhs.set(col, rhs.get(col) - s * env.get(xenv[i - 1] + k));
    }
  }
}

// A shifted view of an array: element p of the view is element p + offset.
template <class A>
A shifted(A a, int offset);
template <>
RealArray shifted(RealArray a, int offset) {
  return {a.a + offset};
}
template <>
ComplexArray shifted(ComplexArray a, int offset) {
  return {a.re + offset, a.im + offset};
}

template <class A, class T>
int factor(int n, const int* xenv, A env, A diag) {
  for (int i = 1; i <= n; ++i) {
    const int band = xenv[i] - xenv[i - 1];
    T t = diag.get(i);
    if (band > 0) {
      // The row's entries solved against the leading rows i - band .. i - 1.
      const int f = i - band;
      lowersolve<A, T>(band, xenv + (f - 1), env, shifted(diag, f - 1), shifted(env, xenv[i - 1] - 1));
      for (int k = xenv[i - 1]; k < xenv[i]; ++k) t = t - env.get(k) * env.get(k);
    }
    T root;
    if (i == 1 && !firstpivotok(t)) return 1;
    if (!pivotroot(t, &root)) return i;
    diag.set(i, root);
  }
  return 0;
}

}  // namespace

int envsetup(int neqns, const int* xadj, const int* adjncy, const int* perm, const int* invp, int* xenv,
             int* maxband) {
  int size = 0, band = 0;
  for (int i = 1; i <= neqns; ++i) {
    xenv[i - 1] = size + 1;
    const int node = perm[i - 1];
    int f = i;
    for (int k = xadj[node - 1]; k < xadj[node]; ++k) {
      const int j = invp[adjncy[k - 1] - 1];
      if (j < f) f = j;
    }
    size += i - f;
    if (i - f > band) band = i - f;
  }
  xenv[neqns] = size + 1;
  *maxband = band;
  return size;
}

int envij(int a, int b, float x, float* diag, float* env, const int* invp, const int* xenv) {
  int i = invp[a - 1], j = invp[b - 1];
  if (i == j) {
    diag[i - 1] += x;
    return 0;
  }
  if (i < j) std::swap(i, j);
  const int k = xenv[i] - (i - j);
  if (k < xenv[i - 1]) return 1;
  env[k - 1] += x;
  return 0;
}

int envfac(int neqns, const int* xenv, float* env, float* diag) {
  return factor<RealArray, float>(neqns, xenv, RealArray{env}, RealArray{diag});
}

void envfwd(int neqns, const int* xenv, const float* env, const float* diag, float* rhs) {
  // The solves only read env and diag.
  lowersolve<RealArray, float>(neqns, xenv, RealArray{const_cast<float*>(env)},
                               RealArray{const_cast<float*>(diag)}, RealArray{rhs});
}

void envbck(int neqns, const int* xenv, const float* env, const float* diag, float* rhs, int first) {
  uppersolve<RealArray, float>(neqns, xenv, RealArray{const_cast<float*>(env)},
                               RealArray{const_cast<float*>(diag)}, RealArray{rhs}, first);
}

int envfacsip(int neqns, const int* xenv, float* envre, float* envim, float* diagre, float* diagim) {
  return factor<ComplexArray, Cf>(neqns, xenv, ComplexArray{envre, envim}, ComplexArray{diagre, diagim});
}

void envfwdsip(int neqns, const int* xenv, const float* envre, const float* envim, const float* diagre,
               const float* diagim, float* rhsre, float* rhsim) {
  lowersolve<ComplexArray, Cf>(neqns, xenv, ComplexArray{const_cast<float*>(envre), const_cast<float*>(envim)},
                               ComplexArray{const_cast<float*>(diagre), const_cast<float*>(diagim)},
                               ComplexArray{rhsre, rhsim});
}

void envbcksip(int neqns, const int* xenv, const float* envre, const float* envim, const float* diagre,
               const float* diagim, float* rhsre, float* rhsim, int first) {
  uppersolve<ComplexArray, Cf>(neqns, xenv, ComplexArray{const_cast<float*>(envre), const_cast<float*>(envim)},
                               ComplexArray{const_cast<float*>(diagre), const_cast<float*>(diagim)},
                               ComplexArray{rhsre, rhsim}, first);
}
