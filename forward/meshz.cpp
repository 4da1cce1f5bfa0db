// Node depths of the distorted mesh under topography, and the depth interpolation of the shift tables.
#include <cassert>
#include <cmath>
#include <vector>

#include "data/numeric.h"
#include "forward/fwdmesh.h"

float interplin(int m, const float* t, int j, float x, const float* values) {
  const float* v = values + static_cast<size_t>(j) * (m + 1);
  if (x <= t[0]) return v[0];
  if (x >= t[m]) return v[m];
  int i = 0;
  while (i < m - 1 && x > t[i + 1]) ++i;
  const float f = (x - t[i]) / (t[i + 1] - t[i]);
  return v[i] + f * (v[i + 1] - v[i]);
}

float setmeshz(int tcal, int iss, int nlayers, int nodex, int nodez, int ne, int nodesper, float unitspac,
               float* nodedepth, const float* rowsp, const float* elev, float* work, float* shift, const float* zd,
               float topodamp) {
  const int n = nodez, N = nodesper, L = nlayers;
  assert(nodex == N * (iss - 1) + 2 * ne - 1 && "setmeshz: nodex does not match iss, nodesper and ne");
  // Undistorted depths of column 1; every column starts as a copy.
  std::vector<float> depth(static_cast<size_t>(n));
  depth[0] = 0.0f;
  for (int r = 1; r < n; ++r) depth[r] = depth[r - 1] + rowsp[r - 1];
  const float F = depth[n - 1];

  // Electrode elevations in unit spacings, first electrode first.
  for (int i = 0; i < iss; ++i) work[i] = elev[i] / unitspac;
  reversef(iss, work);
  float emax = work[0], emin = work[0];
  for (int i = 1; i < iss; ++i) {
    emax = std::fmax(emax, work[i]);
    emin = std::fmin(emin, work[i]);
  }

  float ext = 0.0f;
  bool flat = false;  // no distortion at all
  if (tcal == 2) {
    for (int i = 0; i < iss; ++i)
      if (ext > work[i]) ext = std::fabs(work[i]);
  } else {
    ext = std::fabs(emax - emin);
    if (tcal == 4) {
      // The shift decays over the depth e + emax - e_i; equal elevations have
      // no decay length, and the mesh stays undistorted.
      flat = ext == 0.0f;
      for (int i = 0; i < iss; ++i)
        for (int j = 0; j <= L; ++j)
          shift[static_cast<size_t>(i) * (L + 1) + j] =
              flat ? 0.0f : work[i] * std::exp(-topodamp * zd[j] / (ext + emax - work[i]));
    }
  }

  // Displacement of electrode i (0-based) at undistorted depth z.
  auto disp = [&](int i, float z) -> float {
    if (flat) return 0.0f;
    if (tcal == 2) return work[i];
    return interplin(L, zd, i, z, shift);
  };
  auto column = [&](int c, int i1, int i2, int k) {  // blend k / N of the way from electrode i1 to i2
    float* col = nodedepth + static_cast<size_t>(c - 1) * n;
    for (int r = 0; r < n - 1; ++r) {
      const float d = k == 0 ? disp(i1, depth[r])
                             : (static_cast<float>(N - k) * disp(i1, depth[r]) + static_cast<float>(k) * disp(i2, depth[r])) /
                                   static_cast<float>(N);
      col[r] = depth[r] - d;
    }
    col[n - 1] = F + ext;
  };
  int c = 1;
  for (; c <= ne - 1; ++c) column(c, 0, 0, 0);
  for (int i = 0; i < iss - 1; ++i)
    for (int k = 0; k < N; ++k, ++c) column(c, i, i + 1, k);
  for (; c <= nodex; ++c) column(c, iss - 1, iss - 1, 0);
  return ext;
}
