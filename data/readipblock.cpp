// The IP block of a survey data file and the optional blocks before the data lines: time series, "F" regions and cylinder.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/readstate.h"
#include "platform/dialogs.h"

namespace {

constexpr float kAspScale = 1537.8788f;  // file unit per chargeability of msec values measured with ASP

// Copies a line into a 180-byte field.
void copyline(char* dst, const char* src) { std::snprintf(dst, 180, "%s", src); }

// A box of the reader with its caption, shown in batch mode too.
void databox(ReadState& r, const std::string& text, const char* caption) {
  readerbox(r, text, caption, plat::kMbOk | plat::kMbIconWarning);
}

// Flag 1: the type line, the unit line and the two IP parameters.
bool readipvalues(ReadState& r) {
  SurveyData& s = r.s;
  nextline(r);
  copyline(s.ipline, r.line);
  nextline(r);
  copyline(s.ipunit, r.line);
  const int mark = r.badnumbers;
  s.ipparam1 = nextfloat(r);
  s.ipparam2 = nextfloat(r);
  s.ipscale = 1000.0f;
  if (unreadable(r, mark, "the IP parameters")) return false;
  if (s.ipparam1 < 0) {
    readererror(r, "There is an error in value for first IP parameter!", "Data Error",
                {"There is an error in value for first IP parameter!"}, false);
    return false;
  }
  // The type comes from the type line: m in its first three characters is a
  // metal factor, p a phase angle (with an h in characters 2 to 4) or a
  // percent frequency effect; anything else a chargeability.
  const char* type = s.ipline;
  const int tlen = static_cast<int>(std::strlen(type));
  auto typehas = [&](int from, int count, const char* chars) {
    for (int i = from; i < from + count && i < tlen; ++i)
      if (std::strchr(chars, type[i])) return true;
    return false;
  };
  const char* text;
  if (typehas(0, 3, "mM")) {
    s.iptype = 2;
    text = "IP values given in terms of metal factor";
  } else if (typehas(0, 3, "pP")) {
    if (typehas(1, 3, "hH")) {
      s.iptype = 4;
      s.ipscale = 1000.0f;
      text = "IP values given in terms of Phase Angle";
    } else {
      s.iptype = 3;
      text = "IP values given in terms of Percent Frequency Effect";
      if (!(s.ipparam1 > 0) || !(s.ipparam2 > s.ipparam1)) {
        readererror(r, "There is an error in value for IP measurement frequency values!", "Data Error",
                    {"There is an error in value for IP measurement frequency values!"}, false);
        return false;
      }
    }
  } else {
    s.iptype = 1;
    const char* unit = s.ipunit;
    const int ulen = static_cast<int>(std::strlen(unit));
    const bool mvv = (ulen > 1 && (unit[1] == 'v' || unit[1] == 'V')) || (ulen > 2 && (unit[2] == 'v' || unit[2] == 'V'));
    if (mvv) {
      s.ipscale = 1000.0f;
      text = "IP values given in terms of mV/V chargeability";
    } else {
      bool asp = false;
      for (int i = 1; i <= ulen - 2; ++i)
        if (unit[i] == 'a' || unit[i] == 'A') asp = true;
      if (asp) {
        s.ipscale = kAspScale;
        copyline(s.ipunit, "msec.");
        text = "IP values given in terms of msec. with ASP";
      } else {
        s.ipscale = 1000.0f;
        text = "IP values given in terms of msec.";
      }
    }
  }
  drawline(r, text);
  return true;
}

// Flag 2: spectral IP with its frequencies.
bool readspectral(ReadState& r) {
  SurveyData& s = r.s;
  drawline(r, "Frequency domain spectral IP");
  nextline(r);
  s.sipform = (r.line[0] == 'a' || r.line[0] == 'A') ? 2 : 1;
  nextline(r);
  copyline(s.ipunit, r.line);
  const WholeField nfreq = nextwhole(r);
  s.nfreq = nfreq.value;
  const std::string shown = nfreq.shown();
  drawline(r, strf("Number of frequencies is %s.", shown.c_str()));
  // The frequency table holds maxfreq values; a count outside 1..maxfreq
  // would overrun it or leave nothing to invert.
  if (s.nfreq < 1 || s.nfreq > s.cap.maxfreq) {
    s.nfreq = 0;
    readererror(r, strf("Number of frequencies is %s.\nThe number of frequencies must be from 1 to %d.",
                        shown.c_str(), s.cap.maxfreq),
                "Data Error",
                {strf("Number of frequencies is %s. It must be from 1 to %d.", shown.c_str(), s.cap.maxfreq)});
    return false;
  }
  drawline(r, "Frequency values are :-");
  std::string line = "  ";
  const int mark = r.badnumbers;
  for (int k = 0; k < s.nfreq; ++k) {
    s.freq[static_cast<size_t>(k)] = nextfloat(r);
    if (unreadable(r, mark, "the frequency values")) return false;
    if (k > 0 && !(s.freq[static_cast<size_t>(k)] >= s.freq[static_cast<size_t>(k) - 1])) {
      databox(r,
              "The frequencies must be arranged in ascending\norder starting from the lowest frequency.!\n\n"
              "Please check the arrangement of the frequency\nvalues. Note that any changes to the order of\n"
              "the frequency values must be accompanied by\na corresponding change in the data section.\n",
              "SIP Data Error");
      return false;
    }
    line += strf(" %.3f", s.freq[static_cast<size_t>(k)]);
  }
  drawline(r, line);
  s.ipparam1 = 0.1f;
  s.iptype = 1;
  s.ipparam2 = 1.0f;
  s.ipscale = 1000.0f;
  copyline(s.ipunit, "mV/V");
  return true;
}

// The corners and value of one "F" region after its R or T line.
void readfregion(ReadState& r, int k, bool rectangle) {
  SurveyData& s = r.s;
  float* x = s.fregx + 4 * k;
  float* z = s.fregz + 4 * k;
  s.fregnvert[k] = readcorners(r, x, z, rectangle);
  float v = nextfloat(r);
  if (v < 0.2f) v = 0.2f;
  if (v > 100000.0f) v = 100000.0f;
  s.fregvalue[k] = v;
}

}  // namespace

bool readipblock(ReadState& r) {
  SurveyData& s = r.s;
  int flag = 0;
  if (!wholefield(r, "IP flag", flag)) return false;
  r.ipflag = (flag == 1 || flag == 2) ? flag : 0;
  s.ipflag = r.ipflag;
  s.iptype = 0;
  if (r.ipflag == 1) return readipvalues(r);
  if (r.ipflag == 2) return readspectral(r);
  return true;
}

bool readoptblocks(ReadState& r) {
  SurveyData& s = r.s;
  // Time series.
  peekline(r, false);
  if (r.line[0] == 'T' || r.line[0] == 't') {
    nextline(r);  // "Time sequence data"
    nextline(r);  // "Number of time sections"
    const WholeField field = nextwhole(r);
    const int ntime = field.value;
    // A count below 1 is no series at all; like too many, it is refused.
    if (ntime > s.cap.maxtimes || ntime < 1) {
      databox(r, strf("Your data set has %s time series!\nYou can only have a maximum of %d time series.",
                      field.shown().c_str(), s.cap.maxtimes),
              "Error Message");
      return false;
    }
    s.ntime = ntime;
    drawline(r, strf("Data set has %d time series.", s.ntime));
    nextline(r);  // "Time unit"
    nextline(r);
    copyline(s.tunit, r.line);
    s.tsec[0] = 0;
    const int mark = r.badnumbers;
    for (int k = 1; k < s.ntime; ++k) {
      nextline(r);  // "Second time section interval", ...
      s.tsec[static_cast<size_t>(k)] = nextfloat(r);
    }
    if (unreadable(r, mark, "the time section intervals")) return false;
  }
  r.ncols = s.ntime;

  // "F" regions.
  peekline(r, true);
  if (r.line[0] == 'F' || r.line[0] == 'f') {
    nextline(r);
    nextline(r);
    const int mark = r.badnumbers;
    s.fregfactor = nextfloat(r);
    nextline(r);
    const WholeField field = nextwhole(r);
    const int count = field.value;
    s.nfregions = 0;
    // A count that is not whole is refused as one beyond the table, whatever its sign.
    if (count >= 1 || !field.whole) {
      drawline(r, strf("Number of fixed regions is %s.", field.shown().c_str()));
      if (count > 10 || !field.whole) {
        r.ui.beep();
        if (r.batch) {
          setcolour(r, kReaderRed);
          drawline(r, "Maximum number of fixed regions is 10!");
          drawline(r, "Please check your input data.");
          setcolour(r, 0);
        } else {
          readerbox(r, "Maximum number of fixed regions is 10!\nPlease check your input data.", "Topo Error",
                    plat::kMbOk | plat::kMbIconWarning);
        }
      } else {
        s.nfregions = count;
        for (int k = 0; k < count; ++k) {
          nextline(r);
          const bool rect = linehas(r, 0, 2, "Rr");
          const bool tri = !rect && linehas(r, 0, 2, "Tt");
          if (!rect && !tri) {
            s.nfregions = 0;
            break;
          }
          readfregion(r, k, rect);
        }
      }
    }
    // Like a count beyond the table, a number that cannot be used drops the
    // regions and the read goes on.
    if (unreadable(r, mark, "the fixed regions")) {
      setcolour(r, 0);  // the read goes on: its later lines are black again
      s.nfregions = 0;
      s.fregfactor = 1.0f;
    }
  }

  // Cylinder.
  peekline(r, false);
  if (r.line[0] == 'C' || r.line[0] == 'c') {
    nextline(r);
    s.cylradius = nextfloat(r);
    drawline(r, strf("Radius of cylinder is %.3f", s.cylradius));
    if (!(s.cylradius > 0) || std::isinf(s.cylradius)) {
      databox(r, strf("There appears to be an error in the\nradius of the cylinder!\nIts value is give as %.3f.",
                      s.cylradius),
              "Data Error");
      return false;
    }
    s.cylflag = 1;
    peekline(r, false);
    if (r.line[0] == 'N' || r.line[0] == 'n') {
      nextline(r);
      if (!wholefield(r, "number of specified electrodes on the cylinder", s.ncylelec)) return false;
      drawline(r, strf("Number of specified electrodes on cylinder is %d", s.ncylelec));
      if (s.ncylelec < 1 || s.ncylelec > 128) s.ncylelec = 0;
    }
    peekline(r, false);
    int type = 1;
    if (r.line[0] == 'T' || r.line[0] == 't') {
      nextline(r);
      // A type that is not whole reads as another type than 1 and is refused so.
      type = nextwhole(r).value;
      drawline(r, type == 1 ? "Measurements given as resistance values."
                            : "Measurements given as apparent resistivity values.");
      if (type != 1) {
        databox(r, "Support for apparent resistivity\nvalues for cylindrical data is not\navailable in this version.",
                "Data Error");
        return false;
      }
    } else {
      drawline(r, "Measurements given as resistance values.");
    }
    r.meastype = 1;
    if (s.earray == kGeneralArray) {
      databox(r, "Support for the general array format for\ncylindrical data is not available in this version.",
              "Data Error");
      return false;
    }
  }
  return true;
}
