// Removal of the overall trend of the topography: the fit of the mean, a
// least-squares line or the line through the end points, and the shift and
// rotation that make the trend line horizontal.
#include <cassert>
#include <cmath>

#include "forward/topoprep.h"

float fittrend(const float* x, const float* z, int n, float& slope, int type) {
  assert(n >= 2 && "fittrend: a trend needs two points");
  if (type == kTrendMean || type == kTrendLine) {
    double xm = 0.0, zm = 0.0, sxz = 0.0, sxx = 0.0;
    for (int i = 0; i < n; ++i) {
      xm += static_cast<double>(x[i]) / n;
      zm += static_cast<double>(z[i]) / n;
      sxz += static_cast<double>(x[i]) * z[i];
      sxx += static_cast<double>(x[i]) * x[i];
    }
    if (type == kTrendMean) {
      slope = 0.0f;
      return static_cast<float>(zm);
    }
    const double s = (sxz - n * xm * zm) / (sxx - n * xm * xm);
    slope = static_cast<float>(s);
    return static_cast<float>(zm - s * xm);
  }
  const float s = (z[n - 1] - z[0]) / (x[n - 1] - x[0]);
  slope = s;
  return z[0] - s * x[0];
}

float remtrend(int mode, float& X, float& Z, float& theta, float b, float* x, float* z, int n, float s, int type) {
  if (mode == 0) {
    int k = 0;  // the point of smallest x, the first on ties
    for (int i = 1; i < n; ++i)
      if (x[i] < x[k]) k = i;
    const float x0 = x[k], z0 = z[k];
    if (type != kTrendMean && type != kTrendLine) {
      X = x0;
      Z = z0;
    } else if (s != 0.0f) {
      // Foot of the perpendicular from (x0, z0) to the trend line.
      X = (x0 + s * z0 - s * b) / (1.0f + s * s);
      Z = b + s * X;
    } else {
      X = x0;
      Z = b;
    }
    theta = s != 0.0f ? std::atan(s) : 0.0f;
  }
  for (int i = 0; i < n; ++i) {
    x[i] -= X;
    z[i] -= Z;
  }
  if (s != 0.0f) {
    const float c = std::cos(theta), sn = std::sin(theta);
    for (int i = 0; i < n; ++i) {
      const float xi = x[i], zi = z[i];
      x[i] = xi * c + zi * sn;
      z[i] = -xi * sn + zi * c;
    }
  }
  return theta;
}
