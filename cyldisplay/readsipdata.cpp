// readifilesip, first stage: the data part of a results file, from the title
// to the last datum row, with the spectral-IP, time-series and cylinder blocks.
#include <cmath>
#include <cstring>

#include "cyldisplay/sipreader.h"
#include "data/fieldlimits.h"
#include "data/reader.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "display/readerchecks.h"
#include "platform/dialogs.h"

namespace {

constexpr int kDataLine = 160;  // longest line of the data part
constexpr unsigned kWarn = plat::kMbIconWarning;
constexpr unsigned kInfo = plat::kMbIconInformation;

// Pairs a code written in the file with the array number used in the program, and these often
// differ: code 2 is array 4 and code 4 is array 2. Two codes may share a number, as 12 and 13 do.
struct CodeRow {
  int code;
  int earray;
  const char* name;
};

// Array codes of the data part: those the data reader accepts.
const CodeRow kArrays[] = {
    {1, 1, "Wenner array"},          {4, 2, "Wenner Beta array"},         {5, 3, "Wenner Gamma array"},
    {2, 4, "Pole-pole array"},       {6, 6, "Pole-dipole array"},         {7, 7, "Wenner-Schlumberger array"},
    {8, 8, "Equatorial dipole-dipole"}, {3, 5, "Dipole-dipole array"},    {11, 11, "General array"},
    {12, 12, "Cross-borehole survey"}, {13, 12, "Cross-borehole survey"},
};

int unknownarray(SipReader& r, const WholeField& code) {
  return r.refuse(1, true, unknownarraytext(code), "Message", kInfo);
}
// The refusal of a whole-number field that is not whole and has no limits of its own.
int invalidnumber(SipReader& r, const char* field, const WholeField& f) {
  return r.refuse(1, true, invalidnumbertext(field, f.written), "File Format Error", kWarn);
}

// Arrangements of a general-array file; other values (but 8) stay as read.
const CodeRow kArrangements[] = {
    {1, 1, "Wenner array arrangement"},         {4, 2, "Wenner Beta array"},
    {5, 3, "Wenner Gamma array"},               {2, 4, "Pole-pole array arrangement"},
    {3, 5, "Dipole-dipole array arrangement"},  {6, 6, "Pole-dipole array arrangement"},
    {7, 7, "Wenner-Schlumberger array arrangement"},
};

// One of chars among characters from .. from + count - 1 of l.
bool anyof(const std::string& l, size_t from, size_t count, const char* chars) {
  for (size_t i = from; i < from + count && i < l.size(); ++i)
    if (std::strchr(chars, l[i])) return true;
  return false;
}
// An empty line never matches, so an optional block tested with this counts as absent there.
bool startswith(const std::string& l, const char* chars) { return !l.empty() && std::strchr(chars, l[0]); }

int readhead(SipReader& r) {
  CylDisplayState& w = r.w;
  const std::string title = r.firstline(kDataLine);
  std::snprintf(w.filetitle, sizeof w.filetitle, "%s", title.c_str());
  r.show(title.substr(0, 158));
  w.unitspac = r.real();
  r.show(strf("Minimum electrode spacing is %6.1f.", w.unitspac));
  // The spacing has to pass before anything else is read, because borehole coordinates are later
  // divided by it and the electrode distance test of general rows uses it.
  if (!unitspacingok(w.unitspac))
    return r.refuse(1, true,
                    strf("The unit electrode spacing is %.2f\n", w.unitspac) +
                        "You cannot have a zero or\nnegative unit electrode spacing!",
                    "File Format Error", kWarn);
  const WholeField code = r.whole();
  const CodeRow* row = nullptr;
  // A field that is not whole matches no row, so it ends in the same refusal as an unknown code.
  for (const CodeRow& a : kArrays)
    if (code.whole && a.code == code.value) row = &a;
  if (!row) return unknownarray(r, code);
  w.earray = w.earray2 = row->earray;
  r.show(row->name);
  if (w.earray == kEquatorialDipole) w.dipolefac = r.real();
  if (w.earray == kGeneralArray) {
    const WholeField field = r.whole();
    if (!field.whole) return invalidnumber(r, "array arrangement", field);
    const int arrangement = field.value;
    if (arrangement == 8)
      return r.refuse(0, true,
                      "Sorry, at present you cannot\nuse the equatorial dipole-dipole\nwith the general array.",
                      "Message", kInfo);
    const char* name = "Non specific electrode arrangement";
    // The raw value goes in first and is replaced only when the table knows it: arrangement 2
    // becomes 4, while an unlisted 9 stays 9. earray itself remains the general array, which
    // decides how the rows are read.
    w.earray2 = arrangement;
    for (const CodeRow& a : kArrangements)
      if (a.code == arrangement) w.earray2 = a.earray, name = a.name;
    r.show(name);
    r.line(kDataLine);  // the measurement-type label and the measurement type
    // The measurement type is read to move past it and to check that it is whole; its value is not
    // kept.
    const WholeField meastype = r.whole();
    if (!meastype.whole) return invalidnumber(r, "type of measurement", meastype);
  }
  return kSipGoOn;
}

// The remote-electrode block of pole-pole and pole-dipole data.
int readremote(SipReader& r) {
  // Decides by peeking at the first four characters of the next line, so that without the block
  // the datum count is still there for readcounts to read.
  CylDisplayState& w = r.w;
  const std::string l = r.peek(kDataLine);
  if (w.earray != kPolePole && w.earray != kPoleDipole) {
    if (anyof(l, 0, 4, "Ff"))
      return r.refuse(0, true, "This array does not have far electrodes!", "File Format Error", kWarn);
    return kSipGoOn;
  }
  if (!anyof(l, 0, 4, "FfRr")) {
    // Without the block the two remote electrodes are put very far away on opposite sides of the
    // line.
    w.remoteflag = 0;
    w.c2x = w.c2y = -999999.0f;
    w.p2x = w.p2y = 999999.0f;
    return kSipGoOn;
  }
  w.remoteflag = 1;
  r.line(kDataLine);
  r.line(kDataLine);
  w.c2x = r.real();
  w.c2y = r.real();
  w.c2z = r.real();
  if (w.earray == kPolePole) {
    r.line(kDataLine);
    w.p2x = r.real();
    w.p2y = r.real();
    w.p2z = r.real();
    r.showat(10, strf("Remote electrodes located at %.2f,%.2f,%.2f and %.2f,%.2f,%.2f.", w.c2x, w.c2y, w.c2z, w.p2x,
                      w.p2y, w.p2z));
  } else {
    // Pole-dipole data have one remote electrode only, so the second position is zeroed and its
    // lines are not looked for.
    w.p2x = w.p2y = 0;
    r.showat(10, strf("Remote electrode located at %.2f,%.2f,%.2f.", w.c2x, w.c2y, w.c2z));
  }
  // Showing the line also consumes it, which leaves the reader at the datum count.
  r.showat(10, r.line(kDataLine));
  return kSipGoOn;
}

// The spectral-IP block: components, frequencies.
int readspectral(SipReader& r) {
  CylDisplayState& w = r.w;
  r.show("Frequency domain spectral IP");
  const std::string form = r.line(kDataLine);
  // Both forms are above 0, which is what readitersip tests before it copies the Cole-Cole tables.
  w.sipform = startswith(form, "aA") ? 2 : 1;
  r.line(kDataLine);
  const WholeField count = r.whole();
  w.nfreq = count.value;
  const std::string shown = count.shown();
  r.show(strf("Number of frequencies is %s.", shown.c_str()));
  if (w.nfreq > w.cap.maxfreq || w.nfreq < 1) {
    // Cleared before the refusal so that no loop over the frequencies can run on a count beyond
    // the capacity.
    w.nfreq = 0;
    return r.refuse(1, true,
                    strf("Number of frequencies is %s.\nIt must be at least 1 and at most %d.", shown.c_str(),
                         w.cap.maxfreq),
                    "File Format Error", kWarn);
  }
  r.show("Frequency values are :-");
  std::string values = "  ";
  for (int f = 0; f < w.nfreq; ++f) {
    w.freqs[static_cast<size_t>(f)] = r.real();
    values += strf(" %.3f", w.freqs[static_cast<size_t>(f)]);
  }
  r.show(values);
  // The spectral block has no fields for type, parameters or unit, so fixed ones are set here.
  // Type 1 is chargeability, as in readcounts.
  w.iptype = 1;
  w.ippar1 = 0.1f;
  w.ippar2 = 1.0f;
  std::snprintf(w.ipunit, sizeof w.ipunit, "%s", "mV/V");
  return kSipGoOn;
}

// Datum count, x-location kind and the IP block.
int readcounts(SipReader& r) {
  CylDisplayState& w = r.w;
  // A count that is not whole reads beyond the limits by its sign.
  const WholeField count = r.whole();
  w.mdata = count.value;
  r.show(strf("Total number of datum points is %s.", count.shown().c_str()));
  if (w.mdata > w.maxdata)
    return r.refuse(1, true,
                    strf("Too many datum points to process at one time!\nThe maximum number allowed is %d.\n",
                         w.maxdata),
                    "Message", kWarn);
  // Both limits must hold before allocwork and the row loop use mdata. The count is already stored
  // at this point, and nothingread sets it back to 0 after a refusal.
  if (w.mdata < kMinSipResultsData)
    return r.refuse(1, true, "Too few datum points. Minimum number is 21.", "File Format Error", kWarn);
  const WholeField xloctype = r.whole();
  if (!xloctype.whole) return invalidnumber(r, "x-location type", xloctype);
  w.xloctype = xloctype.value;
  if (w.earray != kGeneralArray && w.earray != kCrossBorehole)
    r.show(w.xloctype == 0   ? "Position of first electrode in array is given."
           : w.xloctype == 2 ? "Locations of all electrodes are given."
                             : "Position of mid-point of array is given.");
  const WholeField ipflag = r.whole();
  if (!ipflag.whole) return invalidnumber(r, "IP flag", ipflag);
  w.ipflag = ipflag.value;
  if (w.ipflag == 1) {
    const std::string type = r.line(kDataLine);
    std::snprintf(w.ipunit, sizeof w.ipunit, "%s", r.line(kDataLine).c_str());
    w.ippar1 = r.real();
    w.ippar2 = r.real();
    const char* shown;
    // The kind is told from a few letters, and the order of the tests matters. "Metal" has an m
    // and gives 2. "Chargeability" has neither m nor p in its first three characters and gives 1.
    // "Phase" has a p and then an h and gives 4, while "Percent" has the p alone and gives 3.
    if (anyof(type, 0, 3, "mM")) w.iptype = 2, shown = "IP values given in terms of metal factor";
    else if (!anyof(type, 0, 3, "pP")) w.iptype = 1, shown = "IP values given in terms of chargeability";
    else if (anyof(type, 1, 3, "hH")) w.iptype = 4, shown = "IP values given in terms of Phase Angle";
    else w.iptype = 3, shown = "IP values given in terms of Percent Frequency Effect";
    r.show(shown);
    return kSipGoOn;
  }
  if (w.ipflag == 2) return readspectral(r);
  // Any flag other than 1 and 2 means no IP values, and readipvalues then reads none from the
  // rows.
  w.iptype = 0;
  return kSipGoOn;
}

// The optional time-series block.
int readtimes(SipReader& r) {
  CylDisplayState& w = r.w;
  if (!startswith(r.peek(kDataLine), "tT")) return kSipGoOn;
  r.line(kDataLine);
  r.line(kDataLine);
  const WholeField count = r.whole();
  const int ntime = count.value;
  if (ntime > w.cap.maxtimes || ntime < 1)
    // A count below 1 would index the series backwards: refused alike.
    return r.refuse(0, true,
                    strf("Your data set has %s time series!\nYou can only have a maximum of %d time series.",
                         count.shown().c_str(), w.cap.maxtimes),
                    "Error Message", kWarn);
  w.ntime = ntime;
  r.show(strf("Data set has %d time series.", w.ntime));
  r.line(kDataLine);
  std::snprintf(w.timelabel, sizeof w.timelabel, "%s", r.line(kDataLine).c_str());
  // The first series is the time origin and has no value in the file. With ntime 3, only
  // timevals[1] and timevals[2] are read, each after a line of its own.
  w.timevals[0] = 0;
  for (int k = 1; k < w.ntime; ++k) {
    r.line(kDataLine);
    w.timevals[static_cast<size_t>(k)] = r.real();
  }
  return kSipGoOn;
}

// The optional cylinder block.
int readcylinder(SipReader& r) {
  CylDisplayState& w = r.w;
  w.cylflag = 0;
  w.cylelec = 0;
  if (!startswith(r.peek(kDataLine), "cC")) return kSipGoOn;
  r.line(kDataLine);
  w.cylradius = r.real();
  r.show(strf("Radius of cylinder is %.3f", w.cylradius));
  // Written as a negated test so that a radius that is not a number is refused as well.
  if (!(w.cylradius > 0))
    return r.refuse(0, false,
                    strf("There appears to be an error in the\nradius of the cylinder!\nIts value is give as %.3f.",
                         w.cylradius),
                    "Data Error", kWarn);
  w.cylflag = 1;
  if (startswith(r.peek(kDataLine), "nN")) {
    r.line(kDataLine);
    const WholeField field = r.whole();
    if (!field.whole) return invalidnumber(r, "number of specified electrodes on the cylinder", field);
    const int count = field.value;
    r.show(strf("Number of specified electrodes on cylinder is %d", count));
    // A count outside 1 to 128 does not stop the read: 200 is shown on the progress line, but
    // cylelec becomes 0.
    w.cylelec = count >= 1 && count <= 128 ? count : 0;
  }
  // Resistance is assumed when the file has no type line. The choice affects only the progress
  // line below and is not stored.
  bool resistance = true;
  if (startswith(r.peek(kDataLine), "tT")) {
    r.line(kDataLine);
    const WholeField type = r.whole();
    if (!type.whole) return invalidnumber(r, "type of measurement", type);
    resistance = type.value == 1;
  }
  r.show(resistance ? "Measurements given as resistance values." : "Measurements given as apparent resistivity values.");
  return kSipGoOn;
}

// The further series of a value (series 1 .. ntime - 1) into v.
void readseries(SipReader& r, std::vector<float>& v, int i) {
  // Series lie one after another in v, each mdata long: with 100 datum points, series 2 of the
  // datum at index 4 goes to 2 * 100 + 4 = 204. Series 0 is read by the caller, and with one
  // series nothing is read. The 64-bit m keeps the product from overflowing an int.
  const int64_t m = r.w.mdata;
  for (int k = 1; k < r.w.ntime; ++k) v[static_cast<size_t>(k * m + i)] = r.real();
}

// The IP value or the spectral components of datum i.
void readipvalues(SipReader& r, int i) {
  // Needs measval[i] to be filled already, because the spectral branch computes with it.
  CylDisplayState& w = r.w;
  const size_t d = static_cast<size_t>(i);
  if (w.ipflag == 1) {
    w.measip[d] = r.real();
    readseries(r, w.measip, i);
  } else if (w.ipflag == 2) {
    const size_t m = static_cast<size_t>(w.mdata);
    float smallest = 0;
    for (int f = 0; f < w.nfreq; ++f) {
      // Components are stored by frequency, with all datum points of one frequency together.
      const size_t at = d + static_cast<size_t>(f) * m;
      const float c1 = w.sipmeas1[at] = r.real();
      const float c2 = w.sipmeas2[at] = r.real();
      const float amp = std::sqrt(c1 * c1 + c2 * c2);
      if (f == 0 || amp < smallest) smallest = amp;
    }
    // The IP value of a spectral row is derived, not read: it is the drop from the measured value
    // to the smallest amplitude, relative to that amplitude. With a measured value of 100 and
    // amplitudes of 100, 90 and 80 it is (100 - 80) / 80 = 0.25.
    w.measip[d] = (w.measval[d] - smallest) / smallest;
  }
}

// The refusal of datum row i that ends the text or holds a number no float holds.
int unreadablerow(SipReader& r, int i) {
  return r.refuse(1, true, problemtext(strf("datum point %d", i + 1)), "File Format Error", kWarn);
}

int readgeneralrow(SipReader& r, int i) {
  CylDisplayState& w = r.w;
  const size_t d = static_cast<size_t>(i);
  // badvalues is a running count, so comparing it with its value at the start of the row tells
  // whether this row added to it.
  const int mark = r.badvalues;
  const int ne = w.nelecdat[d] = r.integer();
  // The count fixes how many coordinates follow, so a wrong one would put every later number out
  // of step. Two electrodes mean the datc1 and datp1 pairs, three add datp2, and four add datc2,
  // which stands second in the row.
  if (ne < 2 || ne > 4)
    return r.refuse(0, true,
                    strf("Error in data point %d!\nNumber of electrodes is %d.\nThere can only be 2 to 4 electrodes.",
                         i + 1, ne),
                    "Data Error", kWarn);
  auto pair = [&](std::vector<float>& x, std::vector<float>& z) {
    x[d] = r.real();
    z[d] = r.real();
  };
  // Electrodes the row does not have get position 0, so both tables hold a defined value for every
  // datum.
  auto none = [&](std::vector<float>& x, std::vector<float>& z) { x[d] = z[d] = 0; };
  pair(w.datc1x, w.datc1z);
  if (ne == 4) pair(w.datc2x, w.datc2z);
  else none(w.datc2x, w.datc2z);
  pair(w.datp1x, w.datp1z);
  if (ne >= 3) pair(w.datp2x, w.datp2z);
  else none(w.datp2x, w.datp2z);
  w.measval[d] = r.real();
  readseries(r, w.measval, i);
  // Positions read past the end would fail the distance test below.
  if (r.reachedend) return cutdatum(r, i);
  // Tested before the distances, so that an unreadable coordinate is reported as such and not as a
  // bad electrode pair.
  if (r.badvalues != mark) return unreadablerow(r, i);
  const ElectrodeColumns cols{w.datc1x, w.datc1z, w.datc2x, w.datc2z, w.datp1x, w.datp1z, w.datp2x, w.datp2z};
  if (const char* names = badelectrodepair(cols, d, ne, w.unitspac))
    return r.refuse(0, false, badelectrodetext(i, names), "Data Error", kWarn);
  readipvalues(r, i);
  // The IP values were read after the first test, so the count is compared again.
  if (r.badvalues != mark) return unreadablerow(r, i);
  return kSipGoOn;
}

int readsurfacerow(SipReader& r, int i) {
  CylDisplayState& w = r.w;
  const size_t d = static_cast<size_t>(i);
  const int mark = r.badvalues;
  float x = r.real();
  const float a = r.real();
  // Comes before the spacing test, so that a file ending here is reported as cut and not as having
  // a bad spacing.
  if (r.atend()) return cutdatum(r, i);
  if (r.badvalues != mark) return unreadablerow(r, i);
  if (!spacingok(a))
    return r.refuse(1, true,
                    strf("Electrode spacing for datum point %d is %.2f.\n", i + 1, a) +
                        "You cannot have zero or negative electrode spacing!",
                    "File Format Error", kWarn);
  const bool hasn = arrayhasnfac(w.earray) != 0;
  // Arrays without an n factor have no such column, and reading one would take the measured value
  // instead. They keep the 1.0 that readsipdata puts in nfac before the row is read.
  if (hasn) w.nfac[d] = snapnfac(r.real());
  const float n = w.nfac[d];
  w.measval[d] = r.real();
  if (r.badvalues != mark) return unreadablerow(r, i);
  if (hasn && !nfactorok(n, w.earray))
    return r.refuse(1, true,
                    strf("Datum point %d has an n factor of %.1f!", i + 1, n) +
                        "\nYou cannot have zero or negative apparent\nresistivity value.",
                    "File Format Error", kWarn);
  readseries(r, w.measval, i);
  readipvalues(r, i);
  if (r.badvalues != mark) return unreadablerow(r, i);
  const bool sip = w.ipflag == 2;
  r.overwrite(strf("%d %.4f %.4f %.4f %.4f %.4f %.4f", i + 1, x, a, n, w.measval[d], sip ? w.sipmeas1[d] : 0.0f,
                   sip ? w.sipmeas2[d] : 0.0f));
  // Only location kind 1 is shifted, from the mid-point of the array by an offset that depends on
  // a and n; the other kinds are stored as read. The progress line above shows x before the shift.
  if (w.xloctype == 1) x -= midpointoffset(w.earray, a, n);
  r.datx[d] = x;
  r.data[d] = a;
  return kSipGoOn;
}

}  // namespace

// Takes the 0-based row and names it from 1. The borehole reader uses it too, passing the last row
// when the five numbers after its data are cut.
int cutdatum(SipReader& r, int i) { return r.refuse(1, true, cutdatumtext(i + 1), "File Format Error", kWarn); }

int readsipdata(SipReader& r) {
  CylDisplayState& w = r.w;
  int rc = readhead(r);
  if (rc == kSipGoOn) rc = readremote(r);
  if (rc == kSipGoOn) rc = readcounts(r);
  if (rc != kSipGoOn) return rc;
  // Has to wait for readcounts, which sets the mdata that the work arrays are sized by.
  if (!r.allocwork())
    return r.refuse(0, true, "There has been a problem in allocating\nmemory to read the file.", "File Format Error",
                    kWarn);
  // Borehole files list their electrodes before the rows, so the rest of their data part is left
  // to readsipborehole.
  if (w.earray == kCrossBorehole) return kSipGoOn;
  rc = readtimes(r);
  if (rc == kSipGoOn) rc = readcylinder(r);
  // Taken before the Wenner Beta translation below, so it describes the array that the rows were
  // written for.
  r.rowsn = arrayhasnfac(w.earray) != 0;
  for (int i = 0; i < w.mdata; ++i) r.origin[static_cast<size_t>(i)] = i;
  // rc is tested first, so a refusal in the time or cylinder block reads no rows, and a refused
  // row ends the loop.
  for (int i = 0; rc == kSipGoOn && i < w.mdata; ++i) {
    w.nfac[static_cast<size_t>(i)] = 1.0f;
    rc = w.earray == kGeneralArray ? readgeneralrow(r, i) : readsurfacerow(r, i);
    // A row can return kSipGoOn although the text ran out in its last numbers; such a row is
    // refused here.
    if (rc == kSipGoOn && r.reachedend) rc = cutdatum(r, i);
  }
  if (rc != kSipGoOn) return rc;
  r.newline();
  // Wenner Beta is a dipole-dipole array with an n of 1, the value nfac starts with. The change
  // waits until the rows are read, because their columns and mid-point offset go by the array of
  // the file. For a general array only earray2 changes.
  if (w.earray == kWennerBeta) {
    w.earray = w.earray2 = kDipoleDipole;
    r.show("Wenner Beta array translated into dipole-dipole array");
  } else if (w.earray == kGeneralArray && w.earray2 == kWennerBeta) {
    w.earray2 = kDipoleDipole;
    r.show("Wenner Beta array translated into dipole-dipole array");
  }
  return kSipGoOn;
}
