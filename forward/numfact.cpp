// Numeric side of the sparse solver: storing matrix values into the factor
// structure and the in-place Cholesky factorisation (GSFCT of George and Liu)
// in double precision.
#include <cmath>
#include <cstdio>

#include "data/progress.h"
#include "forward/sparsesolve.h"

int setentry(double* lnz, int rownode, int colnode, double value, double* diag, const int* xlnz, const int* nzsub,
             const int* xnzsub, const int* invp) {
  const int pr = invp[rownode];
  const int pc = invp[colnode];
  if (pr == pc) {
    diag[pr] = value;
    return 0;
  }
  const int col = pr < pc ? pr : pc;
  const int sub = pr < pc ? pc : pr;
  int ks = xnzsub[col];
  for (int ii = xlnz[col]; ii < xlnz[col + 1]; ++ii, ++ks) {
    if (nzsub[ks] == sub) {
      lnz[ii] = value;
      return 0;
    }
    if (nzsub[ks] > sub) break;  // subscripts ascend
  }
  char text[64];
  std::snprintf(text, sizeof text, "Error at point %d %d\n", rownode, colnode);
  showstatus(text);
  return 1;
}

// Every update of column j is summed in temp.
int gsfct(int neqns, const int* xlnz, double* lnz, const int* xnzsub, const int* nzsub, double* diag, int* link,
          int* first, double* temp) {
  for (int i = 1; i <= neqns; ++i) {
    link[i] = 0;
    temp[i] = 0.0;
  }
  for (int j = 1; j <= neqns; ++j) {
    // Every column k that updates column j: its values from first[k] on.
    double diagj = 0.0;
    int newk = link[j];
    while (newk != 0) {
      const int k = newk;
      newk = link[k];
      const int kfirst = first[k];
      const double ljk = lnz[kfirst];
      diagj += ljk * ljk;
      const int istrt = kfirst + 1;
      const int istop = xlnz[k + 1] - 1;
      if (istop < istrt) continue;
      // Column k next updates the column of its next subscript.
      first[k] = istrt;
      const int* sub = nzsub + xnzsub[k] + (kfirst - xlnz[k]) + 1;
      const int isub = sub[0];
      link[k] = link[isub];
      link[isub] = k;
      const double* l = lnz + istrt;
      const int len = istop - istrt + 1;
      for (int t = 0; t < len; ++t) temp[sub[t]] += l[t] * ljk;
    }

    const double d = diag[j] - diagj;
    if (!(d > 0.0)) return j;
    const double dj = std::sqrt(d);
    diag[j] = dj;
    const int istrt = xlnz[j];
    const int istop = xlnz[j + 1] - 1;
    if (istop < istrt) continue;
    first[j] = istrt;
    const int* sub = nzsub + xnzsub[j];
    link[j] = link[sub[0]];
    link[sub[0]] = j;
    const double rdiag = 1.0 / dj;
    double* l = lnz + istrt;
    const int len = istop - istrt + 1;
    for (int t = 0; t < len; ++t) {
      const int isub = sub[t];
      l[t] = (l[t] - temp[isub]) * rdiag;
      temp[isub] = 0.0;
    }
  }
  return 0;
}
