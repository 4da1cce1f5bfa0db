// The damped solve of a spectral-IP iteration: damping and roughness added to
// the packed normal equations and a Cholesky solve in double precision.
#pragma once

#include "platform/window.h"

// Adds to A (packed upper triangle by rows, n(n + 1)/2 float64) and to a copy
// of b the damping of the settings marqlev and boredamp and the filter (upper
// form) with the filter weights v, scales s and damping weights w, and with
// filtertype 1 the roughness of ln g - q (q the reference model as
// logarithms) in the right-hand side; lambda is first halved by the damping
// mode (0 or 2), the filter type and whether the model g has a jump. Then
// factorises A in place (cholasm under the setting useasm) and writes the
// update dx. Progress "Solving least-squares equation %d/%d" every 32 rows
// above 256 parameters while hwnd is the foreground window. Raises the
// process priority under the setting priority. Results 0; 1 no memory; 2 not
// positive definite (dx unchanged).
int lsqchol(const float* v, const float* q, int mode, const float* s, const float* w, int n, float* dx,
            float lambda, const float* fval, const int* frow, const int* fcol, double* a, const double* b,
            int filtertype, const float* g, plat::Window hwnd);
