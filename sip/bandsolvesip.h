// Complex symmetric band matrices of the complex finite-element modelling:
// the factorisation A = U^T U without conjugation and the substitutions, in
// double precision with the real and imaginary parts in separate arrays.
// Double for the reason of forward/bandsolve.h: under thin conductive water
// the single-precision factor lost the ground's pivots, failed or gave
// potentials wrong by their whole size.
//
// Storage as forward/bandsolve.h: order n, half-bandwidth nbnd, row i
// (1-based) at positions (i - 1)(nbnd + 1) .. (i - 1)(nbnd + 1) + nbnd holds
// the elements (i, i) .. (i, i + nbnd) (bandidx with the row length nbnd + 1);
// the real parts in re, the imaginary parts at the same positions in im.
#pragma once

// Factorises the complex symmetric band matrix (re, im) in place into U with
// A = U^T U (plain products, no conjugation); the root of every pivot is the
// principal square root. Returns 0, or after a warning beep the 1-based row of
// the first pivot d that fails: d = 0, Re d = 0 or a part that is not a
// number. The arrays are then unusable.
int bandsolvesip(int n, double* re, double* im, int nbnd);
// The same without the beep, for worker threads, which leave it to the
// calling thread.
int bandsolvesipquiet(int n, double* re, double* im, int nbnd);

// Solves U^T U x = b with the factor (ure, uim) of bandsolvesip, in place in
// (bre, bim) (size n, 0-based). The forward substitution starts at row first
// (1-based): b must be 0 in the rows before it. The back substitution stops at
// row last: rows last .. n hold the solution on return, the rows before it
// forward-substitution values.
void solvebndsip(const double* ure, const double* uim, int n, double* bre, double* bim, int nbnd, int first, int last);
