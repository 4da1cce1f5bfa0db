// Inverse wavenumber transforms of the complex potentials of the complex
// finite-element modelling: the electrode pairs of the line and the entries
// of the remote electrodes, each part (real, imaginary) on its own.
#pragma once

// Pair transform. For every pair i < j of the nel electrodes, each part of
// its nk transformed values (pair p, 0-based in the order (1,2), (1,3), ...,
// (1,nel), (2,3), ..., value of wavenumber w, 0-based, at p + stride w) is
// negated when its first value is negative, cut after the leading values that
// are positive and exceed 1e-10 times the second value, integrated with
// splinelogk and turned back (sign, 1/pi). The results go to both triangles of
// the nel x nel matrices vre and vim (column-major, (i, j) 1-based at
// (i - 1) + nel (j - 1)); the diagonals are not written.
//   k: size nk, 0-based, increasing wavenumbers
void potpairsip(const float* pre, const float* pim, float* vre, float* vim, int nel, int nk, const float* k,
                int stride);

// Remote transform. For every entry e (0-based, e < nent) of the remote
// values (value of wavenumber w, 0-based, at e + stride w), each part by the
// piecewise model of potinvkpt with the switching distance rho[e] and the
// transform distance y[e] (|y| <= 0.02: without the cosine), written to
// outre[e] and outim[e]. A part whose first value is negative is negated for
// the transform and the result negated back; a part whose values are all 0
// gives 0.
//   k: size nk, 0-based, increasing wavenumbers
void potinvksip(const float* rho, const float* rre, const float* rim, float* outre, float* outim, const float* y,
                int nent, int nk, const float* k, int stride);
