// The shared terms of the in-memory solves: damping factor, damping and filter
// of the packed matrix, roughness of the model, factorisation and substitution.
//
// Sections: 1 damping factor and damping, 2 roughness of the model,
// 3 factorisation and substitution.
#include "lsq/lsqterms.h"

#include <cmath>
#include <cstdio>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "lsq/blocksens.h"
#include "lsq/cholesky.h"
#include "lsq/engineservices.h"
#include "lsq/filterdiag.h"
#include "state/inversionsettings.h"

namespace {

// The loop form of the factorisation with its progress lines; stops on a user's
// request when stoppable. every: rows between progress lines (0: none).
int cholrows(int n, double* a, int every, bool stoppable) {
  // Works row by row on the packed upper triangle: row j is scaled to its final values, then its
  // contribution is taken out of every later row. A return in mid-loop therefore leaves the rows
  // before j factorised and the later ones partly reduced, so the matrix cannot be used again as
  // it was.
  for (int64_t j = 1; j <= n; ++j) {
    if (every > 0 && j % every == 0) {
      char text[80];
      std::snprintf(text, sizeof text, "Solving least-squares equation %d/%d", static_cast<int>(j), n);
      showstatus(text);
      if (stoppable && (quitflag == 1 || pumpmsg() == 1)) return kStopped;
    }
    double* rj = a + packeddiag(j, n);
    // Written as a negated comparison so that a NaN pivot is refused along with zero and negative
    // ones.
    if (!(rj[0] > 0.0)) {
      char text[120];
      std::snprintf(text, sizeof text, "j %d  a[] %.4f  jj %lld", static_cast<int>(j), rj[0],
                    static_cast<long long>(packeddiag(j, n) + 1));
      showstatus(text);
      return 2;
    }
    const double u = std::sqrt(rj[0]);
    rj[0] = u;
    for (int64_t l = 1; l <= n - j; ++l) rj[l] /= u;
    // rj[k - j] is the entry of row j in column k, and src starts at that column. With n = 3, j =
    // 1 and k = 2, src[0] and src[1] are u12 and u13, so a22 loses u12 * u12 and a23 loses u12 *
    // u13.
    for (int64_t k = j + 1; k <= n; ++k) {
      const double ujk = rj[k - j];
      double* rk = a + packeddiag(k, n);
      const double* src = rj + (k - j);
      for (int64_t l = 0; l <= n - k; ++l) rk[l] -= ujk * src[l];
    }
  }
  return 0;
}

}  // namespace

// ---- 1. damping factor and damping --------------------------------------------------

bool uniformmodel(int n, const float* m) {
  // Only neighbours are compared, so a slow drift such as 100, 100.05, 100.1 still counts as
  // uniform. With n of 0 or 1 there is no pair and the result is true.
  for (int i = 0; i + 1 < n; ++i)
    if (std::fabs(m[i] - m[i + 1]) > 0.001f * std::fabs(m[i + 1])) return false;
  return true;
}

LsqForms lsqforms(const LsqSystem& s) {
  LsqForms f;
  f.lambda = s.fmarq;
  f.combined = s.marqoccam;
  f.smoothing = s.filtertype;
  f.marqlev = invset.marqlev == 1;
  if (f.marqlev) {
    // Type 3 makes diagdamping add lambda once, and filterdamping adds it again under marqlev, so
    // an ordinary row gets 2 lambda in total.
    f.combined = 3;
    f.smoothing = 0;
  } else if (f.smoothing == 1 || f.combined > 0) {
    const bool uniform = uniformmodel(s.n, s.model);
    if (f.smoothing == 1 && f.combined == 0) {
      if (!uniform) f.lambda *= 0.5f;
    } else if (f.smoothing == 1 && !uniform) {
      // For a model that is not uniform, fmarq 0.15 gives 0.05 with combined type 1 and stays 0.15
      // with type 2.
      if (f.combined != 2) f.lambda /= 3.0f;
    } else {
      f.lambda *= 0.5f;
    }
  }
  return f;
}

double diagdamping(const LsqSystem& s, int i, float lambda, bool combined) {
  double d = 0.0;
  // A weight e of 1 adds nothing and one below 1 takes damping away: lambda 0.2 with e = 1.5 adds
  // 0.1. The setting boredamp alone is enough for extradamp to be read.
  if (s.extraswitch > 0 || invset.boredamp > 0) d += static_cast<double>(lambda) * (s.extradamp[i] - 1.0);
  if (s.limitres == 1)
    d += static_cast<double>(lambda) *
         limitweight(s.upperlimit, s.lowerlimit, s.reference[i], s.model[i]);
  if (combined) d += lambda;
  return d;
}

void filterdamping(const LsqSystem& s, const LsqForms& f, bool occamterm, double* diag, float* filterdamp,
                   const double* fdiag) {
  const int n = s.n;
  const float lambda = f.lambda;
  for (int i = 1; i <= n; ++i) {
    double d = diagdamping(s, i - 1, lambda, f.combined == 1 || f.combined == 3);
    const bool last = i == n && s.lastswitch;
    if (last) d += static_cast<double>(lambda) * s.lastfactor;
    else if (f.marqlev) d += lambda;
    diag[i - 1] = d;
    if (last || f.marqlev) continue;
    const double rowscale = lambda / std::sqrt(paramweight(s, i - 1));
    // frow and fcol count from 1, hence the k - 1 in each array access; row i ends just before
    // frow[i].
    for (int k = s.frow[i - 1]; k < s.frow[i]; ++k) {
      const int c = s.fcol[k - 1];
      const double fk = fdiag ? filterentry(s.fval, fdiag, k, i, c) : s.fval[k - 1];
      double v = rowscale * fk;
      if (occamterm && c == i && f.combined == 2) v += 0.025 * lambda * fk;
      if (filterdamp)
        filterdamp[k - 1] = static_cast<float>(v);
      else
        s.matrix[packedupper(i, c, n)] += v;
    }
  }
}

// ---- 2. roughness of the model --------------------------------------------------------

bool filterproduct(const LsqSystem& s, const float* coeffs, const double* x, plat::WorkBuffer<double>& y,
                   const double* fdiag) {
  const int n = s.n;
  if (!y.allocate(static_cast<size_t>(n), true)) return false;
  for (int i = 1; i <= n; ++i) {
    // Only the stored row n is skipped; an entry of an earlier row that lies in column n still
    // contributes to both sides.
    if (i == n && s.lastswitch) continue;
    for (int k = s.frow[i - 1]; k < s.frow[i]; ++k) {
      const int c = s.fcol[k - 1];
      const double fk = fdiag ? filterentry(coeffs, fdiag, k, i, c) : coeffs[k - 1];
      y[i - 1] += fk * x[c - 1];
      // The filter stores one half of a symmetric matrix, so an off-diagonal entry acts twice and
      // the diagonal once. An entry -1 at (1, 2) with x = (3, 5) adds -5 to y1 and -3 to y2.
      if (c != i) y[c - 1] += fk * x[i - 1];
    }
  }
  return true;
}

bool subtractroughness(const LsqSystem& s, float lambda, double* b, float offset, const double* fdiag) {
  // With linear at 0 the model values must be above zero for the logarithm. b is changed only
  // after both work vectors are there.
  plat::WorkBuffer<double> x(static_cast<size_t>(s.n)), y;
  if (!x.ok()) return false;
  for (int i = 0; i < s.n; ++i)
    x[i] = s.linear == 0 ? std::log(static_cast<double>(s.model[i]))
                         : static_cast<double>(s.model[i]) - offset;
  if (!filterproduct(s, s.fval, x.data(), y, fdiag)) return false;
  for (int i = 0; i < s.n; ++i) b[i] -= static_cast<double>(lambda) * y[i];
  return true;
}

// ---- 3. factorisation and substitution ------------------------------------------------

int factorandsolve(const LsqSystem& s, double* b, int every, bool stoppable) {
  // The cholasm branch ignores every and shows no progress, so a stop request is first seen before
  // the substitution.
  if (invset.useasm != 0) {
    int error = 0;
    cholasm(s.n, s.matrix, &error);
    if (error) {
      lsqbeep();
      showstatus("Matrix not positive definite.");
      return 2;
    }
  } else {
    const int code = cholrows(s.n, s.matrix, every, stoppable);
    if (code != 0) return code;
  }
  if (stoppable) {
    showstatus("Solving least-squares equation - substitution.");
    if (quitflag == 1 || pumpmsg() == 1) return kStopped;
  }
  // b serves as right-hand side and as solution, so the caller's vector is overwritten.
  cholsubst(s.n, s.matrix, b, b);
  for (int i = 0; i < s.n; ++i) s.dx[i] = static_cast<float>(b[i]);
  return 0;
}

