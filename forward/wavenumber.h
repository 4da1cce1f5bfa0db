// Wavenumber transform of the 2.5-D modelling: transform-domain potentials of
// electrode pairs at a few wavenumbers back to potentials in space.
//
// The potential in space is V(x, y) = (1/pi) * integral over k from 0 to
// infinity of V~(x, k) cos(k y) dk. The routines integrate V~ over the given
// wavenumbers (a spline in ln V~, or a piecewise model with exact sine and
// cosine integrals when an offset y is needed) and add the piece below the
// smallest wavenumber; nothing is added beyond the largest.
#pragma once

// Integral from 0 to k[nw-1] of V~(k) dk by an Akima spline in ln V~ over the
// leading values above 1.0e-36, each interval split geometrically into m parts
// (the callers pass 4), plus k[0] * V~[0] for the piece below k[0].
//   k: size nw, 0-based, increasing wavenumbers (1 / electrode spacing)
//   v: size nw, 0-based, transform-domain values at k (positive, falling)
float splinelogk(const float* k, const float* v, int nw, int m);

// Sine integral Si(x), single precision; stores the cosine integral Ci(x) in
// *ci (Ci uses ln|x|, so Ci(0) is -infinity).
float sici(float x, float* ci);
// The auxiliary functions of the sine and cosine integrals:
// Si(x) = pi/2 - f(x) cos x - g(x) sin x and Ci(x) = f(x) sin x - g(x) cos x.
float sicif(float x);
float sicig(float x);

// Transform of the electrode pairs of a line into PairPotentials; returns 0.
//   y0: offset of the potential line (electrode spacings); 0 except for the
//       equatorial dipole-dipole array. With y0 != 0 the value of a pair is
//       the potential on the line minus that at offset y0 (either row order).
//   pairoffset: size iss+1, 1-based by left electrode; pair (i, j), i < j,
//       has the 1-based position pairoffset[i] + (j - i)
//   sepmax: largest separation j - i with a pair
//   roworder: 0 = table rows in production order (right electrode j = 2..iss,
//       for each the left electrodes max(1, j - sepmax)..j-1); 1 = table rows
//       in PairPotentials order
//   table: size npairs * nw, column-major, one column of npairs rows per
//       wavenumber (row p, wavenumber w, both 1-based, at (p-1) + npairs (w-1))
//   out: size npairs+1, 1-based, the space-domain potential of every pair
//   k: size nw, 0-based, the wavenumbers in double precision
//   m: spline subdivision (4)
// Returns 0; 1 when its small work buffer (2 nw floats) cannot be had (out is
// then untouched).
int potinvk(float y0, const int* pairoffset, int sepmax, int roworder, const float* table, float* out,
            int iss, int nw, const double* k, int m, int npairs);

// Point-pair transform: for every pair p (0-based, p < npairs) with distance
// u[p] and offset y[p], the potential in space at that offset, written over
// y[p] (the offsets array is the result). |y| > 0.02: (1/pi) * integral of
// V~ cos(|y| k); else (1/pi) * integral of V~. Row p of the table holds its
// values rowstep apart: value of wavenumber w (0-based) at p + rowstep * w.
//   u: size npairs, distances in electrode spacings (they choose where the
//      logarithmic model gives way to the exponential one)
//   k: size nw, 0-based, single-precision wavenumbers
// Returns 0.
int potinvkpt(const float* u, const float* table, float* y, int npairs, int nw, const float* k, int m,
              int rowstep);

// Transform of every electrode pair of a cross-borehole layout.
//   table: one row per pair i < j of the ne electrodes (left electrode
//       ascending, then right), the values of one row rowstep apart (value of
//       wavenumber w, 0-based, of row p, 0-based, at p + rowstep * w)
//   q, r: ne x ne, column-major with leading dimension ld, element (i, j)
//       (1-based) at (j-1) * ld + (i-1). For every pair with j - i <= sepmax,
//       q(i, j) = q(j, i) = (1/pi) splinelogk; for earray 8 also r(i, j) =
//       r(j, i) = the line-minus-offset potential of potinvk with offset t
//       (t = 1 when the given offset is not positive). The diagonals are not set.
//   k: size nw, 0-based, single-precision wavenumbers
// Returns 0; 1 when its small work buffer (nw floats) cannot be had.
int potinvkbor(int sepmax, int earray, int ld, float offset, const float* table, float* q, float* r,
               int ne, int nw, const float* k, int m, int rowstep);
// The same for the pairs whose left electrode is i0 .. i1 (1-based) alone,
// with row (nw floats) for work: the rows of several threads side by side.
void potinvkborrows(int i0, int i1, int sepmax, int earray, int ld, float offset, const float* table, float* q,
                    float* r, int ne, int nw, const float* k, int m, int rowstep, float* row);
