// The finite-element matrix of the mesh of linear triangles in the storage of
// the sparse solver (forward/sparsesolve.h): the graph of the mesh, its
// nested-dissection order and symbolic factorisation, worked out once per
// mesh, and where every matrix entry lives in the factor storage.
//
// Mesh numbering as in forward/assemfem.h: node (c, r) is (c - 1) nz + r,
// column by column, 1-based. A cell couples its four corners except the
// upper-left with the lower-right one, so node i is joined to i - nz,
// i - nz + 1, i - 1, i + 1, i + nz - 1 and i + nz (those in the mesh).
#pragma once

#include "platform/memory.h"

// Adjacency of the mesh (arrays as gridgraph's): xadj size nx nz + 2,
// adjncy size 6 nx nz + 1, neighbours in increasing node number.
void femgraph(int nx, int nz, int* xadj, int* adjncy);

struct FemPattern {
  int nx = 0, nz = 0;
  int neqns = 0;   // nx nz
  int maxlnz = 0;  // below-diagonal values of the factor
  int nsub = 0;    // compressed subscripts
  // As in forward/sparsesolve.h: 1-based with an unused slot 0.
  plat::WorkBuffer<int> perm, invp, xlnz, xnzsub, nzsub;
  // Size 3 neqns: the lnz index of node i's coupling with node i + 1,
  // i + nz - 1 and i + nz at 3 (i - 1) + 0, 1, 2; 0 where there is none.
  plat::WorkBuffer<int> couple;

  // The structure of an nx by nz mesh (nx, nz >= 2). 0; 1 when memory cannot
  // be had or the mesh is too large for int positions.
  int build(int mx, int mz);

  // The factor-storage slot of the matrix entry (i, j) of two joined nodes
  // (or i = j): diag for the diagonal, else lnz.
  double& at(int i, int j, double* lnz, double* diag) const {
    if (i == j) return diag[invp[i]];
    const int lo = i < j ? i : j, d = i < j ? j - i : i - j;
    return lnz[couple[3 * (lo - 1) + (d == 1 ? 0 : d == nz - 1 ? 1 : 2)]];
  }
};
