// The damped Cholesky solve of the spectral-IP iterations.
#include "sip/lsqchol.h"

#include <cmath>
#include <cstddef>

#include "lsq/engineservices.h"
#include "lsq/filterdiag.h"
#include "lsq/lsqterms.h"
#include "lsq/packed.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

// Adds damping and filter terms to the packed matrix a in place and solves for dx, so each call
// needs a freshly built a, while b is copied and stays intact. Lambda is settled first because the
// matrix and right-hand side share it. Both are complete before factorandsolve gets them.
int lsqchol(const float* v, const float* q, int mode, const float* s, const float* w, int n, float* dx,
            float lambda, const float* fval, const int* frow, const int* fcol, double* a, const double* b,
            int filtertype, const float* g, plat::Window hwnd) {
  EnginePriority priority;
  plat::WorkBuffer<double> rhs(static_cast<size_t>(n) + 1), x(static_cast<size_t>(n) + 1, true),
      y(static_cast<size_t>(n) + 1, true);
  plat::WorkBuffer<double> fdiag;  // the filter's diagonal balanced against its rows
  // A failure here returns before a is changed.
  if (!rhs.ok() || !x.ok() || !y.ok() || !filterdiagonal(n, fval, frow, fcol, fdiag)) return 1;

  const bool marqlev = invset.marqlev == 1;
  if (marqlev) {
    mode = 3;
    filtertype = 0;
  } else if (filtertype == 1 || mode > 0) {
    const bool jump = !uniformmodel(n, g);
    // With filtertype 1, mode 0 halves lambda only with a jump and mode 2 only without; other
    // cases here always halve it, say 0.2 to 0.1.
    if (mode == 0 && filtertype == 1) {
      if (jump) lambda *= 0.5f;
    } else if (mode == 2 && filtertype == 1) {
      if (!jump) lambda *= 0.5f;
    } else {
      lambda *= 0.5f;
    }
  }
  for (int i = 0; i < n; ++i) rhs[i] = b[i];

  const double lam = lambda;
  for (int i = 1; i <= n; ++i) {
    double& diag = a[packeddiag(i, n)];
    // Weight 1 adds nothing; lambda 0.1 with weight 3 adds 0.2.
    if (invset.boredamp > 0) diag += lam * (w[i - 1] - 1.0);
    if (mode == 3) diag += lam;
    if (marqlev) continue;
    const double vi = v[i - 1];
    const double scale = lam * vi / std::sqrt(static_cast<double>(s[i - 1]));
    // Row offsets are 1-based: frow starting 1, 3 gives row 1 the entries fcol[0] and fcol[1].
    for (int k = frow[i - 1]; k < frow[i]; ++k) {
      const int j = fcol[k - 1];
      const double f = filterentry(fval, fdiag.data(), k, i, j);
      a[packedupper(i, j, n)] += scale * f;
      if (mode == 2 && j == i) a[packedupper(i, j, n)] += lam * 0.1 * vi * f;
    }
  }
  if (filtertype == 1) {
    for (int i = 0; i < n; ++i) x[i] = std::log(static_cast<double>(g[i])) - q[i];
    for (int i = 1; i <= n; ++i) {
      for (int k = frow[i - 1]; k < frow[i]; ++k) {
        const int j = fcol[k - 1];
        const double c = 0.2 * v[i - 1] * filterentry(fval, fdiag.data(), k, i, j);
        y[i - 1] += c * x[j - 1];
        // An off-diagonal entry also stands for its mirror below the diagonal; a diagonal one must
        // count once.
        if (j != i) y[j - 1] += c * x[i - 1];
      }
    }
    for (int i = 0; i < n; ++i) rhs[i] -= lam * y[i];
  }

  LsqSystem sys;
  sys.n = n;
  sys.matrix = a;
  sys.dx = dx;
  const bool infront = hwnd && plat::getforegroundwindow() == hwnd;
  return factorandsolve(sys, rhs.data(), n > 256 && infront ? 32 : 0, false);
}
