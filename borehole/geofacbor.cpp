// Geometric factors of buried electrodes by the method of images, in single
// precision.
#include "borehole/geofacbor.h"

#include <cmath>

namespace {

// 1/r + 1/r' of a current and a potential electrode; r' the distance to the
// image of one of them in the surface, when both lie below it.
float pairterm(float xa, float za, float xb, float zb) {
  const float dx = xa - xb, dz = za - zb, sz = za + zb;
  const float r = std::sqrt(dx * dx + dz * dz);
  const float rimage = za > 0.0f && zb > 0.0f ? std::sqrt(dx * dx + sz * sz) : r;
  return 1.0f / r + 1.0f / rimage;
}

}  // namespace

int geofacbor(float* g, const float* xc1, const float* zc1, const float* xc2, const float* zc2, const float* xp1,
              const float* zp1, const float* xp2, const float* zp2, const int* nelec, int mdata, int invvariable) {
  int vanishing = 0;
  for (int d = 0; d < mdata; ++d) {
    float t = pairterm(xc1[d], zc1[d], xp1[d], zp1[d]);
    if (nelec[d] == 3) {
      t -= pairterm(xc1[d], zc1[d], xp2[d], zp2[d]);
    } else if (nelec[d] != 2) {
      t = t - pairterm(xc1[d], zc1[d], xp2[d], zp2[d]) - pairterm(xc2[d], zc2[d], xp1[d], zp1[d]) +
          pairterm(xc2[d], zc2[d], xp2[d], zp2[d]);
    }
    if (std::fabs(t) < 1e-6f && invvariable == 0) vanishing = 1;
    g[d] = t / (4.0f * 3.1415927f);
  }
  return vanishing;
}
