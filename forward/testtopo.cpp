// The built-in test topography and its Schwarz-Christoffel set-up with the layer boundaries mapped under every point.
#include "forward/testtopo.h"

#include <cmath>
#include <vector>

#include "data/numeric.h"
#include "forward/scmap.h"

// Generates a sample ground profile with its layer depths, and computes where flat layer
// boundaries land under an uneven surface. settoposc fits the map to elevations taken about their
// mean, sends each point to the transformed plane, derives one scale from the spread of the
// results, then maps the scaled depths back. Each step needs the results of the one before.
void testtopo(TestTopography& t) {
  t.unitspac = 1.0f;
  t.x.resize(kTestTopoPoints);
  t.z.resize(kTestTopoPoints);
  for (int i = 0; i < kTestTopoPoints; ++i) {
    const float x = static_cast<float>(i);
    const float hill = 3.0f * std::exp(-((x - 40.0f) / 8.0f) * ((x - 40.0f) / 8.0f));
    const float hollow = 1.5f * std::exp(-((x - 14.0f) / 5.0f) * ((x - 14.0f) / 5.0f));
    t.x[static_cast<size_t>(i)] = x;
    t.z[static_cast<size_t>(i)] = 100.0f + hill - hollow;
  }
  t.nlayers = 10;
  t.zd.assign(static_cast<size_t>(t.nlayers) + 1, 0.0f);
  // Each layer is 15% thicker than the one above, so the boundaries run 0, 0.5, 1.075, 1.73625 and
  // so on.
  float thickness = 0.5f;
  for (int k = 1; k <= t.nlayers; ++k) {
    t.zd[static_cast<size_t>(k)] = t.zd[static_cast<size_t>(k - 1)] + thickness;
    thickness *= 1.15f;
  }
}

int settoposc(ScSetup& out, int ntopo, float* x, float* z, int nlayers, const float* zd, float* zg) {
  if (ntopo < 3 || nlayers < 0) return 0;
  const size_t n = static_cast<size_t>(ntopo);
  // Any failure after this point leaves x and z reversed, so a caller must restore their order
  // before trying again.
  reversef(ntopo, x);
  reversef(ntopo, z);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += z[i];
  const float avg = static_cast<float>(sum / static_cast<double>(ntopo));
  std::vector<float> wy(n), pre(n), ang(n), u(n);
  std::vector<double> sidelen(n - 1);
  for (size_t i = 0; i < n; ++i) wy[i] = z[i] - avg;
  float ax = 0, ay = 0;
  if (fitsc(x, wy.data(), pre.data(), ang.data(), ax, ay, ntopo, sidelen.data()) != 0) return 0;
  for (size_t i = 0; i < n; ++i) {
    u[i] = mapsc(x[i], pre.data(), x, wy.data(), ang.data(), ax, ay, ntopo);
    if (u[i] == kMapscOutside || !std::isfinite(u[i])) return 0;
    // Last point first, the transformed positions increase.
    if (i > 0 && !(u[i] > u[i - 1])) return 0;
  }
  const float length = u[n - 1] - u[0];
  // The strict increase checked above keeps length positive. With 67 points and a length of 33,
  // sfac is 2 and a depth of 1 enters the plane as 0.5.
  const float sfac = static_cast<float>(ntopo - 1) / length;
  const size_t per = static_cast<size_t>(nlayers) + 1;
  for (size_t p = 0; p < n; ++p) {
    const size_t i = n - 1 - p;  // the point p of the first-point-first order
    for (size_t j = 0; j < per; ++j) {
      float elevation = 0;
      invsc(u[i], zd[j] / sfac, pre.data(), x, wy.data(), ang.data(), ax, ay, ntopo, elevation);
      // Adding avg undoes the shift made before the fit. With 10 layers, point 2 and boundary 3 go
      // to index 2 * 11 + 3 = 25.
      zg[p * per + j] = elevation + avg;
    }
  }
  out.avgelevation = avg;
  out.sfac = sfac;
  return 1;
}
