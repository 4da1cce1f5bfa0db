// The engine's numeric kernels: dot products summed in extended precision.
//
// Every sum runs over its elements in order, in long double without rounding
// between terms (a product of two float32 values is exact there), and is
// rounded to float64 once at the end. The kernels that share loads between
// several sums give exactly the numbers of the plain single-sum loop.
#pragma once

#include <cstddef>
#include <cstdint>

// Sum over l < m of a[l] x b[l].
double dotfloatsx(const float* a, const float* b, int64_t m);

// For t < count: out[t] = dot product over m elements of row with the row of m
// values that begins at rows + t x m. Rows are taken six at a time so that each
// load of row[l] serves six sums; the results equal dotfloatsx row by row.
void dotrowsasm(int64_t m, const float* row, const float* rows, double* out, int64_t count);

// Sum over l < n of a[l] x b[l] for float64 vectors, in extended precision.
double dotd(const double* a, const double* b, int64_t n);
