// Symmetric band matrices of the finite-element modelling: their storage, the
// Cholesky factor in single precision and the forward and back substitutions
// in single and double precision.
//
// Storage: a matrix of order n with half-bandwidth m (super-diagonals) is n
// rows of m + 1 floats, row after row; row i (1-based) holds the elements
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
// row in single precision. Returns 0, or 2 after one warning beep when a pivot
// is not positive (a NaN pivot counts as not positive); the array is then
// unusable.
int factoribnd(int n, float* a, int m);
// The same without the beep, for worker threads, which leave the beep to the
// calling thread.
int factoribndquiet(int n, float* a, int m);

// Solves U^T U x = b with the factor u of factoribnd; b (size n, 0-based)
// holds x on return from row e (1-based) to row n. The forward substitution
// starts at row s: b must be 0 in rows 1 .. s - 1. Rows 1 .. e - 1 return the
// forward-substitution values, not the solution. solvebnd works in single
// precision with the back substitution's sums in long double, each row
// rounded once; solvebndd works in double throughout on work (size n,
// supplied by the caller) and rounds every value once when it copies back.
void solvebnd(const float* u, int n, float* b, int m, int s, int e);
void solvebndd(const float* u, int n, float* b, int m, int s, int e, double* work);

// The same substitutions for kBandBatch right-hand sides at once, stored
// interleaved: row i (1-based) of right-hand side b (0-based) at
// x[(i - 1) kBandBatch + b]. Every right-hand side must be 0 in rows
// 1 .. s - 1 (a lane with a later start simply holds zeros until its own).
// Each lane gets, in rows e..n, exactly the values of solvebnd (solvebndd)
// of that right-hand side alone with any start row up to its first nonzero
// row and any stop row up to e; work holds kBandBatch n doubles.
constexpr int kBandBatch = 8;  // a multiple of 4
void solvebndbatch(const float* u, int n, float* x, int m, int s, int e);
void solvebnddbatch(const float* u, int n, float* x, int m, int s, int e, double* work);
