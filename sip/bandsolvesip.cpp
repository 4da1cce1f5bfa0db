// Complex band factorisation and substitutions of the complex finite-element modelling.
#include "sip/bandsolvesip.h"

#include <cmath>
#include <complex>
#include <cstddef>

#include "data/progress.h"

namespace {

// 1 / (ar + i ai) into (rr, ri).
inline void reciprocal(double ar, double ai, double* rr, double* ri) {
  const double mag2 = ar * ar + ai * ai;
  *rr = ar / mag2;
  *ri = -ai / mag2;
}

}  // namespace

int bandsolvesip(int n, double* re, double* im, int nbnd) {
  const int row = bandsolvesipquiet(n, re, im, nbnd);
  if (row != 0) msgbeep();
  return row;
}

int bandsolvesipquiet(int n, double* re, double* im, int nbnd) {
  const size_t c = static_cast<size_t>(nbnd) + 1;
  for (int i = 1; i <= n; ++i) {
    double* ri = re + c * static_cast<size_t>(i - 1);
    double* ii = im + c * static_cast<size_t>(i - 1);
    // Every earlier row r that reaches column i takes l U(r, j) off (i, j),
    // j = i .. r + nbnd, with l = U(r, i).
    const int k = i - 1 < nbnd ? i - 1 : nbnd;
    for (int r = i - k; r <= i - 1; ++r) {
      const size_t at = c * static_cast<size_t>(r - 1) + static_cast<size_t>(i - r);
      const double* ur = re + at;
      const double* ui = im + at;
      const double lr = ur[0], li = ui[0];
      const int count = r + nbnd - i + 1;
      for (int t = 0; t < count; ++t) {
        const double pr = lr * ur[t] - li * ui[t];
        const double pi = lr * ui[t] + li * ur[t];
        ri[t] -= pr;
        ii[t] -= pi;
      }
    }
    const double dr = ri[0], di = ii[0];
    if (dr * dr + di * di <= 0.0 || dr == 0.0 || std::isnan(dr) || std::isnan(di)) return i;
    const std::complex<double> u = std::sqrt(std::complex<double>(dr, di));
    ri[0] = u.real();
    ii[0] = u.imag();
    if (i < n) {
      double vr = 0.0, vi = 0.0;
      reciprocal(u.real(), u.imag(), &vr, &vi);
      for (int t = 1; t <= nbnd; ++t) {
        const double ar = ri[t], ai = ii[t];
        ri[t] = ar * vr - ai * vi;
        ii[t] = ar * vi + ai * vr;
      }
    }
  }
  return 0;
}

void solvebndsip(const double* ure, const double* uim, int n, double* bre, double* bim, int nbnd, int first, int last) {
  const size_t c = static_cast<size_t>(nbnd) + 1;
  // U^T y = b from row first on.
  for (int i = first; i <= n; ++i) {
    const double* rr = ure + c * static_cast<size_t>(i - 1);
    const double* ri = uim + c * static_cast<size_t>(i - 1);
    double vr = 0.0, vi = 0.0;
    reciprocal(rr[0], ri[0], &vr, &vi);
    const double br = bre[i - 1], bi = bim[i - 1];
    const double yr = br * vr - bi * vi, yi = br * vi + bi * vr;
    bre[i - 1] = yr;
    bim[i - 1] = yi;
    if (yr == 0.0 && yi == 0.0) continue;  // nothing to pass on
    const int count = n - i < nbnd ? n - i : nbnd;
    double* nr = bre + i;
    double* ni = bim + i;
    for (int t = 1; t <= count; ++t) {
      nr[t - 1] -= rr[t] * yr - ri[t] * yi;
      ni[t - 1] -= rr[t] * yi + ri[t] * yr;
    }
  }
  // U x = y from row n back to row last.
  for (int i = n; i >= last; --i) {
    const double* rr = ure + c * static_cast<size_t>(i - 1);
    const double* ri = uim + c * static_cast<size_t>(i - 1);
    const int count = n - i < nbnd ? n - i : nbnd;
    const double* xr = bre + i;
    const double* xi = bim + i;
    // Four partial sums of each part, so that the products of a row run in
    // parallel; they are added in a fixed order.
    double sr[4] = {0.0, 0.0, 0.0, 0.0}, si[4] = {0.0, 0.0, 0.0, 0.0};
    int t = 1;
    for (; t + 3 <= count; t += 4)
      for (int q = 0; q < 4; ++q) {
        sr[q] += rr[t + q] * xr[t + q - 1] - ri[t + q] * xi[t + q - 1];
        si[q] += rr[t + q] * xi[t + q - 1] + ri[t + q] * xr[t + q - 1];
      }
    for (int q = 0; t <= count; ++t, ++q) {
      sr[q] += rr[t] * xr[t - 1] - ri[t] * xi[t - 1];
      si[q] += rr[t] * xi[t - 1] + ri[t] * xr[t - 1];
    }
    double vr = 0.0, vi = 0.0;
    reciprocal(rr[0], ri[0], &vr, &vi);
    const double yr = bre[i - 1] - ((sr[0] + sr[1]) + (sr[2] + sr[3]));
    const double yi = bim[i - 1] - ((si[0] + si[1]) + (si[2] + si[3]));
    bre[i - 1] = yr * vr - yi * vi;
    bim[i - 1] = yr * vi + yi * vr;
  }
}
