// The data lines of a survey data file (standard arrays and the general array), with the checks on each datum, and snapnfac.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/fieldlimits.h"
#include "data/ipconvert.h"
#include "data/numeric.h"
#include "data/readstate.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"

float snapnfac(float n) {
  if (!std::isfinite(n)) return n;
  const double mag = std::fabs(double{n});
  const double whole = std::floor(mag);
  const double frac0 = mag - whole;
  if (frac0 == 0) return n;
  double f = frac0;
  // Candidate fractions in the order they are tried; a later one that is
  // near the current value replaces it.
  static const int denominators[][2] = {{8, 7}, {6, 5}, {9, 8}, {7, 6}, {11, 10}, {12, 11}, {13, 12}, {13, 14}};
  for (const auto& d : denominators)
    for (int k = 1; k <= d[1]; ++k) {
      const double c = static_cast<double>(k) / d[0];
      if (std::fabs(f - c) < 0.001) f = c;
    }
  if (f == frac0) return n;
  const double snapped = whole + f;
  return static_cast<float>(n < 0 ? -snapped : snapped);
}

namespace {

// An error of one datum: the box or, in batch mode, the red line and the pause.
void datumerror(ReadState& r, const std::string& boxtext, const std::string& batchline) {
  readererror(r, boxtext, "Data Error", {batchline}, false);
}

// A box shown in batch mode too.
void databox(ReadState& r, const std::string& text) {
  readerbox(r, text, "Data Error", plat::kMbOk | plat::kMbIconWarning);
}

// x of the first electrode of a standard-array datum given at its mid-point.
float firstfrommid(int earray, float x, float a, float n) { return x - midpointoffset(earray, a, n); }

// The values of all series of datum i with their valid flags; a value no
// written file can carry is counted in r.badnumbers (countresistivity).
void readvalues(ReadState& r, int i) {
  SurveyData& s = r.s;
  for (int k = 0; k < r.ncols; ++k) {
    const float v = nextfloat(r);
    countresistivity(r, v);
    const size_t at = static_cast<size_t>(k) * s.mdata + i;
    s.ares[at] = v;
    s.valflag[at] = v != 0.0f ? 1 : 0;
    if (v == 0.0f) s.allvalid = 0;
  }
}

// IP values of every series (IP flag 1), converted and checked: the
// chargeability lies strictly between -1 and 1 and gives a finite IP value
// where it is written again (ipwritable). Beside a reading of 0 only the
// range is checked: in a time-lapse set the reading is missing, and its IP
// value is left out of the inversion and written again as a missing reading
// (the writers' fileip); a general-array reading of 0 is dropped with the
// suspicious measurements; in a one-series standard set the repeat merge
// may give the datum a reading, and a datum left without one is refused
// (ipzeroreadings, ipzeromerged). The first series of a standard array has
// the long interactive message.
bool readipseries(ReadState& r, int i, std::string& prog, const char* showfmt, bool standard) {
  SurveyData& s = r.s;
  for (int k = 0; k < r.ncols; ++k) {
    const size_t at = static_cast<size_t>(k) * s.mdata + i;
    const float v = nextfloat(r);
    if (k == 0) prog += strf(showfmt, v);
    const float m = iptochg(v, s.ares[at], s.iptype, s.ipparam1, s.ipparam2, s.ipscale);
    const bool missing = s.ares[at] == 0.0f;
    if (!(m > -1.0f && m < 1.0f) || (!missing && !ipwritable(r, m, s.ares[at]))) {
      if (!standard) {
        const std::string msg = strf("There appears to be an error in the IP value for data point %d!", i + 1);
        datumerror(r, msg, msg);
      } else {
        const std::string msg = strf("There appears to be an error in the IP value for datum point %d!", i + 1);
        if (k == 0)
          datumerror(r,
                     strf("There appears to be an error in the\nIP value for data point %d!\nThe entered IP value "
                          "is %.2f while\nthe equivalent chargeability is %.4f.",
                          i + 1, v, m),
                     msg);
        else
          datumerror(r, msg, msg);
      }
      return false;
    }
    s.ipdata[at] = m;
  }
  return true;
}

// Spectral-IP components of every frequency (IP flag 2), stored in-phase and
// quadrature; returns A, the amplitude at the last frequency.
double readspectralvalues(ReadState& r, int i) {
  SurveyData& s = r.s;
  double amp = 0;
  for (int k = 0; k < s.nfreq; ++k) {
    const float u = nextfloat(r);
    const float v = nextfloat(r);
    const size_t at = static_cast<size_t>(k) * s.mdata + i;
    if (s.sipform == 2) {
      amp = std::fabs(double{u});
      const double phase = double{v} / 1000.0;
      s.sipre[at] = static_cast<float>(amp * std::cos(phase));
      s.sipim[at] = static_cast<float>(amp * std::sin(phase));
    } else {
      s.sipre[at] = u;
      s.sipim[at] = v;
      amp = std::sqrt(double{u} * u + double{v} * v);
    }
  }
  return amp;
}

// True when the double v stored as a float stays finite: below the float
// maximum plus half its last step, the first value that rounds to infinity.
bool floatfinite(double v) { return std::isfinite(v) && std::fabs(v) < 0x1.ffffffp+127; }

// The IP value of a spectral-IP datum, (value - A) / value, and the check
// that every value the inversion forms from the datum's readings can be
// used: that IP value (fitted by the IP stage as a chargeability, so
// strictly between -1 and 1, and finite as the results files write it, in
// mV/V, 1000 times, in float); and, at every frequency, the components
// normalised by the value as the spectral-IP stage forms them (chargesip:
// (value - Re) / value and -Im / value, in float). A value of 0, or one so
// small beside the components that a value leaves the range, would put an
// infinity, a NaN or a chargeability that no model has into the inversion:
// the datum is refused as a bad IP value, under the reader's name for its
// line (standard arrays "datum point", the general array "data point"). A
// negative reading forms no IP value whatever its components: a
// standard-array datum is refused for its reading.
bool spectralipvalue(ReadState& r, int i, double amp, bool standard) {
  SurveyData& s = r.s;
  const size_t d = static_cast<size_t>(i), m = static_cast<size_t>(s.mdata);
  const float b = s.ares[d];
  // A general-array reading of 0 or below is dropped with the suspicious
  // measurements before the inversion forms anything from it.
  if (!standard && !(b > 0.0f)) {
    s.ipdata[d] = 0.0f;
    return true;
  }
  if (b < 0.0f) {
    datumerror(r,
               strf("Datum point %d has a negative apparent\nresistivity value of %.2f!\nNo IP value can be formed "
                    "from a\nnegative reading.",
                    i + 1, b),
               strf("Datum point %d has a negative apparent resistivity value of %.2f! No IP value can be formed "
                    "from a negative reading.",
                    i + 1, b));
    return false;
  }
  const double ip = (double{b} - amp) / double{b};
  bool finite = floatfinite(ip) && ip > -1.0 && ip < 1.0 && ipwritable(r, static_cast<float>(ip), b);
  for (int k = 0; finite && k < s.nfreq; ++k) {
    const size_t at = static_cast<size_t>(k) * m + d;
    const float nre = (b - s.sipre[at]) / b;
    const float nim = -s.sipim[at] / b;
    finite = std::isfinite(nre) && std::isfinite(nim);
  }
  if (!finite) {
    const std::string msg =
        strf(standard ? "There appears to be an error in the IP value for datum point %d!"
                      : "There appears to be an error in the IP value for data point %d!",
             i + 1);
    datumerror(r, msg, msg);
    return false;
  }
  s.ipdata[d] = static_cast<float>(ip);
  return true;
}

// The error of a datum whose numbers (read since mark) hold one that no
// float holds: true after it.
bool unreadabledatum(ReadState& r, int mark, int i) { return unreadable(r, mark, strf("datum point %d", i + 1)); }

// The error of a datum with a value of any series outside what the
// modelling takes (kDirectReadings; a cylinder's kCylinderReadings), named
// as its line is (name: "Datum point", "Data point"): true after it.
bool datumoutsiderange(ReadState& r, int i, const char* name) {
  const SurveyData& s = r.s;
  const ReadingRange& range = s.cylflag != 0 ? kCylinderReadings : kDirectReadings;
  for (int k = 0; k < r.ncols; ++k) {
    const float v = s.ares[static_cast<size_t>(k) * s.mdata + i];
    if (range.holds(v)) continue;
    const std::string what = k > 0 ? strf("%s %d of time series %d", name, i + 1, k + 1) : strf("%s %d", name, i + 1);
    return readingoutside(r, what, v, range);
  }
  return false;
}

// A spectral-IP value is a ratio to the reading (value - A) / value: a
// standard-array reading of 0 gives none that can be fitted or written
// again, and the datum is refused (true after the error). The readings of
// 0 beside the other IP forms are judged after the repeat merge
// (ipzeroreadings, ipzeromerged).
bool ipwithzero(ReadState& r, int i) {
  if (r.ipflag != 2 || r.s.ares[static_cast<size_t>(i)] != 0.0f) return false;
  datumerror(r,
             strf("Datum point %d has an IP value with an\napparent resistivity value of 0!\nAn IP value needs a "
                  "non-zero\napparent resistivity.",
                  i + 1),
             strf("Datum point %d has an IP value with an apparent resistivity value of 0!", i + 1));
  return true;
}

// The zero rule: a value that has no logarithm (0 or below in the first
// series; below 0 in a later one, where 0 is a missing reading) makes the
// inversion use the apparent resistivities directly, with the first such
// datum named. A general-array datum whose first value is not above 0 is
// dropped with the suspicious measurements, so only its later series count
// (from 1).
void zerorule(ReadState& r, int i, int from) {
  SurveyData& s = r.s;
  if (r.set.invvariable == 2) return;
  for (int k = from; k < r.ncols; ++k) {
    const float v = s.ares[static_cast<size_t>(k) * s.mdata + i];
    if (k == 0 ? v > 0 : !(v < 0)) continue;
    setcolour(r, kReaderRed);
    drawline(r, strf("Data point %d has a zero or negative apparent resistivity value of %.2f!", i + 1, v));
    drawline(r, "The program will use the apparent resistivity values directly in the inversion");
    setcolour(r, 0);  // the read goes on: its later lines are black again
    r.set.invvariable = 2;
    return;
  }
}

bool readstandarddatum(ReadState& r, int i) {
  SurveyData& s = r.s;
  const float us = s.unitspac;
  const int mark = r.badnumbers;
  float x = nextfloat(r);
  const float a = nextfloat(r);
  std::string prog = strf("%d %.1f  %.1f", i + 1, x, a);
  float n = 1.0f;
  if (arrayhasnfac(s.earray)) {
    n = snapnfac(nextfloat(r));
    prog += strf("   %.1f", n);
    if (unreadabledatum(r, mark, i)) return false;
    const double prod = double{a} * n / us;
    const int k = iround(static_cast<float>(prod));
    if (std::fabs(prod - k) > 0.001) {
      databox(r, strf("Data point number %d has an 'a' spacing of %.4f\nand a 'n' value of %.4f. The product of "
                      "these two\nvalues is not equals to an integer multiple of the\nunit electrode spacing of "
                      "%.4f. If you are using\nnon-integer values of the 'n' factor, make sure that\nthe value is "
                      "given to at least 5 decimal places",
                      i + 1, a, n, us));
      return false;
    }
  }
  readvalues(r, i);
  const float value = s.ares[static_cast<size_t>(i)];
  prog += strf("   %.1f", value);
  if (unreadabledatum(r, mark, i) || datumoutsiderange(r, i, "Datum point") || ipwithzero(r, i)) return false;
  if (r.ipflag == 1 && !readipseries(r, i, prog, "   %.3f", true)) return false;
  const double amp = r.ipflag == 2 ? readspectralvalues(r, i) : 0.0;
  if (unreadabledatum(r, mark, i)) return false;
  if (r.ipflag == 2 && !spectralipvalue(r, i, amp, true)) return false;
  if (traceflag == 1) {
    std::string t = strf("%8.3f %8.3f %8.4f %10.5f", x, a, n, value);
    if (r.ipflag == 2) t += strf(" %10.6f", s.ipdata[static_cast<size_t>(i)]);
    tracelogf(traceflag, "%s\n", t.c_str());
  }
  drawhere(r, prog + "              ");

  if (!beforeend(r)) {
    datumerror(r, strf("There is a problem in reading datum point %d!", i + 1),
               strf("There is a problem in reading datum point %d!", i + 1));
    return false;
  }
  if (!spacingok(a)) {
    readererror(r, strf("Datum point %d has an electrode spacing of %.2f!", i + 1, a), "Data Error",
                {strf("Datum point %d has an electrode spacing of %.2f!", i + 1, a)}, false);
    return false;
  }
  if (!nfactorok(n, s.earray)) {
    readererror(r, strf("Datum point %d has an n factor of %.1f!", i + 1, n), "Data Error",
                {strf("Datum point %d has an n factor of %.1f!", i + 1, n)}, false);
    return false;
  }
  if (n > static_cast<float>(s.cap.maxnfac)) {
    readererror(r,
                strf("Datum point %d has an n factor of %.1f!\nThe maximum n factor you can use is %d.", i + 1, n,
                     s.cap.maxnfac),
                "Data Error", {strf("Datum point %d has an n factor of %.1f!", i + 1, n)}, false);
    return false;
  }
  zerorule(r, i, 0);
  if (s.xloctype == 1) {
    x = firstfrommid(s.earray, x, a, n);
    tracelogf(traceflag, " First electrode location = %.2f\n", x);
  }
  const int k = iround(a / us);
  if (std::fabs(k * us - a) > 0.01f * us) {
    r.ui.beep();
    if (!r.batch)
      readerbox(r,
                strf("The unit electrode spacing is %.2f.\nHowever the electrode spacing for data point\n%d with "
                     "apparent resistivity of %.3f is %.2f.\nThe electrode spacing must be an integer\nmultiple of "
                     "the unit electrode spacing!.\n",
                     us, i + 1, value, a),
                "Electrode spacing error", plat::kMbOk | plat::kMbIconWarning);
    return false;
  }
  r.x[static_cast<size_t>(i)] = x;
  r.a[static_cast<size_t>(i)] = a;
  s.nfac[static_cast<size_t>(i)] = n;
  // Without remote electrodes the ideal and the exact factor are the same.
  s.gfactor[static_cast<size_t>(i)] = 1.0f;
  s.psdepth[static_cast<size_t>(i)] = 0;
  return true;
}

// Distance in the x-z plane between two electrodes of a general-array datum.
float dist2(float x1, float z1, float x2, float z2) {
  const double dx = double{x1} - x2, dz = double{z1} - z2;
  return static_cast<float>(std::sqrt(dx * dx + dz * dz));
}

bool readgeneraldatum(ReadState& r, int i) {
  SurveyData& s = r.s;
  const size_t d = static_cast<size_t>(i);
  const float us = s.unitspac;
  const WholeField count = nextwhole(r);
  const int ne = count.value;
  if (ne < 2 || ne > 4) {
    const std::string shown = count.shown();
    datumerror(r, strf("Error in data point %d!\nNumber of electrodes is %s.\nThere can only be 2 to 4 electrodes.",
                       i + 1, shown.c_str()),
               strf("Error in data point %d! Number of electrodes is %s.", i + 1, shown.c_str()));
    return false;
  }
  s.nelec[d] = ne;
  const int mark = r.badnumbers;
  readelectrodes(r, d, ne);
  tracelogf(traceflag, "xc1 zc1 xp1 zp1 ");
  readvalues(r, i);
  tracelogf(traceflag, "ares ");
  if (unreadabledatum(r, mark, i)) return false;
  const float value = s.ares[d];
  std::string prog = strf("%d  %.3f", i + 1, value);

  // Geometric-factor term from the distances between current and potential
  // electrodes, each within 0.001 to 1000 unit spacings.
  struct Pair {
    const char* c;
    const char* p;
    float xc, zc, xp, zp;
  };
  Pair pairs[4] = {{"C1", "P1", s.xc1[d], s.zc1[d], s.xp1[d], s.zp1[d]},
                   {"C1", "P2", s.xc1[d], s.zc1[d], s.xp2[d], s.zp2[d]},
                   {"C2", "P1", s.xc2[d], s.zc2[d], s.xp1[d], s.zp1[d]},
                   {"C2", "P2", s.xc2[d], s.zc2[d], s.xp2[d], s.zp2[d]}};
  const int npairs = ne == 2 ? 1 : (ne == 3 ? 2 : 4);
  double rr[4] = {0, 0, 0, 0};
  for (int p = 0; p < npairs; ++p) {
    const Pair& q = pairs[p];
    const float dd = dist2(q.xc, q.zc, q.xp, q.zp);
    if (!electrodegapok(dd, us)) {
      databox(r, strf("Error in data point %d with resistivity of %.3f!\nCheck the location of the %s and %s "
                      "electrodes.\n%s is located at %.2f,%.2f\n%s is located at %.2f,%.2f\nThe distance between "
                      "them is %.4f.",
                      i + 1, value, q.c, q.p, q.c, q.xc, q.zc, q.p, q.xp, q.zp, dd));
      return false;
    }
    rr[p] = dd;
  }
  if (!generalplaces(r, d)) return false;
  double gt = 1.0 / rr[0];
  if (ne >= 3) gt -= 1.0 / rr[1];
  if (ne == 4) gt += -1.0 / rr[2] + 1.0 / rr[3];
  float G = static_cast<float>(gt);
  tracelogf(traceflag, "gfac %.4f ", G);
  if (G < 0) {
    std::swap(s.xp1[d], s.xp2[d]);
    std::swap(s.zp1[d], s.zp2[d]);
    const bool positive = s.earray2 == kDipoleDipole || r.set.autoswitch == 1;
    for (int k = 0; k < r.ncols; ++k) {
      float& v = s.ares[static_cast<size_t>(k) * s.mdata + d];
      v = positive ? std::fabs(v) : -v;
    }
    G = -G;
  }
  tracelogf(traceflag, "tempf ");
  // Resistances become apparent resistivities; one the float cannot carry
  // (a G near 0 beside the value) or holds only as a subnormal (a G large
  // beside a small value) is refused as a number that cannot be read.
  if (r.meastype == 1) {
    for (int k = 0; k < r.ncols; ++k) {
      float& v = s.ares[static_cast<size_t>(k) * s.mdata + d];
      v = tofloat(double{v} * 6.28318531 / G);
      countresistivity(r, v);
    }
    if (unreadabledatum(r, mark, i)) return false;
  }
  if (datumoutsiderange(r, i, "Data point")) return false;
  r.g[d] = G;
  if (r.ipflag == 1 && !readipseries(r, i, prog, "  %.3f", false)) return false;
  const double amp = r.ipflag == 2 ? readspectralvalues(r, i) : 0.0;
  if (unreadabledatum(r, mark, i)) return false;
  if (r.ipflag == 2 && !spectralipvalue(r, i, amp, false)) return false;
  tracelogf(traceflag, "aresm\n");
  drawhere(r, prog);
  if (s.ares[d] > 0) zerorule(r, i, 1);
  return true;
}

// A set whose readings are all above 0 is fitted as logarithms of apparent
// resistivity (the zero rule leaves it so), and the inversion then ends the
// run at a calculated value beyond its check: a reading outside the range
// of kSmallestFitted .. kLargestFitted is refused now, with every series
// and datum named as datumoutsiderange names them (true after the error). A
// set fitted directly keeps the whole of kDirectReadings; a general-array
// datum whose first reading is not above 0 is dropped later, and 0 in a
// later series is a missing reading. Cylinder data are resistances, fitted
// by their own driver.
bool outsidefitted(ReadState& r) {
  const SurveyData& s = r.s;
  if (r.set.invvariable == 2 || s.cylflag != 0) return false;
  const bool general = s.earray == kGeneralArray;
  const char* name = general ? "Data point" : "Datum point";
  for (int i = 0; i < s.mdata; ++i) {
    if (general && !(s.ares[static_cast<size_t>(i)] > 0)) continue;
    for (int k = 0; k < r.ncols; ++k) {
      const float v = s.ares[static_cast<size_t>(k) * s.mdata + i];
      if (!(v > 0) || fittedreadingok(v)) continue;
      const std::string what = k > 0 ? strf("%s %d of time series %d", name, i + 1, k + 1) : strf("%s %d", name, i + 1);
      return readingoutsidefitted(r, what, v);
    }
  }
  return false;
}

}  // namespace

bool readdatalines(ReadState& r) {
  SurveyData& s = r.s;
  tracelogf(traceflag,
            "The following dump has the data values, including the 'n' factor,\nand the location of the first "
            "electrode\n");
  const bool general = s.earray == kGeneralArray;
  for (int i = 0; i < s.mdata; ++i)
    if (!(general ? readgeneraldatum(r, i) : readstandarddatum(r, i))) return false;
  if (outsidefitted(r)) return false;
  if (s.ntime > 1 && s.allvalid == 0)
    for (int k = 0; k < s.ntime; ++k) {
      int count = 0;
      for (int i = 0; i < s.mdata; ++i)
        if (s.ares[static_cast<size_t>(k) * s.mdata + i] != 0.0f) ++count;
      s.nvalid[static_cast<size_t>(k)] = count;
    }
  if (!seriesreadings(r)) return false;
  if (s.sipform == 2) s.sipform = 1;
  if (general && r.meastype == 1) r.meastype = 0;
  return true;
}

bool seriesreadings(ReadState& r) {
  const SurveyData& s = r.s;
  for (int k = 0; k < s.ntime; ++k) {
    const float* v = s.ares.data() + static_cast<size_t>(k) * s.mdata;
    if (std::any_of(v, v + s.mdata, [](float x) { return x != 0.0f; })) continue;
    const std::string what = s.ntime > 1 ? strf("Time series %d", k + 1) : std::string("The data set");
    readererror(r, what + " has no readings!\nAll its values are 0.", "Data Error",
                {what + " has no readings! All its values are 0."});
    return false;
  }
  return true;
}
