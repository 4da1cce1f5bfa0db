// Work arrays of a read, and moving every per-datum array of the data set together (compaction, permutation).
#include <algorithm>

#include "data/numeric.h"
#include "data/readstate.h"
#include "platform/dialogs.h"

// Allocates the work arrays of a read and keeps the per-datum arrays of the data set in step when
// datum points are dropped or reordered. Marks in r.keep decide what stays: recountlevels has to
// use them before compactdata, which closes the gaps, lowers mdata and sets the marks back to 1.
// The columns of a series or frequency lie mdata entries apart, so a lower mdata shifts the later
// columns too, and recountvalid then rebuilds the flags with the new distance.
bool allocwork(ReadState& r) {
  const size_t nd = static_cast<size_t>(r.s.mdata) + 2;
  // At least one column, here and for nfreq below, so a set without spectral components still asks
  // for a buffer of nonzero size.
  const size_t nt = static_cast<size_t>(std::max(r.s.cap.maxtimes, 1));
  const size_t nf = static_cast<size_t>(std::max(r.s.nfreq, 1));
  const bool ok = r.x.allocate(nd, true) && r.a.allocate(nd, true) && r.g.allocate(nd, true) &&
                  r.keep.allocate(nd, true) && r.datumno.allocate(nd, true) && r.perm.allocate(nd, true) &&
                  r.itmp.allocate(nd, true) &&
                  r.ftmp.allocate(8 * nd, true) && r.vtmp.allocate(nt * nd, true) &&
                  r.iptmp.allocate(nt * nd, true) && r.sretmp.allocate(nf * nd, true) &&
                  r.simtmp.allocate(nf * nd, true) && r.tabx.allocate(8 * nd, true) &&
                  r.tabz.allocate(8 * nd, true);
  if (!ok) {
    r.ui.beep();
    if (r.batch)
      redlines(r, {"Problem in allocating memory for this file!"});
    else
      readerbox(r, "Problem in allocating memory for this file!", "Memory Error",
                plat::kMbOk | plat::kMbIconWarning);
    return false;
  }
  for (int i = 0; i < r.s.mdata; ++i) {
    r.s.nfac[static_cast<size_t>(i)] = 1.0f;
    r.datumno[static_cast<size_t>(i)] = i + 1;
  }
  return true;
}

namespace {

// Moves entries i with keep[i] of one array (stride 1) to the front.
template <class T>
void compactone(T* v, const int* keep, int n) {
  // j never passes i, so an entry is read before its place is overwritten.
  int j = 0;
  for (int i = 0; i < n; ++i)
    if (keep[i]) v[j++] = v[i];
}

// The same for an array of ncols columns of n entries, repacked to columns
// of the kept count. Writing never overtakes reading, so it works in place.
template <class T>
void compactcols(T* v, const int* keep, int n, int ncols) {
  // w runs on across the columns. With n = 4, keep 1, 0, 1, 1 and two columns, entries 0, 2, 3, 4,
  // 6, 7 land in 0 to 5 and the second column starts at 3.
  int64_t w = 0;
  for (int k = 0; k < ncols; ++k)
    for (int i = 0; i < n; ++i)
      if (keep[i]) v[w++] = v[int64_t{k} * n + i];
}

}  // namespace

void recountvalid(SurveyData& s) {
  s.allvalid = 1;
  for (int k = 0; k < s.ntime; ++k) {
    int count = 0;
    for (int i = 0; i < s.mdata; ++i) {
      const size_t at = static_cast<size_t>(k) * s.mdata + i;
      // Only an exact 0 counts as missing; a negative value is valid.
      s.valflag[at] = s.ares[at] != 0.0f ? 1 : 0;
      if (s.valflag[at]) ++count;
      else s.allvalid = 0;
    }
    s.nvalid[static_cast<size_t>(k)] = count;
  }
}

void recountlevels(ReadState& r) {
  SurveyData& s = r.s;
  // Needs the datum points in level order, since start finds a level by summing the counts before
  // it. Counts 3, 2, 4 with keep 1 0 1, 0 0, 1 1 1 1 become 2, 4 and nlevels 2.
  int nlev = 0, start = 0;
  for (int l = 0; l < s.nlevels; ++l) {
    const int count = s.levcount[static_cast<size_t>(l)];
    int kept = 0;
    for (int q = 0; q < count; ++q) kept += r.keep[static_cast<size_t>(start + q)];
    start += count;
    // nlev never exceeds l and count is already read, so levcount can be rewritten in place.
    if (kept > 0) s.levcount[static_cast<size_t>(nlev++)] = kept;
  }
  s.nlevels = nlev;
}

void compactdata(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  const int* keep = r.keep.data();
  int kept = 0;
  for (int i = 0; i < n; ++i) kept += keep[i] ? 1 : 0;
  // With nothing to drop, the valid flags and counts stay as they were, not recomputed.
  if (kept == n) return;
  compactcols(s.ares.data(), keep, n, s.ntime);
  compactcols(s.ipdata.data(), keep, n, s.ntime);
  compactcols(s.valflag.data(), keep, n, s.ntime);
  if (s.nfreq > 0) {
    compactcols(s.sipre.data(), keep, n, s.nfreq);
    compactcols(s.sipim.data(), keep, n, s.nfreq);
  }
  compactcols(s.gfactor.data(), keep, n, 2);
  for (std::vector<float>* v : {&s.nfac, &s.psdepth, &s.xmid, &s.xc1, &s.zc1, &s.xc2, &s.zc2, &s.xp1,
                                &s.zp1, &s.xp2, &s.zp2})
    compactone(v->data(), keep, n);
  for (std::vector<int>* v : {&s.firstelec, &s.spacunits, &s.nelec}) compactone(v->data(), keep, n);
  compactone(r.x.data(), keep, n);
  compactone(r.a.data(), keep, n);
  compactone(r.g.data(), keep, n);
  compactone(r.datumno.data(), keep, n);
  int j = 0;
  for (int i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    for (int e = 0; e < 4; ++e) s.elecidx[4 * static_cast<size_t>(j) + e] = s.elecidx[4 * static_cast<size_t>(i) + e];
    ++j;
  }
  // Set only after the moves, which need the old count n, and before recountvalid, which steps by
  // mdata.
  s.mdata = kept;
  for (int i = 0; i < kept; ++i) r.keep[static_cast<size_t>(i)] = 1;
  recountvalid(s);
}

// Entry i receives the old entry perm[i] - 1. The contents of r.ftmp and r.itmp are lost, so perm
// must not lie in either.
void permutegeneral(ReadState& r, const int* perm, int n) {
  SurveyData& s = r.s;
  float* ft = r.ftmp.data();
  int* it = r.itmp.data();
  for (std::vector<float>* v : {&s.xc1, &s.zc1, &s.xc2, &s.zc2, &s.xp1, &s.zp1, &s.xp2, &s.zp2, &s.nfac,
                                &s.psdepth, &s.xmid})
    permfloat(v->data(), ft, perm, n);
  for (std::vector<int>* v : {&s.nelec, &s.firstelec, &s.spacunits}) permint(v->data(), it, perm, n);
  permfloat(r.g.data(), ft, perm, n);
  permfloat(s.gfactor.data(), ft, perm, n);
  // The second column of geometric factors starts n entries on.
  permfloat(s.gfactor.data() + n, ft, perm, n);
  for (int k = 0; k < s.ntime; ++k) {
    permfloat(s.ares.data() + static_cast<size_t>(k) * n, ft, perm, n);
    permfloat(s.ipdata.data() + static_cast<size_t>(k) * n, ft, perm, n);
    // valflag follows the values it describes.
    uint8_t* vf = s.valflag.data() + static_cast<size_t>(k) * n;
    for (int i = 0; i < n; ++i) it[i] = vf[i];
    for (int i = 0; i < n; ++i) vf[i] = static_cast<uint8_t>(it[perm[i] - 1]);
  }
  for (int k = 0; k < s.nfreq; ++k) {
    permfloat(s.sipre.data() + static_cast<size_t>(k) * n, ft, perm, n);
    permfloat(s.sipim.data() + static_cast<size_t>(k) * n, ft, perm, n);
  }
}
