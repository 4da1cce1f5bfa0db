// Horizontal positions from distances along the ground, and back.
#include "forward/topoprofile.h"

#include <cmath>

void surftohoriz(int n, const float* s, const float* z, float* x) {
  if (n <= 0) return;
  float sprev = s[0];  // s[i - 1] as given, kept because x may overwrite s
  x[0] = s[0];
  for (int i = 1; i < n; ++i) {
    const float si = s[i];
    const float ds = si - sprev, dz = z[i] - z[i - 1];
    const float h2 = ds * ds - dz * dz;
    x[i] = x[i - 1] + (h2 > 0.0f ? std::sqrt(h2) : ds);
    sprev = si;
  }
}

void horiztosurf(int n, const float* x, const float* z, float* d) {
  if (n <= 0) return;
  d[0] = 0.0f;
  for (int i = 1; i < n; ++i) {
    const float dx = x[i] - x[i - 1], dz = z[i] - z[i - 1];
    d[i] = d[i - 1] + std::sqrt(dx * dx + dz * dz);
  }
}
