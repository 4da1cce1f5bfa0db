// Inside the finite-difference modelling: the wavenumber loop (calresfd) and
// the conversion of the raw Jacobian, shared by calresis and its tests.
#pragma once

#include "forward/calresis.h"

// The sparse structure of one modelling call (arrays as in forward/sparsesolve.h).
struct FdSymbolic {
  int neqns = 0;
  int maxlnz = 0;
  int nsub = 0;
  const int* perm = nullptr;
  const int* invp = nullptr;
  const int* xlnz = nullptr;
  const int* xnzsub = nullptr;
  const int* nzsub = nullptr;
  const int* elecnode = nullptr;  // size iss, 0-based by electrode: mesh node
  const int* firstpos = nullptr;  // size iss: first solve position without the Jacobian
};

// Every wavenumber: assembly, factorisation, the unit sources, the pair
// potentials and (requested) the Jacobian contribution; then the transform to
// space and the apparent resistivities. The storage mode st.fdf may move to a
// more disk-bound one when memory cannot be had, and c.jacreq drops to 0 when
// the Jacobian cannot be computed at all. Results as calresis.
int calresfd(FwdCall& c, FdStorage& st, const FdSymbolic& s);

// The converted Jacobian value of datum d and block b (both 0-based): the raw
// value times the datum's factor over the block's resistivity for measurement
// types 1 and 2, else over the product of the block's resistivity and the
// datum's apparent resistivity.
inline float fdconvertvalue(const FwdCall& c, float v, int d, int b) {
  if (c.meastype == 1 || c.meastype == 2) return v * c.jacfactor[d] / c.blockres[b];
  return v / (c.blockres[b] * c.appres[d]);
}

// Converts the raw Jacobian of the "Z" file (mdata rows of nblocks values)
// into the JacobianFile (nblocks rows of mdata values) and deletes the "Z"
// file; in memory when the whole matrix fits the budget, else in place and in
// passes. Result 0, or 2 after its message.
int fdresortz(const FwdCall& c, const char* zpath);
