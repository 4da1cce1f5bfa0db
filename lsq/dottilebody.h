// The body of the tile kernel, compiled into each instruction set's file with
// that file's lane type. Everything here has internal linkage: a file built
// for AVX-512 must not lend a copy of anything to code built for less.
//
// A lane type T gives 8 float64 lanes (T::V) and their operations; addalt and
// subalt give the same roundings as add and sub (an FMA with a factor of 1
// where the processor has one, so that the adds spread over both kinds of
// floating-point unit). Every lane carries out exactly the operations of
// dotfloatsdd in the same order: every build gives the same bits.
#pragma once

#include <cstdint>

#include "lsq/dottile.h"

namespace {

// NR left rows (at left + r ld) against the packed panel.
template <class T, int NR>
inline void tilerows(int64_t m, const float* left, int64_t ld, const float* panel, double* tile) {
  // The row loops are unrolled so that the accumulators stay in registers.
  typename T::V hi[NR], lo[NR];
#pragma GCC unroll 4
  for (int r = 0; r < NR; ++r) hi[r] = lo[r] = T::zero();
  for (int64_t l = 0; l < m; ++l) {
    const typename T::V b = T::frompanel(panel + l * kDotCols);
#pragma GCC unroll 4
    for (int r = 0; r < NR; ++r) {
      const typename T::V p = T::mul(b, T::broadcast(left[r * ld + l]));
      const typename T::V s = T::add(hi[r], p);
      const typename T::V z = T::sub(s, hi[r]);
      const typename T::V e = T::add(T::subalt(hi[r], T::sub(s, z)), T::subalt(p, z));
      lo[r] = T::addalt(lo[r], e);
      hi[r] = s;
    }
  }
  for (int r = 0; r < NR; ++r) {
    double h[kDotCols], q[kDotCols];
    T::store(h, hi[r]);
    T::store(q, lo[r]);
    for (int c = 0; c < kDotCols; ++c) tile[r * kDotCols + c] = __builtin_isfinite(h[c]) ? h[c] + q[c] : h[c];
  }
}

// The rows of a tile in groups of at most G rows (as many accumulators as
// the registers hold).
template <class T, int G>
inline void tilegroups(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile) {
  for (int r = 0; r < nleft; r += G) {
    const float* rows = left + r * ld;
    double* out = tile + r * kDotCols;
    const int count = nleft - r < G ? nleft - r : G;
    if (count == 1) tilerows<T, 1>(m, rows, ld, panel, out);
    if constexpr (G >= 2) if (count == 2) tilerows<T, 2>(m, rows, ld, panel, out);
    if constexpr (G >= 3) if (count == 3) tilerows<T, 3>(m, rows, ld, panel, out);
    if constexpr (G >= 4) if (count == 4) tilerows<T, 4>(m, rows, ld, panel, out);
  }
}

}  // namespace
