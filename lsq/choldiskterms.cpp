// The damping and roughness terms, right-hand side, substitutions and error
// boxes of the out-of-core Cholesky solves.
#include "lsq/choldiskterms.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "lsq/blocksens.h"
#include "lsq/filterdiag.h"
#include "lsq/packed.h"
#include "platform/dialogs.h"
#include "platform/memory.h"

// Gathers the diagonal terms in one sum, then walks the row's filter entries. The diagonal
// position is written without a range check, so first <= i <= last must hold.
void adddiskterms(const LsqSystem& s, const double* fdiag, int64_t i, double* row, int64_t first, int64_t last) {
  const double lambda = s.fmarq;
  double d = 0.0;
  if (s.weights) d += lambda * (s.weights[i - 1] - 1.0);
  if (s.marqoccam == 1) d += lambda;
  if (s.limitres == 1) d += lambda * limitweight(s.upperlimit, s.lowerlimit, s.reference[i - 1], s.model[i - 1]);
  row[i - first] += d;
  // frow holds 1-based positions into fval and fcol: with frow[i - 1] = 4 and frow[i] = 6, row i
  // owns entries 4 and 5.
  for (int p = s.frow[i - 1]; p < s.frow[i]; ++p) {
    const int64_t c = s.fcol[p - 1];
    if (c >= first && c <= last) row[c - first] += lambda * filterentry(s.fval, fdiag, p, static_cast<int>(i), static_cast<int>(c));
  }
}

bool diskrhs(const LsqSystem& s, const double* fdiag, double* b) {
  const int n = s.n;
  for (int i = 0; i < n; ++i) b[i] = s.rhs[i];
  if (s.filtertype != 1) return true;
  plat::WorkBuffer<double> u(static_cast<size_t>(n)), t(static_cast<size_t>(n), true);
  if (!u.ok() || !t.ok()) return false;
  // Without s.linear the model values must be above 0 for the logarithm to be finite.
  for (int i = 0; i < n; ++i) u[i] = s.linear == 1 ? s.model[i] : std::log(static_cast<double>(s.model[i]));
  for (int i = 1; i <= n; ++i)
    for (int p = s.frow[i - 1]; p < s.frow[i]; ++p) {
      const int c = s.fcol[p - 1];
      const double f = filterentry(s.fval, fdiag, p, i, c);
      t[i - 1] += f * u[c - 1];
      // Just one triangle is stored, so each off-diagonal entry also acts for its mirror; the test
      // keeps the diagonal from counting twice.
      if (c != i) t[c - 1] += f * u[i - 1];
    }
  for (int i = 0; i < n; ++i) b[i] -= static_cast<double>(s.fmarq) * t[i];
  return true;
}

double dotpartial(const double* a, const double* b, int64_t len) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int64_t l = 0;
  for (; l + 4 <= len; l += 4) {
    s0 += a[l] * b[l];
    s1 += a[l + 1] * b[l + 1];
    s2 += a[l + 2] * b[l + 2];
    s3 += a[l + 3] * b[l + 3];
  }
  // With len 10 the loop above covers 0 to 7, and elements 8 and 9 join s0 here.
  for (; l < len; ++l) s0 += a[l] * b[l];
  return (s0 + s1) + (s2 + s3);
}

bool forwardlower(int64_t n, double* b, double* buf, int64_t cap, const LowerRowReader& read) {
  for (int64_t k0 = 1; k0 <= n;) {
    // Row k0 is taken untested, hence cap >= n. From k0 = 1 with cap 10, rows 1 to 4 fit exactly
    // (10 values); row 5 would make 15.
    int64_t k1 = k0;
    while (k1 < n && packedlower(k1 + 2, 1) - packedlower(k0, 1) <= cap) ++k1;
    if (!read(k0, k1, buf)) return false;
    for (int64_t k = k0; k <= k1; ++k) {
      const double* row = buf + packedlower(k, 1) - packedlower(k0, 1);  // L(k, 1..k)
      // Entries of b before k already hold y, which is why rows must run upwards.
      b[k - 1] = (b[k - 1] - dotpartial(row, b, k - 1)) / row[k - 1];
    }
    k0 = k1 + 1;
  }
  return true;
}

bool backwardlower(int64_t n, double* b, double* buf, int64_t cap, const LowerRowReader& read) {
  for (int64_t k1 = n; k1 >= 1;) {
    // The block grows towards earlier rows: n = 5 and cap 10 give rows 4 to 5 (9 values), then 1
    // to 3.
    int64_t k0 = k1;
    while (k0 > 1 && packedlower(k1 + 1, 1) - packedlower(k0 - 1, 1) <= cap) --k0;
    if (!read(k0, k1, buf)) return false;
    // Column k of L^T is row k of L: x(k) is final once the later rows are done.
    for (int64_t k = k1; k >= k0; --k) {
      const double* row = buf + packedlower(k, 1) - packedlower(k0, 1);
      const double x = b[k - 1] / row[k - 1];
      b[k - 1] = x;
      // Subtracting x(k) from all earlier entries now means row k is never read again.
      for (int64_t j = 0; j < k - 1; ++j) b[j] -= row[j] * x;
    }
    k1 = k0 - 1;
  }
  return true;
}

void diskerrorbox(plat::Window owner, const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  // The measuring call uses up args, so the formatting call needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  // Drops the extra character that made room for the terminating null.
  text.pop_back();
  plat::messagebox(owner, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}
