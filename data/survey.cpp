// The array-type table, the program-wide SurveyData and its allocation.
#include "data/survey.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "data/resultcodes.h"

// Holds the table of array types with the rules that depend on the array, and manages the memory
// of a survey data set. File codes are turned into internal codes through the table on reading and
// back by a switch on writing. allocsurvey sizes the arrays from the capacities, clearsurvey
// empties a set without giving up that memory, and freesurvey releases it. The last two reach the
// arrays through eacharray, so a new vector field must be added there as well as in allocsurvey.
const ArrayType arraytypes[] = {
    {1, kWenner, "Wenner array", "Wenner array arrangement", 4},
    {2, kPolePole, "Pole-pole array", "Pole-pole array arrangement", 2},
    {3, kDipoleDipole, "Dipole-dipole array", "Dipole-dipole array arrangement", 4},
    {4, kWennerBeta, "Wenner Beta array", "Wenner Beta array arrangement", 4},
    {5, kWennerGamma, "Wenner Gamma array", "Wenner Gamma array arrangement", 4},
    {6, kPoleDipole, "Pole-dipole array", "Pole-dipole array arrangement", 3},
    {7, kWennerSchlumberger, "Wenner-Schlumberger array", "Wenner-Schlumberger array arrangement", 4},
    {8, kEquatorialDipole, "Equatorial dipole-dipole array with dipole length %.1f", nullptr, 2},
    {11, kGeneralArray, "General array", nullptr, 0},
    {12, kCrossBorehole, "Borehole tomography survey", nullptr, 0},
    {13, kCrossBorehole, "Borehole tomography survey", nullptr, 0},
};
const int narraytypes = static_cast<int>(sizeof(arraytypes) / sizeof(arraytypes[0]));

SurveyData survey;

// Scans the table from the top. Callers must handle nullptr, as arrayfromfile does by returning 0,
// which is not a valid internal code.
const ArrayType* findarraytype(int filecode) {
  for (int i = 0; i < narraytypes; ++i)
    if (arraytypes[i].filecode == filecode) return &arraytypes[i];
  return nullptr;
}

int arrayfromfile(int filecode) {
  const ArrayType* t = findarraytype(filecode);
  return t ? t->earray : 0;
}

int arraytofile(int earray) {
  // The swaps undo the table: file code 2 is read as internal 4 and written as 2 again. File code
  // 13 does not survive the round trip, because it shares internal code 12 with file code 12 and
  // is written as 12.
  switch (earray) {
    case 2: return 4;
    case 4: return 2;
    case 3: return 5;
    case 5: return 3;
    default: return earray;
  }
}

int arrangefromfile(int filecode) {
  // Must come before the range test, which would otherwise turn a refused 8 into the accepted
  // non-specific code 0.
  if (filecode == 8) return -1;
  if (filecode < 1 || filecode > 7) return 0;
  return arrayfromfile(filecode);
}

int arrayhasnfac(int earray) {
  return earray == kDipoleDipole || earray == kPoleDipole || earray == kWennerSchlumberger;
}

int arrayallowsreverse(int earray) { return earray == kPoleDipole; }

float midpointoffset(int earray, float a, float n) {
  // The result is half the distance between the outermost electrodes of the datum. For
  // dipole-dipole with a = 2 and n = 3 the spread is (3 + 2) * 2 = 10, so the offset is 5.
  // Pole-dipole uses the size of n, since a reversed datum with n = -2 is as long as one with n =
  // 2.
  switch (earray) {
    case kWenner:
    case kWennerBeta:
    case kWennerGamma: return 1.5f * a;
    case kPolePole:
    case kEquatorialDipole: return 0.5f * a;
    case kDipoleDipole: return 0.5f * a * (n + 2.0f);
    case kPoleDipole: return (std::fabs(n) + 1.0f) * 0.5f * a;
    case kWennerSchlumberger: return (2.0f * n + 1.0f) * 0.5f * a;
    default: return 0.0f;
  }
}

float fileratio(const SurveyData& s, int i) {
  const bool pole = s.earray2 == kPolePole || s.earray2 == kPoleDipole;
  // earray2 equals earray for standard arrays and holds the stated arrangement of a general one,
  // so a single test serves both.
  if (!(s.farflag > 0 && s.farexact == 1 && pole)) return 1.0f;
  const size_t d = static_cast<size_t>(i);
  // The second half of gfactor starts at mdata, not at the capacity, so the ratio is right only
  // while mdata is the count with which that half was filled. Factors of 12 without and 10 with
  // the remote electrodes give 1.2.
  if (s.earray == kGeneralArray) return s.gfactor[d] / s.gfactor[static_cast<size_t>(s.mdata) + d];
  return s.gfactor[d];
}

float elevationbase(const SurveyData& s) { return s.wkflag == 1 || s.wkflag == 2 ? s.welev : 0.0f; }

namespace {

// Sizes one array to n zeroed elements (n in 64 bits so that products of
// capacities cannot wrap before the vector sees them).
template <class T>
void sizearray(std::vector<T>& v, int64_t n) {
  // Refuses a bad length before the cast to size_t, which would turn a negative number into a huge
  // one. allocsurvey catches the exception.
  if (n < 0 || static_cast<uint64_t>(n) > v.max_size()) throw std::length_error("survey array");
  v.assign(static_cast<size_t>(n), T{});
}

// Calls f with the same array of every data set given, for every array.
template <class F, class... S>
void eacharray(F f, S&... s) {
  // The pack expands to the same field of every set passed: one set calls f(s.ares), two call
  // f(a.ares, b.ares). A field missing here would keep its memory in freesurvey and come out empty
  // from clearsurvey.
  f(s.ares...); f(s.ipdata...); f(s.valflag...); f(s.nelec...);
  f(s.xc1...); f(s.zc1...); f(s.xc2...); f(s.zc2...); f(s.xp1...); f(s.zp1...); f(s.xp2...); f(s.zp2...);
  f(s.nvalid...); f(s.firstelec...); f(s.spacunits...); f(s.nfac...); f(s.gfactor...); f(s.psdepth...);
  f(s.xmid...); f(s.elecidx...); f(s.xelec...); f(s.elecused...); f(s.levcount...);
  f(s.freq...); f(s.sipre...); f(s.sipim...); f(s.tsec...);
  f(s.xtopo...); f(s.ztopo...); f(s.xglobal...); f(s.yglobal...);
  f(s.regx...); f(s.regz...); f(s.regnvert...); f(s.regres...); f(s.regweight...); f(s.wdres...);
  f(s.bndtype...); f(s.bndnpts...); f(s.bndx...); f(s.bndz...); f(s.bndweight...);
  f(s.xsurf...); f(s.zsurf...); f(s.nbelec...); f(s.xbore...); f(s.zbore...); f(s.xbore2...); f(s.zbore2...);
  f(s.borepos...);
}

}  // namespace

void freesurvey(SurveyData& s) {
  // Swapping with an empty temporary gives the memory back, whereas clear() would keep it
  // reserved. Scalar fields and cap are left as they are.
  eacharray([](auto& v) { std::vector<typename std::decay_t<decltype(v)>::value_type>().swap(v); }, s);
}

void clearsurvey(SurveyData& s) {
  // fresh starts with the default of every scalar field, then takes over the capacities and the
  // arrays of s. No array is allocated again, so clearing a set cannot fail for lack of memory.
  SurveyData fresh;
  fresh.cap = s.cap;
  // The arrays keep their memory and sizes and lose their values.
  eacharray(
      [](auto& mine, auto& old) {
        // After the swap, mine holds the allocated array and old is empty. The fill changes the
        // values only, so the size stays.
        mine.swap(old);
        std::fill(mine.begin(), mine.end(), typename std::decay_t<decltype(mine)>::value_type{});
      },
      fresh, s);
  s = std::move(fresh);
}

int allocsurvey(SurveyData& s, const Capacities& c) {
  // Checked one by one, because two negative capacities multiplied together would give a length
  // that looks valid.
  if (c.maxdata < 0 || c.maxdatamem < 0 || c.maxelec < 0 || c.maxlev < 0 || c.maxtopo < 0 ||
      c.maxtimes < 0 || c.maxregions < 0 || c.maxfreq < 0 || c.maxbelec < 0 || c.maxbore < 0 ||
      c.maxnfac < 0) {
    freesurvey(s);
    return 1;
  }
  const int64_t nd = c.ndata();
  const int64_t ne = c.nelectab();
  const int64_t nt = c.maxtimes, nf = c.maxfreq, nr = c.maxregions;
  const int64_t nb = c.maxbore, nbe = c.maxbelec;
  try {
    sizearray(s.ares, nt * nd);
    sizearray(s.ipdata, nt * nd);
    sizearray(s.valflag, nt * nd);
    sizearray(s.nelec, nd);
    for (auto* v : {&s.xc1, &s.zc1, &s.xc2, &s.zc2, &s.xp1, &s.zp1, &s.xp2, &s.zp2}) sizearray(*v, nd);
    sizearray(s.nvalid, nt);
    sizearray(s.firstelec, nd);
    sizearray(s.spacunits, nd);
    sizearray(s.nfac, nd);
    // Two factors for each datum; as the second half starts at mdata, any mdata up to nd fits.
    sizearray(s.gfactor, 2 * nd);
    sizearray(s.psdepth, nd);
    sizearray(s.xmid, nd);
    sizearray(s.elecidx, 4 * nd);
    sizearray(s.xelec, ne);
    sizearray(s.elecused, ne);
    sizearray(s.levcount, int64_t{c.maxlev} + 1);
    sizearray(s.freq, nf);
    sizearray(s.sipre, nf * nd);
    sizearray(s.sipim, nf * nd);
    sizearray(s.tsec, nt);
    // Topography arrays get the length of the electrode table, since commonexit may replace the
    // points with one for each electrode.
    for (auto* v : {&s.xtopo, &s.ztopo, &s.xglobal, &s.yglobal, &s.wdres}) sizearray(*v, ne);
    sizearray(s.regx, 4 * nr);
    sizearray(s.regz, 4 * nr);
    sizearray(s.regnvert, nr);
    sizearray(s.regres, nr);
    sizearray(s.regweight, nr);
    sizearray(s.bndtype, nr + 1);
    sizearray(s.bndnpts, nr + 1);
    sizearray(s.bndx, nr);
    sizearray(s.bndz, nr);
    sizearray(s.bndweight, nr + 1);
    sizearray(s.xsurf, nbe + 2);
    sizearray(s.zsurf, nbe + 2);
    sizearray(s.nbelec, nb);
    sizearray(s.xbore, nb * (nbe + 1));
    sizearray(s.zbore, nb * (nbe + 1));
    sizearray(s.xbore2, nbe + 1);
    sizearray(s.zbore2, nbe + 1);
    sizearray(s.borepos, nb);
  } catch (const std::bad_alloc&) {
    // Some arrays may already have their new size, so all are released; a failure never leaves a
    // half-sized set.
    freesurvey(s);
    return 1;
  } catch (const std::length_error&) {
    freesurvey(s);
    return 1;
  }
  // Stored only once every array has its size, so cap never promises more than was allocated.
  s.cap = c;
  return kOk;
}
