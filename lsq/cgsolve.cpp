// Conjugate-gradient solve of the damped least-squares system on the Jacobian
// (incomplete Gauss-Newton), with a step search along each direction.
//
// Sections: 1 the operator product, 2 the rows of the Jacobian, 3 the solve.
#include "lsq/cgsolve.h"

#include <cmath>
#include <cstdio>
#include <sys/types.h>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"
#include "lsq/kernels.h"
#include "lsq/messages.h"
#include "lsq/workfiles.h"
#include "platform/draw.h"
#include "platform/memory.h"
#include "platform/window.h"
#include "state/inversionsettings.h"

namespace {

// ---- 1. the operator product ---------------------------------------------------------

// Visits the Jacobian rows in order: the kept rows, then the rest of the file
// in blocks; visit(j, row) for each 0-based row j. pass names the progress lines.
template <class Visit>
bool eachrow(const CgOperator& op, const char* status, char pass, Visit visit) {
  const int64_t m = op.mdata;
  for (int64_t j = 0; j < op.kept; ++j) visit(j, op.rows + j * m);
  if (op.kept >= op.n) return true;
  char text[300];
  std::snprintf(text, sizeof text, "%s 0/%d %c", status, op.n, pass);
  showstatus(text);
  std::FILE* f = std::fopen(op.jacobianpath, "rb");
  if (!f) return false;
  bool ok = fseeko(f, static_cast<off_t>(op.kept * m * 4), SEEK_SET) == 0;
  for (int64_t j = op.kept; j < op.n && ok;) {
    if (j > op.kept) {
      std::snprintf(text, sizeof text, "%s %lld/%d %c", status, static_cast<long long>(j), op.n, pass);
      showstatus(text);
    }
    const int64_t count = op.n - j < op.streamrows ? op.n - j : op.streamrows;
    ok = lsqreadfloats(f, op.stream, count * m) == count * m;
    for (int64_t r = 0; r < count && ok; ++r, ++j) visit(j, op.stream + r * m);
  }
  std::fclose(f);
  return ok;
}

}  // namespace

double cgjdprod(const CgOperator& op, const char* status, const double* b, const double* v,
                double* av, double* t, bool* ok) {
  const int n = op.n, m = op.mdata;
  for (int i = 0; i < n; ++i) av[i] = op.diag ? op.diag[i] * v[i] : 0.0;
  // The damping over the filter positions, each off-diagonal entry on both sides.
  for (int i = 1; i <= n; ++i) {
    for (int k = op.frow[i - 1]; k < op.frow[i]; ++k) {
      const int c = op.fcol[k - 1];
      const double dk = op.dvals[k - 1];
      av[i - 1] += dk * v[c - 1];
      if (c != i) av[c - 1] += dk * v[i - 1];
    }
  }
  for (int k = 0; k < m; ++k) t[k] = 0.0;
  *ok = eachrow(op, status, 'a', [&](int64_t j, const float* row) {
    const double vj = v[j];
    if (vj != 0.0)
      for (int k = 0; k < m; ++k) t[k] += vj * row[k];
  });
  if (op.robust == 1)
    for (int k = 0; k < m; ++k) t[k] *= op.dataweights[k];
  *ok = *ok && eachrow(op, status, 'b', [&](int64_t j, const float* row) {
    double s = 0.0;
    for (int k = 0; k < m; ++k) s += row[k] * t[k];
    av[j] += s;
  });
  long double misfit = 0.0L;
  for (int i = 0; i < n; ++i) {
    const long double r = static_cast<long double>(b[i]) - av[i];
    misfit += r * r;
  }
  return static_cast<double>(misfit);
}

namespace {

// A failure of the solve, in green on the Status window.
void cgfailure(const char* text) {
  const plat::Window w = statuswnd.wnd;
  if (!w) return;
  if (plat::Dc dc = plat::getdc(w)) {
    textgreen(text, dc);
    plat::releasedc(w, dc);
  }
}

// ---- 2. the rows of the Jacobian ---------------------------------------------------

// Loads the rows the storage level keeps in memory; false after the message.
bool loadrows(CgOperator& op, int lsqmethod, plat::WorkBuffer<float>& rows) {
  const int64_t n = op.n, m = op.mdata;
  int64_t d = n, e = n;
  if (lsqmethod >= 3) {
    // 7/8 of the free budget, less 256 bytes per parameter, in rows of 4m bytes;
    // at least one row, so that the rest can stream through it.
    const int64_t free = memavailable() - 256 * n;
    d = free > 0 ? 7 * free / (32 * m) : 0;
    if (d > n) d = n;
    if (d < 1) d = 1;
    e = d > 2048 ? d - 1024 : d / 2;
  }
  if (!rows.allocate(static_cast<size_t>(d * m))) {
    cgfailure("Error in setting Jacobian matrix.");
    return false;
  }
  tracelogf(traceflag, "loading gr n %d mdata %d\n", op.n, op.mdata);
  if (e > 0 && loadjacob(op.jacobianpath, rows.data(), m, e) != 0) {
    lsqbeep();
    cgfailure("Error in loading Jacobian matrix.");
    return false;
  }
  op.rows = rows.data();
  op.kept = e;
  op.stream = rows.data() + e * m;
  op.streamrows = d - e;
  return true;
}

}  // namespace

// ---- 3. the solve ----------------------------------------------------------------------

int Solve_A_CGJD(int search, int robust, const float* dataweights, int lsqmethod,
                 const char* jacobianpath, int mdata, int n, const double* b, double* x,
                 const float* dvals, const int* frow, const int* fcol, const double* diag) {
  tracelogf(traceflag, "Solve_A_CGJD cg_convlim %.8f\n", invset.cg_convlim);
  if (invset.cg_convlim < 0.005f) invset.cg_convlim = 0.005f;
  const double cgmisfit = static_cast<double>(invset.cg_convlim) * invset.cg_convlim;
  tracelogf(traceflag, "Solve_A_CGJD cg_misfit %.8f  cg_convlim %.8f\n", cgmisfit, invset.cg_convlim);
  char text[300];
  std::snprintf(text, sizeof text, "Iterative solution of least-squares equation %d", lsqmethod);
  showstatus(text);

  CgOperator op;
  op.n = n;
  op.mdata = mdata;
  op.jacobianpath = jacobianpath;
  op.robust = robust;
  op.dataweights = dataweights;
  op.dvals = dvals;
  op.frow = frow;
  op.fcol = fcol;
  op.diag = diag;
  plat::WorkBuffer<float> rows;
  if (!loadrows(op, lsqmethod, rows)) return 1;

  // Work vectors of n: trial solution, the kept product A x and a trial one,
  // the direction, the residual, the new residual, A u; one of mdata for J v.
  const size_t nn = static_cast<size_t>(n);
  plat::WorkBuffer<double> xt(nn), ax(nn), axt(nn), u(nn), w(nn), c(nn), q(nn), xs(nn);
  plat::WorkBuffer<double> t(static_cast<size_t>(mdata));
  if (!xt.ok() || !ax.ok() || !axt.ok() || !u.ok() || !w.ok() || !c.ok() || !q.ok() || !xs.ok() ||
      !t.ok()) {
    cgfailure("Error in setting Jacobian matrix.");
    return 1;
  }
  auto failread = [&] {
    lsqbeep();
    cgfailure("Error in loading Jacobian matrix.");
    return 1;
  };

  tracelogf(traceflag, "initialise cg daatconstr %d\n", robust);
  std::snprintf(text, sizeof text, "Iterative solution of least-squares equation s %d", lsqmethod);
  showstatus(text);
  bool ok = true;
  for (int i = 0; i < n; ++i) xt[i] = x[i];
  const double a0 = cgjdprod(op, text, b, xt.data(), ax.data(), t.data(), &ok);
  if (!ok) return failread();
  tracelogf(traceflag, "set r\n");
  for (int i = 0; i < n; ++i) {
    w[i] = b[i] - ax[i];
    u[i] = w[i];
  }
  tracelogf(traceflag, "start cg loop\n");
  if (!(a0 > 0.0)) return 0;  // the start already solves the system
  double misfitk = a0;        // misfit of the current solution
  double ratio = 1.0;

  // Misfit |b - (A xs + s q)|^2 of the step s, with its product in axt.
  auto trial = [&](double s) {
    long double sum = 0.0L;
    for (int i = 0; i < n; ++i) {
      axt[i] = ax[i] + s * q[i];
      const long double r = static_cast<long double>(b[i]) - axt[i];
      sum += r * r;
    }
    return static_cast<double>(sum);
  };

  const int limit = cgiterationlimit(n);
  for (int icg = 0; icg < limit; ++icg) {
    for (int i = 0; i < n; ++i) xs[i] = xt[i];
    std::snprintf(text, sizeof text, "Least-squares solution iteration %d %5.3f", icg + 1, std::sqrt(ratio));
    showstatus(text);
    cgjdprod(op, text, b, u.data(), q.data(), t.data(), &ok);
    if (!ok) return failread();
    const double ww = dotd(w.data(), w.data(), n);
    const double uq = dotd(u.data(), q.data(), n);
    if (!(uq > 0.0)) break;  // no descent left along u
    double alpha = ww / uq;
    double misfit = trial(alpha);
    tracelogf(traceflag, "icg %d alpha %.9f ampl2 %.9f\n", icg, alpha, misfit);

    if (misfit > misfitk || search == 1) {
      // The last two trials (s1, f1), (s2, f2) and the one kept.
      double s1 = alpha, f1 = misfit, s2 = alpha, f2 = misfit;
      double kept = alpha, keptmisfit = misfit;
      if (misfit > misfitk) {
        for (int j = 0; j < 9 && f2 >= misfitk; ++j) {
          s1 = s2; f1 = f2;
          s2 = 0.35 * s2;
          f2 = trial(s2);
          tracelogf(traceflag, "more j %d  ampl2 %.9f  ratio %.9f\n", j, f2, f2 / a0);
        }
        kept = s2; keptmisfit = f2;
      } else {
        for (int j = 0; j < 9; ++j) {
          s1 = s2; f1 = f2;
          s2 = 1.5 * s2;
          f2 = trial(s2);
          tracelogf(traceflag, "less j %d  ampl2 %.9f  ratio %.9f\n", j, f2, f2 / a0);
          if (f2 > f1) break;
        }
        kept = f2 > f1 ? s1 : s2;
        keptmisfit = f2 > f1 ? f1 : f2;
      }
      alpha = kept;
      misfit = keptmisfit;
      const double den = (s2 - s1) * misfitk + s1 * f2 - s2 * f1;
      if (den != 0.0) {
        const double sp = 0.5 * ((s2 * s2 - s1 * s1) * misfitk + s1 * s1 * f2 - s2 * s2 * f1) / den;
        const double fp = trial(sp);
        tracelogf(traceflag, "a1 %.9f fa1 %.9f  a2 %.9f fa2 %.9f  aa %.9f faa %.9f\n", s1, f1, s2, f2, sp, fp);
        if (fp < keptmisfit) {
          alpha = sp;
          misfit = fp;
        }
      }
      misfit = trial(alpha);  // leaves the chosen step's product in axt
    }
    for (int i = 0; i < n; ++i) {
      xt[i] = xs[i] + alpha * u[i];
      ax[i] = axt[i];
    }
    ratio = misfit / a0;

    if (icg > 0 && icg % 32 == 0) {
      showstatus(text);
      misfit = cgjdprod(op, text, b, xt.data(), ax.data(), t.data(), &ok);
      if (!ok) return failread();
      ratio = misfit / a0;
      tracelogf(traceflag, "Recalculated ampl2 %.9f\n", misfit);
    }

    for (int i = 0; i < n; ++i) c[i] = w[i] - alpha * q[i];
    const double beta = ww > 0.0 ? dotd(c.data(), c.data(), n) / ww : 0.0;
    for (int i = 0; i < n; ++i) {
      u[i] = c[i] + beta * u[i];
      w[i] = c[i];
    }
    tracelogf(traceflag, "icg %d ampl1 %.9f ampl2 %.9f  ratio %.9f\n", icg, misfitk, misfit, ratio);

    if (misfit > misfitk) {
      // The step made things worse: keep the solution from before it.
      for (int i = 0; i < n; ++i) xt[i] = xs[i];
      break;
    }
    if (ratio < cgmisfit) break;
    misfitk = misfit;
  }
  for (int i = 0; i < n; ++i) x[i] = xt[i];
  return 0;
}
