// Numeric and array helpers: sorts with a 1-based index permutation,
// applying and undoing permutations, rounding to the nearest integer,
// column-major table offsets, extremes, interval search, reversal and the
// check that a vector holds finite numbers.
//
// Permutations hold 1-based positions: after a sort, perm[i] (0-based i) is
// the position before the sort of the element that now stands at i.
#pragma once

#include <cstdint>

// Shell sort of a (n values) in place with gaps n/2, n/4, ..., 1; ascending
// when order is 1, descending when 0. Equal keys are exchanged by the sort,
// so their final order is the one this procedure gives. perm gets n entries.
void sortfidx(int order, float* a, int* perm, int n);
void sortiidx(int order, int* a, int* perm, int n);

// a[i] = old a[perm[i] - 1], through the scratch array of n entries.
void permint(int* a, int* scratch, const int* perm, int n);
void permfloat(float* a, float* scratch, const int* perm, int n);
// a[perm[i] - 1] = old a[i]: undoes permfloat with the same permutation.
void scatfloat(float* scratch, float* a, const int* perm, int n);

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3); values
// beyond the int range saturate, NaN gives 0.
int iround(float x);

// 0-based offset of element (i, j), both 1-based, of a column-major table
// with leading dimension ld.
inline int64_t cmidx(int i, int j, int ld) { return (int64_t{i} - 1) + int64_t{ld} * (int64_t{j} - 1); }

// Smallest value of a[0..n-1] (n >= 1); the largest goes to amax.
float rminmax(int n, const float* a, float& amax);

// 1-based index i of the first interval [t[i-1], t[i]] (either orientation,
// ends included) of the monotone table t (n entries) that holds x; -9999
// when x lies outside the table.
int findinterval(const float* t, int n, float x);

// Reverses a[0..n-1] in place.
void reversef(int n, float* a);

// True when every one of the n values is a finite number (no NaN, no
// infinity); allpositive also asks each to be above 0.
bool allfinite(const float* v, int64_t n);
bool allfinite(const double* v, int64_t n);
bool allpositive(const float* v, int64_t n);

// The difference of a measured value m from a calculated c that the misfits
// of the display windows are made of: ln(m / c) where both are above 0, 0
// where both are 0, otherwise 2 (m - c) / (|m| + |c|).
double logdifference(double m, double c);

// 100 sqrt(mean of logdifference(measured[i], calculated[i])^2) over n
// values: the RMS error in percent the display windows show. 0 for n < 1.
float logrmspercent(const float* measured, const float* calculated, int n);
