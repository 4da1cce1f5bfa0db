// Finite-element matrix of one wavenumber on the mesh of linear triangles:
// the element values of a cell, the reference point of the boundary
// condition and the assembly into band storage (forward/bandsolve.h).
//
// Mesh numbering as in forward/calresisfem.h: node (c, r) is (c - 1) nz + r,
// column by column. Arrays of the mesh (0-based):
//   x      size nx: x of every node column, x[0] = 0
//   depth  size nx nz, column by column: depth of node (c, r) at (c - 1) nz + r - 1
//   sigma  size (nx - 1)(nz - 1): conductivity of cell (c, r) at (c - 1) + (nx - 1)(r - 1)
#pragma once

#include <cmath>

#include "forward/femsparse.h"

// Element matrix of a cell at unit conductivity: corners 1 (c, r), 2 (c + 1,
// r), 3 (c, r + 1), 4 (c + 1, r + 1) with depths d1..d4, width h, split along
// the diagonal 2-3 into the linear triangles (1, 2, 3) and (2, 4, 3);
// stiffness plus k^2 mass terms, in the precision T (the assemblies and the
// Jacobian's cell kernels in double). Corners 1 and 4 do not couple.
template <typename T>
struct FemElementOf {
  T v11, v12, v13, v22, v23, v24, v33, v34, v44;
};
using FemElement = FemElementOf<float>;

template <typename T>
FemElementOf<T> femelementof(T h, T d1, T d2, T d3, T d4, T k) {
  const T sixth = T(1) / T(6), twelfth = T(1) / T(12);
  // The areas and their quarter reciprocals are formed in double either way.
  const T a1 = static_cast<T>(0.5 * std::fabs(h * (d3 - d1)));
  const T a2 = static_cast<T>(0.5 * std::fabs(h * (d4 - d2)));
  const T q1 = static_cast<T>(0.25 / a1), q2 = static_cast<T>(0.25 / a2);
  const T m1 = k * k * a1, m2 = k * k * a2;
  const T hh = h * h;
  FemElementOf<T> v;
  v.v11 = q1 * ((d2 - d3) * (d2 - d3) + hh) + m1 * sixth;
  v.v12 = q1 * (d3 - d1) * (d2 - d3) + m1 * twelfth;
  v.v13 = q1 * ((d2 - d3) * (d1 - d2) - hh) + m1 * twelfth;
  v.v22 = q1 * (d3 - d1) * (d3 - d1) + m1 * sixth + q2 * (hh + (d4 - d3) * (d4 - d3)) + m2 * sixth;
  v.v23 = q1 * (d3 - d1) * (d1 - d2) + m1 * twelfth + q2 * (d4 - d3) * (d2 - d4) + m2 * twelfth;
  v.v24 = q2 * ((d3 - d2) * (d4 - d3) - hh) + m2 * twelfth;
  v.v33 = q1 * ((d1 - d2) * (d1 - d2) + hh) + m1 * sixth + q2 * (d2 - d4) * (d2 - d4) + m2 * sixth;
  v.v34 = q2 * (d3 - d2) * (d2 - d4) + m2 * twelfth;
  v.v44 = q2 * (hh + (d3 - d2) * (d3 - d2)) + m2 * sixth;
  return v;
}

inline FemElement femelement(float h, float d1, float d2, float d3, float d4, float k) {
  return femelementof<float>(h, d1, d2, d3, d4, k);
}

// Reference point of the mixed boundary condition: x0 the x of node column
// nx / 2, z0 the mean over all columns of the depth of node row row0 + 1.
void femrefpoint(int nx, int nz, const float* x, const float* depth, int row0, float* x0, float* z0);

// Adds the matrix of wavenumber k into band (size nx nz (nz + 1),
// half-bandwidth nz; the caller clears it): every cell's element values times
// its conductivity, then the mixed condition on the left, bottom and right
// edges about (x0, z0), every term formed and summed in double precision (the
// factorisation's, forward/bandsolve.h). coef (size 9 (nx - 1)(nz - 1), or
// nullptr) receives the element values at unit conductivity rounded to
// single precision, cell after cell column by column (cell (c, r) at 9 ((c -
// 1)(nz - 1) + r - 1)) in the order v11, v12, v13, v22, v23, v24, v33, v34,
// v44, with the bottom edges' terms included. tracefirst: trace the first
// cell's s v24 ("v24 %12.8f").
void assemfem(int nx, int nz, const float* x, const float* depth, const float* sigma, double k, float x0, float z0,
              double* band, float* coef, bool tracefirst);

// The same matrix (the same double-precision sums, entry by entry) into the
// factor storage of the pattern p (lnz size p.maxlnz + 1, diag size p.neqns
// + 1, both cleared here first), ready for gsfct. The cross-borehole
// modelling's: a layout stretched far (an electrode hundreds of unit
// spacings beyond its neighbour) gives couplings whose differences a float
// sum loses, and then a pivot that is not positive.
void assemfemsparse(const FemPattern& p, const float* x, const float* depth, const float* sigma, double k, float x0,
                    float z0, double* lnz, double* diag);
