// Symbolic factorisation with compressed subscripts (SMBFCT of George and
// Liu) and the symbolic set-up of a finite-difference modelling run.
#include <cassert>
#include <cstdint>
#include <cstdio>

#include "data/progress.h"
#include "forward/sparsesolve.h"
#include "platform/memory.h"

int smbfct(int neqns, const int* xadj, const int* adjncy, const int* perm, const int* invp, int* xlnz,
           int* maxlnz, int* xnzsub, int* nzsub, int* maxsub, int* rchlnk, int* mrglnk, int* marker) {
  const int capacity = *maxsub;
  int nzbeg = 1;
  int nzend = 0;
  xlnz[1] = 1;
  for (int k = 1; k <= neqns; ++k) {
    mrglnk[k] = 0;
    marker[k] = 0;
  }

  for (int k = 1; k <= neqns; ++k) {
    int knz = 0;
    const int mrgk = mrglnk[k];
    bool mrkflg = false;
    marker[k] = mrgk != 0 ? marker[mrgk] : k;
    xnzsub[k] = nzend;
    const int node = perm[k];
    if (xadj[node] >= xadj[node + 1]) {  // an isolated node has an empty column
      xlnz[k + 1] = xlnz[k];
      continue;
    }

    // Link the below-diagonal structure of A(*, k) through rchlnk, ascending.
    rchlnk[k] = neqns + 1;
    for (int j = xadj[node]; j < xadj[node + 1]; ++j) {
      const int nabor = invp[adjncy[j]];
      if (nabor <= k) continue;
      int rchm = k;
      int m;
      do {
        m = rchm;
        rchm = rchlnk[m];
      } while (rchm <= nabor);
      ++knz;
      rchlnk[m] = nabor;
      rchlnk[nabor] = rchm;
      if (marker[nabor] != marker[k]) mrkflg = true;
    }

    bool shared = false;  // the structure of column k is a run already stored
    // Mass symbolic elimination: one column updates k and holds A(*, k).
    if (!mrkflg && mrgk != 0 && mrglnk[mrgk] == 0) {
      xnzsub[k] = xnzsub[mrgk] + 1;
      knz = xlnz[mrgk + 1] - (xlnz[mrgk] + 1);
      shared = true;
    } else {
      // Merge the structures of every column that updates column k.
      int lmax = 0;
      for (int i = mrglnk[k]; i != 0; i = mrglnk[i]) {
        const int inz = xlnz[i + 1] - (xlnz[i] + 1);
        const int jstrt = xnzsub[i] + 1;
        const int jstop = xnzsub[i] + inz;
        if (inz > lmax) {
          lmax = inz;
          xnzsub[k] = jstrt;
        }
        int rchm = k;
        for (int j = jstrt; j <= jstop; ++j) {
          const int nabor = nzsub[j];
          int m;
          do {
            m = rchm;
            rchm = rchlnk[m];
          } while (rchm < nabor);
          if (rchm == nabor) continue;
          ++knz;
          rchlnk[m] = nabor;
          rchlnk[nabor] = rchm;
          rchm = nabor;
        }
      }
      // The structure duplicates that of the largest updating column.
      if (knz == lmax) shared = true;
    }

    // Or the tail of the last stored run matches the head of column k.
    if (!shared && nzbeg <= nzend) {
      int i = rchlnk[k];
      int js = nzbeg;
      while (js <= nzend && nzsub[js] < i) ++js;
      if (js <= nzend && nzsub[js] == i) {
        xnzsub[k] = js;
        bool runout = false;  // the tail ended before column k's structure
        for (int j = js; j <= nzend; ++j) {
          if (nzsub[j] != i) {
            runout = false;
            break;
          }
          i = rchlnk[i];
          if (i > neqns) {
            shared = true;
            break;
          }
          runout = j == nzend;
        }
        if (runout) nzend = js - 1;  // extend the matching tail in place
      }
    }

    if (!shared) {
      nzbeg = nzend + 1;
      nzend += knz;
      if (nzend > capacity) return 1;
      int i = k;
      for (int j = nzbeg; j <= nzend; ++j) {
        i = rchlnk[i];
        nzsub[j] = i;
        marker[i] = k;
      }
      xnzsub[k] = nzbeg;
      marker[k] = k;
    }

    // Column k will update the column of its first below-diagonal subscript.
    if (knz > 1) {
      const int i = nzsub[xnzsub[k]];
      mrglnk[k] = mrglnk[i];
      mrglnk[i] = k;
    }
    xlnz[k + 1] = xlnz[k] + knz;
  }
  *maxlnz = xlnz[neqns + 1] - 1;
  *maxsub = nzend;
  xnzsub[neqns + 1] = xnzsub[neqns];
  return 0;
}

int ndsymbolic(int neqns, const int* xadj, const int* adjncy, int capacity, int* perm, int* invp, int* xlnz,
               int* xnzsub, int* nzsub, int* maxlnz, int* nsub) {
  const size_t vec = static_cast<size_t>(neqns) + 2;
  plat::WorkBuffer<int> mask(vec), xls(vec), ls(vec);
  if (!mask.ok() || !xls.ok() || !ls.ok()) return 1;
  gennd(neqns, xadj, adjncy, mask.data(), perm, xls.data(), ls.data());
  invperm(neqns, perm, invp);
  // The ordering's work vectors serve the symbolic factorisation.
  int used = capacity;
  if (smbfct(neqns, xadj, adjncy, perm, invp, xlnz, maxlnz, xnzsub, nzsub, &used, mask.data(), xls.data(),
             ls.data()) != 0)
    return 2;
  *nsub = used;
  return 0;
}

int fdsymbolic(int nx, int nz, const int* elecrow, int firstcol, int colstep, int iss, int capacity,
               int* perm, int* invp, int* xlnz, int* xnzsub, int* nzsub, int* maxlnz, int* nsub, int* elecnode,
               int* firstpos) {
  const int64_t n64 = static_cast<int64_t>(nx) * nz;
  if (nx < 1 || nz < 1 || 4 * n64 + 2 > INT32_MAX) {
    showstatus("Error in memory allocation.");
    return 1;
  }
  const int neqns = static_cast<int>(n64);
  plat::WorkBuffer<int> xadj(static_cast<size_t>(neqns) + 2), adjncy(4 * static_cast<size_t>(neqns) + 1);
  if (!xadj.ok() || !adjncy.ok()) {
    showstatus("Error in memory allocation.");
    return 1;
  }
  gridgraph(nx, nz, xadj.data(), adjncy.data());
  const int rc = ndsymbolic(neqns, xadj.data(), adjncy.data(), capacity, perm, invp, xlnz, xnzsub, nzsub, maxlnz,
                            nsub);
  if (rc != 0) {
    showstatus(rc == 2 ? "Insufficient memory for subscript array." : "Error in memory allocation.");
    return 1;
  }

  // Electrode nodes, and the position down to which a source must be solved.
  int lowest = 0;
  for (int e = 0; e < iss; ++e) {
    elecnode[e] = firstcol + e * colstep + nx * elecrow[e];
    assert(elecnode[e] >= 1 && elecnode[e] <= neqns && "fdsymbolic: electrode node outside the mesh");
    firstpos[e] = e == 0 ? invp[elecnode[0]] : lowest;
    const int pos = invp[elecnode[e]];
    if (e == 0 || pos < lowest) lowest = pos;
  }
  return 0;
}
