// Commit and release of the arrays of the display window's state.
#include "display/displaystate.h"

#include <algorithm>
#include <new>

#include "display/statearrays.h"

// Sizes and empties the vectors of the one display record. A commit releases what the record
// holds, sizes the vectors from six capacities, then the model geometry, and writes the scalar
// copies last. Every failure return leaves the record released, so a caller finds either the full
// set of arrays with committed true, or none with committed false.
DisplayWindowState displaywin;

// The capacities are widened to 64 bits so that the products below are not formed in int: maxdata
// 1000000 with 25 iterations and 100 series needs 2500000000 elements, above the int limit of
// 2147483647.
int commitdisplaystate(DisplayWindowState& w, const Capacities& cap) {
  releasedisplaystate(w);
  const int64_t md = cap.maxdatamem;        // the window's maxdata
  const int64_t ns = cap.maxtimes;          // maxseries
  const int64_t me = cap.maxelec;
  const int64_t nl = cap.nlayersmax;
  const int64_t bh = cap.maxbelec;          // maxbhelec
  const int64_t nb = cap.maxbore;
  if (md < 1 || ns < 1 || me < 1 || nl < 1 || bh < 1 || nb < 1) return 1;
  try {
    sizedarray(w.nfactor, md);
    sizedarray(w.ielec1, md);
    sizedarray(w.ispac, md);
    sizedarray(w.nperlev, md);
    sizedarray(w.obsres, md * ns);
    sizedarray(w.obsip, md * ns);
    sizedarray(w.xdatum, md);
    sizedarray(w.zdatum, md);
    // Block 3, iteration 2, series 1 with maxdata 100 lies at 2 + 100 + 2500 = 2602. The last
    // element, b = maxdata, k = 25, t = maxseries - 1, is one below this size.
    sizedarray(w.modeliter, md * kItSlots * ns);
    sizedarray(w.caliter, md * kItSlots * ns);
    sizedarray(w.modelres, md * ns);
    sizedarray(w.calcres, md * ns);
    sizedarray(w.misfit, md * ns);
    sizedarray(w.rmsiter, kItSlots * ns);
    for (auto* v : {&w.xtopo, &w.ztopo, &w.topot1, &w.topot2, &w.topot3, &w.topot4, &w.elect3, &w.xelec, &w.yelec,
                    &w.xelectopo, &w.zelectopo, &w.longitude, &w.latitude, &w.waterz, &w.waterelec})
      sizedarray(*v, me + 1);
    for (auto* v : {&w.xblocktopo, &w.zblocktopo, &w.xblock, &w.zblock, &w.blockvals, &w.calcipd, &w.obsipd,
                    &w.absmisfit, &w.dti})
      sizedarray(*v, md);
    sizedarray(w.xgrid, me * nl);
    sizedarray(w.calcip, md * ns);
    sizedarray(w.modelip, md * ns);
    sizedarray(w.calipiter, md * kItSlots * ns);
    sizedarray(w.modelipiter, md * kItSlots * ns);
    sizedarray(w.rmsipiter, kItSlots * ns);
    sizedarray(w.xbc, 2 * md);
    sizedarray(w.zbc, 2 * md);
    for (auto* v : {&w.xcorn, &w.zcorn, &w.xcorntopo, &w.zcorntopo}) sizedarray(*v, 4 * me * nl);
    // With maxdata 500, 10 layers and 80 blocks a layer the grid of 800 wins, giving 1600
    // elements.
    sizedarray(w.resblk, 2 * std::max(md, nl * me));
    sizedarray(w.nelecd, md + 1);
    for (auto* v : {&w.xsurf, &w.zsurf, &w.xsurf0, &w.zsurf0, &w.xbh2, &w.zbh2}) sizedarray(*v, bh + 1);
    for (auto* v : {&w.xbh, &w.ybh, &w.zbh}) sizedarray(*v, nb * (bh + 1));
    for (auto* v : {&w.dc1x, &w.dc1z, &w.dc2x, &w.dc2z, &w.dp1x, &w.dp1z, &w.dp2x, &w.dp2z}) sizedarray(*v, md + 1);
    sizedarray(w.xcorn4, 4 * md);
    sizedarray(w.zcorn4, 4 * md);
    sizedarray(w.sensunc, 2 * md);
    sizedarray(w.timeval, ns);
    for (auto* v : {&w.pctchange, &w.ratio100, &w.desat}) sizedarray(*v, md * ns);
    sizedarray(w.shiftmat, (me + 2) * (nl + 1));
    sizedarray(w.gdepth, 2 * md);
    sizedarray(w.nbe, nb);
    sizedarray(w.bhtop, nb);
  } catch (const std::bad_alloc&) {
    // An exception can come halfway through the list, with earlier vectors already sized.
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
  // Set last, since the window procedure takes it as leave to paint and run commands.
  w.committed = true;
  return 0;
}

// These lists must name the same vectors as the commit: one missing here would keep its memory and
// old contents after a release. Float and int vectors need separate loops because a braced pointer
// list has one element type.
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
    droparray(*v);
  for (auto* v : {&w.ielec1, &w.ispac, &w.nperlev, &w.nelecd, &w.nbe, &w.bhtop}) droparray(*v);
  w.geom = ModelGeometry{};
  w.committed = false;
}
