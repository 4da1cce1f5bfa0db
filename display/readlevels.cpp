// readifilei, second stage: electrode numbers, spacings, pseudodepths and
// data levels of the data part, and the electrode list of the line.
//
// Sections: 1 carrying per-datum arrays through a permutation, 2 surface
// arrays, 3 the general array, 4 the stage.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/fieldlimits.h"
#include "data/ipconvert.h"
#include "data/numeric.h"
#include "data/pseudodepth.h"
#include "data/reader.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/readerchecks.h"
#include "display/resultsreader.h"
#include "platform/dialogs.h"

namespace {

// Sorts the data of a survey line into data levels and builds its electrode list. readlevels sets
// the origin and unit spacing for surface arrays and calls surfacelevels; for the general array it
// calls generallevels, which leaves the sorting to generalorder. Both routes turn positions into
// unit spacings, sort on a depth or spacing key and send the other per-datum arrays through the
// same permutation, so that one index keeps meaning one datum. The scratch buffers of
// ResultsReader are shared between the steps, so a permutation must be used up before the next
// sort writes over it.
constexpr unsigned kWarn = plat::kMbIconWarning;

// ---- 1. carrying per-datum arrays -----------------------------------------------------------
// perm (1-based) applied to n data from first on.
void carryf(ResultsReader& r, float* v, const int* perm, int first, int n) {
  // The entries of perm count within the slice, not within the whole array: with first 10, entry 1
  // stands for v[10].
  permfloat(v + first, r.ftmp.data(), perm, n);
}
void carryi(ResultsReader& r, int* v, const int* perm, int first, int n) {
  permint(v + first, r.permtmp.data(), perm, n);
}
// The measured values and IP values of every series.
void carryvalues(ResultsReader& r, const int* perm, int first, int n) {
  DisplayWindowState& w = r.w;
  for (int s = 0; s < w.ntimes; ++s) {
    // The series lie one after another, mdata values each: with 100 data, datum 5 of series 2 sits
    // at 205. The product is formed in 64 bits so that it cannot overflow an int.
    const int64_t at = int64_t{s} * w.mdata;
    carryf(r, w.obsres.data() + at, perm, first, n);
    if (w.ipflag == 1) carryf(r, w.obsip.data() + at, perm, first, n);
  }
}

LevelReport report(ResultsReader& r) {
  LevelReport rep;
  rep.ypos = &r.w.texty;
  rep.lineheight = r.w.lineh + 1;
  rep.owner = r.ctx.window;
  rep.dc = r.ctx.hdc;
  return rep;
}

// ---- 2. surface arrays -----------------------------------------------------------------------

// Levels of consecutive data with equal keys; within a level the data are
// put in first-electrode order, everything per datum following.
void levelsof(ResultsReader& r, const float* fkey, const int* ikey) {
  // Exactly one key is used: fkey when it is not null, otherwise ikey. The keys must already be in
  // order, because only neighbours are compared; keys 1, 1, 1, 2, 2 give nperlev 3, 2.
  DisplayWindowState& w = r.w;
  w.nlev = 0;
  int start = 0;
  while (start < w.mdata) {
    int t = 1;
    while (start + t < w.mdata &&
           (fkey ? fkey[start + t] == fkey[start] : ikey[start + t] == ikey[start]))
      ++t;
    w.nperlev[static_cast<size_t>(w.nlev++)] = t;
    int* p = r.perm.data();
    // This sorts only the slice of the current level, so p holds t entries counted from start, and
    // the carries below must use the same start and t.
    sortiidx(1, w.ielec1.data() + start, p, t);
    carryvalues(r, p, start, t);
    // The float key itself is not carried: its values are equal within the level, so their order
    // makes no difference. The same equality keeps ispac valid as ikey while it is being permuted
    // here.
    carryf(r, w.nfactor.data(), p, start, t);
    carryi(r, w.ispac.data(), p, start, t);
    start += t;
  }
}

int surfacelevels(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const int m = w.mdata;
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float x = r.datx[d] - w.xfirst;
    // Electrode numbers start at 1: with a unit spacing of 2, a datum 4 to the right of xfirst
    // gets number 3. xfirst and unitspac must be final before this loop.
    w.ielec1[d] = iround(x / w.unitspac + 1.0f);
    w.ispac[d] = iround(r.data[d] / w.unitspac);
  }
  r.show("Sorting data points.");
  int* p = r.perm.data();
  if (arrayhasnfac(w.earray)) {
    float* table = r.doitable;
    if (w.earray == kPoleDipole) doitabpd(table);
    else if (w.earray == kWennerSchlumberger) doitabws(table);
    else doitabdd(table);
    w.ndatarev = 0;
    // A negative n marks a reverse pole-dipole datum. Other arrays leave the count at 0 and so
    // skip the shifting below.
    for (int i = 0; i < m; ++i) w.ndatarev += w.earray == kPoleDipole && w.nfactor[static_cast<size_t>(i)] < 0;
    float* depth = w.gdepth.data();
    for (int i = 0; i < m; ++i) {
      const size_t d = static_cast<size_t>(i);
      // The table gives a depth factor for the size of n, which is scaled by the spacing in units.
      // Rounding makes data of the same geometry compare equal, which the level grouping depends
      // on.
      depth[d] = round3(doifac(table, std::fabs(w.nfactor[d])) * static_cast<float>(w.ispac[d]));
    }
    float shift = 0;
    if (w.ndatarev >= 1) {
      // Reverse data are pushed below the deepest datum so that they sort after the forward ones.
      // Forward depths 0.5 and 1.0 with a reverse 0.5 give a shift of 1.0 and the keys 0.5, 1.0,
      // 1.5: three levels, not two.
      shift = *std::max_element(depth, depth + m);
      for (int i = 0; i < m; ++i)
        if (w.nfactor[static_cast<size_t>(i)] < 0) depth[i] += shift;
    }
    // The sort puts depth itself in order and leaves the permutation in p, so depth is missing
    // from the carries that follow.
    sortfidx(1, depth, p, m);
    carryi(r, w.ielec1.data(), p, 0, m);
    carryi(r, w.ispac.data(), p, 0, m);
    carryf(r, w.nfactor.data(), p, 0, m);
    carryvalues(r, p, 0, m);
    levelsof(r, depth, nullptr);
    if (w.ndatarev >= 1) {
      // After the sort the reverse data are the last ndatarev entries, so only these get their
      // real depth back. This must wait until levelsof has run: a single forward level at 0.5
      // followed by a reverse one at 0.5 would otherwise merge.
      for (int i = m - w.ndatarev; i < m; ++i) depth[i] -= shift;
      w.nlevfwd = 0;
      int first = 0;
      for (int l = 0; l < w.nlev; ++l) {
        // The first datum of a level decides its direction, since the shift keeps forward and
        // reverse data in separate levels. first runs along as the index where level l begins.
        w.nlevfwd += w.nfactor[static_cast<size_t>(first)] >= 0;
        first += w.nperlev[static_cast<size_t>(l)];
      }
    } else {
      w.nlevfwd = w.nlev;
    }
  } else {
    // Without an n factor the spacing alone sets the level, so the integer spacing is the sort key
    // and no pseudodepth is worked out on this path.
    sortiidx(1, w.ispac.data(), p, m);
    carryi(r, w.ielec1.data(), p, 0, m);
    carryf(r, w.nfactor.data(), p, 0, m);
    carryvalues(r, p, 0, m);
    levelsof(r, nullptr, w.ispac.data());
    w.nlevfwd = w.nlev;
    w.ndatarev = 0;
  }
  r.show(strf("Number of data levels is %d.", w.nlev));

  // Two data of one level at one place.
  if (const int j = samelocationdatum(w.ielec1, w.nperlev, w.nlev); j >= 0) {
    const size_t d = static_cast<size_t>(j);
    // The spacing is turned back from units into the length unit of the file, so that the message
    // shows a figure the user can find there.
    const float metres = static_cast<float>(w.ispac[d]) * w.unitspac;
    return r.refuse(1, true, samelocationtext("data", arrayhasnfac(w.earray), metres, w.nfactor[d]),
                    "File Format Error", kWarn);
  }

  // The electrode count from the last electrode of every datum.
  int64_t nelec = 0;
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    // Wide: positions and spacings of a damaged file may lie near the int range.
    const int64_t e = w.ielec1[d], a = w.ispac[d];
    const float n = w.nfactor[d];
    // The default fits arrays whose last electrode is one spacing after the first. The others add
    // their full length: from electrode 1 with a = 1 and n = 2, pole-dipole ends at 4,
    // dipole-dipole at 5 and Wenner-Schlumberger at 6.
    int64_t last = e + a;
    switch (w.earray) {
      case kWenner:
      case kWennerBeta:
      case kWennerGamma: last = e + 3 * a; break;
      case kPoleDipole: last = e + iround((std::fabs(n) + 1.0f) * static_cast<float>(a)); break;
      case kDipoleDipole: last = e + iround((n + 2.0f) * static_cast<float>(a)); break;
      case kWennerSchlumberger: last = e + iround((2.0f * n + 1.0f) * static_cast<float>(a)); break;
      default: break;
    }
    nelec = std::max(nelec, last);
  }
  // The limit is checked on the 64-bit count, before it is narrowed and before xelec and yelec are
  // filled up to it. The count is capped at INT32_MAX only for the message.
  if (nelec > w.maxelec + 1)
    return r.toomany("Number of electrodes", static_cast<int>(std::min<int64_t>(nelec, INT32_MAX)), w.maxelec + 1);
  w.nelec = static_cast<int>(nelec);
  for (int j = 0; j < w.nelec; ++j) {
    // Electrode positions are kept in unit spacings from the first electrode, so they are simply
    // 0, 1, 2 and so on, on a flat surface.
    w.xelec[static_cast<size_t>(j)] = static_cast<float>(j);
    w.yelec[static_cast<size_t>(j)] = 0;
  }
  r.show(strf("Number of electrodes is %d.", w.nelec));
  return kReadGoOn;
}

// ---- 3. the general array ----------------------------------------------------------------------

struct Electrodes {
  // Bare pointers into the window's own arrays: writing through them changes the window's data,
  // and they hold only while those arrays are not reallocated.
  float *c1x, *c1z, *c2x, *c2z, *p1x, *p1z, *p2x, *p2z;
};
Electrodes electrodes(DisplayWindowState& w) {
  return {w.dc1x.data(), w.dc1z.data(), w.dc2x.data(), w.dc2z.data(),
          w.dp1x.data(), w.dp1z.data(), w.dp2x.data(), w.dp2z.data()};
}

// The electrodes of datum i in the order C1, P1, P2, C2 (as many as it has).
int datumelectrodes(const DisplayWindowState& w, int i, float* x, float* z) {
  const size_t d = static_cast<size_t>(i);
  // The result is 2, 3 or 4 entries, so x and z need room for four. P2 is taken from three
  // electrodes on and C2 only with four; the coordinates of an absent electrode are never read.
  const int ne = w.nelecd[d];
  int k = 0;
  x[k] = w.dc1x[d], z[k++] = w.dc1z[d];
  x[k] = w.dp1x[d], z[k++] = w.dp1z[d];
  if (ne >= 3) x[k] = w.dp2x[d], z[k++] = w.dp2z[d];
  if (ne == 4) x[k] = w.dc2x[d], z[k++] = w.dc2z[d];
  return k;
}

// Every per-datum array of a general-array set through perm; keyfirst and
// keysecond are the arrays the level sort already put in order.
void carrygeneral(ResultsReader& r, const int* perm, const float* keyfirst, const float* keysecond) {
  DisplayWindowState& w = r.w;
  const int m = w.mdata;
  const Electrodes e = electrodes(w);
  // gdepth holds two arrays of m values, the pseudodepths and then the mid-points, so it is
  // carried in two parts. A key is recognised by its address; permuting it a second time would
  // separate it from its datum.
  for (float* v : {e.c1x, e.c1z, e.c2x, e.c2z, e.p1x, e.p1z, e.p2x, e.p2z, w.gdepth.data(), w.gdepth.data() + m,
                   w.nfactor.data()})
    if (v != keyfirst && v != keysecond) carryf(r, v, perm, 0, m);
  carryi(r, w.nelecd.data(), perm, 0, m);
  carryi(r, w.ielec1.data(), perm, 0, m);
  carryi(r, w.ispac.data(), perm, 0, m);
  carryvalues(r, perm, 0, m);
}

// Half-size blocks: the "Half" line, or the smallest electrode distance.
void halfsize(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  // The optional line is read on trial. If it does not begin with "Half", the read position is put
  // back so that the line is still there for whoever reads next.
  const int start = r.cur;
  const std::string l = r.line(160);
  if (l.compare(0, 4, "Half") == 0) {
    r.half = 1;
    r.show("Half-size model blocks used for general array data set.");
    return;
  }
  r.cur = start;
  // The smallest horizontal distance between two electrodes of one datum,
  // 0 included, and the smallest positive one between electrodes of
  // different data (the smallest positive gap of the whole set covers those).
  float* x = r.elx.data();
  int n = 0;
  float z[4];
  // -1 means that no pair has been measured yet. Zero cannot serve for that, because two
  // electrodes of one datum at the same x give a real distance of 0.
  float within = -1;
  for (int i = 0; i < w.mdata; ++i) {
    const int k = datumelectrodes(w, i, x + n, z);
    for (int p = 0; p < k; ++p)
      for (int q = p + 1; q < k; ++q) {
        const float d = std::fabs(x[n + p] - x[n + q]);
        if (within < 0 || d < within) within = d;
      }
    n += k;
  }
  // A gap of 0 from the whole set means there is no positive one to compare with, so the distance
  // within a datum is used instead.
  float s = smallestgap(x, n);
  if (within >= 0 && (s == 0 || within < s)) s = within;
  // Distances and unitspac are both still in file units, which is why this runs before the
  // positions are scaled. With unitspac 1, a smallest distance of 2 turns on half-size blocks,
  // while 0.5 only brings up the warning and reading goes on; the factor 1.001 absorbs rounding.
  if (s >= 1.9f * w.unitspac) {
    r.half = 1;
    r.show("Model with half the unit electrode spacing is used");
  } else if (1.001f * s < w.unitspac) {
    plat::messagebox(r.ctx.window,
                     strf("The minimum spacing between two electrodes\ngiven in your data file is %.2f. However,\nthis "
                          "is greater than the actual minimum\nspacing in your data set which is %.1f.\nPlease correct "
                          "this value if you have problems\nin processing this data set.",
                          w.unitspac, s)
                         .c_str(),
                     "Electrode spacing warning", plat::kMbOk | kWarn);
  }
}

// x of datum i's leftmost electrode.
float leftmost(const DisplayWindowState& w, int i) {
  float x[4], z[4];
  const int k = datumelectrodes(w, i, x, z);
  return *std::min_element(x, x + k);
}

// The level sort of the general array by arrangement; the result is nlev.
void generalorder(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const int m = w.mdata;
  int* p = r.perm.data();
  float* key = r.key4.data();
  float* key2 = key + m + 1;
  const LevelReport rep = report(r);
  if (w.array2 == 0) {
    // With fewer levels than the limit the data are sorted by depth and then by C1 position. At
    // exactly the limit they are sorted by depth alone, and the level counts made by generallevels
    // stand.
    if (w.nlev < w.maxlevc) {
      w.nlev = sortgenlevels(w.maxlevc, w.nperlev.data(), 1, m, p, w.gdepth.data(), w.dc1x.data(), rep);
      if (w.nlev < 0) w.nlev = 0;  // no scratch memory: the data keep the file order
      else carrygeneral(r, p, w.gdepth.data(), w.dc1x.data());
    } else {
      sortfidx(1, w.gdepth.data(), p, m);
      carrygeneral(r, p, w.gdepth.data(), nullptr);
    }
    return;
  }
  const bool dipole = w.array2 == kDipoleDipole || w.array2 == kPoleDipole || w.array2 == kWennerSchlumberger;
  w.ndatarev = 0;
  if (dipole) {
    float* table = r.doitable;
    if (w.array2 == kPoleDipole) doitabpd(table);
    else if (w.array2 == kWennerSchlumberger) doitabws(table);
    else doitabdd(table);
  }
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    // Pole-pole takes its spacing from C1 to P1, the other arrangements from P1 to P2. Positions
    // are already in unit spacings, so the rounded result is a whole number of units.
    const int a = w.array2 == kPolePole && !dipole ? iround(std::fabs(w.dc1x[d] - w.dp1x[d]))
                                                   : iround(std::fabs(w.dp1x[d] - w.dp2x[d]));
    if (a < 1) {
      // A spacing below one unit has no level in the stated arrangement.
      w.array2 = 0;
      w.nlev = 0;
      return;
    }
    w.ispac[d] = a;
    if (dipole) {
      // The sign of n tells on which side of C1 the potential electrodes lie, and only pole-dipole
      // keeps it. C1 at 0, P1 at 2 and P2 at 3 give a = 1 and n = 2; the mirror image 3, 1, 0
      // gives n = -2. Both get first electrode 1.
      const float n = (w.dp1x[d] - w.dc1x[d]) / static_cast<float>(a);
      w.nfactor[d] = w.array2 == kPoleDipole ? n : std::fabs(n);
      w.ielec1[d] = n > 0 ? iround(leftmost(w, i)) + 1 : iround(w.dp2x[d]) + 1;
      w.ndatarev += w.array2 == kPoleDipole && n < 0;
      key[d] = round3(doifac(r.doitable, std::fabs(n)) * static_cast<float>(a));
    } else {
      w.nfactor[d] = 1.0f;
      w.ielec1[d] = iround(leftmost(w, i)) + 1;
      const float factor = w.array2 == kWenner        ? 0.512f
                           : w.array2 == kWennerBeta  ? 0.416f
                           : w.array2 == kWennerGamma ? 0.585f
                           : w.array2 == kPolePole    ? 0.867f
                                                      : 0.4f;
      key[d] = static_cast<float>(a) * factor;
    }
    key2[d] = static_cast<float>(w.ielec1[d]);
  }
  if (w.ndatarev >= 1) {
    // The same shift as in surfacelevels, but it needs no undoing: key is scratch, and the depths
    // in gdepth stay as they were.
    const float most = *std::max_element(key, key + m);
    for (int i = 0; i < m; ++i)
      if (w.nfactor[static_cast<size_t>(i)] < 0) key[i] += most;
  }
  const int nlev = sortgenlevels(w.maxlevc, w.nperlev.data(), 1, m, p, key, key2, rep);
  // Without a usable level count the stated arrangement is dropped and the data keep their file
  // order, as no array has been carried yet.
  if (nlev < 1 || nlev > w.maxlevc) {
    w.array2 = 0;
    w.nlev = 0;
    return;
  }
  w.nlev = nlev;
  // Both keys are scratch arrays here, not per-datum arrays of the window, so nothing may be left
  // out of the carry.
  carrygeneral(r, p, nullptr, nullptr);
  w.nlevfwd = w.nlev;
  if (w.ndatarev >= 1) {
    w.nlevfwd = 0;
    int first = 0;
    for (int l = 0; l < w.nlev; ++l) {
      w.nlevfwd += w.nfactor[static_cast<size_t>(first)] >= 0;
      first += w.nperlev[static_cast<size_t>(l)];
    }
  }
}

int generallevels(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const int m = w.mdata;
  const Electrodes e = electrodes(w);
  halfsize(r);

  // Positions in unit spacings from the leftmost electrode.
  float xmin = e.c1x[0];
  for (int i = 0; i < m; ++i) {
    float x[4], z[4];
    const int k = datumelectrodes(w, i, x, z);
    xmin = std::min(xmin, *std::min_element(x, x + k));
  }
  w.xfirst = xmin;
  for (int i = 0; i < m; ++i) {
    // Only electrodes the datum has are scaled. The origin is taken off x alone; z is just divided
    // by the spacing.
    const int ne = w.nelecd[static_cast<size_t>(i)];
    auto scale = [&](float* x, float* z) {
      x[i] = (x[i] - w.xfirst) / w.unitspac;
      z[i] = z[i] / w.unitspac;
    };
    scale(e.c1x, e.c1z);
    scale(e.p1x, e.p1z);
    if (ne >= 3) scale(e.p2x, e.p2z);
    if (ne == 4) scale(e.c2x, e.c2z);
  }

  // Pseudodepths and mid-points.
  for (int i = 0; i < m; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = w.nelecd[d];
    auto dist = [&](float ax, float az, float bx, float bz) {
      // With xloc 2 the distance is purely horizontal and heights do not count.
      const double dx = double{ax} - bx, dz = w.xloc == 2 ? 0.0 : double{az} - bz;
      return static_cast<float>(std::sqrt(dx * dx + dz * dz));
    };
    const float r1 = dist(e.c1x[i], e.c1z[i], e.p1x[i], e.p1z[i]);
    const float r2 = ne >= 3 ? dist(e.c1x[i], e.c1z[i], e.p2x[i], e.p2z[i]) : 100000.0f;
    const float r3 = ne == 4 ? dist(e.c2x[i], e.c2z[i], e.p1x[i], e.p1z[i]) : 200000.0f;
    const float r4 = ne == 4 ? dist(e.c2x[i], e.c2z[i], e.p2x[i], e.p2z[i]) : 300000.0f;
    // The mid-point goes into the second half of gdepth. Electrodes at 0, 1, 2 and 3 give 1.5.
    w.gdepth[static_cast<size_t>(m) + d] = ne == 2   ? (e.c1x[i] + e.p1x[i]) / 2
                                           : ne == 3 ? (e.c1x[i] + e.p2x[i]) / 2
                                                     : (e.c1x[i] + e.p1x[i] + e.c2x[i] + e.p2x[i]) / 4;
    w.gdepth[d] = round3(gendepth(r1, r2, r3, r4, ne));
  }

  // The electrode list, by x, one entry per position.
  float* lx = r.elx.data();
  float* lz = r.elz.data();
  int n = 0;
  for (int i = 0; i < m; ++i) n += datumelectrodes(w, i, lx + n, lz + n);
  plat::WorkBuffer<int> lperm(static_cast<size_t>(n));
  if (!lperm.ok())
    return r.refuse(0, true, "There has been a problem in allocating\nmemory to read the file.", "File Format Error",
                    kWarn);
  sortfidx(1, lx, lperm.data(), n);
  permfloat(lz, r.ftmp.data(), lperm.data(), n);
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    // The list is in order of x, so a repeated position directly follows its first entry and is
    // dropped with its height. kept never passes k, which lets the list be packed in place.
    if (kept > 0 && !(lx[k] > lx[kept - 1])) continue;
    lx[kept] = lx[k], lz[kept] = lz[k];
    ++kept;
  }
  // Half-size blocks add a point between neighbours, so 5 positions become 9. The limit is tested
  // on this larger count before xtopo is written.
  const int count = r.half ? 2 * kept - 1 : kept;
  if (count > w.maxelec + 1) return r.toomany("Number of electrodes", count, w.maxelec + 1);
  w.nelec = kept;
  for (int k = 0; k < kept; ++k) w.xtopo[static_cast<size_t>(k)] = lx[k], w.ztopo[static_cast<size_t>(k)] = lz[k];
  tracelogf(traceflag, "Number of electrodes found %d\ni  xtopo  ytopo\n", w.nelec);
  for (int k = 0; k < kept; ++k) tracelogf(traceflag, "%3d  %8.2f  %8.2f\n", k + 1, w.xtopo[k], w.ztopo[k]);
  if (r.half) {
    for (int k = kept - 1; k >= 0; --k) {
      // Original positions go to the even places and the averages of neighbours to the odd ones:
      // 0, 2, 4 becomes 0, 1, 2, 3, 4.
      w.xtopo[static_cast<size_t>(2 * k)] = lx[k];
      w.ztopo[static_cast<size_t>(2 * k)] = lz[k];
      if (k + 1 < kept) {
        w.xtopo[static_cast<size_t>(2 * k + 1)] = (lx[k] + lx[k + 1]) / 2;
        w.ztopo[static_cast<size_t>(2 * k + 1)] = (lz[k] + lz[k + 1]) / 2;
      }
    }
    w.nelec = count;
    tracelogf(traceflag, "New number of electrodes %d\ni  xtopo  ytopo\n", w.nelec);
  }
  r.show(strf("Number of electrodes is %d", w.nelec));
  w.ntopo = w.nelec;
  for (int k = 0; k < w.nelec; ++k) {
    const size_t d = static_cast<size_t>(k);
    // xelec keeps unit spacings, so it must be copied before xtopo is turned back into file
    // coordinates on the next lines.
    w.xelec[d] = w.xtopo[d];
    w.ztopo[d] = w.ztopo[d] * w.unitspac;
    w.xtopo[d] = w.xtopo[d] * w.unitspac + w.xfirst;
    tracelogf(traceflag, "%3d  %8.2f  %8.2f\n", k + 1, w.xtopo[d], w.ztopo[d]);
  }

  // Data levels.
  float* sorted = r.key4.data();
  std::copy(w.gdepth.data(), w.gdepth.data() + m, sorted);
  std::sort(sorted, sorted + m);
  // Exact comparison works because the depths were rounded with round3. Depths 0.5, 1.0, 0.5 give
  // two levels with 2 and 1 data.
  const int distinct = static_cast<int>(std::unique(sorted, sorted + m) - sorted);
  w.nlev = 0;
  if (distinct <= w.maxlevc) {
    for (int l = 0; l < distinct; ++l)
      w.nperlev[static_cast<size_t>(l)] =
          static_cast<int>(std::count(w.gdepth.data(), w.gdepth.data() + m, sorted[l]));
    w.nlev = distinct;
    r.show(strf("Number of data levels is %d.", w.nlev));
  }
  // Data with differing electrode counts are not grouped: nlev 0 skips generalorder below, and
  // they stay in file order.
  for (int i = 1; i < m; ++i)
    if (w.nelecd[static_cast<size_t>(i)] != w.nelecd[0]) w.nlev = 0;
  w.ndatarev = 0;
  w.nlevfwd = 0;
  if (w.nlev >= 1 && w.nlev <= w.maxlevc) generalorder(r);

  // Topography.
  w.tflag = 0;
  reversef(w.nelec, w.xelec.data());
  w.topoint = 1;
  // Only a difference from the first electrode's height counts as topography, so a line at one
  // constant elevation stays at 0.
  for (int k = 1; k < w.nelec; ++k)
    if (w.ztopo[static_cast<size_t>(k)] != w.ztopo[0]) w.tflag = w.xloc == 2 ? 2 : 1;
  r.show(w.tflag == 0 ? std::string("No topography.") : strf("Topography present %d.", w.tflag));
  r.amin = w.unitspac;
  return kReadGoOn;
}

}  // namespace

// ---- 4. the stage -----------------------------------------------------------------------------------
int readlevels(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  r.datapart = false;
  w.ndatarev = 0;
  w.nlevfwd = 0;
  if (w.earray != kGeneralArray) {
    // The smallest position becomes the origin and the smallest spacing helps to fix the unit;
    // surfacelevels divides by that unit. At least one datum is needed, since the minimum of an
    // empty range must not be read.
    w.xfirst = *std::min_element(r.datx.data(), r.datx.data() + w.mdata);
    r.amin = *std::min_element(r.data.data(), r.data.data() + w.mdata);
    w.unitspac = workingunitspacing(w.unitspac, r.amin);
  } else {
    const int rc = generallevels(r);
    if (rc != kReadGoOn) return rc;
  }
  r.show(strf("Minimum electrode location is %6.1f.", w.xfirst));
  r.show(strf("Minimum electrode spacing is %6.1f.", r.amin));
  if (w.earray != kGeneralArray) return surfacelevels(r);
  return kReadGoOn;
}
