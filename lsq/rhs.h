// Right-hand side g = J^T r of the Gauss-Newton normal equations.
#pragma once

#include <cstdint>

// Forms rhs (n float64) from the residual (mdata float32, observed minus
// calculated; not changed) and the Jacobian (n x mdata float32, parameter-major).
// robust 1: each residual is first reweighted by w = 1 / sqrt(cutoff^2 + r^2),
// and w is stored into weights (mdata float32; not written otherwise). A datum
// whose residual and cutoff are both 0 gets the weight 1 and a reweighted
// residual of 0.
//
// jacobian null: the JacobianFile at jacobianpath is streamed in blocks of rows
// that take about three quarters of freebytes (at least 32 rows, at most n).
// Every product is summed in extended precision and stored as float64.
//
// Results: 0 rhs complete; 1 the JacobianFile cannot be opened (rhs unchanged),
// is shorter than n x mdata values (rhs partly written), or a work buffer cannot
// be had (rhs unchanged). Each failure shows its message after a beep; the
// call ends with "Calculation of RHS vector completed." in every case. There is
// no stop check: the computation cannot be interrupted.
int calrhs(float* weights, float cutoff, int robust, const char* jacobianpath, int n, int mdata,
           const float* jacobian, const float* residual, double* rhs, int64_t freebytes);

// Rows per block of the streamed right-hand side for the free memory given:
// ((3 x (freebytes div 4)) div 4) div mdata - 1, then at most n, then at least 32.
int64_t rhsblockrows(int64_t freebytes, int mdata, int n);
