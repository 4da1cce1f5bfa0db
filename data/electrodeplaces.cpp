// The places of the electrodes of every datum: two electrodes of one
// measurement at one place (remote electrodes included, round a cylinder
// after the wrap, the two lines of an equatorial dipole-dipole survey), an
// equatorial dipole too short for the modelling, remote electrodes that
// turn a reading round, a cross-borehole electrode at no electrode of the
// layout, positions and factors that are no finite numbers. Each refuses
// the set, naming the datum as the file numbers it.
//
// Sections: 1 the message, 2 remote electrodes, 3 standard arrays and
// cylinders, 4 the general array, 5 cross-borehole data.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/readstate.h"

namespace {

// ---- 1. the message ---------------------------------------------------------------------
// Two electrodes of a datum at one place: the datum's word ("datum point",
// or "data point" for the general array, as its other messages name it),
// its number in the file, the two electrodes and where they stand.
void sameplace(ReadState& r, const char* word, int number, const char* e1, const char* e2, const std::string& where) {
  readererror(r,
              strf("Error in %s %d!\nThe %s and %s electrodes are both\n%s.\nTwo electrodes of one measurement\ncannot "
                   "be at the same place.",
                   word, number, e1, e2, where.c_str()),
              "Data Error",
              {strf("Error in %s %d! The %s and %s electrodes are both %s.", word, number, e1, e2, where.c_str()),
               "Two electrodes of one measurement cannot be at the same place."});
}

// Places closer than this are one place: the smallest distance the reader
// allows between a current and a potential electrode of a general-array
// datum, 0.001 unit spacings.
double oneplace(float unitspac) { return 0.001 * unitspac; }

// The electrodes of a datum in the order the survey arrays store them.
const char* const kElectrodeNames[4] = {"C1", "C2", "P1", "P2"};

// Which of C1, C2, P1, P2 a general-array datum of ne electrodes has: C1
// and P1 always, P2 from three, C2 with four.
void generalelectrodes(int ne, bool has[4]) {
  has[0] = true;
  has[1] = ne == 4;
  has[2] = true;
  has[3] = ne >= 3;
}

// The first two electrodes (e before f, in the order above) that a
// general-array datum of ne electrodes has closer in x than near; false
// when there are none.
template <typename T>
bool samex(const T (&x)[4], int ne, T near, int& e, int& f) {
  bool has[4];
  generalelectrodes(ne, has);
  for (e = 0; e < 4; ++e)
    for (f = e + 1; f < 4; ++f)
      if (has[e] && has[f] && std::fabs(x[e] - x[f]) < near) return true;
  return false;
}

// A datum whose geometric factor is no finite, non-zero number.
void nofactor(ReadState& r, const char* word, int number, const char* check) {
  readererror(r, strf("The geometric factor of %s %d\ncannot be calculated!\nPlease check %s.", word, number, check),
              "Data Error",
              {strf("The geometric factor of %s %d cannot be calculated!", word, number), strf("Please check %s.", check)});
}

// A datum whose reading the remote electrodes turn round: the modelling
// puts them on its mesh where the file does (whichever factor the values
// were taken with), and its calculated value has the sign of the factor
// with them, which the inversion refuses at or below 0.
void reversed(ReadState& r, const char* word, int number, double factor) {
  readererror(r,
              strf("Error in %s %d!\nWith the remote electrodes where the file\nputs them, its geometric factor is "
                   "%.4g.\nIts reading changes sign there, and the\ninversion models positive apparent\n"
                   "resistivities only.",
                   word, number, factor),
              "Data Error",
              {strf("Error in %s %d! With the remote electrodes where the file puts them, its geometric factor is "
                    "%.4g.",
                    word, number, factor),
               "Its reading changes sign there, and the inversion models positive apparent resistivities only."});
}

// ---- 2. remote electrodes ---------------------------------------------------------------
struct Place {
  const char* name;
  double x, y, z;
};

double distance(const Place& a, const Place& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// The first pair of places of a datum closer than near that a remote
// electrode belongs to: a remote electrode at one of the datum's line
// electrodes, where the modelling places it beside that electrode; with the
// exact factor also the two remote electrodes at one place, whose distance
// divides it (the approximate factor leaves it out, and the modelling sets
// remote electrodes that stand off its mesh aside, as the placeholders of
// files without known remote positions do). False when there is none.
bool remotepair(const Place* line, int nline, const Place* remote, int nremote, bool exact, double near,
                const Place*& a, const Place*& b) {
  for (int q = 0; q < nremote; ++q) {
    for (int k = 0; k < nline; ++k)
      if (distance(line[k], remote[q]) < near) {
        a = &line[k], b = &remote[q];
        return true;
      }
    for (int p = 0; exact && p < q; ++p)
      if (distance(remote[p], remote[q]) < near) {
        a = &remote[p], b = &remote[q];
        return true;
      }
  }
  return false;
}

}  // namespace

bool remoteplaces(ReadState& r) {
  SurveyData& s = r.s;
  const double near = oneplace(s.unitspac), xf = s.xfirst;
  // The remote electrodes in the file's coordinates, as chkfarelec takes
  // them; only those the array uses (pole-dipole data have no P2, whatever
  // the block holds).
  const Place c2{"remote C2", s.farcopy[0], s.farcopy[1], 0}, p2{"remote P2", s.farcopy[2], s.farcopy[3], 0};
  const Place remote[2] = {c2, p2};
  const int nremote = s.earray == kPolePole ? 2 : 1;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const double x = xf + r.x[d], a = r.a[d], n = s.nfac[d];
    Place line[3] = {};
    int nline = 0;
    if (s.earray == kPolePole) {
      line[nline++] = {"C1", x, 0, 0};
      line[nline++] = {"P1", x + a, 0, 0};
    } else if (n > 0) {
      line[nline++] = {"C1", x, 0, 0};
      line[nline++] = {"P1", x + n * a, 0, 0};
      line[nline++] = {"P2", x + (n + 1) * a, 0, 0};
    } else {
      line[nline++] = {"C1", x + (std::fabs(n) + 1) * a, 0, 0};
      line[nline++] = {"P1", x + a, 0, 0};
      line[nline++] = {"P2", x, 0, 0};
    }
    const Place *e1 = nullptr, *e2 = nullptr;
    if (remotepair(line, nline, remote, nremote, s.farexact == 1, near, e1, e2)) {
      sameplace(r, "datum point", r.datumno[d], e1->name, e2->name, strf("located at %.2f,%.2f", e2->x, e2->y));
      return false;
    }
  }
  return true;
}

bool remotefactors(ReadState& r) {
  SurveyData& s = r.s;
  const bool exact = s.farexact == 1;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    // chkfarelec's ratio of the ideal factor to the one with the remote
    // electrodes where the file puts them. With the exact factor it divides
    // the value: without a finite, non-zero ratio no value is stored.
    const float ratio = s.gfactor[d];
    if (exact && !(std::isfinite(ratio) && ratio != 0)) {
      nofactor(r, "datum point", r.datumno[d], "the locations of the remote electrodes");
      return false;
    }
    if (ratio > 0) continue;
    const double a = r.a[d], n = std::fabs(double{s.nfac[d]});
    const double ideal = s.earray == kPolePole ? 6.28318 * a : 6.28318 * n * (n + 1) * a;
    reversed(r, "datum point", r.datumno[d], ideal / ratio);
    return false;
  }
  // Values taken with the approximate factor are those of the ideal array:
  // their ratio is 1, whatever the remote positions hold.
  if (!exact) std::fill_n(s.gfactor.begin(), s.mdata, 1.0f);
  return true;
}

// ---- 3. standard arrays and cylinders -------------------------------------------------------
// The shortest equatorial dipole the modelling takes, as a fraction of a
// reading's spacing.
constexpr double kEquatorialShortest = 0.001;

bool datumplaces(ReadState& r) {
  SurveyData& s = r.s;
  if (s.earray == kEquatorialDipole) {
    // C2 and P2 stand the dipole length across the line from C1 and P1.
    const float dip = s.dipolelen / s.unitspac;
    if (!std::isfinite(dip)) {
      const std::string text = "There is a problem in reading the dipole length!";
      readererror(r, text, "Data Error", {text}, false);
      return false;
    }
    if (std::fabs(dip) < 0.001f) {
      readererror(r,
                  strf("The dipole length is %.4f.\nThe two lines of electrodes of an equatorial\ndipole-dipole "
                       "survey cannot be at the same place.",
                       s.dipolelen),
                  "Data Error",
                  {strf("The dipole length is %.4f. The two lines of electrodes of an equatorial dipole-dipole survey "
                        "cannot be at the same place.",
                        s.dipolelen)});
      return false;
    }
    // The modelling takes an equatorial reading of spacing a from two
    // single-precision differences: the potential on the current line less
    // the one across it, and L - a in the factor, L = sqrt(a^2 + d^2). Both
    // shrink as (L - a) / a, about (d / a)^2 / 2, against the float's 2^-23:
    // at d = 0.001 a they stand 4 units in the last place apart and model to
    // within some 10 %; below about 0.0007 a the first modelling fails
    // (readings at or below 0, or normal equations the solver refuses). A
    // reading is refused below 0.001 a.
    for (int i = 0; i < s.mdata; ++i) {
      const size_t d = static_cast<size_t>(i);
      const double a = s.spacunits[d], need = kEquatorialShortest * a;
      if (std::fabs(double{dip}) >= need * (1 - 1e-6)) continue;
      const double spacing = a * s.unitspac, least = need * s.unitspac;
      readererror(r,
                  strf("Error in datum point %d!\nIts spacing is %.2f and the dipole length %g.\nAn equatorial "
                       "dipole-dipole reading\nneeds a dipole length of at least %g,\n%g times its spacing, to be "
                       "modelled.",
                       r.datumno[d], spacing, double{s.dipolelen}, least, kEquatorialShortest),
                  "Data Error",
                  {strf("Error in datum point %d! Its spacing is %.2f and the dipole length %g.", r.datumno[d], spacing,
                        double{s.dipolelen}),
                   strf("An equatorial dipole-dipole reading needs a dipole length of at least %g, %g times its "
                        "spacing, to be modelled.",
                        least, kEquatorialShortest)});
      return false;
    }
  }
  // Round a cylinder the modelling takes an electrode number onto the ring
  // however many turns a reading goes (wrapelec): a datum may start at any
  // position and reach past the last electrode. Only electrodes that then
  // meet cannot be modelled.
  const int ring = s.cylflag != 0 && s.ncylelec > 0 ? s.ncylelec : 0;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    int pos[4];
    int64_t last = 0;
    standardelectrodes(s.earray, s.firstelec[d], s.spacunits[d], s.nfac[d], pos, last);
    int at[4];
    for (int e = 0; e < 4; ++e) at[e] = ring > 0 && pos[e] != 0 ? ((pos[e] - 1) % ring + ring) % ring + 1 : pos[e];
    // The electrodes the datum has: C1 and P1 always, and C2 or P2 where its array gives one.
    for (int e = 0; e < 4; ++e)
      for (int f = e + 1; f < 4; ++f) {
        if (pos[e] == 0 || pos[f] == 0 || at[e] != at[f]) continue;
        const std::string where =
            ring > 0 ? strf("at electrode %d of the cylinder", at[e])
                     : strf("located at x = %.2f", s.xfirst + s.unitspac * static_cast<float>(pos[e] - 1));
        sameplace(r, "datum point", r.datumno[d], kElectrodeNames[e], kElectrodeNames[f], where);
        return false;
      }
  }
  return true;
}

// ---- 4. the general array ----------------------------------------------------------------------
bool generalplaces(ReadState& r, size_t d) {
  SurveyData& s = r.s;
  const int ne = s.nelec[d], number = static_cast<int>(d) + 1;
  const double near = oneplace(s.unitspac);
  // The modelling takes a general-array electrode by its x alone: two
  // electrodes of a datum at one x, whatever their elevations, are one.
  const Place all[4] = {{"C1", s.xc1[d], 0, s.zc1[d]},
                        {"C2", s.xc2[d], 0, s.zc2[d]},
                        {"P1", s.xp1[d], 0, s.zp1[d]},
                        {"P2", s.xp2[d], 0, s.zp2[d]}};
  const double xs[4] = {all[0].x, all[1].x, all[2].x, all[3].x};
  int e = 0, f = 0;
  if (samex(xs, ne, near, e, f)) {
    sameplace(r, "data point", number, all[e].name, all[f].name, strf("located at x = %.2f", all[e].x));
    return false;
  }
  // With remote electrodes, a datum of 3 electrodes has the remote C2 and
  // one of 2 the remote C2 and P2, in the x-y-z space of their factors.
  if (!(s.farflag == 1 && ne < 4)) return true;
  const Place remote[2] = {{"remote C2", s.farcopy[0], s.farcopy[1], s.zfarc2},
                           {"remote P2", s.farcopy[2], s.farcopy[3], s.zfarp2}};
  bool has[4];
  generalelectrodes(ne, has);
  Place line[3] = {};
  int nline = 0;
  for (int k = 0; k < 4; ++k)
    if (has[k]) line[nline++] = all[k];
  const Place *e1 = nullptr, *e2 = nullptr;
  if (remotepair(line, nline, remote, ne == 2 ? 2 : 1, s.farexact == 1, near, e1, e2)) {
    sameplace(r, "data point", number, e1->name, e2->name, strf("located at %.2f,%.2f,%.2f", e2->x, e2->y, e2->z));
    return false;
  }
  return true;
}

bool generalfactors(ReadState& r) {
  SurveyData& s = r.s;
  const size_t n = static_cast<size_t>(s.mdata);
  for (size_t d = 0; d < n; ++d) {
    const int number = r.datumno[d];
    // Positions in unit spacings from the first electrode: a set spread
    // wider than the float holds in those units cannot be placed.
    for (const std::vector<float>* v : {&s.xc1, &s.zc1, &s.xc2, &s.zc2, &s.xp1, &s.zp1, &s.xp2, &s.zp2})
      if (!std::isfinite((*v)[d])) {
        const std::string text = strf("There is a problem in reading data point %d!", number);
        readererror(r, text, "Data Error", {text}, false);
        return false;
      }
    // Rounded onto the grid (roundpos), electrodes closer than half its
    // step become one.
    const int ne = s.nelec[d];
    const float xs[4] = {s.xc1[d], s.xc2[d], s.xp1[d], s.xp2[d]};
    int e = 0, f = 0;
    if (samex(xs, ne, 0.001f, e, f)) {
      sameplace(r, "data point", number, kElectrodeNames[e], kElectrodeNames[f],
                strf("located at x = %.2f", s.xfirst + s.unitspac * xs[e]));
      return false;
    }
    // The modelling multiplies by the factor; with the exact factor of the
    // remote electrodes the values are multiplied by its ratio to it.
    const float k = s.gfactor[d], ratio = k / s.gfactor[n + d];
    const bool exact = s.farflag == 1 && s.farexact == 1;
    if (!std::isfinite(k) || k == 0 || (exact && !(std::isfinite(ratio) && ratio != 0))) {
      nofactor(r, "data point", number, exact ? "the locations of its electrodes and the remote electrodes"
                                               : "the locations of its electrodes");
      return false;
    }
    // The remote electrodes a datum of 2 or 3 electrodes has stand on the
    // mesh where the file puts them, with either factor.
    if (s.farflag == 1 && ne < 4 && !(s.gfactor[n + d] > 0)) {
      reversed(r, "data point", number, double{s.gfactor[n + d]} * s.unitspac);
      return false;
    }
  }
  return true;
}

// ---- 5. cross-borehole data ----------------------------------------------------------------------
bool boreholeplaces(ReadState& r) {
  SurveyData& s = r.s;
  // As the cross-borehole inversion looks the electrodes up, in unit
  // spacings: a surface electrode (at depth 0) within 0.01 in x and depth,
  // a borehole electrode within 0.1 in x and 0.01 in depth.
  auto found = [&](float x, float z) {
    for (int j = 0; j < s.nsurfelec; ++j)
      if (std::fabs(x - s.xsurf[static_cast<size_t>(j)]) < 0.01f && std::fabs(z) < 0.01f) return true;
    for (int e = 0; e < s.nbelectot; ++e)
      if (std::fabs(x - s.xbore[static_cast<size_t>(e)]) < 0.1f &&
          std::fabs(z - s.zbore[static_cast<size_t>(e)]) < 0.01f)
        return true;
    return false;
  };
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int ne = s.nelec[d];
    struct Electrode {
      const char* name;
      float x, z;
      bool has;
    };
    const Electrode electrodes[4] = {{"C1", s.xc1[d], s.zc1[d], true},
                                     {"P1", s.xp1[d], s.zp1[d], true},
                                     {"C2", s.xc2[d], s.zc2[d], ne == 4},
                                     {"P2", s.xp2[d], s.zp2[d], ne >= 3}};
    const int number = r.datumno[d];
    for (const Electrode& e : electrodes)
      if (e.has && !(std::isfinite(e.x) && std::isfinite(e.z))) {
        // Farther off in unit spacings than a float holds.
        const std::string text = strf("There is a problem in reading datum point %d!", number);
        readererror(r, text, "Data Error", {text}, false);
        return false;
      }
    for (const Electrode& e : electrodes) {
      if (!e.has || found(e.x, e.z)) continue;
      const float x = s.xfirst + s.unitspac * e.x, z = s.unitspac * e.z;
      readererror(r,
                  strf("Error in location of the %s electrode for datum point %d.\nX-loc. is %.2f. Z-loc. is %.2f.\n"
                       "There is no surface or borehole\nelectrode at this location.",
                       e.name, number, x, z),
                  "Data Error",
                  {strf("Error in location of the %s electrode for datum point %d.", e.name, number),
                   strf("There is no surface or borehole electrode at X-loc. %.2f, Z-loc. %.2f.", x, z)});
      return false;
    }
  }
  return true;
}
