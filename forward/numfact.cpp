// Numeric side of the sparse solver: storing matrix values into the factor
// structure and the in-place Cholesky factorisation (GSFCT of George and Liu).
#include <cmath>
#include <cstdio>

#include "data/progress.h"
#include "forward/sparsesolve.h"

int setentry(float* lnz, int rownode, int colnode, double value, float* diag, const int* xlnz, const int* nzsub,
             const int* xnzsub, const int* invp) {
  const int pr = invp[rownode];
  const int pc = invp[colnode];
  if (pr == pc) {
    diag[pr] = static_cast<float>(value);
    return 0;
  }
  const int col = pr < pc ? pr : pc;
  const int sub = pr < pc ? pc : pr;
  int ks = xnzsub[col];
  for (int ii = xlnz[col]; ii < xlnz[col + 1]; ++ii, ++ks) {
    if (nzsub[ks] == sub) {
      lnz[ii] = static_cast<float>(value);
      return 0;
    }
    if (nzsub[ks] > sub) break;  // subscripts ascend
  }
  char text[64];
  std::snprintf(text, sizeof text, "Error at point %d %d\n", rownode, colnode);
  showstatus(text);
  return 1;
}

int gsfct(int neqns, const int* xlnz, float* lnz, const int* xnzsub, const int* nzsub, float* diag, int* link,
          int* first, float* temp) {
  for (int i = 1; i <= neqns; ++i) {
    link[i] = 0;
    temp[i] = 0.0f;
  }
  for (int j = 1; j <= neqns; ++j) {
    // Every column k that updates column j: its values from first[k] on.
    float diagj = 0.0f;
    int newk = link[j];
    while (newk != 0) {
      const int k = newk;
      newk = link[k];
      const int kfirst = first[k];
      const float ljk = lnz[kfirst];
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
      const float* l = lnz + istrt;
      const int len = istop - istrt + 1;
      for (int t = 0; t < len; ++t) temp[sub[t]] += l[t] * ljk;
    }

    float d = diag[j] - diagj;
    if (!(d > 0.0f)) return j;
    const float dj = static_cast<float>(std::sqrt(static_cast<double>(d)));
    diag[j] = dj;
    const int istrt = xlnz[j];
    const int istop = xlnz[j + 1] - 1;
    if (istop < istrt) continue;
    first[j] = istrt;
    const int* sub = nzsub + xnzsub[j];
    link[j] = link[sub[0]];
    link[sub[0]] = j;
    const float rdiag = 1.0f / dj;
    float* l = lnz + istrt;
    const int len = istop - istrt + 1;
    for (int t = 0; t < len; ++t) {
      const int isub = sub[t];
      l[t] = (l[t] - temp[isub]) * rdiag;
      temp[isub] = 0.0f;
    }
  }
  return 0;
}
