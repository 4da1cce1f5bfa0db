// Sorting a data set into data levels: sortlevels, sortlevels2 and sortgenlevels, splitlevels, and the level sorts of a read (standard arrays and the general array).
//
// Sections: 1 reporting too many levels, 2 the three sort routines,
// 3 standard arrays (with splitlevels), 4 general array.
#include <algorithm>
#include <cmath>
#include <memory>

#include "data/ipconvert.h"
#include "data/levelresort.h"
#include "data/numeric.h"
#include "data/pseudodepth.h"
#include "data/readstate.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"

namespace {

// ---- 1. reporting too many levels -------------------------------------------------------
void toomanylevels(const LevelReport& rep, const std::string& boxtext, const char* caption,
                   const std::string& line1, const std::string& line2) {
  // The reader's own screen interface is used when rep carries one. Otherwise a temporary one is
  // built from rep.owner and rep.dc, and own keeps it alive until the report is finished.
  std::unique_ptr<PlatformReaderUi> own;
  ReaderUi* ui = rep.ui;
  if (!ui) {
    own = std::make_unique<PlatformReaderUi>(rep.owner, rep.dc);
    ui = own.get();
  }
  ui->beep();
  // A batch run gets two drawn lines and a pause instead of a message box. The line position is
  // written back through rep.ypos so that later output goes below these lines; with no ypos the
  // text starts at 0 and the advance is dropped.
  if (rep.batch) {
    int y = rep.ypos ? *rep.ypos : 0;
    ui->drawtext(8, y, line1.c_str(), kReaderRed);
    y += rep.lineheight;
    ui->drawtext(8, y, line2.c_str(), kReaderRed);
    y += rep.lineheight;
    if (rep.ypos) *rep.ypos = y;
    ui->pause(5000);
  } else {
    ui->box(boxtext.c_str(), caption, plat::kMbOk | plat::kMbIconWarning);
  }
}

// The report of sortlevels (sortlevels2 when spectral) at the level limit.
void toomanydatumlevels(const LevelReport& rep, int maxlevels, bool spectral) {
  // The two cases differ only in the box text; the lines drawn in a batch run are the same for
  // both.
  if (spectral)
    toomanylevels(rep, strf("Too many datum levels!\nMaximum number of datum levels is %d.", maxlevels),
                  "Datum levels error", "Too many datum levels!", strf("Maximum number of datum levels is %d!", maxlevels));
  else
    toomanylevels(rep, strf("Too many data levels!\nMaximum number of data levels is %d.", maxlevels),
                  "Datum levels error", "Too many datum levels!", strf("Maximum number of datum levels is %d!", maxlevels));
}

// Reorders the t entries of a level (at base) by the level's 1-based permutation.
void reorderfloat(float* base, const int* lperm, int t, float* scratch) {
  // Entries are gathered through scratch because writing in place would overwrite values still to
  // be read. lperm counts from the start of the level, not of the array: 2,3,1 turns a,b,c into
  // b,c,a.
  for (int q = 0; q < t; ++q) scratch[q] = base[lperm[q] - 1];
  std::copy(scratch, scratch + t, base);
}
void reorderint(int* base, const int* lperm, int t, int* scratch) {
  for (int q = 0; q < t; ++q) scratch[q] = base[lperm[q] - 1];
  std::copy(scratch, scratch + t, base);
}

// The arrays the two level sorts carry with their keys.
struct Carried {
  // values holds ncols columns of n entries one after the other, so column k starts at k * n. The
  // same stride holds for ipvalues, sipre and sipim. All pointers are borrowed from the caller.
  int ncols = 1;
  float* extra = nullptr;
  float* extratmp = nullptr;
  int ipcols = 0;          // IP columns carried
  int* carried1 = nullptr;
  float* carried2 = nullptr;
  float* values = nullptr;
  float* ipvalues = nullptr;
  int nfreq = 0;           // spectral columns carried (sortlevels2 with IP flag 2)
  float* sipre = nullptr;
  float* sipim = nullptr;
  float* sretmp = nullptr;
};

// Shared body of sortlevels and sortlevels2.
int levelsort(const Carried& c, int ascending, int maxlevels, int* counts, float* key, int* perm, int n,
              int* itmp, float* vtmp, float* iptmp, int* key2, const LevelReport& rep, bool spectral) {
  if (n <= 0) return 0;
  // This sorts key itself and leaves in perm the old 1-based position of each datum. Every carried
  // array must then be permuted once with this perm, before the loop below overwrites it.
  sortfidx(ascending, key, perm, n);
  permint(key2, itmp, perm, n);
  permint(c.carried1, itmp, perm, n);
  permfloat(c.carried2, vtmp, perm, n);
  permfloat(c.extra, c.extratmp, perm, n);
  for (int k = 0; k < c.ncols; ++k) permfloat(c.values + int64_t{k} * n, vtmp, perm, n);
  for (int k = 0; k < c.ipcols; ++k) permfloat(c.ipvalues + int64_t{k} * n, iptmp, perm, n);
  for (int k = 0; k < c.nfreq; ++k) {
    permfloat(c.sipre + int64_t{k} * n, c.sretmp, perm, n);
    permfloat(c.sipim + int64_t{k} * n, c.sretmp, perm, n);
  }
  int nlev = 0;
  int start = 0;
  // A level is a run of exactly equal keys, so depths that should share a level must already have
  // been rounded to the same float. sortwithn does this with round4 before it calls.
  while (start < n) {
    int t = 1;
    while (start + t < n && key[start + t] == key[start]) ++t;
    ++nlev;
    // Reaching maxlevels already counts as failure, so at most maxlevels - 1 levels succeed: with
    // a limit of 100, 99 pass and the 100th is reported. The return value then equals maxlevels,
    // which is how callers recognise the case. No count is stored for that level, but each datum
    // still has its own values beside it.
    if (nlev >= maxlevels) {
      toomanydatumlevels(rep, maxlevels, spectral);
      return nlev;
    }
    counts[nlev - 1] = t;
    // The level's slice of perm is free for reuse, since the order it held has been applied to all
    // the arrays. The sort fills it afresh with 1 to t, relative to the level, which is what the
    // reorder helpers expect.
    int* lperm = perm + start;
    sortiidx(ascending, key2 + start, lperm, t);
    reorderint(c.carried1 + start, lperm, t, itmp);
    reorderfloat(c.carried2 + start, lperm, t, vtmp);
    reorderfloat(c.extra + start, lperm, t, c.extratmp);
    for (int k = 0; k < c.ncols; ++k) reorderfloat(c.values + int64_t{k} * n + start, lperm, t, vtmp);
    for (int k = 0; k < c.ipcols; ++k) reorderfloat(c.ipvalues + int64_t{k} * n + start, lperm, t, iptmp);
    // Real and imaginary columns can share one scratch array because each is finished before the
    // next begins.
    for (int k = 0; k < c.nfreq; ++k) {
      reorderfloat(c.sipre + int64_t{k} * n + start, lperm, t, c.sretmp);
      reorderfloat(c.sipim + int64_t{k} * n + start, lperm, t, c.sretmp);
    }
    start += t;
  }
  return nlev;
}

}  // namespace

// ---- 2. the three sort routines -------------------------------------------------------------
// sortlevels: values (ncols series) carried by both sorts, ipvalues too when
// ipflag is 1; extra (the reader's gfactor) with extratmp; perm, itmp, vtmp
// and iptmp scratch of n (vtmp, iptmp ncols x n); key2 (the first electrode)
// sorted within each level, carrying carried1 (spacing) and carried2 (n).
int sortlevels(int ncols, float* extra, float* extratmp, int ascending, int ipflag, int maxlevels, int* counts,
               float* key, int* perm, int n, int* itmp, float* vtmp, float* iptmp, int* key2, int* carried1,
               float* carried2, float* values, float* ipvalues, const LevelReport& rep) {
  Carried c;
  c.ncols = ncols;
  c.extra = extra;
  c.extratmp = extratmp;
  // IP columns move only with flag 1, one for each column of values. With another flag ipvalues is
  // not touched here.
  c.ipcols = ipflag == 1 ? ncols : 0;
  c.carried1 = carried1;
  c.carried2 = carried2;
  c.values = values;
  c.ipvalues = ipvalues;
  return levelsort(c, ascending, maxlevels, counts, key, perm, n, itmp, vtmp, iptmp, key2, rep, false);
}

// Does the work of sortlevels through the same levelsort, and with ipflag 2 also moves the nfreq
// real and imaginary columns. The report then uses the wording for datum levels.
int sortlevels2(int nfreq, float* sipre, float* sipim, float* sretmp, float* /*simtmp*/, int ncols, float* extra,
                float* extratmp, int ascending, int ipflag, int maxlevels, int* counts, float* key, int* perm, int n,
                int* itmp, float* vtmp, float* iptmp, int* key2, int* carried1, float* carried2, float* values,
                float* ipvalues, const LevelReport& rep) {
  Carried c;
  c.ncols = ncols;
  c.extra = extra;
  c.extratmp = extratmp;
  // Flag 1 carries an IP column for each data column, flag 2 just the first one, and any other
  // flag none.
  c.ipcols = ipflag == 1 ? ncols : (ipflag == 2 ? 1 : 0);
  c.carried1 = carried1;
  c.carried2 = carried2;
  c.values = values;
  c.ipvalues = ipvalues;
  if (ipflag == 2) {
    c.nfreq = nfreq;
    c.sipre = sipre;
    c.sipim = sipim;
    c.sretmp = sretmp;
  }
  return levelsort(c, ascending, maxlevels, counts, key, perm, n, itmp, vtmp, iptmp, key2, rep, true);
}

// Works out an order without moving the data: key and key2 are sorted in place, so callers pass
// copies, and perm receives the combined order to apply once to the whole set. Returns 0 for an
// empty set, -1 when scratch cannot be had (keys untouched), and maxlevels at the limit. In that
// last case perm is still a full permutation, but from the level that hit the limit onward it is
// ordered by key alone.
int sortgenlevels(int maxlevels, int* counts, int ascending, int n, int* perm, float* key, float* key2,
                  const LevelReport& rep) {
  if (n <= 0) return 0;
  // The level order needs its own lperm here, because perm must survive as the result; levelsort
  // can reuse perm only because it moves the data at once.
  plat::WorkBuffer<float> ftmp(static_cast<size_t>(n) + 1);
  plat::WorkBuffer<int> lperm(static_cast<size_t>(n) + 1), itmp(static_cast<size_t>(n) + 1);
  if (!ftmp.ok() || !lperm.ok() || !itmp.ok()) return -1;
  sortfidx(ascending, key, perm, n);
  permfloat(key2, ftmp.data(), perm, n);
  int nlev = 0;
  int start = 0;
  while (start < n) {
    int t = 1;
    while (start + t < n && key[start + t] == key[start]) ++t;
    ++nlev;
    if (nlev >= maxlevels) {
      toomanylevels(rep,
                    strf("Number of data levels is %d.\nToo many data levels!\nMaximum number of data levels is %d.",
                         nlev, maxlevels),
                    "Data levels error", "Too many data levels!", strf("Maximum number of data levels is %d!", maxlevels));
      return nlev;
    }
    counts[nlev - 1] = t;
    // Example: depths 2,1,1 with positions 5,4,9 give perm 3,2,1 after the first sort, and key2
    // becomes 9,4,5. The first level has two data, its own sort gives lperm 2,1, and composing
    // turns perm into 2,3,1: depth 1 at 4, depth 1 at 9, then depth 2 at 5.
    sortfidx(ascending, key2 + start, lperm.data(), t);
    // The level's order composed into the permutation.
    for (int q = 0; q < t; ++q) itmp[static_cast<size_t>(q)] = perm[start + lperm[static_cast<size_t>(q)] - 1];
    std::copy(itmp.data(), itmp.data() + t, perm + start);
    start += t;
  }
  return nlev;
}

namespace {

// ypos and ui point into r, so a report moves the reader's own line position, and the result must
// not be used after r is gone.
LevelReport reportof(ReadState& r) {
  LevelReport rep;
  rep.batch = r.batch ? 1 : 0;
  rep.ypos = &r.ctx.ypos;
  rep.lineheight = r.ctx.lineheight;
  rep.owner = r.ctx.owner;
  rep.dc = r.ctx.dc;
  rep.ui = &r.ui;
  return rep;
}

// Pseudodepth factor of the arrays without an n factor.
float levelfactor(int earray) {
  // The pseudodepth is the factor times the spacing: a Wenner spacing of 2 gives 1.024.
  // generallevelsort holds the same four factors in its own expression, so a change here has to be
  // made there too if both kinds of set are to agree.
  switch (earray) {
    case kWenner: return 0.512f;
    case kWennerGamma: return 0.585f;
    case kPolePole: return 0.867f;
    default: return 0.4f;
  }
}

// ---- 3. standard arrays -----------------------------------------------------------------------
// Applies a 1-based permutation of a range of n datum points starting at
// base to every per-datum array of a standard-array set; ft and it are
// scratch of n entries.
void carrystandard(SurveyData& s, const int* perm, int base, int n, float* ft, int* it) {
  // The series are stored mdata entries apart, so series k of a datum lies at k * m plus its
  // index. The same permutation has to reach all of them, or readings would end up beside another
  // datum's electrodes.
  const int64_t m = s.mdata;
  auto pf = [&](float* v) {
    for (int q = 0; q < n; ++q) ft[q] = v[base + perm[q] - 1];
    std::copy(ft, ft + n, v + base);
  };
  auto pi = [&](int* v) {
    for (int q = 0; q < n; ++q) it[q] = v[base + perm[q] - 1];
    std::copy(it, it + n, v + base);
  };
  pi(s.firstelec.data());
  pi(s.spacunits.data());
  pf(s.nfac.data());
  pf(s.psdepth.data());
  pf(s.gfactor.data());
  for (int k = 0; k < s.ntime; ++k) {
    pf(s.ares.data() + k * m);
    pf(s.ipdata.data() + k * m);
    uint8_t* vf = s.valflag.data() + k * m;
    // The flags are bytes but pass through the int scratch, which saves a third scratch array; the
    // values fit back into a byte unchanged.
    for (int q = 0; q < n; ++q) it[q] = vf[base + perm[q] - 1];
    for (int q = 0; q < n; ++q) vf[base + q] = static_cast<uint8_t>(it[q]);
  }
  for (int k = 0; k < s.nfreq; ++k) {
    pf(s.sipre.data() + k * m);
    pf(s.sipim.data() + k * m);
  }
}

// The scratch of the standard-array sorts: perm, itmp and ftmp of mdata + 2
// entries (ftmp at least), vtmp and iptmp ntime x (mdata + 2), sretmp and
// simtmp of mdata + 2; ipflag as the file gave it.
struct SortScratch {
  // The pointers are borrowed, either from the reader's buffers (scratchof) or from the local
  // buffers of resortlevels, so one pair of sort functions serves both callers.
  int* perm = nullptr;
  int* itmp = nullptr;
  float* ftmp = nullptr;
  float* vtmp = nullptr;
  float* iptmp = nullptr;
  float* sretmp = nullptr;
  float* simtmp = nullptr;
  int ipflag = 0;
};

// The initialisers follow the field order of SortScratch. Most are float pointers, so two in the
// wrong order would still compile.
SortScratch scratchof(ReadState& r) {
  return {r.perm.data(), r.itmp.data(), r.ftmp.data(), r.vtmp.data(), r.iptmp.data(), r.sretmp.data(),
          r.simtmp.data(), r.ipflag};
}

// Levels here are runs of equal spacing, each ordered by first electrode. The set must hold at
// least one datum, because the first and last spacings are read at the end.
void sortwithoutn(SurveyData& s, const SortScratch& t) {
  const int n = s.mdata;
  int* perm = t.perm;
  // The keys are sorted through a copy so that carrystandard can move them
  // like every other array.
  std::vector<int> k1(s.spacunits.begin(), s.spacunits.begin() + n);
  sortiidx(1, k1.data(), perm, n);
  carrystandard(s, perm, 0, n, t.ftmp, t.itmp);
  int nlev = 0, start = 0;
  while (start < n) {
    int u = 1;
    while (start + u < n && s.spacunits[static_cast<size_t>(start + u)] == s.spacunits[static_cast<size_t>(start)]) ++u;
    // The size of each run becomes the level count. Spacings 1,1,1,2,2 give counts 3 and 2.
    s.levcount[static_cast<size_t>(nlev)] = u;
    ++nlev;
    std::vector<int> k2(s.firstelec.begin() + start, s.firstelec.begin() + start + u);
    // perm is reused for the first u entries, numbered from 1 within the level; carrystandard adds
    // start to reach the right data.
    sortiidx(1, k2.data(), perm, u);
    carrystandard(s, perm, start, u, t.ftmp, t.itmp);
    start += u;
  }
  s.nlevels = nlev;
  s.nfwdlev = nlev;
  s.nreverse = 0;
  const float f = levelfactor(s.earray);
  // The data are now in ascending order of spacing, so the first and last entries give the
  // smallest and largest pseudodepth without a search.
  s.psdmin = s.spacunits[0] * f;
  s.psdmax = s.spacunits[static_cast<size_t>(n) - 1] * f;
}

// Computes the pseudodepths, sorts by them, lets the level sort order each level by first
// electrode, then splits levels that mix spacings or n factors. Returns false, with s.nlevels 0,
// when no level was formed or the limit was reached. The data have been reordered by then, so the
// old order is not restored.
bool sortwithn(SurveyData& s, const SortScratch& t, const LevelReport& rep) {
  const int n = s.mdata;
  float table[kDoiBufferSize] = {};
  if (s.earray == kPoleDipole) doitabpd(table);
  else if (s.earray == kWennerSchlumberger) doitabws(table);
  else doitabdd(table);
  s.nreverse = 0;
  float biggest = 0;
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    // The sign of n only tells the direction, so the depth uses its absolute value. Rounding makes
    // depths that differ by float noise compare equal in the level sort.
    s.psdepth[d] = round4(doifac(table, std::fabs(s.nfac[d])) * static_cast<float>(s.spacunits[d]));
    biggest = std::max(biggest, s.psdepth[d]);
    if (s.earray == kPoleDipole && s.nfac[d] < 0) ++s.nreverse;
  }
  // Reverse pole-dipole levels follow all forward levels.
  const float shift = s.nreverse > 0 ? biggest : 0.0f;
  // Adding the largest depth moves each reverse datum with a positive depth beyond all forward
  // ones. If the largest is 5, a reverse depth of 2 sorts as 7. The shift is taken off again once
  // the levels are formed.
  if (s.nreverse > 0)
    for (int i = 0; i < n; ++i)
      if (s.nfac[static_cast<size_t>(i)] < 0) s.psdepth[static_cast<size_t>(i)] += shift;
  // The sort works on a copy because carrystandard moves psdepth as well. Sorting 3,1,2 in place
  // gives 1,2,3 with perm 2,3,1, and applying that perm to the sorted values would scramble them
  // to 2,3,1.
  std::vector<float> key(s.psdepth.begin(), s.psdepth.begin() + n);
  sortfidx(1, key.data(), t.perm, n);
  carrystandard(s, t.perm, 0, n, t.ftmp, t.itmp);
  if (s.nreverse > 0) {
    float lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
      // Reverse depths still contain the shift at this point, so it is subtracted before the
      // comparison; otherwise psdmax would be too large.
      const float p = s.psdepth[static_cast<size_t>(i)] - (s.nfac[static_cast<size_t>(i)] < 0 ? shift : 0.0f);
      lo = i == 0 ? p : std::min(lo, p);
      hi = i == 0 ? p : std::max(hi, p);
    }
    s.psdmin = lo;
    s.psdmax = hi;
  } else {
    s.psdmin = s.psdepth[0];
    s.psdmax = s.psdepth[static_cast<size_t>(n) - 1];
  }
  int nlev;
  if (t.ipflag == 2)
    nlev = sortlevels2(s.nfreq, s.sipre.data(), s.sipim.data(), t.sretmp, t.simtmp, s.ntime, s.gfactor.data(), t.ftmp,
                       1, t.ipflag, s.cap.maxlev, s.levcount.data(), s.psdepth.data(), t.perm, n, t.itmp, t.vtmp,
                       t.iptmp, s.firstelec.data(), s.spacunits.data(), s.nfac.data(), s.ares.data(), s.ipdata.data(),
                       rep);
  else
    nlev = sortlevels(s.ntime, s.gfactor.data(), t.ftmp, 1, t.ipflag, s.cap.maxlev, s.levcount.data(),
                      s.psdepth.data(), t.perm, n, t.itmp, t.vtmp, t.iptmp, s.firstelec.data(), s.spacunits.data(),
                      s.nfac.data(), s.ares.data(), s.ipdata.data(), rep);
  // Different spacings can round to one pseudodepth; each gets its own level.
  if (nlev > 0 && nlev < s.cap.maxlev) {
    // splitlevels takes the number of levels to examine from s.nlevels, so it has to be set before
    // the call.
    s.nlevels = nlev;
    nlev = splitlevels(s, s.cap.maxlev, t.perm, t.itmp, t.ftmp, rep, t.ipflag == 2);
  }
  if (nlev <= 0 || nlev >= s.cap.maxlev) {
    s.nlevels = 0;
    return false;
  }
  // Sorting on the shifted depths put the reverse data at the end, so the last s.nreverse entries
  // are the ones to restore.
  for (int i = n - s.nreverse; i < n; ++i) s.psdepth[static_cast<size_t>(i)] -= shift;
  s.nfwdlev = 0;
  // The first datum of a level stands for the whole level. In the loop step start advances by the
  // count of level l before l is raised; the other order would add the wrong count.
  for (int l = 0, start = 0; l < nlev; start += s.levcount[static_cast<size_t>(l)], ++l)
    if (s.nfac[static_cast<size_t>(start)] >= 0) ++s.nfwdlev;
  return true;
}

}  // namespace

// Splits each level into runs of equal spacing and n factor, writing the new counts to l.counts. A
// level with spacings 1,2,1,2,1 and one n factor is regrouped as 1,1,1,2,2 and yields counts 3 and
// 2. Returns the new number of levels; at maxlevels it reports and stops, with the counts only
// partly rewritten.
int splitlevelruns(const SplitLevels& l, int maxlevels, int* perm, const LevelReport& rep, bool spectral) {
  // The counts are read from a copy: the split levels are written over them.
  const std::vector<int> counts(l.counts, l.counts + std::max(l.nlevels, 0));
  // With bothways set, n factors of opposite sign count as equal, so 3 and -3 stay in one level;
  // without it they are separated.
  auto nof = [&](size_t i) { return l.bothways ? std::fabs(l.nfac[i]) : l.nfac[i]; };
  auto samelevel = [&](int i, int j) {
    const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
    return l.spac[a] == l.spac[b] && nof(a) == nof(b);
  };
  int nlev = 0, start = 0;
  for (const int t : counts) {
    bool mixed = false;
    // Comparing with the first datum is enough to find a mixture, and a uniform level skips the
    // sort and the move.
    for (int q = 1; q < t && !mixed; ++q) mixed = !samelevel(start, start + q);
    if (mixed) {
      // Grouped by spacing, then n factor; the stable sort keeps each
      // group in the order along the line that the level sort gave it.
      for (int q = 0; q < t; ++q) perm[q] = q + 1;
      std::stable_sort(perm, perm + t, [&](int a, int b) {
        const size_t i = static_cast<size_t>(start + a - 1), j = static_cast<size_t>(start + b - 1);
        if (l.spac[i] != l.spac[j]) return l.spac[i] < l.spac[j];
        return nof(i) < nof(j);
      });
      // The data must be moved before the runs are counted, since samelevel reads the spacings and
      // n factors in their new places.
      l.carry(perm, start, t);
    }
    for (int q = 0; q < t;) {
      int u = 1;
      while (q + u < t && samelevel(start + q, start + q + u)) ++u;
      if (++nlev >= maxlevels) {
        toomanydatumlevels(rep, maxlevels, spectral);
        return nlev;
      }
      l.counts[static_cast<size_t>(nlev) - 1] = u;
      q += u;
    }
    start += t;
  }
  return nlev;
}

// Binds splitlevelruns to the arrays of s, with carrystandard moving the data. perm has to be
// separate from itmp and ftmp, which carrystandard overwrites while it reads perm.
int splitlevels(SurveyData& s, int maxlevels, int* perm, int* itmp, float* ftmp, const LevelReport& rep,
                bool spectral) {
  SplitLevels l;
  l.nlevels = s.nlevels;
  l.counts = s.levcount.data();
  l.spac = s.spacunits.data();
  l.nfac = s.nfac.data();
  l.carry = [&](const int* p, int start, int t) { carrystandard(s, p, start, t, ftmp, itmp); };
  const int nlev = splitlevelruns(l, maxlevels, perm, rep, spectral);
  // At the limit s.nlevels keeps its old value although the counts have changed, so the caller
  // must reset it, as sortwithn does.
  if (nlev < maxlevels) s.nlevels = nlev;
  return nlev;
}

void levellines(ReadState& r) {
  drawline(r, strf("Total number of data levels is %d.", r.s.nlevels));
  drawline(r, strf("Total number of electrodes is %d.", r.s.iss));
}

// Sorts the set just read into levels, then recounts valid data and finds the number of
// electrodes. Returns false when the levels could not be formed, before either of those steps.
bool standardlevelsort(ReadState& r) {
  SurveyData& s = r.s;
  if (s.earray == kWennerBeta) {
    // The type is changed before arrayhasnfac is asked, so the choice of sort and the electrode
    // positions below both use the new type.
    s.earray = s.earray2 = kDipoleDipole;
    drawline(r, "Wenner Beta array translated into dipole-dipole array");
  }
  if (arrayhasnfac(s.earray)) {
    if (!sortwithn(s, scratchof(r), reportof(r))) {
      if (r.batch) setcolour(r, kReaderRed);
      return false;
    }
  } else {
    sortwithoutn(s, scratchof(r));
  }
  recountvalid(s);
  // The electrode count: the largest last position of all datum points.
  int64_t iss = 0;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    int pos[4];
    int64_t last = 0;
    standardelectrodes(s.earray, s.firstelec[d], s.spacunits[d], s.nfac[d], pos, last);
    iss = std::max(iss, last);
  }
  s.iss = static_cast<int>(iss);
  // A positive s.ncylelec is an upper bound on the count: 100 electrodes found with a bound of 64
  // gives 64.
  if (s.ncylelec > 0 && s.ncylelec < s.iss) s.iss = s.ncylelec;
  levellines(r);
  return true;
}

int resortlevels(SurveyData& s, const LevelReport& rep) {
  if (s.mdata <= 0) return 0;
  // The column buffers are sized for at least one series, so their size is never zero even when
  // s.ntime is 0.
  const size_t m = static_cast<size_t>(s.mdata) + 2, cols = static_cast<size_t>(std::max(s.ntime, 1)) * m;
  plat::WorkBuffer<int> perm(m), itmp(m);
  plat::WorkBuffer<float> ftmp(m), vtmp(cols), iptmp(cols), sretmp(m), simtmp(m);
  // All buffers are checked before s is touched, which is what lets a return of -1 promise an
  // unchanged set.
  if (!perm.ok() || !itmp.ok() || !ftmp.ok() || !vtmp.ok() || !iptmp.ok() || !sretmp.ok() || !simtmp.ok()) return -1;
  const SortScratch t{perm.data(), itmp.data(), ftmp.data(), vtmp.data(), iptmp.data(), sretmp.data(), simtmp.data(),
                      s.ipflag};
  if (!arrayhasnfac(s.earray)) {
    sortwithoutn(s, t);
    return s.nlevels;
  }
  return sortwithn(s, t, rep) ? s.nlevels : 0;
}

// ---- 4. general array ------------------------------------------------------------------------
namespace {

// Smallest x among the electrodes a datum has.
float leftmost(const SurveyData& s, size_t d) {
  // C1 and P1 are always read; P2 counts from three electrodes and C2 only with four, so unused
  // positions cannot pull the minimum down.
  const int ne = s.nelec[d];
  float x = std::min(s.xc1[d], s.xp1[d]);
  if (ne >= 3) x = std::min(x, s.xp2[d]);
  if (ne == 4) x = std::min(x, s.xc2[d]);
  return x;
}

// The set without levels: smallest and largest pseudodepth, no arrangement.
void nolevels(ReadState& r) {
  SurveyData& s = r.s;
  s.nlevels = 0;
  s.c1sorted = 0;
  s.earray2 = 0;
  float lo = std::fabs(s.psdepth[0]), hi = lo;
  for (int i = 1; i < s.mdata; ++i) {
    lo = std::min(lo, std::fabs(s.psdepth[static_cast<size_t>(i)]));
    hi = std::max(hi, std::fabs(s.psdepth[static_cast<size_t>(i)]));
  }
  s.psdmin = lo;
  s.psdmax = hi;
}

// Scans all data instead of taking the ends, because reverse data follow the forward ones. For
// forward depths 1,5 and reverse depths 2,4 the last entry is 4 but the largest is 5.
void psdextremes(SurveyData& s) {
  float lo = s.psdepth[0], hi = lo;
  for (int i = 1; i < s.mdata; ++i) {
    lo = std::min(lo, s.psdepth[static_cast<size_t>(i)]);
    hi = std::max(hi, s.psdepth[static_cast<size_t>(i)]);
  }
  s.psdmin = lo;
  s.psdmax = hi;
}

}  // namespace

// Sorts a general-array set. Without a recognised arrangement (earray2 0) it uses depth levels,
// left-to-right order or plain depth order; with one it first derives spacing, n factor and first
// electrode from the positions. The keys are built in the reader's vtmp and iptmp, so their
// earlier contents are lost.
void generallevelsort(ReadState& r) {
  SurveyData& s = r.s;
  const int n = s.mdata;
  r.ui.status("Sorting data points..");
  if (s.earray2 == kWennerBeta) {
    s.earray2 = kDipoleDipole;
    drawline(r, "Wenner Beta array translated into dipole-dipole array");
  }
  float* key = r.vtmp.data();
  float* key2 = r.iptmp.data();
  int* perm = r.perm.data();
  const LevelReport rep = reportof(r);
  s.nreverse = 0;
  s.nfwdlev = 0;

  // Distinct pseudodepths and the data of each.
  std::copy(s.psdepth.begin(), s.psdepth.begin() + n, key);
  std::sort(key, key + n);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (i == 0 || key[i] != key[i - 1]) {
      ++count;
      // Counts are stored only up to the limit so that levcount is not overrun, while count itself
      // goes on to give the true number of distinct depths.
      if (count <= s.cap.maxlev) s.levcount[static_cast<size_t>(count) - 1] = 0;
    }
    if (count <= s.cap.maxlev) ++s.levcount[static_cast<size_t>(count) - 1];
  }
  tracelogf(traceflag, "Number of of data levels found %d maxlev %d\n", count, s.cap.maxlev);
  const int found = count;
  // Zeroing count makes canlevel false; found keeps the real number for the last case of the
  // branch without an arrangement.
  if (count > s.cap.maxlev || r.mixed) {
    count = 0;
    tracelogf(traceflag, "Number of of data levels found %d maxlev %d  diffnarray %d\n", count, s.cap.maxlev,
              r.mixed ? 1 : 0);
  }
  const bool canlevel = count >= 1 && count < s.cap.maxlev;

  const int arr = s.earray2;
  if (arr == 0) {
    if (canlevel) {
      tracelogf(traceflag, "Sorting for general array into levels\n");
      std::copy(s.psdepth.begin(), s.psdepth.begin() + n, key);
      std::copy(s.xc1.begin(), s.xc1.begin() + n, key2);
      const int nlev = sortgenlevels(s.cap.maxlev, s.levcount.data(), 1, n, perm, key, key2, rep);
      if (nlev > 0) permutegeneral(r, perm, n);
      s.nlevels = nlev > 0 && nlev < s.cap.maxlev ? nlev : 0;
      s.c1sorted = 0;
    } else if (r.mixed) {
      tracelogf(traceflag, "Sorting for general array according to c1\n");
      s.c1sorted = 1;
      // Data of mixed arrays share no useful depth levels, so they are ordered along the line by
      // their leftmost electrode and c1sorted records this.
      for (int i = 0; i < n; ++i) key[i] = leftmost(s, static_cast<size_t>(i));
      sortfidx(1, key, perm, n);
      permutegeneral(r, perm, n);
      s.nlevels = 0;
    } else {
      tracelogf(traceflag, "Sorting for general array,cannot arrange into levels\n");
      s.c1sorted = 0;
      std::copy(s.psdepth.begin(), s.psdepth.begin() + n, key);
      sortfidx(1, key, perm, n);
      permutegeneral(r, perm, n);
      // Exactly maxlev distinct depths are still accepted: the data are in depth order and
      // levcount was filled by the count above. With a limit of 100, 99 depths go through
      // sortgenlevels, 100 end here with nlevels 100, and 101 give 0.
      s.nlevels = found == s.cap.maxlev ? found : 0;
    }
    psdextremes(s);
    s.nfwdlev = s.nlevels;
  } else {
    const bool withn = arr == kDipoleDipole || arr == kPoleDipole || arr == kWennerSchlumberger;
    float table[kDoiBufferSize] = {};
    if (arr == kPoleDipole) doitabpd(table);
    else if (arr == kWennerSchlumberger) doitabws(table);
    else doitabdd(table);
    const float factor = arr == kWenner ? 0.512f : arr == kWennerGamma ? 0.585f : arr == kPolePole ? 0.867f : 0.4f;
    float biggest = 0;
    for (int i = 0; i < n; ++i) {
      const size_t d = static_cast<size_t>(i);
      if (!withn) {
        // These arrays have no n factor; 1 is stored so that the sign tests further down treat
        // each datum as forward.
        s.nfac[d] = 1.0f;
        s.spacunits[d] = iround(std::fabs(arr == kPolePole ? s.xc1[d] - s.xp1[d] : s.xp1[d] - s.xp2[d]));
        s.firstelec[d] = iround(s.xc1[d]) + 1;
        s.psdepth[d] = static_cast<float>(s.spacunits[d]) * factor;
      } else {
        s.spacunits[d] = iround(std::fabs(s.xp1[d] - s.xp2[d]));
        // The sign is kept for three electrodes, where it tells the direction. C1 at 10, P1 at 7
        // and P2 at 6 give spacing 1 and n = -3, a reverse datum whose first electrode is P2,
        // numbered 7. With four electrodes the sign is dropped.
        float nf = (s.xp1[d] - s.xc1[d]) / static_cast<float>(s.spacunits[d]);
        if (s.nelec[d] == 4) nf = std::fabs(nf);
        s.nfac[d] = nf;
        s.firstelec[d] = iround(nf <= 0 ? s.xp2[d] : leftmost(s, d)) + 1;
        s.psdepth[d] = round3(doifac(table, std::fabs(nf)) * static_cast<float>(s.spacunits[d]));
        biggest = std::max(biggest, s.psdepth[d]);
        if (arr == kPoleDipole && nf < 0) ++s.nreverse;
      }
    }
    // The same shift as in sortwithn puts reverse levels after the forward ones.
    const float shift = s.nreverse > 0 ? biggest : 0.0f;
    if (s.nreverse > 0)
      for (int i = 0; i < n; ++i)
        if (s.nfac[static_cast<size_t>(i)] < 0) s.psdepth[static_cast<size_t>(i)] += shift;
    std::copy(s.psdepth.begin(), s.psdepth.begin() + n, key);
    for (int i = 0; i < n; ++i) key2[i] = static_cast<float>(s.firstelec[static_cast<size_t>(i)]);
    const int nlev = sortgenlevels(s.cap.maxlev, s.levcount.data(), 1, n, perm, key, key2, rep);
    // The permutation is applied whether or not the levels could be formed,
    // so that the data stay together with their sorted pseudodepths.
    if (nlev > 0) permutegeneral(r, perm, n);
    // Reverse data are found by the sign of n and not as the tail of the set, because when
    // sortgenlevels fails for lack of scratch the data have not been sorted.
    if (s.nreverse > 0)
      for (int i = 0; i < n; ++i)
        if (s.nfac[static_cast<size_t>(i)] < 0) s.psdepth[static_cast<size_t>(i)] -= shift;
    if (nlev > 0 && nlev < s.cap.maxlev) {
      s.nlevels = nlev;
      s.c1sorted = 0;
      for (int l = 0, start = 0; l < nlev; start += s.levcount[static_cast<size_t>(l)], ++l)
        if (s.nfac[static_cast<size_t>(start)] >= 0) ++s.nfwdlev;
      if (!withn) {
        s.psdmin = static_cast<float>(s.spacunits[0]) * factor;
        s.psdmax = static_cast<float>(s.spacunits[static_cast<size_t>(n) - 1]) * factor;
      } else {
        psdextremes(s);
      }
    } else {
      nolevels(r);
    }
  }
  levellines(r);
}
