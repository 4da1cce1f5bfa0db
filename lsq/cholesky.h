// Cholesky factorisation and substitutions of the packed upper triangle (by
// rows, n(n + 1)/2 float64) of a symmetric positive definite matrix.
#pragma once

#include "lsq/packed.h"

// Factorises the packed matrix of order n in place (A = U^T U, U upper, same
// layout), row by row. error is 0 on success, 1 when a pivot is not positive
// (the factorisation stops there). Gives exactly the numbers of the row loop of
// lsqsolve; works on blocks of rows so that the trailing matrix is read from
// memory once per block.
void cholasm(int n, double* matrix, int* error);

// Solves U^T U x = b with the factor in the packed upper form: forward
// substitution with U^T, then back substitution with U. b and x have n values
// and may be the same array.
void cholsubst(int n, const double* factor, const double* b, double* x);
