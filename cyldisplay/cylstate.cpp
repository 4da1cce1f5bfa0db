// Commit and release of the arrays of the Cylindrical Sections Window's results record.
#include "cyldisplay/cylstate.h"

#include <new>

namespace {

// Sizes and frees the arrays of the results record as one unit. The commit starts from an empty
// record, refuses unusable capacities, sizes the arrays one after another, and fills in the
// capacity copies and the committed flag last, so a record marked committed has them all. The
// release also undoes a commit that ran out of memory halfway, which is why a vector added to one
// function must be added to the other.
template <class T>
void sized(std::vector<T>& v, int64_t n) {
  v.assign(static_cast<size_t>(n), T{});
}

template <class T>
void drop(std::vector<T>& v) {
  // Swapping with an empty temporary gives the memory back; clear() would keep the storage
  // reserved.
  std::vector<T>().swap(v);
}

}  // namespace

int commitcylstate(CylDisplayState& w, const Capacities& cap) {
  releasecylstate(w);
  const int64_t md = cap.maxdatamem;  // maxdata
  const int64_t nt = cap.maxtimes;    // maxtime
  const int64_t nf = cap.maxfreq;
  const int64_t me = cap.maxelec;
  // Tested before sizing, because a negative count would become a huge size_t in sized. The record
  // has already been emptied, so a refusal loses the old results too.
  if (md < 1 || nt < 1 || nf < 1 || me < 1 || cap.maxlev < 1 || cap.nlayersmax < 1 || cap.maxbelec < 1) return 1;
  try {
    sized(w.freqs, nf);
    sized(w.timevals, nt);
    sized(w.measval, nt * md);
    sized(w.measip, nt * md);
    sized(w.sipmeas1, nf * md);
    sized(w.sipmeas2, nf * md);
    sized(w.nfac, md);
    sized(w.datpos, md);
    sized(w.datspac, md);
    sized(w.levcount, md);
    sized(w.nelecdat, md + 1);
    for (auto* v : {&w.datc1x, &w.datc1z, &w.datc2x, &w.datc2z, &w.datp1x, &w.datp1z, &w.datp2x, &w.datp2z})
      sized(*v, md + 1);
    sized(w.psdepth, 2 * md);
    for (auto* v : {&w.eleccx, &w.topoptx, &w.topoptz}) sized(*v, me + 1);
    // Must equal the itercap set below, since the iteration stores are indexed with it.
    const int64_t nl = cap.nlayersmax, its = 25;
    sized(w.layerblk, nl + 1);
    sized(w.layerdepth, nl + 1);
    sized(w.blkindex, nl * me);
    sized(w.genbound, nl * me);
    // The product is formed in 64 bits: 10 series of 50000 points with 25 iterations make 12.5
    // million floats, 50 MB per array.
    for (auto* v : {&w.modelall, &w.modelip, &w.calcall, &w.calcip}) sized(*v, nt * md * its);
    for (auto* v : {&w.ccmodel1, &w.ccmodel2}) sized(*v, md * its);
    for (auto* v : {&w.sipcalc1, &w.sipcalc2}) sized(*v, nf * md * its);
    for (auto* v : {&w.rmsiter, &w.iprms}) sized(*v, nt * its);
    for (auto* v : {&w.sctopo1, &w.sctopo2, &w.sctopo3, &w.sctopo4, &w.eleccz, &w.elecct}) sized(*v, me + 1);
    sized(w.shiftmat, (me + 1) * (nl + 1));
    sized(w.sensval, 2 * md);
    for (auto* v : {&w.surfelx, &w.surfelz, &w.bore1x, &w.bore1z, &w.bore2x, &w.bore2z}) sized(*v, cap.maxbelec + 1);
    sized(w.blkcx, 4 * md);
    sized(w.blkcz, 4 * md);
  } catch (const std::bad_alloc&) {
    releasecylstate(w);
    return 1;
  }
  w.cap = cap;
  w.maxdata = cap.maxdatamem;
  w.maxlayerblk = cap.maxelec;
  w.itercap = 25;
  w.committed = true;
  return 0;
}

void releasecylstate(CylDisplayState& w) {
  for (auto* v : {&w.freqs, &w.timevals, &w.measval, &w.measip, &w.sipmeas1, &w.sipmeas2, &w.nfac, &w.datc1x,
                  &w.datc1z, &w.datc2x, &w.datc2z, &w.datp1x, &w.datp1z, &w.datp2x, &w.datp2z, &w.psdepth, &w.eleccx,
                  &w.topoptx, &w.topoptz, &w.layerdepth, &w.genbound, &w.modelall, &w.modelip, &w.calcall,
                  &w.calcip, &w.ccmodel1, &w.ccmodel2, &w.sipcalc1, &w.sipcalc2, &w.rmsiter, &w.iprms, &w.sctopo1, &w.sctopo2, &w.sctopo3,
                  &w.sctopo4, &w.eleccz, &w.elecct, &w.shiftmat, &w.sensval, &w.surfelx, &w.surfelz, &w.bore1x,
                  &w.bore1z, &w.bore2x, &w.bore2z, &w.blkcx, &w.blkcz})
    drop(*v);
  for (auto* v : {&w.datpos, &w.datspac, &w.levcount, &w.nelecdat, &w.layerblk, &w.blkindex}) drop(*v);
  w.committed = false;
  w.mdata = 0;
  w.iss = 0;
}
