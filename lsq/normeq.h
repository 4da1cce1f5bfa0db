// Normal equations in memory: the packed matrix J^T J (or J^T W J) from a
// Jacobian held in memory, and the storage levels of the engine.
#pragma once

// Storage levels (lsqmethod), chosen by the driver from the memory budget
// before the normal equations of an iteration are formed:
//   1  Jacobian and packed matrix in memory: calnormeq (also saved to the
//      HessianFile), solved by lsqsolve;
//   2  Jacobian in memory without room for the matrix beside it: the matrix is
//      streamed to the HessianFile (or formed by calnormeq into a temporary
//      matrix where both fit after all) and read back for lsqsolve;
//   3  Jacobian only in the JacobianFile, normal equations out of core, matrix
//      read back for lsqsolve;
//   4  as 3, the matrix stays in the HessianFile for the out-of-core Cholesky;
//   5  as 4 with the lower-form HessianFile.
// With incomplete_solve above 1 no normal equations are formed at any level.
enum LsqMethod : int {
  kLsqInMemory = 1,
  kLsqJacobianInMemory = 2,
  kLsqDiskMatrixInMemory = 3,
  kLsqDiskCholesky = 4,
  kLsqDiskCholeskyLower = 5,
};

// Forms the packed upper triangle (by rows, n(n + 1)/2 float64) of J^T J, or of
// J^T W J when weighted is non-zero (W = diag(weights), mdata float32), from the
// parameter-major Jacobian (n x mdata float32), then saves it to hesspath.
// Every element is a sum over the data in order, in extended precision
// (double-double, lsq/kernels.h), stored as float64; the setting useasm chooses
// the tile kernel, which gives the same numbers as the plain loops. In the
// weighted form each w(j) J(k, j) is rounded to float32 first.
//
// The rows go in blocks ending before each multiple of 64, every block formed
// by all the worker threads; the matrix does not depend on their number.
// Before row i (1-based) is formed, when i is a multiple of 64, the progress line
// is shown and a stop request ends the call.
// Results: 0 formed and saved; 113 stopped (matrix incomplete, nothing saved);
// 1 the weighted copy or the threads' panel buffers cannot be had (message
// after a beep); 1 or 2 from savehess.
int calnormeq(const float* weights, int weighted, double* matrix, int n, const float* jacobian,
              int mdata, const char* hesspath);
