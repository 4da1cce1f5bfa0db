// The tile kernel built for AVX-512 (compiled with -mavx512f -mfma): the 8
// lanes of a sum in one register, four left rows at a time.
#if defined(__x86_64__)
#include <immintrin.h>

#include "lsq/dottilebody.h"

namespace {

struct Avx512Lanes {
  using V = __m512d;
  static V zero() { return _mm512_setzero_pd(); }
  // The masked form with every lane set: the plain form's undefined source
  // draws a false uninitialised-use warning.
  static V frompanel(const float* p) { return _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p)); }
  static V broadcast(float x) { return _mm512_set1_pd(static_cast<double>(x)); }
  static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V add(V a, V b) { return _mm512_add_pd(a, b); }
  static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V addalt(V a, V b) { return _mm512_fmadd_pd(b, _mm512_set1_pd(1.0), a); }
  static V subalt(V a, V b) { return _mm512_fnmadd_pd(b, _mm512_set1_pd(1.0), a); }
  static void store(double* to, V v) { _mm512_storeu_pd(to, v); }
};

}  // namespace

void dottileavx512(int64_t m, const float* left, int64_t ld, int nleft, const float* panel, double* tile) {
  tilegroups<Avx512Lanes, 4>(m, left, ld, nleft, panel, tile);
}
#endif
