// The Jacobian and Hessian work files: whole matrices between memory and disk.
//
// JacobianFile ("gradarra.dat", "gradnew.dat" in the buffer folder): float32,
// little-endian, no header; parameter-major, n rows of mdata values, element
// (i, j) (1-based: parameter i, datum j) at value (i - 1) x mdata + (j - 1).
// The Jacobian in memory has the same layout.
//
// HessianFile ("hessarra.dat"): float64, no header, the symmetric n x n matrix
// of the normal equations packed by rows, n(n + 1)/2 values. Upper form (levels
// 1 to 4): row i holds columns i..n and begins with its diagonal. Lower form
// (level 5): row i holds columns 1..i and ends with its diagonal. The file does
// not say which form it holds; the storage level decides. The packed matrix in
// memory has the upper form.
//
// Results of the four routines: 0 the whole matrix moved; 1 fewer values moved
// than asked (message "Error in saving/reading ... %d/%d"); 2 the file cannot be
// created or opened (message "Error in creating/opening ..."). Messages go to
// the status line after a beep. A failed save leaves the file empty or partly
// written; a failed load leaves the array partly filled.
#pragma once

#include <cstdint>

#include "lsq/packed.h"

// Writes a x b float32 (the drivers pass mdata and n) from jacobian to path.
int savejacob(const char* path, const float* jacobian, int64_t a, int64_t b);
// Reads a x b float32 from path into jacobian, which holds at least that many.
int loadjacob(const char* path, float* jacobian, int64_t a, int64_t b);
// Writes the n(n + 1)/2 values of the packed matrix to path.
int savehess(const char* path, const double* matrix, int64_t n);
// Reads the n(n + 1)/2 values of the packed matrix from path.
int loadhess(const char* path, double* matrix, int64_t n);
