// Commit and release of the arrays of the display window's state.
#include "display/displaystate.h"

#include <algorithm>
#include <new>

DisplayWindowState displaywin;

namespace {

template <class T>
void sized(std::vector<T>& v, int64_t n) {
  v.assign(static_cast<size_t>(n), T{});
}

template <class T>
void drop(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

int commitdisplaystate(DisplayWindowState& w, const Capacities& cap) {
  releasedisplaystate(w);
  const int64_t md = cap.maxdatamem;        // the Parts' maxdata
  const int64_t ns = cap.maxtimes;          // maxseries
  const int64_t me = cap.maxelec;
  const int64_t nl = cap.nlayersmax;
  const int64_t bh = cap.maxbelec;          // maxbhelec
  const int64_t nb = cap.maxbore;
  if (md < 1 || ns < 1 || me < 1 || nl < 1 || bh < 1 || nb < 1) return 1;
  try {
    sized(w.nfactor, md);
    sized(w.ielec1, md);
    sized(w.ispac, md);
    sized(w.nperlev, md);
    sized(w.obsres, md * ns);
    sized(w.obsip, md * ns);
    sized(w.xdatum, md);
    sized(w.zdatum, md);
    sized(w.modeliter, md * kItSlots * ns);
    sized(w.caliter, md * kItSlots * ns);
    sized(w.modelres, md * ns);
    sized(w.calcres, md * ns);
    sized(w.misfit, md * ns);
    sized(w.rmsiter, kItSlots * ns);
    for (auto* v : {&w.xtopo, &w.ztopo, &w.topot1, &w.topot2, &w.topot3, &w.topot4, &w.elect3, &w.xelec, &w.yelec,
                    &w.xelectopo, &w.zelectopo, &w.longitude, &w.latitude, &w.waterz, &w.waterelec})
      sized(*v, me + 1);
    for (auto* v : {&w.xblocktopo, &w.zblocktopo, &w.xblock, &w.zblock, &w.blockvals, &w.calcipd, &w.obsipd,
                    &w.absmisfit, &w.dti})
      sized(*v, md);
    sized(w.xgrid, me * nl);
    sized(w.calcip, md * ns);
    sized(w.modelip, md * ns);
    sized(w.calipiter, md * kItSlots * ns);
    sized(w.modelipiter, md * kItSlots * ns);
    sized(w.rmsipiter, kItSlots * ns);
    sized(w.xbc, 2 * md);
    sized(w.zbc, 2 * md);
    for (auto* v : {&w.xcorn, &w.zcorn, &w.xcorntopo, &w.zcorntopo}) sized(*v, 4 * me * nl);
    sized(w.resblk, 2 * std::max(md, nl * me));
    sized(w.nelecd, md + 1);
    for (auto* v : {&w.xsurf, &w.zsurf, &w.xsurf0, &w.zsurf0, &w.xbh2, &w.zbh2}) sized(*v, bh + 1);
    for (auto* v : {&w.xbh, &w.ybh, &w.zbh}) sized(*v, nb * (bh + 1));
    for (auto* v : {&w.dc1x, &w.dc1z, &w.dc2x, &w.dc2z, &w.dp1x, &w.dp1z, &w.dp2x, &w.dp2z}) sized(*v, md + 1);
    sized(w.xcorn4, 4 * md);
    sized(w.zcorn4, 4 * md);
    sized(w.sensunc, 2 * md);
    sized(w.timeval, ns);
    for (auto* v : {&w.pctchange, &w.ratio100, &w.desat}) sized(*v, md * ns);
    sized(w.shiftmat, (me + 2) * (nl + 1));
    sized(w.gdepth, 2 * md);
    sized(w.nbe, nb);
    sized(w.bhtop, nb);
  } catch (const std::bad_alloc&) {
    releasedisplaystate(w);
    return 1;
  }
  if (allocmodelgeometry(w.geom, cap.nlayersmax, cap.maxelec, cap.maxdatamem) != 0) {
    releasedisplaystate(w);
    return 1;
  }
  w.geom.stride = displaystride(cap);
  w.cap = cap;
  w.maxelec = w.maxelec2 = cap.maxelec;
  w.maxlevc = cap.maxlev;
  w.maxdata = w.maxdata2 = cap.maxdatamem;
  w.itslots = kItSlots;
  w.nlevmax = kLevArrays;
  w.committed = true;
  return 0;
}

void releasedisplaystate(DisplayWindowState& w) {
  for (auto* v : {&w.nfactor, &w.obsres, &w.obsip, &w.xdatum, &w.zdatum, &w.modeliter, &w.caliter, &w.modelres,
                  &w.calcres, &w.misfit, &w.rmsiter, &w.xtopo, &w.ztopo, &w.topot1, &w.topot2, &w.topot3,
                  &w.topot4, &w.elect3, &w.xelec, &w.yelec, &w.xelectopo, &w.zelectopo, &w.xblocktopo,
                  &w.zblocktopo, &w.xblock, &w.zblock, &w.xgrid, &w.calcip, &w.modelip, &w.calipiter,
                  &w.modelipiter, &w.rmsipiter, &w.blockvals, &w.calcipd, &w.obsipd, &w.xbc, &w.zbc, &w.xcorn,
                  &w.zcorn, &w.resblk, &w.xcorntopo, &w.zcorntopo, &w.xsurf, &w.zsurf, &w.xsurf0, &w.zsurf0,
                  &w.xbh, &w.ybh, &w.zbh, &w.xbh2, &w.zbh2, &w.dc1x, &w.dc1z, &w.dc2x, &w.dc2z, &w.dp1x, &w.dp1z,
                  &w.dp2x, &w.dp2z, &w.xcorn4, &w.zcorn4, &w.absmisfit, &w.sensunc, &w.timeval, &w.pctchange,
                  &w.ratio100, &w.desat, &w.shiftmat, &w.gdepth, &w.longitude, &w.latitude, &w.dti, &w.waterz,
                  &w.waterelec})
    drop(*v);
  for (auto* v : {&w.ielec1, &w.ispac, &w.nperlev, &w.nelecd, &w.nbe, &w.bhtop}) drop(*v);
  w.geom = ModelGeometry{};
  w.committed = false;
}
