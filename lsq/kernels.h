// The engine's numeric kernels: dot products summed beyond float64 precision.
//
// Two forms of extended sum. Both run over the elements in order and round
// to float64 once at the end; a product of two float32 values is exact in
// either.
//   long double (dotfloatsx, dotd): the x87 64-bit-mantissa accumulator.
//   double-double (dotfloatsdd and the tile kernel of the normal equations):
//     the running sum is an unevaluated pair hi + lo of float64 values; every
//     term is added to hi without loss (the rounding error of hi + p is
//     recovered exactly and added to lo). Its error is at most about
//     m^2 2^-106 times the sum of |terms| against about m 2^-64 for long
//     double, and it runs in vector registers, several sums side by side.
// The tile kernel computes, lane by lane, exactly the operations of
// dotfloatsdd, so both give the same bits for every element.
//
// Sections: 1 long double sums, 2 double-double sums, 3 tiles and blocks of
// the normal equations.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "lsq/dottile.h"

// ---- 1. long double sums ---------------------------------------------------------------
// Sum over l < m of a[l] x b[l].
double dotfloatsx(const float* a, const float* b, int64_t m);

// Sum over l < n of a[l] x b[l] for float64 vectors, in extended precision.
double dotd(const double* a, const double* b, int64_t n);

// ---- 2. double-double sums ---------------------------------------------------------------
// Sum over l < m of a[l] x b[l] in double-double, rounded to float64. An
// infinite partial sum stays infinite (the error term is dropped).
double dotfloatsdd(const float* a, const float* b, int64_t m);

// ---- 3. tiles and blocks of the normal equations -------------------------------------------
// Packs count (1 .. kDotCols) rows of m values, ld apart, into panel (size
// kDotCols x m floats): value l of row c at panel[l kDotCols + c]; the lanes
// of missing rows are 0. The tile kernel itself is lsq/dottile.h.
void dotpack(int64_t m, const float* rows, int64_t ld, int count, float* panel);

// Which products of a block a caller wants, left row r with right row t
// (0-based within the block).
enum class DotShape {
  all,
  upper,  // t >= r + diag
  lower,  // t <= r + diag
};

// The products of nleft left rows with nright right rows, both m float32
// values per row, m apart. The right rows are taken kDotCols at a time
// (panels), so that the work splits by panel.
struct DotBlock {
  int64_t m = 0;
  const float* left = nullptr;
  int64_t nleft = 0;
  const float* right = nullptr;
  int64_t nright = 0;
  DotShape shape = DotShape::all;
  int64_t diag = 0;

  int64_t panels() const { return (nright + kDotCols - 1) / kDotCols; }
  // Right rows up to the end of panel q.
  int64_t panelend(int64_t q) const { return std::min(nright, (q + 1) * kDotCols); }
  bool wanted(int64_t r, int64_t t) const {
    return shape == DotShape::all || (shape == DotShape::upper ? t >= r + diag : t <= r + diag);
  }
};

// Forms the wanted products of right panel q (right rows q kDotCols onwards)
// with every left row and hands each to store(r, t, value); pack is the
// calling thread's panel buffer (kDotCols x m floats).
template <class Store>
void dotpanel(const DotBlock& b, int64_t q, float* pack, Store&& store) {
  const int64_t t0 = q * kDotCols;
  const int count = static_cast<int>(std::min<int64_t>(kDotCols, b.nright - t0));
  int64_t rfirst = 0, rlast = b.nleft - 1;
  if (b.shape == DotShape::upper) rlast = std::min(rlast, t0 + count - 1 - b.diag);
  if (b.shape == DotShape::lower) rfirst = std::max<int64_t>(rfirst, t0 - b.diag);
  if (count <= 0 || rfirst > rlast) return;
  dotpack(b.m, b.right + t0 * b.m, b.m, count, pack);
  double tile[kDotRows * kDotCols];
  for (int64_t r0 = rfirst; r0 <= rlast; r0 += kDotRows) {
    const int rows = static_cast<int>(std::min<int64_t>(kDotRows, rlast - r0 + 1));
    dottile(b.m, b.left + r0 * b.m, b.m, rows, pack, tile);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < count; ++c)
        if (b.wanted(r0 + r, t0 + c)) store(r0 + r, t0 + c, tile[r * kDotCols + c]);
  }
}
