// The header of a survey data file: title, unit spacing, array code and arrangement, remote electrodes, datum count and x-location type.
#include <cmath>
#include <cstring>

#include "data/fieldlimits.h"
#include "data/readstate.h"
#include "data/textscan.h"
#include "platform/dialogs.h"

namespace {

// Tells whether an array may have remote electrodes: pole-pole has both C2 and P2 far away,
// pole-dipole only C2.
bool ispole(int code) { return code == kPolePole || code == kPoleDipole; }

// Places the missing electrodes at huge coordinates on opposite sides, C2 negative and P2
// positive. The z values and farexact are left as they were.
void setnoremote(SurveyData& s) {
  s.farflag = 0;
  s.xfarc2 = s.yfarc2 = -999999.0f;
  s.xfarp2 = s.yfarp2 = 999999.0f;
}

// The optional block of remote ("far") electrodes after the array lines.
bool readremoteblock(ReadState& r) {
  SurveyData& s = r.s;
  // Testing earray2 as well lets a general array with a pole arrangement carry the block.
  const bool pole = ispole(s.earray) || ispole(s.earray2);
  // The line is only peeked at, because without a remote block it belongs to the datum count that
  // readheader reads next.
  peekline(r, true);
  if (!pole) {
    if (linehas(r, 0, 4, "Ff")) {
      readererror(r, "This array does not have remote electrodes!", "File Format Error",
                  {"This array does not have remote electrodes!"});
      return false;
    }
    setnoremote(s);
  } else if (!linehas(r, 0, 4, "FfRr")) {
    setnoremote(s);
    s.farexact = 0;
  } else {
    nextline(r);  // "Far electrodes specified"
    s.farflag = 1;
    nextline(r);  // "C2 far electrode X and Y location"
    // Remembers how many bad numbers came before the coordinates, so that one check further down
    // covers C2 and, for pole-pole, P2.
    const int mark = r.badnumbers;
    s.xfarc2 = nextfloat(r);
    s.yfarc2 = nextfloat(r);
    s.zfarc2 = nextfloat(r);
    if (s.earray == kPolePole || s.earray2 == kPolePole) {
      nextline(r);  // "P2 far electrode X and Y location"
      s.xfarp2 = nextfloat(r);
      s.yfarp2 = nextfloat(r);
      s.zfarp2 = nextfloat(r);
      const std::string line = strf("Remote electrodes located at %.2f,%.2f,%.2f and %.2f,%.2f,%.2f.", s.xfarc2,
                                    s.yfarc2, s.zfarc2, s.xfarp2, s.yfarp2, s.zfarp2);
      drawline(r, line, 10);
      tracelogf(traceflag, "%s\n", line.c_str());
    } else {
      // With a single remote electrode P2 gets 0 here, not the far value that setnoremote uses.
      s.xfarp2 = s.yfarp2 = 0;
      drawline(r, strf("Remote electrode located at %.2f,%.2f,%.2f.", s.xfarc2, s.yfarc2, s.zfarc2), 10);
    }
    if (unreadable(r, mark, "the remote electrode locations")) return false;
    nextline(r);
    if (linehas(r, 0, 4, "Ee")) {
      s.farexact = 1;
      drawline(r, "Exact geometric factor used", 10);
    } else {
      s.farexact = 0;
      drawline(r, "Approximate geometric factor used", 10);
    }
  }
  // Order is C2 x, C2 y, P2 x, P2 y, without the z values. Files with no remote block get the
  // values of setnoremote here too.
  s.farcopy[0] = s.xfarc2;
  s.farcopy[1] = s.yfarc2;
  s.farcopy[2] = s.xfarp2;
  s.farcopy[3] = s.yfarp2;
  return true;
}

}  // namespace

// Zero and negative counts fail here as well. The messages spell out the number, so they must
// change together with kMinDatumPoints.
bool enoughdata(ReadState& r) {
  if (r.s.mdata >= kMinDatumPoints) return true;
  readererror(r, "Minimum number of datum points is 20!", "File Format Error",
              {"Minimum number of data points is 20!"});
  return false;
}

// Reads the header strictly in file order, since each field decides which ones follow: the array
// code opens the arrangement or dipole length, and the arrays decide on the remote block. It stops
// with false at the first refusal, after the user has been told, and leaves the fields read so far
// in r.s.
bool readheader(ReadState& r) {
  SurveyData& s = r.s;
  nextline(r);
  char title[sizeof r.line];
  // Trimming works on a copy, so r.line keeps the line as read.
  std::memcpy(title, r.line, sizeof title);
  trimtrail(title);
  trimlead(title);
  // Copies a full s.title from the local buffer, so r.line must be at least as large as s.title;
  // the last byte is then forced to zero to end a longer title.
  std::memcpy(s.title, title, sizeof s.title);
  s.title[sizeof s.title - 1] = '\0';
  drawline(r, s.title);

  // Marks where the field starts, so that a refused value can be quoted as written in the file.
  const int spacingat = r.cur;
  s.unitspac = nextfloat(r);
  drawline(r, strf("Electrode spacing is %.2f.", s.unitspac));
  // A spacing no float holds is no spacing at all, whatever its sign.
  if (!std::isfinite(s.unitspac)) {
    invalidnumber(r, "unit electrode spacing", valuetext(r.buf, spacingat, r.end));
    return false;
  }
  if (!unitspacingok(s.unitspac)) {
    readererror(r, "You cannot have a zero or\nnegative unit electrode spacing!", "File Format Error",
                {"You cannot have a zero or negative unit electrode spacing!", "Please press any key to continue."});
    return false;
  }

  const WholeField code = nextwhole(r);
  // A code that is not whole is never looked up, so 3.5 is refused rather than taken as 3.
  const ArrayType* type = code.whole ? findarraytype(code.value) : nullptr;
  if (!type) {
    r.ui.beep();
    readerbox(r,
              strf("Sorry, array number %s is not supported./There might be a mistake in the array number",
                   code.shown().c_str()),
              "Message", plat::kMbOk | plat::kMbIconInformation);
    return false;
  }
  s.earray = type->earray;
  r.meastype = 0;
  // For this array the type's name is a format string that takes the dipole length; the other
  // names are drawn as they are.
  if (s.earray == kEquatorialDipole) {
    const int mark = r.badnumbers;
    s.dipolelen = nextfloat(r);
    drawline(r, strf(type->name, s.dipolelen));
    if (unreadable(r, mark, "the dipole length")) return false;
  } else {
    drawline(r, type->name);
  }
  if (s.earray == kGeneralArray) {
    int arrangement = 0;
    if (!wholefield(r, "array arrangement", arrangement)) return false;
    // A negative result marks an arrangement the general array cannot use, and 0 means no specific
    // one.
    const int earray2 = arrangefromfile(arrangement);
    if (earray2 < 0) {
      r.ui.beep();
      readerbox(r, "Sorry, at present you cannot\nuse the equatorial dipole-dipole\nwith the general array.", "Message",
                plat::kMbOk | plat::kMbIconInformation);
      return false;
    }
    s.earray2 = earray2;
    // The lookup uses the code from the file, not the converted earray2, and is skipped for 0.
    drawline(r, earray2 ? findarraytype(arrangement)->arrangename : "Non specific electrode arrangement");
    nextline(r);  // "Type of measurement (0=app. resistivity,1=resistance)"
    int meastype = 0;
    if (!wholefield(r, "type of measurement", meastype)) return false;
    r.meastype = meastype == 1 ? 1 : 0;
  } else if (s.earray == kCrossBorehole) {
    s.earray2 = 0;
    // Code 13 is the cross-borehole case measured in resistances. The dialog's result is not used:
    // the choice goes straight into r.set, and Cancel restores the old one, so the read goes on
    // either way. Batch reads keep the setting as it is.
    if (code.value == 13) {
      r.meastype = 1;
      if (!r.batch) r.ui.dialog(kOhmInvDiaBox, &OhmInvDiaProc, reinterpret_cast<plat::LParam>(&r.set));
    }
  } else {
    // Ordinary arrays repeat their own code, so tests on earray2 work for them too.
    s.earray2 = s.earray;
  }
  if (s.earray != kCrossBorehole && r.meastype == 1) drawline(r, "Measurements are in resistances.");

  if (!readremoteblock(r)) return false;

  // A count that is not whole reads beyond the limits by its sign.
  const WholeField count = nextwhole(r);
  // Stored before the limits are tested, because enoughdata looks at r.s.mdata.
  s.mdata = count.value;
  drawline(r, strf("Total number of datum points is %s.", count.shown().c_str()));
  if (s.mdata > s.cap.maxdata) {
    readererror(r, strf("Too many datum points.\nMaximum number is %d.", s.cap.maxdata), "File Format Error",
                {strf("Too many data points. Maximum number is %d.", s.cap.maxdata)});
    return false;
  }
  if (!enoughdata(r)) return false;

  if (!wholefield(r, "x-location type", s.xloctype)) return false;
  // The general array distinguishes only 2 from the rest, while other arrays give 0 and 1 their
  // own meaning and take anything else as electrode positions.
  if (s.earray == kGeneralArray)
    drawline(r, s.xloctype == 2 ? "X-distances are surface distances." : "X-distances are true horizontal distances.");
  else if (s.xloctype == 0)
    drawline(r, "Position of first electrode in array is given.");
  else if (s.xloctype == 1)
    drawline(r, "Position of mid-point of array is given.");
  else
    drawline(r, "Positions of electrodes are given.");
  return true;
}
