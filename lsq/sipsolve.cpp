// The barrier solves of the spectral-IP inversion: lsqsolve's matrix form with
// a logarithmic barrier on the model values (lsqcholsip) or on the IP values of
// the bounded stage (lsqcholbar).
#include "lsq/sipsolve.h"

#include <cmath>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "lsq/engineservices.h"
#include "lsq/filterdiag.h"
#include "lsq/lsqterms.h"
#include "lsq/packed.h"
#include "platform/memory.h"

namespace {

// The barrier terms u = 1 / x and v = 1 / (bound - x) of every parameter
// (float32 like the model), x = ln m, m under the linear switch, or m itself
// for the bounded stage.
bool barrierterms(const LsqSystem& s, const LsqBarrier& bar, bool ipstage, plat::WorkBuffer<float>& u,
                  plat::WorkBuffer<float>& v) {
  if (!u.allocate(static_cast<size_t>(s.n) + 1) || !v.allocate(static_cast<size_t>(s.n) + 1)) return false;
  for (int i = 0; i < s.n; ++i) {
    const double x = ipstage || s.linear ? static_cast<double>(s.model[i])
                                         : std::log(static_cast<double>(s.model[i]));
    u[i] = static_cast<float>(1.0 / x);
    v[i] = static_cast<float>(1.0 / (bar.bound - x));
  }
  if (ipstage) {
    tracelogf(traceflag, "mi   xg   yg   umax %.6f\n", bar.bound);
    for (int i = 0; i < s.n; ++i)
      tracelogf(traceflag, "%3d  %12.6f  %12.6f  %12.6f\n", i + 1, s.model[i], u[i], v[i]);
  }
  return true;
}

// The common course of both solves: ipstage selects lsqcholbar's terms.
int barriersolve(const LsqSystem& s, const LsqBarrier& bar, bool ipstage) {
  EnginePriority priority;
  const int n = s.n;
  plat::WorkBuffer<double> b(static_cast<size_t>(n) + 1), diag(static_cast<size_t>(n) + 1);
  plat::WorkBuffer<float> u, v;
  if (!b.ok() || !diag.ok()) return 1;
  if (bar.on == 1 && !barrierterms(s, bar, ipstage, u, v)) return 1;

  const LsqForms forms = lsqforms(s);
  for (int i = 0; i < n; ++i) b[i] = s.rhs[i];
  plat::WorkBuffer<double> fdiag;  // the filter's diagonal balanced against its rows
  if (!filterdiagonal(n, s.fval, s.frow, s.fcol, fdiag)) return 1;
  filterdamping(s, forms, !ipstage, diag.data(), nullptr, fdiag.data());
  for (int i = 1; i <= n; ++i) {
    double& a = s.matrix[packeddiag(i, n)];
    a += diag[i - 1];
    if (bar.on == 1) {
      const double ui = u[i - 1], vi = v[i - 1];
      a += static_cast<double>(bar.weight) * (ui * ui + vi * vi);
    }
  }
  if (forms.smoothing == 1 &&
      !subtractroughness(s, forms.lambda, b.data(), ipstage ? bar.offset : 0.0f, fdiag.data()))
    return 1;
  if (bar.on == 1)
    for (int i = 0; i < n; ++i) b[i] += static_cast<double>(bar.weight) * (static_cast<double>(u[i]) - v[i]);

  showstatus("Solving least-squares equation.");
  if (quitflag == 1) return kStopped;
  return factorandsolve(s, b.data(), 64, true);
}

}  // namespace

int lsqcholsip(const LsqSystem& s, const LsqBarrier& barrier) { return barriersolve(s, barrier, false); }

int lsqcholbar(const LsqSystem& s, const LsqBarrier& barrier) {
  LsqSystem bar = s;
  bar.limitres = 0;
  bar.linear = 1;
  return barriersolve(bar, barrier, true);
}
