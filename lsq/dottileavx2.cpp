// The tile kernel built for AVX2 with FMA (compiled with -mavx2 -mfma): the 8
// lanes of a sum in two registers, two left rows at a time.
#if defined(__x86_64__)
#include <immintrin.h>

#include "lsq/dottilebody.h"

namespace {

// Keeps each 8-lane value as two halves, a for lanes 0 to 3 and b for lanes 4 to 7, and applies
// each operation to both so that tilerows sees one vector.
struct Avx2Lanes {
  struct V {
    __m256d a, b;
  };
  static V zero() { return {_mm256_setzero_pd(), _mm256_setzero_pd()}; }
  static V frompanel(const float* p) {
    const __m256 f = _mm256_loadu_ps(p);
    return {_mm256_cvtps_pd(_mm256_castps256_ps128(f)), _mm256_cvtps_pd(_mm256_extractf128_ps(f, 1))};
  }
  static V broadcast(float x) {
    const __m256d v = _mm256_set1_pd(static_cast<double>(x));
    return {v, v};
  }
  // The product is rounded here, before tilerows adds it; fusing the two would change the result
  // bits.
  static V mul(V x, V y) { return {_mm256_mul_pd(x.a, y.a), _mm256_mul_pd(x.b, y.b)}; }
  static V add(V x, V y) { return {_mm256_add_pd(x.a, y.a), _mm256_add_pd(x.b, y.b)}; }
  static V sub(V x, V y) { return {_mm256_sub_pd(x.a, y.a), _mm256_sub_pd(x.b, y.b)}; }
  static V addalt(V x, V y) {
    const __m256d one = _mm256_set1_pd(1.0);
    return {_mm256_fmadd_pd(y.a, one, x.a), _mm256_fmadd_pd(y.b, one, x.b)};
  }
  // fnmadd forms -(y * 1) + x, so x = 5 and y = 3 give 2.
  static V subalt(V x, V y) {
    const __m256d one = _mm256_set1_pd(1.0);
    return {_mm256_fnmadd_pd(y.a, one, x.a), _mm256_fnmadd_pd(y.b, one, x.b)};
  }
  static void store(double* to, V v) {
    _mm256_storeu_pd(to, v.a);
    _mm256_storeu_pd(to + 4, v.b);
  }
};

}  // namespace

void dottileavx2(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile) {
  // The hi and lo sums of two rows take 2 x 2 x 2 = 8 of the 16 registers; nleft 3 runs as 2 rows,
  // then 1.
  tilegroups<Avx2Lanes, 2>(m, left, ld, nleft, panel, tile);
}
#endif
