// The diagonal of a flatness filter as the Cholesky solves add it, in
// float64, to the normal equations.
//
// The filter is a sum of products of difference rows, so each of its rows sums
// to 0: a uniform model has no roughness. Its float32 values sum to a few units
// in their last place instead, of either sign, and the filter then has an
// eigenvalue of -1e-8 to -1e-9 of its diagonal along the uniform model. While
// the data hold the mean of the model that is nothing; when they lose it (the
// ground under sea water ten unit spacings deep, driven towards an insulator:
// the data's curvature along the mean falls with the square of its
// resistivity) the damped matrix stops being positive definite and the
// factorisation loses its last pivot. The solves therefore take each diagonal
// entry such that its row sums to 0 exactly.
#pragma once

#include "platform/memory.h"

// A row whose values sum to no more than this fraction of the sum of their
// magnitudes sums to 0 but for the rounding of its float32 values (8 units of
// float32 rounding, 2^-24 each).
constexpr double kFilterRowRounding = 8.0 / 16777216.0;

// diag[i - 1] receives the diagonal entry of row i (1-based) of the symmetric
// filter whose values are coeffs at the positions of the row form frow, fcol
// (either triangle; the entries of other rows count for their column too):
// minus the sum of the row's other entries, in float64, when the row sums to 0
// within kFilterRowRounding, else the stored value (0 where none is stored).
// False when the work vector cannot be had.
bool filterdiagonal(int n, const float* coeffs, const int* frow, const int* fcol, plat::WorkBuffer<double>& diag);

// The value the solves add for position k (1-based) of row i: the row's
// diagonal from filterdiagonal, or the stored value off the diagonal.
inline double filterentry(const float* coeffs, const double* diag, int k, int i, int col) {
  return col == i ? diag[i - 1] : static_cast<double>(coeffs[k - 1]);
}
