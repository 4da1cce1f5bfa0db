// readifilei, first stage: the data part of a results file, from the title
// to the last datum row (surface and general arrays; cross-borehole files
// go on with their own layout after the IP block).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/fieldlimits.h"
#include "data/reader.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/readerchecks.h"
#include "display/resultsreader.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace {

constexpr int kDataLine = 160;  // longest line of the data part
constexpr unsigned kWarn = plat::kMbIconWarning;
constexpr unsigned kInfo = plat::kMbIconInformation;

// Ties a number written in the file to the number the program works with. The two often differ:
// file code 3 is stored as earray 5, and file code 2 as earray 4, so a value read from the file
// must go through the table before it is compared with earray constants.
struct CodeRow {
  int code;
  int earray;
  const char* name;
};

// Array codes of the data part: those the data reader accepts.
const CodeRow kArrays[] = {
    {1, 1, "Wenner array"},
    {4, 2, "Wenner Beta array"},
    {5, 3, "Wenner Gamma array"},
    {2, 4, "Pole-pole array"},
    {6, 6, "Pole-dipole array"},
    {7, 7, "Wenner-Schlumberger array"},
    {8, 8, "Equatorial dipole-dipole"},
    {3, 5, "Dipole-dipole array"},
    {11, 11, "General array"},
    {12, 12, "Cross-borehole survey with apparent resistivity values"},
    {13, 13, "Cross-borehole survey with resistance values"},
};

// Arrangements of a general-array file; every value not listed (but 8) is
// kept as read and shown as non-specific.
const CodeRow kArrangements[] = {
    {1, 1, "Wenner array arrangement"},
    {4, 2, "Wenner Beta array"},
    {5, 3, "Wenner Gamma array"},
    {2, 4, "Pole-pole array arrangement"},
    {3, 5, "Dipole-dipole array arrangement"},
    {6, 6, "Pole-dipole array arrangement"},
    {7, 7, "Wenner-Schlumberger array arrangement"},
};

// A spectral-IP results file: its rows hold the components of every
// frequency, which only the cylindrical window reads.
constexpr const char* kSpectralResultsText =
    "This file holds spectral IP inversion results.\n"
    "They are shown in the Display Cylindrical Sections Window,\n"
    "which \"Show inversion results\" opens for a spectral IP data set.";

// Tests positions from to from + count - 1 and stops at the end of the line, so a short or empty
// line simply gives false.
bool anyof(const std::string& l, size_t from, size_t count, const char* chars) {
  for (size_t i = from; i < from + count && i < l.size(); ++i)
    if (std::strchr(chars, l[i])) return true;
  return false;
}

// For a general array earray stays 11 and array2 holds the arrangement, so both are tested. A
// general array in a pole-pole arrangement thus has a remote-electrode block too.
bool ispole(const DisplayWindowState& w, int code) { return w.earray == code || w.array2 == code; }

// The refusal of a part of the file that ends the text or holds a number
// that no float holds: "Problem in reading <what>."
int unreadable(ResultsReader& r, const std::string& what) {
  return r.refuse(1, true, problemtext(what), "File Format Error", kWarn);
}
int unreadablerow(ResultsReader& r, int i) { return unreadable(r, strf("datum point %d", i + 1)); }
// The refusal of a whole-number field that is not whole and has no limits of its own.
int invalidnumber(ResultsReader& r, const char* field, const WholeField& f) {
  return r.refuse(1, true, invalidnumbertext(field, f.written), "File Format Error", kWarn);
}

// Title, unit spacing and array code; ends on a refusal.
int readhead(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const std::string title = r.firstline(kDataLine);
  std::snprintf(w.datatitle, sizeof w.datatitle, "%s", title.c_str());
  r.show(title.substr(0, 158));
  w.unitspac = r.real();
  r.show(strf("Minimum electrode spacing is %6.1f.", w.unitspac));
  // This comes before any datum row because the limits for electrode distances are multiples of
  // the unit spacing.
  if (!unitspacingok(w.unitspac))
    return r.refuse(1, true,
                    strf("The unit electrode spacing is %.2f\n", w.unitspac) +
                        "You cannot have a zero or\nnegative unit electrode spacing!",
                    "File Format Error", kWarn);
  // A code that is not whole matches no row, so it ends in the same refusal as an unknown number.
  const WholeField code = r.whole();
  const CodeRow* row = nullptr;
  for (const CodeRow& a : kArrays)
    if (code.whole && a.code == code.value) row = &a;
  if (!row) return r.refuse(1, true, unknownarraytext(code), "Message", kInfo);
  w.earray = row->earray;
  r.show(row->name);
  // Both fields agree from here on, except for a general array, where array2 is replaced by the
  // arrangement below.
  w.array2 = w.earray;
  // The count of bad values is noted before a group of reads and compared after it, so one test
  // covers the whole group. The other stages use the same pattern.
  const int mark = r.badvalues;
  if (w.earray == kEquatorialDipole) w.eqdipole = r.real();
  if (r.badvalues != mark) return unreadable(r, "the dipole length");
  if (w.earray == kGeneralArray) {
    const WholeField field = r.whole();
    if (!field.whole) return invalidnumber(r, "array arrangement", field);
    const int arrangement = field.value;
    if (arrangement == 8)
      return r.refuse(0, true,
                      "Sorry, at present you cannot\nuse the equatorial dipole-dipole\nwith the general array.",
                      "Message", kInfo);
    const char* name = "Non specific electrode arrangement";
    // The raw value is stored first, and a listed one then replaces it: arrangement 3 ends as
    // array2 = 5, while an unlisted number stays as it was read.
    w.array2 = arrangement;
    for (const CodeRow& a : kArrangements)
      if (a.code == arrangement) w.array2 = a.earray, name = a.name;
    r.line(kDataLine);  // the measurement-type label
    // The value is not kept. The field is read to move past it and is refused if it is not whole.
    const WholeField meastype = r.whole();
    if (!meastype.whole) return invalidnumber(r, "type of measurement", meastype);
    r.show(name);
  }
  return kReadGoOn;
}

// The remote-electrode block of pole-pole and pole-dipole data.
int readremote(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  // The block is optional, so its first line is read on trial. Putting the cursor back to start
  // leaves that line for readcounts, which expects the datum count there.
  const int start = r.cur;
  const std::string l = r.line(kDataLine);
  if (!ispole(w, kPolePole) && !ispole(w, kPoleDipole)) {
    // A line with an F among its first four characters cannot be the datum count, so it is taken
    // as a remote block that this array must not have.
    if (anyof(l, 0, 4, "Ff"))
      return r.refuse(0, true, "This array does not have far electrodes!", "File Format Error", kWarn);
    r.cur = start;
    return kReadGoOn;
  }
  if (!anyof(l, 0, 4, "FfRr")) {
    r.cur = start;
    // Without a block, remote is 0 and the x and y of C2 and P2 get fixed values of opposite sign,
    // so none are left from an earlier file. The z fields are not touched.
    w.remote = 0;
    w.c2x = w.c2y = -999999.0f;
    w.p2x = w.p2y = 999999.0f;
    return kReadGoOn;
  }
  w.remote = 1;
  r.line(kDataLine);
  const int mark = r.badvalues;
  w.c2x = r.real();
  w.c2y = r.real();
  w.c2z = r.real();
  if (ispole(w, kPolePole)) {
    r.line(kDataLine);
    w.p2x = r.real();
    w.p2y = r.real();
    w.p2z = r.real();
    r.showat(10, strf("Remote electrodes located at %.2f,%.2f,%.2f and %.2f,%.2f,%.2f.", w.c2x, w.c2y, w.c2z, w.p2x,
                      w.p2y, w.p2z));
  } else {
    // Only C2 is read from the block here, so the x and y of P2 are cleared.
    w.p2x = w.p2y = 0;
    r.showat(10, strf("Remote electrode located at %.2f,%.2f,%.2f.", w.c2x, w.c2y, w.c2z));
  }
  r.showat(10, r.line(kDataLine));
  if (r.badvalues != mark) return unreadable(r, "the remote electrode locations");
  return kReadGoOn;
}

// Datum count, x-location kind and the IP block.
int readcounts(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  // A count that is not whole reads beyond the limits by its sign.
  const WholeField count = r.whole();
  w.mdata = count.value;
  r.show(strf("Total number of data points is %s.", count.shown().c_str()));
  // Both limits must hold before allocwork sizes the arrays from mdata and before the row loop
  // indexes by it. Exactly 15 and exactly maxdata2 points are accepted.
  if (w.mdata > w.maxdata2)
    return r.refuse(1, true, strf("Too many data points to process at one time!\nThe maximum number allowed is %d.\n",
                                  w.maxdata2),
                    "Message", kWarn);
  if (w.mdata < 15) return r.refuse(1, true, "Too few data points. Minimum number is 15.", "File Format Error", kWarn);
  const WholeField xloc = r.whole();
  if (!xloc.whole) return invalidnumber(r, "x-location type", xloc);
  w.xloc = xloc.value;
  if (w.earray != kGeneralArray && w.earray != kCrossBorehole)
    r.show(w.xloc == 0   ? "Position of first electrode in array is given."
           : w.xloc == 2 ? "Locations of all electrodes are given."
                         : "Position of mid-point of array is given.");
  // Flag 1 brings an IP block here and IP values in each row, flag 2 ends the reading, and other
  // whole numbers mean no IP data.
  const WholeField ipflag = r.whole();
  if (!ipflag.whole) return invalidnumber(r, "IP flag", ipflag);
  w.ipflag = ipflag.value;
  if (w.ipflag == 1) {
    const std::string type = r.line(kDataLine);
    std::snprintf(w.ipunit, sizeof w.ipunit, "%s", r.line(kDataLine).c_str());
    const int mark = r.badvalues;
    w.ippar1 = r.real();
    w.ippar2 = r.real();
    if (r.badvalues != mark) return unreadable(r, "the IP parameters");
    const char* shown;
    // The order of these tests matters. "Chargeability" has an h in second place but no p in its
    // first three characters, so it is settled as type 1 before h is looked for. "Phase" passes
    // the p test and has its h, giving 4, and "PFE" has no h, giving 3. One leading blank does no
    // harm, as " Phase" still has both letters in range.
    if (anyof(type, 0, 3, "mM")) w.iptype = 2, shown = "IP values given in terms of metal factor";
    else if (!anyof(type, 0, 3, "pP")) w.iptype = 1, shown = "IP values given in terms of chargeability";
    else if (anyof(type, 1, 3, "hH")) w.iptype = 4, shown = "IP values given in terms of Phase Angle";
    else w.iptype = 3, shown = "IP values given in terms of Percent Frequency Effect";
    r.show(shown);
  } else if (w.ipflag == 2) {
    return r.refuse(0, true, kSpectralResultsText, "Message", kInfo);
  } else {
    w.iptype = 0;
  }
  return kReadGoOn;
}

// The optional time-series block.
int readtimes(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  const int start = r.cur;
  const std::string l = r.line(kDataLine);
  // The line is only looked at, and the cursor goes back in either case. Without a block it is the
  // first datum row; with one, it is passed again below. ntimes then keeps the 1 that startvalues
  // gave it.
  r.cur = start;
  if (l.empty() || (l[0] != 't' && l[0] != 'T')) return kReadGoOn;
  r.line(kDataLine);
  r.line(kDataLine);
  const WholeField count = r.whole();
  w.ntimes = count.value;
  if (w.ntimes > w.cap.maxtimes || w.ntimes < 1) {
    // A count below 1 would index the series arrays backwards: refused alike.
    return r.refuse(0, true,
                    strf("Your data set has %s time series!\nYou can only have a maximum of %d time series.",
                         count.shown().c_str(), w.cap.maxtimes),
                    "Error Message", kWarn);
  }
  r.show(strf("Data set has %d time series.", w.ntimes));
  r.line(kDataLine);
  std::snprintf(w.timeunit, sizeof w.timeunit, "%s", r.line(kDataLine).c_str());
  // The first series is the time origin and has no entry in the file, so the loop starts at 1 and
  // reads ntimes - 1 intervals.
  w.timeval[0] = 0;
  const int mark = r.badvalues;
  for (int k = 1; k < w.ntimes; ++k) {
    r.line(kDataLine);
    w.timeval[static_cast<size_t>(k)] = r.real();
  }
  if (r.badvalues != mark) return unreadable(r, "the time series intervals");
  return kReadGoOn;
}

// The further series of a value (series 1 .. ntimes - 1) into v.
void readseries(ResultsReader& r, std::vector<float>& v, int i) {
  // The values lie series after series, each mdata long: with 100 points, series 2 of datum 4 goes
  // to 2 * 100 + 4 = 204. Series 0 is stored by the caller. The 64-bit type keeps the product from
  // overflowing an int.
  const int64_t m = r.w.mdata;
  for (int s = 1; s < r.w.ntimes; ++s) v[static_cast<size_t>(s * m + i)] = r.real();
}

int readgeneralrow(ResultsReader& r, int i) {
  DisplayWindowState& w = r.w;
  const size_t d = static_cast<size_t>(i);
  const int mark = r.badvalues;
  // The number of electrodes comes first in the row because it decides how many coordinates
  // follow. A wrong count would shift every later number, so it is refused before anything else is
  // read.
  const int ne = w.nelecd[d] = r.integer();
  if (ne < 2 || ne > 4)
    return r.refuse(0, true,
                    strf("Error in data point %d!\nNumber of electrodes is %d.\nThere can only be 2 to 4 electrodes.",
                         i + 1, ne),
                    "Data Error", kWarn);
  auto pair = [&](std::vector<float>& x, std::vector<float>& z) {
    x[d] = r.real();
    z[d] = r.real();
  };
  // The file order is C1, C2, P1, P2 with the absent ones left out: three electrodes give C1, P1,
  // P2 and two give C1, P1. These calls must stay in that order.
  pair(w.dc1x, w.dc1z);
  if (ne == 4) pair(w.dc2x, w.dc2z);
  pair(w.dp1x, w.dp1z);
  if (ne >= 3) pair(w.dp2x, w.dp2z);
  w.obsres[d] = r.real();
  readseries(r, w.obsres, i);
  // Positions read past the end would fail the distance test below.
  if (r.reachedend) return cutdatum(r, i);
  if (r.badvalues != mark) return unreadablerow(r, i);
  const ElectrodeColumns cols{w.dc1x, w.dc1z, w.dc2x, w.dc2z, w.dp1x, w.dp1z, w.dp2x, w.dp2z};
  if (const char* names = badelectrodepair(cols, d, ne, w.unitspac))
    return r.refuse(0, false, badelectrodetext(i, names), "Data Error", kWarn);
  if (w.ipflag == 1) {
    w.obsip[d] = r.real();
    readseries(r, w.obsip, i);
  }
  // The mark is still the one from the start of the row, so this covers the IP values. If they run
  // past the end of the text, the loop in readdatapart finds it through reachedend.
  if (r.badvalues != mark) return unreadablerow(r, i);
  return kReadGoOn;
}

int readsurfacerow(ResultsReader& r, int i) {
  DisplayWindowState& w = r.w;
  const size_t d = static_cast<size_t>(i);
  const int mark = r.badvalues;
  float x = r.real();
  const float a = r.real();
  // A row that stops after its spacing has no resistivity. It is reported as cut off before its
  // numbers are judged, so the message names the real cause.
  if (r.atend()) return cutdatum(r, i);
  if (r.badvalues != mark) return unreadablerow(r, i);
  if (!spacingok(a))
    return r.refuse(1, true,
                    strf("Electrode spacing for datum point %d is %.2f.\n", i + 1, a) +
                        "You cannot have zero or negative electrode spacing!",
                    "File Format Error", kWarn);
  float n = 1.0f;
  const bool hasn = arrayhasnfac(w.earray) != 0;
  // The factor is snapped before it is stored and tested, so all later use sees the same value.
  // Arrays without a factor keep n = 1 and have no such number in the row.
  if (hasn) n = w.nfactor[d] = snapnfac(r.real());
  w.obsres[d] = r.real();
  if (r.badvalues != mark) return unreadablerow(r, i);
  if (hasn && !nfactorok(n, w.earray)) {
    // The factor shown as an integer, held within the int range.
    const int shown = static_cast<int>(std::clamp(n, -2e9f, 2e9f));
    return r.refuse(1, true,
                    strf("Data point %d has an n factor of %d!\n", i + 1, shown) +
                        "You cannot have zero or negative n\nfactor value.",
                    "File Format Error", kWarn);
  }
  readseries(r, w.obsres, i);
  if (w.ipflag == 1) {
    w.obsip[d] = r.real();
    readseries(r, w.obsip, i);
  }
  if (r.badvalues != mark) return unreadablerow(r, i);
  // With xloc 1 the file gives the mid-point of the array. Subtracting the offset for this array,
  // spacing and factor turns it into the position of the first electrode.
  if (w.xloc == 1) x -= midpointoffset(w.earray, a, n);
  // Position and spacing go into the reader's work arrays, which allocwork must have made, and
  // only once the whole row has passed.
  r.datx[d] = x;
  r.data[d] = a;
  return kReadGoOn;
}

}  // namespace

// The index i counts from 0 and the message from 1, so i = 4 is reported as datum point 5.
int cutdatum(ResultsReader& r, int i) {
  return r.refuse(1, true, cutdatumtext(i + 1), "File Format Error", kWarn);
}

int readdatapart(ResultsReader& r) {
  DisplayWindowState& w = r.w;
  w.xborehole = 0;
  int rc = readhead(r);
  if (rc == kReadGoOn) rc = readremote(r);
  if (rc == kReadGoOn) rc = readcounts(r);
  if (rc != kReadGoOn) return rc;
  // The work arrays are sized by mdata, so this must follow readcounts and come before the first
  // row.
  if (!r.allocwork())
    return r.refuse(0, true, "There has been a problem in allocating\nmemory to read the file.",
                    "File Format Error", kWarn);
  // Cross-borehole files leave here with their counts read but no rows. readimage then hands the
  // rest to readborehole.
  if (w.earray == kCrossBorehole || w.earray == 13) return kReadGoOn;
  rc = readtimes(r);
  for (int i = 0; rc == kReadGoOn && i < w.mdata; ++i) {
    // Set before the row is read, so that a row without a factor has 1 and readsurfacerow can
    // overwrite it.
    w.nfactor[static_cast<size_t>(i)] = 1.0f;
    rc = w.earray == kGeneralArray ? readgeneralrow(r, i) : readsurfacerow(r, i);
    if (rc == kReadGoOn && r.reachedend) rc = cutdatum(r, i);
  }
  if (rc != kReadGoOn) return rc;
  // Keeps the array type as the file gave it, since earray may be changed just below.
  r.filearray = w.earray;
  // A Wenner Beta array has the geometry of a dipole-dipole array with n = 1, so only the type and
  // the factors change, not the spacings.
  if (w.earray == kWennerBeta) {
    w.earray = w.array2 = kDipoleDipole;
    for (int i = 0; i < w.mdata; ++i) w.nfactor[static_cast<size_t>(i)] = 1.0f;
    r.show("Wenner Beta array translated into dipole-dipole array");
  } else if (w.earray == kGeneralArray && w.array2 == kWennerBeta) {
    w.array2 = kDipoleDipole;
    r.show("Wenner Beta array translated into dipole-dipole array");
  }
  return kReadGoOn;
}
