// Finite-difference matrix of one wavenumber on the rectangular mesh, stored
// straight into the factor storage of the sparse solver, and the mixed
// boundary coefficient of the 2.5-D point source.
#pragma once

// Mixed boundary coefficient k K1(k r) / K0(k r) of a source at (xs, 0) seen
// from the point (x, z): r = sqrt((x - xs)^2 + z^2), t = k r. For t >= 2 the
// ratio K1/K0 is taken as 1 and the result is exactly k; below, the Bessel
// functions come from the polynomial approximations of Abramowitz and Stegun
// (9.8.1, 9.8.3, 9.8.5, 9.8.7). t = 0 (the point at the source, or k = 0) also
// gives k. *hdist = |x - xs| and *r = r are given back for the caller's cosine.
// Lengths in electrode spacings; k in 1 / electrode spacing.
long double bndcoef(float xs, float x, float z, float* hdist, float* r, double k);

// Assembles the five-point matrix of wavenumber k into the double-precision
// factor storage (see forward/sparsesolve.h for lnz, diag, xlnz, nzsub, xnzsub,
// invp); every value is summed in double and stored as it is.
//   nlnz    number of below-diagonal factor values (maxlnz); all are cleared
//   sigma   size (nx-1)(nz-1), 0-based: conductivity of cell (c, r) at
//           (c-1) + (nx-1)(r-1), S per electrode spacing
//   dz, hdz size nz-1, 0-based: row spacings dz[r-1] and 0.5/dz[r-1]
//   dx, hdx size nx-1, 0-based: column spacings dx[c-1] and 0.5/dx[c-1]
//   X       size nx, 0-based: x of node column c at X[c-1], X[0] = 0
//   Z       size nz, 0-based: depth of node row r at Z[r-1], Z[0] = 0
// Each cell couples its corners with h = s dz/(2 dx), u = s dx/(2 dz) and the
// mass term m = s dx dz k^2/64; the left, right and bottom edges carry the
// mixed condition of a source at the surface at node column nx/2.
// Returns 0, or 1 when some matrix pair had no slot in the factor structure
// (each such pair is shown as "Error at point %d %d\n"; the assembly goes on).
int assemfd(int nlnz, double* lnz, double* diag, const int* xlnz, const int* nzsub, const int* xnzsub,
            const int* invp, const float* sigma, const float* dz, const float* hdz, const float* dx,
            const float* hdx, int nx, int nz, double k, const float* X, const float* Z);
