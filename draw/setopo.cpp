// Topography set-up of the sections and of the topography modelling: horizontal positions of the topography points and the electrodes of the line, with their elevations and water resistivities.
#include <algorithm>

#include "data/tracelog.h"
#include "draw/draw.h"
#include "forward/topoprep.h"
#include "forward/topoprofile.h"

void topoplace(float p, int n, const float* d, const float* x, const float* z, const float* w, float* px, float* pz,
               float* pw) {
  *pw = 0.0f;
  if (p <= d[0]) {
    if (w) *pw = w[0];
    *pz = z[0];
    *px = x[0] + (p - d[0]) * (x[1] - x[0]) / (d[1] - d[0]);
    return;
  }
  if (p >= d[n - 1]) {
    if (w) *pw = w[n - 1];
    *pz = z[n - 1];
    *px = x[n - 1] + (p - d[n - 1]) * (x[n - 2] - x[n - 1]) / (d[n - 2] - d[n - 1]);
    return;
  }
  int j = 0;
  while (j < n - 2 && !(d[j] <= p && p <= d[j + 1])) ++j;
  const float f = (p - d[j]) / (d[j + 1] - d[j]);
  if (w) *pw = w[j] + f * (w[j + 1] - w[j]);
  *pz = z[j] + f * (z[j + 1] - z[j]);
  *px = x[j] + f * (x[j + 1] - x[j]);
}

void topoplacement(int tflag, int wkflag, int n, const float* xtopo, const float* ztopo, float* d) {
  if (tflag == 2) std::copy(xtopo, xtopo + n, d);
  else if (wkflag == 3) horiztosurf(n, xtopo, ztopo, d);
  else std::copy(xtopo, xtopo + n, d);
}

int setopo(int wkflag, const float* wdres, float unitspac, int xtelec1, int firstelec, int iss, int ntopo, int tflag,
           const float* xtopo, const float* ztopo, ModelTopo& mt) {
  if (ntopo < 2 || iss < 0 || xtelec1 < 1 || xtelec1 > ntopo || std::max(ntopo, iss) > mt.capacity()) return -1;
  tracelogf(traceflag, "setopo tflag %d  ntopo %d  iss %d  wkflag %d  xtelec1 %d\n i  xtopo  ztopo\n", tflag, ntopo,
            iss, wkflag, xtelec1);

  const int n = ntopo;
  float* d = mt.sdist.data();
  float* x = mt.x.data();
  float* z = mt.z.data();
  std::copy(xtopo, xtopo + n, x);
  std::copy(ztopo, ztopo + n, z);
  for (int i = 0; i < n; ++i) tracelogf(traceflag, "%3d %8.4f %8.4f\n", i + 1, xtopo[i], ztopo[i]);

  // The placement coordinate: surface distances as read, the length along
  // the polyline for floating electrodes on a horizontal list, else x.
  topoplacement(tflag, wkflag, n, xtopo, ztopo, d);
  if (tflag == 2) surftohoriz(n, xtopo, ztopo, x);

  // Electrode k stands firstelec + k - 1 unit spacings beyond the point of
  // the first electrode, measured along the placement coordinate.
  const float d0 = d[xtelec1 - 1];
  tracelogf(traceflag, "ielec  xelec    tx    yelec\n");
  for (int k = 0; k < iss; ++k) {
    const float p = d0 + static_cast<float>(firstelec + k - 1) * unitspac;
    float px = 0, pz = 0, pw = 0;
    topoplace(p, n, d, x, z, wdres, &px, &pz, &pw);
    mt.welecres[k] = pw;
    mt.elecz[k] = pz;
    mt.elecxwork[k] = px;
    tracelogf(traceflag, "%3d %8.4f %8.4f %8.4f\n", k + 1, p, px, pz);
  }
  std::copy(mt.elecxwork.begin(), mt.elecxwork.begin() + iss, mt.elecx.begin());

  // The sections and the Schwarz-Christoffel fit take the points last first.
  mt.keepreversed(n, iss);
  return n;
}
