// Topography preparation: the model topography arrays from the topography
// list, the floating-electrode profile and the surface electrodes of
// borehole data in horizontal positions.
#include "forward/topoprep.h"

#include <algorithm>
#include <cmath>

#include "data/numeric.h"
#include "data/tracelog.h"
#include "forward/topoprofile.h"

void ModelTopo::allocate(int cap) {
  const size_t n = static_cast<size_t>(std::max(cap, 0));
  for (std::vector<float>* a : {&sdist, &x, &z, &xcopy, &zcopy, &elecxwork, &elecx, &elecz, &elecxcopy, &eleczcopy,
                                &welecres})
    a->assign(n, 0.0f);
}

void ModelTopo::keepreversed(int n, int iss) {
  reversef(iss, elecx.data());
  reversef(iss, elecz.data());
  reversef(n, x.data());
  reversef(n, z.data());
  std::copy(x.begin(), x.begin() + n, xcopy.begin());
  std::copy(z.begin(), z.begin() + n, zcopy.begin());
  std::copy(elecx.begin(), elecx.begin() + iss, elecxcopy.begin());
  std::copy(elecz.begin(), elecz.begin() + iss, eleczcopy.begin());
}

float settopodist(int mode, int n, const float* x, const float* z, float* hx, float* rz, int& zeroout, int m,
                  const float* listed, float* conv) {
  zeroout = 0;
  std::copy(z, z + n, rz);
  if (mode == 2)
    surftohoriz(n, x, z, hx);
  else
    std::copy(x, x + n, hx);

  float mean = 0.0f;
  if (mode > 0 && n > 0) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += z[i];
    mean = static_cast<float>(sum / n);
    for (int i = 0; i < n; ++i) rz[i] -= mean;
  }

  // A listed position on a surface point moves with that point.
  for (int i = 0; i < m; ++i) {
    conv[i] = listed[i];
    for (int j = 0; j < n; ++j)
      if (std::fabs(x[j] - listed[i]) <= 0.001f) conv[i] = hx[j];
  }
  return mean;
}

int set_float_topo(int k, int n, int& xtelec1, float a, float unitspac, float* wres, const float* offset,
                   float* elev, float* wdres, float* x, float* z) {
  tracelogf(traceflag, "set_float_topo yelec i,j,fvalue,yelec[i],wxs[j]\n");
  for (int i = 0; i < k; ++i) wres[i] = wdres[0];

  // Every electrode is interpolated from the profile before the profile is
  // overwritten with the electrodes.
  for (int i = 0; i < k; ++i) {
    const float p = a + unitspac * offset[i];
    int j = 0;
    float f = 0.0f;
    if (p <= x[0]) {
      j = 0;
    } else if (p >= x[n - 1]) {
      j = n - 1;
    } else {
      j = 0;
      while (j < n - 2 && !(x[j] <= p && p <= x[j + 1])) ++j;
      // Two points at one x give the first one's values instead of a
      // division by zero; a list out of order is never extrapolated.
      const float dx = x[j + 1] - x[j];
      f = dx > 0.0f ? std::clamp((p - x[j]) / dx, 0.0f, 1.0f) : 0.0f;
    }
    if (f == 0.0f) {
      wres[i] = wdres[j];
      elev[i] = z[j];
    } else {
      wres[i] = wdres[j] + f * (wdres[j + 1] - wdres[j]);
      elev[i] = z[j] + f * (z[j + 1] - z[j]);
    }
    tracelogf(traceflag, "%d %d %f %f %f\n", i, j, f, elev[i], x[j]);
  }

  for (int i = 0; i < k; ++i) {
    x[i] = a + unitspac * offset[i];
    z[i] = elev[i];
    wdres[i] = wres[i];
  }
  xtelec1 = 1;
  return k;
}

int setopomix(int wkflag, float xfirst, float unitspac, int iss, int tflag, int& xtelec1, int& ntopo, float* xtopo,
              float* ztopo, float* wdres, int topocap, const float* elecoffset, ModelTopo& mt) {
  tracelogf(traceflag, "setopomix xtopo ztopo tflag %d\n", tflag);
  const int cap = mt.capacity();
  const bool floating = wkflag == 3;
  if (ntopo < 2 || iss < 1 || ntopo > cap || ntopo > topocap || iss > cap) return -1;
  if (floating ? iss > topocap : xtelec1 < 1 || xtelec1 + iss - 1 > ntopo) return -1;

  if (floating) {
    // One point per electrode. elecx holds the offsets and elecz receives
    // the elevations for the moment; both are refilled from the new list.
    float* offset = mt.elecx.data();
    for (int i = 0; i < iss; ++i) offset[i] = elecoffset ? elecoffset[i] : static_cast<float>(i);
    ntopo = set_float_topo(iss, ntopo, xtelec1, xfirst, unitspac, mt.welecres.data(), offset, mt.elecz.data(), wdres,
                           xtopo, ztopo);
  }
  const int n = ntopo;

  std::copy(xtopo, xtopo + n, mt.x.begin());
  std::copy(ztopo, ztopo + n, mt.z.begin());
  if (tflag == 2 && !floating) {
    std::copy(xtopo, xtopo + n, mt.sdist.begin());
    surftohoriz(n, xtopo, ztopo, mt.x.data());
  } else {
    horiztosurf(n, mt.x.data(), mt.z.data(), mt.sdist.data());
  }

  const int first = xtelec1 - 1;
  std::copy(mt.x.begin() + first, mt.x.begin() + first + iss, mt.elecxwork.begin());
  std::copy(mt.x.begin() + first, mt.x.begin() + first + iss, mt.elecx.begin());
  std::copy(mt.z.begin() + first, mt.z.begin() + first + iss, mt.elecz.begin());
  mt.keepreversed(n, iss);
  return n;
}
