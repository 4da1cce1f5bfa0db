// Sine and cosine integrals in single precision, from Chebyshev series on
// |x| <= 4 and from the auxiliary functions f and g beyond.
#include <cmath>

#include "forward/wavenumber.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kHalfPiAux = 1.5707963f;  // the constant of f and g on |x| <= 4
constexpr float kEuler = 0.57721566f;

// Series on |x| <= 4, argument t = 2 (x/4)^2 - 1.
constexpr float kSiSeries[] = {2.7368708f,      -1.1106315f,     0.14176562f,    -0.010252653f,
                               0.00046494615f,  -1.4361731e-05f, 3.2093686e-07f, -5.425199e-09f,
                               7.1776286e-11f,  -7.6335493e-13f, 6.6679958e-15f};
constexpr float kCiSeries[] = {2.965961f,       -0.942972f,      0.086110346f,  -0.0047776084f,
                               0.00017529161f,  -4.5448728e-06f, 8.7515836e-08f, -1.29987e-09f,
                               1.5338975e-11f,  -1.4724256e-13f, 1.1721421e-15f};
// Series of the auxiliary functions on |x| > 4, argument t = 8/|x| - 1.
constexpr float kFSeries[] = {0.9657883f,       -0.043060839f,   -0.0073143709f,  0.0014705235f,
                              -9.8657685e-05f,  -2.2743203e-05f, 9.8240262e-06f,  -1.8973431e-06f,
                              1.0063436e-07f,   8.0819362e-08f,  -3.8976282e-08f, 1.0335651e-08f,
                              -1.4104344e-09f,  -2.5232078e-10f, 2.5699831e-10f,  -1.0597889e-10f,
                              2.8970031e-11f,   -4.1023144e-12f, -1.0437693e-12f, 1.0994184e-12f,
                              -5.2214239e-13f,  1.746992e-13f,   -3.8470014e-14f};
constexpr float kGSeries[] = {0.2280122f,       -0.026869727f,   -0.0035107157f,  0.0012398008f,
                              -0.00015672945f,  -1.0664142e-05f, 1.1170629e-05f,  -3.1754012e-06f,
                              4.4317474e-07f,   5.5108696e-08f,  -5.9243078e-08f, 2.2102574e-08f,
                              -5.0256825e-09f,  3.1519168e-10f,  3.6306991e-10f,  -2.2974764e-10f,
                              8.5530312e-11f,   -2.1183067e-11f, 1.7133662e-12f,  1.7238877e-12f,
                              -1.2930282e-12f,  5.7472337e-13f,  -1.8415468e-13f, 3.5937257e-14f};

// Clenshaw sum of the Chebyshev series c[0..n] at t (c[0] counted in full).
template <int N>
float chebsum(const float (&c)[N], float t) {
  float b1 = 0.0f;
  float b2 = 0.0f;
  for (int i = N - 1; i >= 1; --i) {
    float b0 = c[i] + 2.0f * t * b1 - b2;
    b2 = b1;
    b1 = b0;
  }
  return c[0] + t * b1 - b2;
}

// f and g for |x| > 4 straight from their series.
float auxf_far(float x) { return chebsum(kFSeries, 8.0f / std::fabs(x) - 1.0f) / x; }
float auxg_far(float x) { return 4.0f * chebsum(kGSeries, 8.0f / std::fabs(x) - 1.0f) / (x * x); }

}  // namespace

float sici(float x, float* ci) {
  float ax = std::fabs(x);
  if (ax <= 4.0f) {
    float q = x * 0.25f;
    float q2 = q * q;
    float t = 2.0f * q2 - 1.0f;
    *ci = std::log(ax) + kEuler - q2 * chebsum(kCiSeries, t);
    return q * chebsum(kSiSeries, t);
  }
  float f = auxf_far(x);
  float g = auxg_far(x);
  float c = std::cos(x);
  float s = std::sin(x);
  *ci = f * s - g * c;
  float sign = x < 0.0f ? -1.0f : 1.0f;
  return sign * kHalfPi - f * c - g * s;
}

float sicif(float x) {
  if (std::fabs(x) > 4.0f) return auxf_far(x);
  float ci = 0.0f;
  float si = sici(x, &ci);
  return std::sin(x) * ci - std::cos(x) * (si - kHalfPiAux);
}

float sicig(float x) {
  if (std::fabs(x) > 4.0f) return auxg_far(x);
  float ci = 0.0f;
  float si = sici(x, &ci);
  return -std::cos(x) * ci - std::sin(x) * (si - kHalfPiAux);
}
