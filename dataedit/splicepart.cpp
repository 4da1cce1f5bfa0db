// What the reader derives from the place of a line in the field, made again
// for the part of it the Splice Data Window keeps: the factor ratios of data
// with remote electrodes and the topography under the part.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/reader.h"
#include "dataedit/splicewindow.h"
#include "draw/draw.h"

void splicefactors(SurveyData& s) {
  const size_t m = static_cast<size_t>(s.mdata);
  std::fill_n(s.gfactor.begin(), m, 1.0f);
  const bool remote = s.farflag > 0 && (s.earray2 == kPolePole || s.earray2 == kPoleDipole);
  // Values taken with the approximate factor have the ratio 1, as the reader gives them.
  if (!remote || s.earray == kGeneralArray || s.farexact != 1) return;
  // The ratio of a datum depends on where it stands against the remote
  // electrodes, so the kept points get the ratios they had in the line.
  std::vector<float> a(m), x(m);
  for (size_t d = 0; d < m; ++d) {
    a[d] = s.unitspac * static_cast<float>(s.spacunits[d]);
    x[d] = s.unitspac * static_cast<float>(s.firstelec[d] - 1);
  }
  chkfarelec(s.mdata, s.xfirst, s.unitspac, s.farcopy[0], s.farcopy[1], s.farcopy[2], s.farcopy[3], a.data(),
             s.nfac.data(), x.data(), s.gfactor.data(), s.earray);
}

namespace {

// One point of a topography list with everything it carries.
struct TopoPoint {
  float x = 0, z = 0, w = 0, gx = 0, gy = 0;
};

}  // namespace

void splicetopography(SurveyData& s, int oldfirst, int newfirst) {
  const int n = s.ntopo;
  if (n < 2 || !(s.tflag > 0 || s.wkflag == 3)) return;
  std::vector<float> d(static_cast<size_t>(n));
  topoplacement(s.tflag, s.wkflag, n, s.xtopo.data(), s.ztopo.data(), d.data());
  for (int k = 1; k < n; ++k)
    if (!(d[static_cast<size_t>(k)] > d[static_cast<size_t>(k - 1)])) return;  // a list the placement refuses
  const bool water = s.wkflag == 3, global = s.gcoord != 0;
  auto point = [&](int k) {
    const size_t p = static_cast<size_t>(k);
    return TopoPoint{s.xtopo[p], s.ztopo[p], water ? s.wdres[p] : 0.0f, global ? s.xglobal[p] : 0.0f,
                     global ? s.yglobal[p] : 0.0f};
  };
  // The place of the kept part's first and last electrode on the placement
  // coordinate, counted from the electrode the list places first.
  const float d0 = d[static_cast<size_t>(std::clamp(s.xtelec1, 1, n) - 1)];
  const float origin = d0 + static_cast<float>(newfirst - oldfirst) * s.unitspac;
  const float end = origin + static_cast<float>(std::max(s.iss - 1, 0)) * s.unitspac;
  const float near = 0.001f * s.unitspac;

  // The point before the part, the part's first electrode on a point of its
  // own (one of the list, or one placed there as setopo places it), the
  // points along the part and the first point at or beyond its end.
  std::vector<TopoPoint> kept;
  int first = 0;
  for (int k = 0; k < n; ++k)
    if (d[static_cast<size_t>(k)] < origin - near) first = k + 1;
  if (first > 0) kept.push_back(point(first - 1));
  const int originat = static_cast<int>(kept.size());
  if (first < n && std::fabs(d[static_cast<size_t>(first)] - origin) <= near) {
    kept.push_back(point(first++));
  } else {
    TopoPoint o;
    topoplace(origin, n, d.data(), s.xtopo.data(), s.ztopo.data(), water ? s.wdres.data() : nullptr, &o.x, &o.z,
              &o.w);
    if (global) {
      float unused = 0;
      topoplace(origin, n, d.data(), s.xglobal.data(), s.yglobal.data(), nullptr, &o.gx, &o.gy, &unused);
    }
    kept.push_back(o);
  }
  for (int k = first; k < n; ++k) {
    kept.push_back(point(k));
    if (d[static_cast<size_t>(k)] >= end - near) break;
  }
  // A point placed into a full list: the one before the part (or, when
  // the part begins before the list, the last) makes room.
  const size_t room = std::min(s.xtopo.size(), static_cast<size_t>(std::max(s.cap.maxtopo, 2)));
  size_t from = 0;
  if (kept.size() > room) {
    if (originat == 1) from = 1;
    else kept.pop_back();
  }
  s.ntopo = static_cast<int>(kept.size() - from);
  s.xtelec1 = originat + 1 - static_cast<int>(from);
  for (size_t k = from; k < kept.size(); ++k) {
    const size_t p = k - from;
    s.xtopo[p] = kept[k].x;
    s.ztopo[p] = kept[k].z;
    if (water) s.wdres[p] = kept[k].w;
    if (global) {
      s.xglobal[p] = kept[k].gx;
      s.yglobal[p] = kept[k].gy;
    }
  }
}
