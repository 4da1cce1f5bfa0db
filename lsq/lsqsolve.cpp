// The damped least-squares solve in memory (lsqsolve, lsqcholtl): damping,
// range limit and roughness added to the packed normal equations, then the
// Cholesky factor and the substitutions, or the conjugate-gradient form.
//
// Sections: 1 lsqsolve, 2 lsqcholtl. The terms they share with the solves of
// the spectral-IP inversion are in lsq/lsqterms.cpp.
#include "lsq/lsqsolve.h"

#include <cmath>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "lsq/cgsolve.h"
#include "lsq/engineservices.h"
#include "lsq/filterdiag.h"
#include "lsq/lsqterms.h"
#include "lsq/packed.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

// ---- 1. lsqsolve ---------------------------------------------------------------------

bool lsqfinite(const LsqSystem& s) {
  const int64_t n = s.n;
  return allfinite(s.rhs, n) && (!s.matrix || allfinite(s.matrix, n * (n + 1) / 2));
}

int lsqsolve(const LsqSystem& s, const LsqIncomplete& cg) {
  if (!lsqfinite(s)) return kLsqNotFinite;
  const int n = s.n;
  plat::WorkBuffer<double> b(static_cast<size_t>(n) + 1);
  if (!b.ok()) return 1;

  const LsqForms forms = lsqforms(s);
  const float lambda = forms.lambda;
  for (int i = 0; i < n; ++i) b[i] = s.rhs[i];
  const bool cgform = cg.incomplete_solve >= 2;

  // Diagonal damping of every row, kept apart for the conjugate-gradient form.
  // The factorisation takes the filter's diagonal balanced against its rows.
  plat::WorkBuffer<double> diag(static_cast<size_t>(n) + 1), fdiag;
  plat::WorkBuffer<float> dvals;
  if (!diag.ok()) return 1;
  if (cgform && !dvals.allocate(static_cast<size_t>(s.frow[n]) + 1, true)) return 1;
  if (!cgform && !filterdiagonal(n, s.fval, s.frow, s.fcol, fdiag)) return 1;
  filterdamping(s, forms, true, diag.data(), cgform ? dvals.data() : nullptr, fdiag.data());
  if (!cgform)
    for (int i = 1; i <= n; ++i) s.matrix[packeddiag(i, n)] += diag[i - 1];

  if (forms.smoothing == 1 && !subtractroughness(s, lambda, b.data(), 0.0f, fdiag.data())) return 1;

  showstatus("Solving least-squares equation.");
  if (quitflag == 1) return kStopped;

  if (cgform) {
    tracelogf(traceflag, "klnz %d\n", s.frow[n]);
    plat::WorkBuffer<double> x(static_cast<size_t>(n) + 1, true);
    if (!x.ok()) return 1;
    const int code = Solve_A_CGJD(1, cg.robust, cg.dataweights, cg.lsqmethod, cg.jacobianpath,
                                  cg.mdata, n, b.data(), x.data(), dvals.data(), s.frow, s.fcol,
                                  diag.data());
    if (code == 0)
      for (int i = 0; i < n; ++i) s.dx[i] = static_cast<float>(x[i]);
    return code;
  }
  return factorandsolve(s, b.data(), 64, true);
}

// ---- 2. lsqcholtl ----------------------------------------------------------------------

int lsqcholtl(const LsqSystem& s, const LsqTimeConstraint& tc) {
  if (!lsqfinite(s)) return kLsqNotFinite;
  EnginePriority priority;
  const int n = s.n;
  plat::WorkBuffer<double> b(static_cast<size_t>(n) + 1);
  if (!b.ok()) return 1;

  float lambda = s.fmarq;
  int combined = s.marqoccam;
  int smoothing = s.filtertype;
  const bool marqlev = invset.marqlev == 1;
  if (marqlev) {
    combined = 1;
    smoothing = 0;
  } else if (smoothing == 1 || combined == 1) {
    const bool uniform = uniformmodel(n, s.model);
    if (smoothing == 1 && combined != 1) {
      if (!uniform) lambda *= 0.5f;
    } else if (smoothing == 1 && !uniform) {
      lambda /= 3.0f;
    } else {
      lambda *= 0.5f;
    }
  }
  const double taue = static_cast<double>(lambda) * tc.timeweight / (tc.timetype > 1 ? 2.0 : 1.0);
  const bool timesmooth = tc.timetype == 2 || tc.timetype == 3;
  for (int i = 0; i < n; ++i) b[i] = s.rhs[i];
  // The diagonals of the model filter and of the time filter, balanced
  // against their rows.
  plat::WorkBuffer<double> fdiag, tdiag;
  if (!filterdiagonal(n, s.fval, s.frow, s.fcol, fdiag)) return 1;
  if (timesmooth && !filterdiagonal(n, tc.timefilter, s.frow, s.fcol, tdiag)) return 1;

  for (int i = 1; i <= n; ++i) {
    double d = diagdamping(s, i - 1, lambda, combined == 1);
    if (tc.timetype == 1) d += taue;
    s.matrix[packeddiag(i, n)] += d;  // the diagonal entry of the filter follows below
    if (i == n && s.lastswitch) {
      s.matrix[packeddiag(i, n)] += static_cast<double>(lambda) * s.lastfactor;
      continue;
    }
    if (marqlev) continue;
    const double rowscale = lambda / std::sqrt(paramweight(s, i - 1));
    for (int k = s.frow[i - 1]; k < s.frow[i]; ++k) {
      const int c = s.fcol[k - 1];
      double v = rowscale * filterentry(s.fval, fdiag.data(), k, i, c);
      if (timesmooth) v += taue * filterentry(tc.timefilter, tdiag.data(), k, i, c);
      s.matrix[packedupper(i, c, n)] += v;
    }
  }
  if (smoothing == 1 && !subtractroughness(s, lambda, b.data(), 0.0f, fdiag.data())) return 1;

  // The time term: d = ln(r / m), or r - m under the linear switch.
  if (tc.timetype != 0) {
    plat::WorkBuffer<double> change(static_cast<size_t>(n) + 1), y;
    if (!change.ok()) return 1;
    for (int i = 0; i < n; ++i)
      change[i] = s.linear ? static_cast<double>(tc.refseries[i]) - s.model[i]
                           : std::log(static_cast<double>(tc.refseries[i]) / s.model[i]);
    if (tc.timetype == 1) {
      for (int i = 0; i < n; ++i) b[i] += taue * change[i];
    } else if (timesmooth) {
      if (!filterproduct(s, tc.timefilter, change.data(), y, tdiag.data())) return 1;
      for (int i = 0; i < n; ++i) b[i] += taue * y[i];
    } else if (tc.timetype == 4) {
      for (int i = 0; i < n; ++i) {
        const double di = change[i];
        const double omega = 1.0 / std::sqrt(di * di + 0.001 * 0.001);
        b[i] += lambda * omega * di;
        s.matrix[packeddiag(i + 1, n)] += lambda * omega;
      }
    }
  }
  return factorandsolve(s, b.data(), n > 256 ? 32 : 0, false);
}
