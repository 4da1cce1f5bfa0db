// setgroups: the group of every model block, the number of sharp boundaries above its centre.
#include <cstdio>

#include "data/numeric.h"
#include "data/pseudodepth.h"
#include "data/tracelog.h"
#include "forward/setmodel.h"

namespace {


}  // namespace

// Only the first nbounds - 1 boundaries are tested, which is why setgroups gives group 0
// throughout when nbounds <= 1.
int groupofpoint(float x, float z, int nbounds, const int* npts, const float* bx, const float* bz) {
  int groups = 0;
  int first = 0;  // first point of the boundary in the point arrays
  // first advances in the loop header, so a continue below still steps over this boundary's
  // points.
  for (int b = 0; b < nbounds - 1; first += npts[b], ++b) {
    if (x < 0.0f) continue;
    const int n = npts[b];
    int j = -1;
    // The search for the first point at or beyond x relies on bx ascending within a boundary.
    for (int i = 0; i < n; ++i)
      if (bx[first + i] >= x) {
        j = i;
        break;
      }
    if (j < 0) continue;  // the point lies beyond the boundary's last point
    const float x1 = bx[first + j], z1 = bz[first + j];
    float depth = z1;
    // Left of the first point its depth holds unchanged; between (2, 1) and (4, 3), x = 3 gives
    // depth 2, so z = 2.5 counts and z = 2 does not.
    if (j > 0 && bx[first + j - 1] != x1) {
      const float x0 = bx[first + j - 1], z0 = bz[first + j - 1];
      depth = z0 + (z1 - z0) * (x - x0) / (x1 - x0);
    }
    if (depth < z) ++groups;
  }
  return groups;
}

void setgroups(const ModelGeometry& g, int iss, int earray, const float* xelec, int nbounds, const int* npts,
               const float* bx, const float* bz, int* group) {
  tracelogf(traceflag, "setgroups earray %d\n", earray);
  if (nbounds <= 1) {
    for (int i = 0; i < g.nblocks; ++i) group[i] = 0;
    return;
  }
  if (earray == 11) tracelog("setgroups 11.1\n", traceflag);
  int m = 0;
  for (int i = 1; i <= g.nlayers; ++i) {
    const float z = (g.zd[i - 1] + g.zd[i]) / 2.0f;
    if (earray == 11) tracelogf(traceflag, "setgroups layer %d\n", i);
    // m runs on across layers, so group is ordered layer by layer from the top, left to right
    // within each.
    for (int k = 1; k <= g.nblay[i - 1]; ++k, ++m) {
      float x;
      if (earray == 11) {
        tracelogf(traceflag, "calblock 1 %d\n", k);
        const float left = xelecposm(g.xblockf.data(), k, i, g.stride, xelec, iss);
        tracelogf(traceflag, "calblock 2 %d\n", k);
        const float right = xelecposm(g.xblockf.data(), k + 1, i, g.stride, xelec, iss);
        x = (left + right) / 2.0f;
      } else {
        // The open edges end at the first electrode and at iss - 2.
        int left = g.xblock[cmidx(k, i, g.stride)] - 1;
        int right = g.xblock[cmidx(k + 1, i, g.stride)] - 1;
        if (left < 0) left = 0;
        if (right > iss - 1) right = iss - 2;
        // The cast comes before the division to keep half steps: xblock edges 3 and 6 become 2 and
        // 5, centre 3.5.
        x = static_cast<float>(left + right) / 2.0f;
      }
      group[m] = groupofpoint(x, z, nbounds, npts, bx, bz);
      if (earray == 11) tracelogf(traceflag, "groupno %d\n", group[m]);
    }
  }
  if (earray == 11) tracelog("setgroups 11.2\n", traceflag);
}
