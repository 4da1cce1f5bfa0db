// The damped least-squares solve in memory (lsqsolve, lsqcholtl): damping,
// range limit and roughness added to the packed normal equations, then the
// Cholesky factor and the substitutions, or the conjugate-gradient form.
//
// Sections: 1 shared terms, 2 lsqsolve, 3 lsqcholtl.
#include "lsq/lsqsolve.h"

#include <cmath>
#include <cstdio>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "lsq/blocksens.h"
#include "lsq/cgsolve.h"
#include "lsq/cholesky.h"
#include "lsq/engineservices.h"
#include "platform/memory.h"
#include "settings/settings.h"

namespace {

// ---- 1. shared terms -----------------------------------------------------------------

// Every pair of successive model values within 0.1 % of the second.
bool uniformmodel(int n, const float* m) {
  for (int i = 0; i + 1 < n; ++i)
    if (std::fabs(m[i] - m[i + 1]) > 0.001f * std::fabs(m[i + 1])) return false;
  return true;
}

double weightof(const LsqSystem& s, int i) { return s.weights ? s.weights[i] : 1.0; }

// Diagonal damping of parameter i (0-based) before the filter: the extra
// damping, the range limit and lambda for the combined types given.
double diagdamping(const LsqSystem& s, int i, float lambda, bool combined) {
  double d = 0.0;
  if (s.extraswitch > 0 || invset.boredamp > 0) d += static_cast<double>(lambda) * (s.extradamp[i] - 1.0);
  if (s.limitres == 1)
    d += static_cast<double>(lambda) *
         limitweight(s.upperlimit, s.lowerlimit, s.reference[i], s.model[i]);
  if (combined) d += lambda;
  return d;
}

// y = F x over the symmetric filter whose values are coeffs (one per filter
// position); row n is left out under the last-parameter switch. false when the
// work vector cannot be had.
bool filterproduct(const LsqSystem& s, const float* coeffs, const double* x, plat::WorkBuffer<double>& y) {
  const int n = s.n;
  if (!y.allocate(static_cast<size_t>(n), true)) return false;
  for (int i = 1; i <= n; ++i) {
    if (i == n && s.lastswitch) continue;
    for (int k = s.frow[i - 1]; k < s.frow[i]; ++k) {
      const int c = s.fcol[k - 1];
      y[i - 1] += coeffs[k - 1] * x[c - 1];
      if (c != i) y[c - 1] += coeffs[k - 1] * x[i - 1];
    }
  }
  return true;
}

// b -= lambda F x with x the model values, or their logarithms (linear 0).
bool subtractroughness(const LsqSystem& s, float lambda, double* b) {
  plat::WorkBuffer<double> x(static_cast<size_t>(s.n)), y;
  if (!x.ok()) return false;
  for (int i = 0; i < s.n; ++i)
    x[i] = s.linear == 0 ? std::log(static_cast<double>(s.model[i])) : s.model[i];
  if (!filterproduct(s, s.fval, x.data(), y)) return false;
  for (int i = 0; i < s.n; ++i) b[i] -= static_cast<double>(lambda) * y[i];
  return true;
}

// The loop form of the factorisation with its progress lines; stops on a user's
// request when stoppable. every: rows between progress lines (0: none).
int cholrows(int n, double* a, int every, bool stoppable) {
  for (int64_t j = 1; j <= n; ++j) {
    if (every > 0 && j % every == 0) {
      char text[80];
      std::snprintf(text, sizeof text, "Solving least-squares equation %d/%d", static_cast<int>(j), n);
      showstatus(text);
      if (stoppable && (quitflag == 1 || pumpmsg() == 1)) return kStopped;
    }
    double* rj = a + packeddiag(j, n);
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
    for (int64_t k = j + 1; k <= n; ++k) {
      const double ujk = rj[k - j];
      double* rk = a + packeddiag(k, n);
      const double* src = rj + (k - j);
      for (int64_t l = 0; l <= n - k; ++l) rk[l] -= ujk * src[l];
    }
  }
  return 0;
}

// Factorisation by the setting useasm, then substitution into dx.
int factorandsolve(const LsqSystem& s, double* b, int every, bool stoppable) {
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
  cholsubst(s.n, s.matrix, b, b);
  for (int i = 0; i < s.n; ++i) s.dx[i] = static_cast<float>(b[i]);
  return 0;
}

}  // namespace

// ---- 2. lsqsolve ---------------------------------------------------------------------

int lsqsolve(const LsqSystem& s, const LsqIncomplete& cg) {
  const int n = s.n;
  plat::WorkBuffer<double> b(static_cast<size_t>(n) + 1);
  if (!b.ok()) return 1;

  // The damping factor and the forms of this call.
  float lambda = s.fmarq;
  int combined = s.marqoccam;
  int smoothing = s.filtertype;
  const bool marqlev = invset.marqlev == 1;
  if (marqlev) {
    combined = 3;
    smoothing = 0;
  } else if (smoothing == 1 || combined > 0) {
    const bool uniform = uniformmodel(n, s.model);
    if (smoothing == 1 && combined == 0) {
      if (!uniform) lambda *= 0.5f;
    } else if (smoothing == 1 && !uniform) {
      if (combined != 2) lambda /= 3.0f;
    } else {
      lambda *= 0.5f;
    }
  }
  for (int i = 0; i < n; ++i) b[i] = s.rhs[i];
  const bool cgform = cg.incomplete_solve >= 2;

  // Diagonal damping of every row, kept apart for the conjugate-gradient form.
  plat::WorkBuffer<double> diag(static_cast<size_t>(n) + 1);
  plat::WorkBuffer<float> dvals;
  if (!diag.ok()) return 1;
  if (cgform && !dvals.allocate(static_cast<size_t>(s.frow[n]) + 1, true)) return 1;
  for (int i = 1; i <= n; ++i) {
    double d = diagdamping(s, i - 1, lambda, combined == 1 || combined == 3);
    const bool last = i == n && s.lastswitch;
    if (last) d += static_cast<double>(lambda) * s.lastfactor;
    else if (marqlev) d += lambda;
    diag[i - 1] = d;
    if (last || marqlev) continue;
    const double rowscale = lambda / std::sqrt(weightof(s, i - 1));
    for (int k = s.frow[i - 1]; k < s.frow[i]; ++k) {
      const int c = s.fcol[k - 1];
      double v = rowscale * s.fval[k - 1];
      if (c == i && combined == 2) v += 0.025 * lambda * s.fval[k - 1];
      if (cgform)
        dvals[k - 1] = static_cast<float>(v);
      else
        s.matrix[packedupper(i, c, n)] += v;
    }
  }
  if (!cgform)
    for (int i = 1; i <= n; ++i) s.matrix[packeddiag(i, n)] += diag[i - 1];

  if (smoothing == 1 && !subtractroughness(s, lambda, b.data())) return 1;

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

// ---- 3. lsqcholtl ----------------------------------------------------------------------

int lsqcholtl(const LsqSystem& s, const LsqTimeConstraint& tc) {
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

  for (int i = 1; i <= n; ++i) {
    double d = diagdamping(s, i - 1, lambda, combined == 1);
    if (tc.timetype == 1) d += taue;
    s.matrix[packeddiag(i, n)] += d;  // the diagonal entry of the filter follows below
    if (i == n && s.lastswitch) {
      s.matrix[packeddiag(i, n)] += static_cast<double>(lambda) * s.lastfactor;
      continue;
    }
    if (marqlev) continue;
    const double rowscale = lambda / std::sqrt(weightof(s, i - 1));
    for (int k = s.frow[i - 1]; k < s.frow[i]; ++k) {
      double v = rowscale * s.fval[k - 1];
      if (timesmooth) v += taue * tc.timefilter[k - 1];
      s.matrix[packedupper(i, s.fcol[k - 1], n)] += v;
    }
  }
  if (smoothing == 1 && !subtractroughness(s, lambda, b.data())) return 1;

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
      if (!filterproduct(s, tc.timefilter, change.data(), y)) return 1;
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
