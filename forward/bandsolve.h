// Symmetric band matrices of the finite-element modelling: their storage, the
// Cholesky factor and the forward and back substitutions, all in double
// precision.
//
// Why double: a thin conductive water layer over a resistive ground lays rows
// a few ten-thousandths of a unit spacing thick at the water bottom, whose
// nodes under the wide outer columns get diagonal entries up to 1e7 times
// and more those of the ground below. The pivot of a ground node there is
// what is left of its own entry once those huge couplings are taken off; in
// single precision (1/eps = 1.7e7) it drowns in their rounding, comes out
// 0 or negative, or comes out small and wrong and blows the ground up. The
// substitutions work in double too: vectors kept in single precision with
// this factor came within 4e-6 of them on thin water, but their conversions
// took a quarter more instructions to save half the batch's memory.
//
// Storage: a matrix of order n with half-bandwidth m (super-diagonals) is n
// rows of m + 1 doubles, row after row; row i (1-based) holds the elements
// (i, i), (i, i + 1), ..., (i, i + m) of the upper triangle. Elements past
// column n (in the last m rows) are stored too and stay 0. After factoribnd
// the array holds U of A = U^T U in the same layout.
#pragma once

#include <cstdint>

// 0-based position of element (i, j) (1-based, either order) in a band array
// whose rows hold c values (the callers pass m + 1):
// max(i, j) + c (min(i, j) - 1) - min(i, j).
inline int64_t bandidx(int i, int j, int c) {
  const int64_t lo = i < j ? i : j, hi = i < j ? j : i;
  return hi + static_cast<int64_t>(c) * (lo - 1) - lo;
}

// Factorises the band matrix a (order n, half-bandwidth m) in place, row by
// row. Returns 0, or 2 after one warning beep when a pivot is not positive
// (a NaN pivot counts as not positive); the array is then unusable.
int factoribnd(int n, double* a, int m);
// The same without the beep, for worker threads, which leave the beep to the
// calling thread.
int factoribndquiet(int n, double* a, int m);

// Solves U^T U x = b with the factor u of factoribnd; b (size n, 0-based)
// holds x on return from row e (1-based) to row n. The forward substitution
// starts at row s: b must be 0 in rows 1 .. s - 1. Rows 1 .. e - 1 return the
// forward-substitution values, not the solution.
void solvebnd(const double* u, int n, double* b, int m, int s, int e);

// The same substitutions for kBandBatch right-hand sides at once, stored
// interleaved: row i (1-based) of right-hand side b (0-based) at
// x[(i - 1) kBandBatch + b]. Every right-hand side is taken as 0 in rows
// 1 .. s - 1 (a lane with a later start simply holds zeros until its own);
// those rows are not read unless e < s, and must then hold 0. Each lane
// gets, in rows e..n, exactly the values of solvebnd of that right-hand side
// alone with any start row up to its first nonzero row and any stop row up
// to e.
constexpr int kBandBatch = 8;
void solvebndbatch(const double* u, int n, double* x, int m, int s, int e);
