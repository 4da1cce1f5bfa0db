// Inverse wavenumber transforms of complex potentials: pairs of the line and remote entries.
#include "sip/potinvksip.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "forward/wavenumber.h"

namespace {

constexpr float kInvPi = 0.31830987f;    // 1/pi in single precision
constexpr float kPairCut = 1.0e-10f;     // smallest value kept, relative to the second
constexpr int kMaxWaves = 64;            // wavenumbers a series may have

// The nk values of one series (stride apart) into v, negated when the first
// is negative; returns the sign (-1 or 1).
float gather(const float* first, int stride, int nk, float* v) {
  for (int w = 0; w < nk; ++w) v[w] = first[static_cast<size_t>(w) * stride];
  if (!(v[0] < 0.0f)) return 1.0f;
  for (int w = 0; w < nk; ++w) v[w] = -v[w];
  return -1.0f;
}

// Pair potential of one series.
float pairvalue(const float* first, int stride, int nk, const float* k) {
  std::array<float, kMaxWaves> v{};
  const float sign = gather(first, stride, nk, v.data());
  // The leading values that are positive and not negligible against the
  // second value.
  int count = 0;
  while (count < nk && v[count] > 0.0f && (nk < 2 || v[count] / v[1] > kPairCut)) ++count;
  return sign * splinelogk(k, v.data(), count, 4) * kInvPi;
}

// Remote value of one series. The piecewise model takes the values below the
// first wavenumber as v1 - scale ln(k / k1); scale is 1 for the real part.
float remotevalue(const float* first, int stride, int nk, const float* k, float rho, float y, float scale) {
  std::array<float, kMaxWaves> v{};
  const float sign = gather(first, stride, nk, v.data());
  bool allzero = true;
  for (int w = 0; w < nk; ++w) allzero = allzero && v[w] == 0.0f;
  if (allzero) return 0.0f;
  if (scale != 1.0f)
    for (int w = 0; w < nk; ++w) v[w] /= scale;
  float out = y;  // potinvkpt writes its result over the offset
  potinvkpt(&rho, v.data(), &out, 1, nk, k, 4, 1);
  return sign * scale * out;
}

}  // namespace

void potpairsip(const float* pre, const float* pim, float* vre, float* vim, int nel, int nk, const float* k,
                int stride) {
  assert(nk >= 1 && nk <= kMaxWaves && "potpairsip: wavenumber count out of range");
  int p = 0;
  for (int i = 1; i <= nel - 1; ++i) {
    for (int j = i + 1; j <= nel; ++j, ++p) {
      const size_t ij = static_cast<size_t>(i - 1) + static_cast<size_t>(nel) * (j - 1);
      const size_t ji = static_cast<size_t>(j - 1) + static_cast<size_t>(nel) * (i - 1);
      vre[ij] = vre[ji] = pairvalue(pre + p, stride, nk, k);
      vim[ij] = vim[ji] = pairvalue(pim + p, stride, nk, k);
    }
  }
}

void potinvksip(const float* rho, const float* rre, const float* rim, float* outre, float* outim, const float* y,
                int nent, int nk, const float* k, int stride) {
  assert(nk >= 1 && nk <= kMaxWaves && "potinvksip: wavenumber count out of range");
  for (int e = 0; e < nent; ++e) {
    outre[e] = remotevalue(rre + e, stride, nk, k, rho[e], y[e], 1.0f);
    // The imaginary part's logarithmic piece below the first wavenumber in
    // proportion to its first value against the real part's: an imaginary
    // series proportional to the real one transforms in that proportion.
    const float f = std::fabs(rre[e]), g = std::fabs(rim[e]);
    const float scale = f > 0.0f && g > 0.0f && std::isfinite(g / f) ? g / f : 1.0f;
    outim[e] = remotevalue(rim + e, stride, nk, k, rho[e], y[e], scale);
  }
}
