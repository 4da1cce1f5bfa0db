// readifilesip, second stage: the data set made ready for the sections:
// electrode positions and spacings, pseudodepths, data levels, the number of
// electrodes and, for the general array, its electrodes and topography.
//
// Sections: 1 carrying per-datum arrays through a permutation, 2 surface
// arrays, 3 the general array, 4 the stage.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cyldisplay/sipreader.h"
#include "data/fieldlimits.h"
#include "data/ipconvert.h"
#include "data/numeric.h"
#include "data/pseudodepth.h"
#include "data/reader.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/readerchecks.h"
#include "platform/dialogs.h"

namespace {

// Turns the data just read into ordered levels on a grid of unit spacings, counting the electrodes
// on the way. Surface arrays convert positions and spacings to integers, sort by pseudodepth or
// spacing, and are then split into levels; the general array scales its electrode coordinates,
// works out pseudodepths, gathers the distinct electrodes and sorts only if the levels fit. Both
// paths keep one rule: whenever a key is sorted, the other per-datum arrays in use follow through
// the same permutation, or values would part from their geometry. Scratch arrays in the reader are
// reused from step to step, so their contents do not outlast a step.
constexpr unsigned kWarn = plat::kMbIconWarning;

// ---- 1. carrying per-datum arrays -------------------------------------------------------------
// perm (1-based) applied to n data from first on.
void carryf(SipReader& r, float* v, const int* perm, int first, int n) { permfloat(v + first, r.ftmp.data(), perm, n); }
void carryi(SipReader& r, int* v, const int* perm, int first, int n) { permint(v + first, r.itmp.data(), perm, n); }

// The measured values of every series, the IP values and the spectral components.
void carryvalues(SipReader& r, const int* perm, int first, int n) {
  // The tables lie one series (or frequency) after another, mdata apart, so the same slice is
  // permuted in each: with mdata 100, datum 5 of series 2 is element 205. The permutation counts
  // from the start of the slice, which lets one level be reordered without touching the others.
  CylDisplayState& w = r.w;
  const int64_t m = w.mdata;
  carryi(r, r.origin.data(), perm, first, n);
  for (int k = 0; k < w.ntime; ++k) {
    carryf(r, w.measval.data() + k * m, perm, first, n);
    if (w.ipflag == 1 || w.ipflag == 2) carryf(r, w.measip.data() + k * m, perm, first, n);
  }
  if (w.ipflag == 2)
    for (int f = 0; f < w.nfreq; ++f) {
      carryf(r, w.sipmeas1.data() + f * m, perm, first, n);
      carryf(r, w.sipmeas2.data() + f * m, perm, first, n);
    }
}

// The row is passed as a pointer to the window's own texty, not as a copy, so a routine that moves
// it down also moves the place of later messages.
LevelReport report(SipReader& r) {
  LevelReport rep;
  rep.ypos = &r.w.texty;
  rep.lineheight = r.w.lineh + 1;
  rep.owner = r.ctx.window;
  rep.dc = r.ctx.hdc;
  return rep;
}

// Levels whose first datum is a forward one.
int forwardlevels(const CylDisplayState& w) {
  // Running sums of levcount give each level's first datum: counts 3, 2, 4 start at 0, 3 and 5.
  // The sign of that one n factor stands for the whole level, so the data must already be in level
  // order with forward and reverse data in separate levels. An n factor of 0 counts as forward.
  int count = 0, first = 0;
  for (int l = 0; l < w.nlevels; ++l) {
    count += w.nfac[static_cast<size_t>(first)] >= 0;
    first += w.levcount[static_cast<size_t>(l)];
  }
  return count;
}

// Arrangements other than the two tested here get the dipole-dipole table.
void filltable(float* table, int arrangement) {
  if (arrangement == kPoleDipole) doitabpd(table);
  else if (arrangement == kWennerSchlumberger) doitabws(table);
  else doitabdd(table);
}

// ---- 2. surface arrays -------------------------------------------------------------------------

// Levels of consecutive data with equal keys; within a level the data are
// put in order of position, everything per datum following (the spacing and
// n factor too, so that a level whose data share a pseudodepth but not a
// spacing keeps each value with its own geometry).
void levelsof(SipReader& r, const float* fkey, const int* ikey) {
  // Exactly one of fkey and ikey is given, already sorted, because only neighbours are compared:
  // keys 0.5, 0.5, 0.9 give levels of 2 and 1 data. Float keys can be compared exactly since they
  // were rounded by round3 beforehand.
  CylDisplayState& w = r.w;
  w.nlevels = 0;
  int start = 0;
  while (start < w.mdata) {
    int t = 1;
    while (start + t < w.mdata && (fkey ? fkey[start + t] == fkey[start] : ikey[start + t] == ikey[start])) ++t;
    w.levcount[static_cast<size_t>(w.nlevels++)] = t;
    int* p = r.perm.data();
    // The sort puts datpos itself in order, so it is missing from the arrays carried below;
    // carrying it too would shuffle it a second time. The key needs no carrying, being equal
    // throughout the level.
    sortiidx(1, w.datpos.data() + start, p, t);
    carryvalues(r, p, start, t);
    carryf(r, w.nfac.data(), p, start, t);
    carryi(r, w.datspac.data(), p, start, t);
    start += t;
  }
}

// The last electrode position of datum d (wide: positions and spacings of a
// damaged file may lie near the int range).
int64_t lastelectrode(const CylDisplayState& w, size_t d) {
  // With e = 1 and a = 2, a Wenner datum ends at 7. A pole-dipole datum with n = -3 ends at 1 + (3
  // + 1) * 2 = 9; the absolute value makes a reverse datum span as far as a forward one.
  const int64_t e = w.datpos[d], a = w.datspac[d];
  const float n = w.nfac[d];
  const float af = static_cast<float>(a);
  switch (w.earray) {
    case kWenner:
    case kWennerBeta:
    case kWennerGamma: return e + 3 * a;
    case kPolePole:
    case kEquatorialDipole: return e + a;
    case kPoleDipole: return e + iround((std::fabs(n) + 1.0f) * af);
    case kWennerSchlumberger: return e + iround((2.0f * n + 1.0f) * af);
    default: return e + iround((n + 2.0f) * af);
  }
}

// Returns kSipGoOn, or the refusal when two data coincide or the electrodes exceed the capacity.
// On entry r.datx holds the positions and r.data the spacings, both still in the file's units.
int surfaceprepare(SipReader& r) {
  CylDisplayState& w = r.w;
  const int m = w.mdata;
  w.xfirst = *std::min_element(r.datx.data(), r.datx.data() + m);
  r.amin = *std::min_element(r.data.data(), r.data.data() + m);
  w.unitspac = workingunitspacing(w.unitspac, r.amin);
  r.show(strf("Minimum electrode location is %6.1f.", w.xfirst));
  r.show(strf("Minimum electrode spacing is %6.1f.", r.amin));
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    // Positions count from 1: with xfirst 10 and a unit spacing of 5, x = 25 becomes 4. The unit
    // spacing must be settled before this loop, as everything after it works on these integers.
    w.datpos[d] = iround((r.datx[d] - w.xfirst) / w.unitspac + 1.0f);
    w.datspac[d] = iround(r.data[d] / w.unitspac);
  }
  r.show("Sorting datum points.");
  int* p = r.perm.data();
  w.ndatrev = 0;
  if (arrayhasnfac(w.earray)) {
    float table[kDoiBufferSize];
    filltable(table, w.earray);
    for (int i = 0; i < m; ++i) w.ndatrev += w.earray == kPoleDipole && w.nfac[static_cast<size_t>(i)] < 0;
    float* depth = w.psdepth.data();
    for (int i = 0; i < m; ++i) {
      const size_t d = static_cast<size_t>(i);
      // Rounding makes data of the same depth compare equal, which the split into levels depends
      // on.
      depth[d] = round3(doifac(table, std::fabs(w.nfac[d])) * static_cast<float>(w.datspac[d]));
    }
    float shift = 0;
    if (w.ndatrev >= 1) {
      // Reverse pole-dipole data are pushed below the deepest datum so that they never share a
      // level with forward data. For forward depths 0.5 and 1.0 and a reverse depth of 0.5, the
      // shift is 1.0 and the reverse datum sorts at 1.5, after both.
      shift = std::max(0.0f, *std::max_element(depth, depth + m));
      for (int i = 0; i < m; ++i)
        if (w.nfac[static_cast<size_t>(i)] < 0) depth[i] += shift;
    }
    // depth is sorted in place and p records the moves for the arrays carried next.
    sortfidx(1, depth, p, m);
    carryi(r, w.datpos.data(), p, 0, m);
    carryi(r, w.datspac.data(), p, 0, m);
    carryf(r, w.nfac.data(), p, 0, m);
    carryvalues(r, p, 0, m);
    levelsof(r, depth, nullptr);
    if (w.ndatrev >= 1) {
      // The shift is taken off only after the levels are split, or a reverse depth could equal its
      // forward neighbour and merge with it. The reverse data are the last ndatrev entries, since
      // the sort put them there and levelsof moves data only within a level.
      for (int i = m - w.ndatrev; i < m; ++i) depth[i] -= shift;
      w.nlevfwd = forwardlevels(w);
    } else {
      w.nlevfwd = w.nlevels;
    }
  } else {
    // Without an n factor the spacing alone decides the level; datspac is sorted in place and
    // therefore not carried.
    sortiidx(1, w.datspac.data(), p, m);
    carryi(r, w.datpos.data(), p, 0, m);
    carryf(r, w.nfac.data(), p, 0, m);
    carryvalues(r, p, 0, m);
    levelsof(r, nullptr, w.datspac.data());
    w.nlevfwd = w.nlevels;
  }
  r.show(strf("Number of datum levels is %d.", w.nlevels));

  // Two datum points of one level at one place.
  if (const int j = samelocationdatum(w.datpos, w.levcount, w.nlevels); j >= 0) {
    // A negative j means no clash. The spacing is multiplied back by the unit spacing so that the
    // message shows it in the file's units.
    const size_t d = static_cast<size_t>(j);
    const float metres = static_cast<float>(w.datspac[d]) * w.unitspac;
    return r.refuse(1, true, samelocationtext("datum", arrayhasnfac(w.earray), metres, w.nfac[d]),
                    "File Format Error", kWarn);
  }

  int64_t last = 0;
  for (int i = 0; i < m; ++i) last = std::max(last, lastelectrode(w, static_cast<size_t>(i)));
  // A stated electrode count can only lower the number found: 32 against a last electrode of 40
  // gives 32, while 0 or 50 leaves 40.
  if (w.cylelec >= 1 && w.cylelec < last) last = w.cylelec;
  // The comparison is made in 64 bits before narrowing; the message value is clamped to the int
  // range, and past this test the count fits an int.
  if (last > w.cap.maxelec)
    return r.toomany("Number of electrodes", static_cast<int>(std::min<int64_t>(last, INT32_MAX)), w.cap.maxelec);
  w.iss = static_cast<int>(last);
  r.show(strf("Number of electrodes is %d.", w.iss));
  return kSipGoOn;
}

// ---- 3. the general array ----------------------------------------------------------------------

// The electrodes of datum i in the order C1, P1, P2, C2 (as many as it has).
int datumelectrodes(const CylDisplayState& w, int i, float* x, float* z) {
  // x and z need room for four entries. In each pair the comma operator finishes the x store
  // before k advances, so x and z of one electrode share an index.
  const size_t d = static_cast<size_t>(i);
  const int ne = w.nelecdat[d];
  int k = 0;
  x[k] = w.datc1x[d], z[k++] = w.datc1z[d];
  x[k] = w.datp1x[d], z[k++] = w.datp1z[d];
  if (ne >= 3) x[k] = w.datp2x[d], z[k++] = w.datp2z[d];
  if (ne == 4) x[k] = w.datc2x[d], z[k++] = w.datc2z[d];
  return k;
}

// Every per-datum array of a general-array set through perm, but the keys
// the level sort already put in order.
void carrygeneral(SipReader& r, const int* perm, const float* keyfirst, const float* keysecond) {
  // Keys are recognised by their address, so a caller passes the very arrays that were sorted in
  // place, or null when nothing is to be skipped. The second half of psdepth holds the mid-points
  // and moves as an array of its own.
  CylDisplayState& w = r.w;
  const int m = w.mdata;
  for (float* v : {w.datc1x.data(), w.datc1z.data(), w.datc2x.data(), w.datc2z.data(), w.datp1x.data(),
                   w.datp1z.data(), w.datp2x.data(), w.datp2z.data(), w.psdepth.data(), w.psdepth.data() + m,
                   w.nfac.data()})
    if (v != keyfirst && v != keysecond) carryf(r, v, perm, 0, m);
  carryi(r, w.nelecdat.data(), perm, 0, m);
  carryi(r, w.datpos.data(), perm, 0, m);
  carryi(r, w.datspac.data(), perm, 0, m);
  carryvalues(r, perm, 0, m);
}

// Pseudodepths (unit spacings) and mid-points of every datum.
void generaldepths(CylDisplayState& w) {
  // Expects coordinates already in unit spacings and writes depths to the first mdata entries of
  // psdepth and mid-points to the next mdata.
  const int m = w.mdata;
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = w.nelecdat[d];
    auto dist = [&](float ax, float az, float bx, float bz) {
      // When xloctype is 2 the heights are left out and the distance runs along x only.
      const double dx = double{ax} - bx, dz = w.xloctype == 2 ? 0.0 : double{az} - bz;
      return static_cast<float>(std::sqrt(dx * dx + dz * dz));
    };
    const float d1 = dist(w.datc1x[d], w.datc1z[d], w.datp1x[d], w.datp1z[d]);
    // Distances to electrodes the datum lacks get large filler values; gendepth is also told the
    // electrode count.
    const float d2 = ne >= 3 ? dist(w.datc1x[d], w.datc1z[d], w.datp2x[d], w.datp2z[d]) : 100000.0f;
    const float d3 = ne == 4 ? dist(w.datc2x[d], w.datc2z[d], w.datp1x[d], w.datp1z[d]) : 200000.0f;
    const float d4 = ne == 4 ? dist(w.datc2x[d], w.datc2z[d], w.datp2x[d], w.datp2z[d]) : 300000.0f;
    // Two electrodes average C1 and P1, three average C1 and P2, four average all of them:
    // electrodes at 0, 1, 2 and 3 give 1.5.
    w.psdepth[static_cast<size_t>(m) + d] = ne == 2   ? (w.datc1x[d] + w.datp1x[d]) / 2
                                            : ne == 3 ? (w.datc1x[d] + w.datp2x[d]) / 2
                                                      : (w.datc1x[d] + w.datp1x[d] + w.datc2x[d] + w.datp2x[d]) / 4;
    w.psdepth[d] = round3(gendepth(d1, d2, d3, d4, ne));
  }
}

// The distinct electrodes by x; result kSipGoOn or a refusal.
int distinctelectrodes(SipReader& r) {
  // Lists every electrode of every datum, sorts the list by x and squeezes out repeats in place.
  // The list can need four entries per datum, far more than the electrodes finally kept.
  CylDisplayState& w = r.w;
  float* lx = r.elx.data();
  float* lz = r.elz.data();
  int n = 0;
  for (int i = 0; i < w.mdata; ++i) n += datumelectrodes(w, i, lx + n, lz + n);
  plat::WorkBuffer<int> lperm(static_cast<size_t>(n));
  plat::WorkBuffer<float> ltmp(static_cast<size_t>(n));
  if (!lperm.ok() || !ltmp.ok())
    return r.refuse(0, true, "There has been a problem in allocating\nmemory to read the file.", "File Format Error",
                    kWarn);
  sortfidx(1, lx, lperm.data(), n);
  permfloat(lz, ltmp.data(), lperm.data(), n);
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    // Only a strictly larger x is kept: 0, 1, 1, 2 becomes 0, 1, 2. Electrodes at one x but
    // different heights therefore count as one, with the height of whichever the sort put first.
    // kept never passes k, so no unread entry is overwritten.
    if (kept > 0 && !(lx[k] > lx[kept - 1])) continue;
    lx[kept] = lx[k], lz[kept] = lz[k];
    ++kept;
  }
  if (kept > w.cap.maxelec) return r.toomany("Number of electrodes", kept, w.cap.maxelec);
  w.iss = w.cylelec >= 1 && w.cylelec < kept ? w.cylelec : kept;
  w.ntopo = w.iss;
  for (int k = 0; k < w.iss; ++k) {
    const size_t d = static_cast<size_t>(k);
    w.eleccx[d] = lx[k];
    // Undoes the scaling of generalprepare, so the topography points are in the file's units while
    // eleccx stays in unit spacings.
    w.topoptx[d] = lx[k] * w.unitspac + w.xfirst;
    w.topoptz[d] = lz[k] * w.unitspac;
  }
  return kSipGoOn;
}

// The level sort by the stated arrangement; result kSipGoOn or a refusal.
int generalorder(SipReader& r) {
  // Called only when the distinct pseudodepths fit the level capacity, with nlevels and levcount
  // already set from them.
  CylDisplayState& w = r.w;
  const int m = w.mdata;
  int* p = r.perm.data();
  const LevelReport rep = report(r);
  const int maxlev = w.cap.maxlev;
  auto nomemory = [&] {
    return r.refuse(0, true, "There has been a problem in allocating\nmemory to read the file.", "File Format Error",
                    kWarn);
  };
  if (w.earray2 == 0) {
    if (w.nlevels < maxlev) {
      const int nlev = sortgenlevels(maxlev, w.levcount.data(), 1, m, p, w.psdepth.data(), w.datc1x.data(), rep);
      if (nlev < 0) return nomemory();
      w.nlevels = w.nlevfwd = nlev;
      carrygeneral(r, p, w.psdepth.data(), w.datc1x.data());
    } else {
      // Reached when the level count equals the capacity. The counts made by generalprepare are in
      // ascending depth order, so sorting by depth alone makes the data match them, and nlevels
      // and levcount stay as they are.
      sortfidx(1, w.psdepth.data(), p, m);
      carrygeneral(r, p, w.psdepth.data(), nullptr);
    }
    return kSipGoOn;
  }
  const bool dipole = w.earray2 == kDipoleDipole || w.earray2 == kPoleDipole || w.earray2 == kWennerSchlumberger;
  float table[kDoiBufferSize];
  if (dipole) filltable(table, w.earray2);
  const float factor = w.earray2 == kWenner        ? 0.512f
                       : w.earray2 == kWennerBeta  ? 0.416f
                       : w.earray2 == kWennerGamma ? 0.585f
                       : w.earray2 == kPolePole    ? 0.867f
                                                   : 0.4f;
  float* key = r.key.data();
  float* key2 = r.key2.data();
  w.ndatrev = 0;
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    if (dipole) {
      // The spacing is rounded to whole units before the test, so electrodes 0.4 apart give 0 and
      // are refused; this also protects the division below.
      const int a = iround(std::fabs(w.datp1x[d] - w.datp2x[d]));
      if (a < 1)
        // P1 and P2 at one place give no dipole spacing and no n factor.
        return r.refuse(1, true,
                        strf("Error in data point %d!\nThe P1 and P2 electrodes are %.3f unit spacings apart,\nwhich "
                             "gives a dipole spacing of 0.",
                             i + 1, static_cast<double>(std::fabs(w.datp1x[d] - w.datp2x[d]))),
                        "File Format Error", kWarn);
      // The sign of n tells the direction. C1 at 5, P1 at 2 and P2 at 1 give a = 1, n = -3 and
      // position 2, counted from P2 because it is then the left end; for positive n the position
      // is counted from C1.
      const float n = (w.datp1x[d] - w.datc1x[d]) / static_cast<float>(a);
      w.datspac[d] = a;
      w.nfac[d] = n;
      w.datpos[d] = n <= 0 ? iround(w.datp2x[d]) + 1 : iround(w.datc1x[d]) + 1;
      w.ndatrev += w.earray2 == kPoleDipole && n < 0;
      key[d] = round3(doifac(table, std::fabs(n)) * static_cast<float>(a));
    } else {
      w.nfac[d] = 1.0f;
      // The pole-pole spacing is taken between C1 and P1, since such a datum may have no P2.
      w.datspac[d] = w.earray2 == kPolePole ? iround(std::fabs(w.datc1x[d] - w.datp1x[d]))
                                            : iround(std::fabs(w.datp1x[d] - w.datp2x[d]));
      w.datpos[d] = iround(w.datc1x[d]) + 1;
      key[d] = static_cast<float>(w.datspac[d]) * factor;
    }
    key2[d] = static_cast<float>(w.datpos[d]);
  }
  if (w.ndatrev >= 1) {
    // The same separation of reverse data as in surfaceprepare, but on a scratch key, so nothing
    // has to be shifted back: psdepth keeps the true depths.
    const float most = *std::max_element(key, key + m);
    for (int i = 0; i < m; ++i)
      if (w.nfac[static_cast<size_t>(i)] < 0) key[i] += most;
  }
  const int nlev = sortgenlevels(maxlev, w.levcount.data(), 1, m, p, key, key2, rep);
  if (nlev < 0) return nomemory();
  w.nlevels = nlev;
  // The sort keys were scratch copies, so no array is skipped here, psdepth and datc1x included.
  carrygeneral(r, p, nullptr, nullptr);
  // Must follow the carrying, because forwardlevels reads the n factors in level order.
  w.nlevfwd = w.ndatrev >= 1 ? forwardlevels(w) : w.nlevels;
  return kSipGoOn;
}

int generalprepare(SipReader& r) {
  CylDisplayState& w = r.w;
  const int m = w.mdata;
  // The smallest x is sought over all electrodes of all data, and the search must end before the
  // scaling loop, which subtracts it.
  float xmin = w.datc1x[0];
  for (int i = 0; i < m; ++i) {
    float x[4], z[4];
    const int k = datumelectrodes(w, i, x, z);
    xmin = std::min(xmin, *std::min_element(x, x + k));
  }
  w.xfirst = xmin;
  for (int i = 0; i < m; ++i) {
    const int ne = w.nelecdat[static_cast<size_t>(i)];
    // x is shifted and divided, z only divided: with xfirst 10 and a unit of 2, x = 16 becomes 3.
    // The tests on ne leave the fields of absent electrodes alone.
    auto scale = [&](std::vector<float>& x, std::vector<float>& z) {
      x[static_cast<size_t>(i)] = (x[static_cast<size_t>(i)] - w.xfirst) / w.unitspac;
      z[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] / w.unitspac;
    };
    scale(w.datc1x, w.datc1z);
    scale(w.datp1x, w.datp1z);
    if (ne >= 3) scale(w.datp2x, w.datp2z);
    if (ne == 4) scale(w.datc2x, w.datc2z);
  }
  generaldepths(w);
  int rc = distinctelectrodes(r);
  if (rc != kSipGoOn) return rc;

  // Levels: the distinct pseudodepths.
  float* sorted = r.key.data();
  // A copy is sorted because psdepth must stay in step with the other arrays until generalorder
  // permutes them all. Depths 0.5, 0.9, 0.5 give two levels with counts 2 and 1.
  std::copy(w.psdepth.data(), w.psdepth.data() + m, sorted);
  std::sort(sorted, sorted + m);
  const int distinct = static_cast<int>(std::unique(sorted, sorted + m) - sorted);
  w.nlevels = 0;
  w.ndatrev = 0;
  w.nlevfwd = 0;
  // With more distinct depths than the capacity, nlevels stays 0, generalorder is skipped and the
  // data keep their order; this is not a refusal.
  if (distinct <= w.cap.maxlev) {
    for (int l = 0; l < distinct; ++l)
      w.levcount[static_cast<size_t>(l)] =
          static_cast<int>(std::count(w.psdepth.data(), w.psdepth.data() + m, sorted[l]));
    w.nlevels = distinct;
    w.nlevfwd = distinct;
    r.show(strf("Number of data leves is %d.", w.nlevels));
  }
  if (w.nlevels != 0) {
    rc = generalorder(r);
    if (rc != kSipGoOn) return rc;
  }

  // Topography from the electrodes.
  w.topotype = 0;
  reversef(w.iss, w.eleccx.data());
  w.topoextra = 1;
  // Each height is compared with the first, so a level line at any height counts as flat: 5, 5, 5
  // gives type 0, while 5, 5, 6 gives 1, or 2 when xloctype is 2.
  for (int k = 1; k < w.iss; ++k)
    if (w.topoptz[static_cast<size_t>(k)] != w.topoptz[0]) w.topotype = w.xloctype == 2 ? 2 : 1;
  r.show(w.topotype == 0 ? std::string("No topography.") : strf("Topography present %d.", w.topotype));
  r.show(strf("Minimum electrode location is %6.1f.", w.xfirst));
  r.show(strf("Minimum electrode spacing is %6.1f.", w.unitspac));
  return kSipGoOn;
}

}  // namespace

// ---- 4. the stage ------------------------------------------------------------------------------
int preparesipdata(SipReader& r) {
  // The counts are cleared before either path runs, so a refusal on the way does not leave those
  // of an earlier data set behind.
  CylDisplayState& w = r.w;
  w.ndatrev = 0;
  w.nlevfwd = 0;
  w.nlevels = 0;
  return w.earray == kGeneralArray ? generalprepare(r) : surfaceprepare(r);
}
