// Reporting and scanning helpers of the survey data file reader: progress lines, errors, peeking, numbers, the coordinates of a datum's electrodes and of a region's corners, and the answer about repeated points.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/fieldlimits.h"
#include "data/ipconvert.h"
#include "data/readstate.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"

// Draws progress and error text, and turns the buffered data file into floats, whole numbers,
// electrode positions and region corners. The helpers share one ReadState: number readers work
// from its cursor, and text is drawn in its current colour. A float that cannot be used raises
// badnumbers instead of stopping the read, so a caller notes that count before a group of reads
// and compares it afterwards. Errors pass through readererror, which draws red lines in a batch
// run and opens a box otherwise.
void drawline(ReadState& r, const std::string& text, int x) {
  r.ui.drawtext(x, r.ctx.ypos, text.c_str(), r.colour);
  r.ctx.ypos += r.ctx.lineheight;
}

// Leaves ypos alone, so the next text drawn lands on the same row.
void drawhere(ReadState& r, const std::string& text) { r.ui.drawtext(8, r.ctx.ypos, text.c_str(), r.colour); }

void setcolour(ReadState& r, plat::Colour c) { r.colour = c; }

int readerbox(ReadState& r, const std::string& text, const char* caption, unsigned flags) {
  return r.ui.box(text.c_str(), caption, flags);
}

// The colour is still red on return; a caller that reads on must set it back to 0, as the section
// readers do.
void redlines(ReadState& r, const std::vector<std::string>& lines) {
  setcolour(r, kReaderRed);
  for (const std::string& l : lines) drawline(r, l);
  r.ui.pause(5000);
}

void readererror(ReadState& r, const std::string& boxtext, const char* caption,
                 const std::vector<std::string>& batchlines, bool beepfirst) {
  if (beepfirst) r.ui.beep();
  if (r.batch)
    redlines(r, batchlines);
  else
    readerbox(r, boxtext, caption, plat::kMbOk | plat::kMbIconWarning);
}

int nextline(ReadState& r) { return readline(r.buf, r.line, r.cur, r.end, static_cast<int>(sizeof r.line)); }

// Only the cursor is restored: r.line now holds the peeked line, and the text it held before is
// lost.
int peekline(ReadState& r, bool clear4) {
  if (clear4) std::memset(r.line, 0, 4);
  const int keep = r.cur;
  const int n = nextline(r);
  r.cur = keep;
  return n;
}

bool linehas(const ReadState& r, int from, int count, const char* chars) {
  const int len = static_cast<int>(std::strlen(r.line));
  // The bound on len matters because strchr also finds the terminating zero of chars; testing the
  // end of a short line would count as a match.
  for (int i = from; i < from + count && i < len; ++i)
    if (std::strchr(chars, r.line[i])) return true;
  return false;
}

float nextfloat(ReadState& r) {
  const double v = readvalue(r.buf, r.cur, r.end);
  if (!fitsfloat(v)) ++r.badnumbers;
  return tofloat(v);
}

void countresistivity(ReadState& r, float v) {
  // Zero and negative values pass. NaN, infinities and nonzero magnitudes below FLT_MIN are
  // counted, for example 1e-40.
  if (!(v == 0.0f || (std::isfinite(v) && std::fabs(v) >= FLT_MIN))) ++r.badnumbers;
}

bool ipwritable(const ReadState& r, float m, float ares) {
  const SurveyData& s = r.s;
  return std::isfinite(chgtoip(m, ares, s.iptype, s.ipparam1, s.ipparam2, s.ipscale));
}

bool readingoutside(ReadState& r, const std::string& what, float v, const ReadingRange& range) {
  if (range.holds(v)) return false;
  const double low = static_cast<double>(range.low), high = static_cast<double>(range.high);
  const std::string can = low > 0 ? strf("values of either sign\nfrom %g to %g, and 0.", low, high)
                                  : strf("values of either sign\nup to %g.", high);
  std::string line = strf("%s has an apparent resistivity value of %g! The modelling can take ", what.c_str(),
                          static_cast<double>(v)) +
                     can;
  // The shared wording is broken for the box; a batch message is drawn as a single row.
  std::replace(line.begin(), line.end(), '\n', ' ');
  readererror(r,
              strf("%s has an apparent resistivity\nvalue of %g! The modelling can take\n", what.c_str(),
                   static_cast<double>(v)) +
                  can,
              "Data Error", {line}, false);
  return true;
}

bool readingoutsidefitted(ReadState& r, const std::string& what, float v) {
  if (fittedreadingok(v)) return false;
  const double low = static_cast<double>(kSmallestFitted), high = static_cast<double>(kLargestFitted);
  readererror(r,
              strf("%s has an apparent resistivity\nvalue of %g! The modelling can take\nvalues from %g to %g.",
                   what.c_str(), static_cast<double>(v), low, high),
              "Data Error",
              {strf("%s has an apparent resistivity value of %g! The modelling can take values from %g to %g.",
                    what.c_str(), static_cast<double>(v), low, high)},
              false);
  return true;
}

// mark is badnumbers as it stood before the reads. With mark 2 and a count now of 5, three
// failures give one message.
bool unreadable(ReadState& r, int mark, const std::string& what) {
  if (r.badnumbers == mark) return false;
  const std::string text = "There is a problem in reading " + what + "!";
  readererror(r, text, "Data Error", {text}, false);
  return true;
}

WholeField nextwhole(ReadState& r) { return readwhole(r.buf, r.cur, r.end); }

void invalidnumber(ReadState& r, const char* field, const std::string& written) {
  const std::string text = invalidnumbertext(field, written);
  readererror(r, text, "File Format Error", {text});
}

bool wholefield(ReadState& r, const char* field, int& value) {
  const WholeField f = nextwhole(r);
  if (!f.whole) {
    invalidnumber(r, field, f.written);
    return false;
  }
  // value is set only on success, so after a refusal the caller still has its old number.
  value = f.value;
  return true;
}

void readelectrodes(ReadState& r, size_t d, int ne) {
  SurveyData& s = r.s;
  // Electrodes the array lacks keep these zeros. The file order is C1, C2, P1, P2: two electrodes
  // fill C1 and P1, three add P2, and only four fill C2.
  s.xc2[d] = s.zc2[d] = s.xp2[d] = s.zp2[d] = 0;
  s.xc1[d] = nextfloat(r);
  s.zc1[d] = nextfloat(r);
  if (ne == 4) {
    s.xc2[d] = nextfloat(r);
    s.zc2[d] = nextfloat(r);
  }
  s.xp1[d] = nextfloat(r);
  s.zp1[d] = nextfloat(r);
  if (ne >= 3) {
    s.xp2[d] = nextfloat(r);
    s.zp2[d] = nextfloat(r);
  }
}

void takerepeatchoice(ReadState& r) {
  SurveyData& s = r.s;
  if (s.repchoice == 1) {
    s.repstate = -1;
    return;
  }
  s.repstate = 1;
  readerbox(r,
            "You have chosen not to remove the\nrepeated data points automatically.\nRemember to save the sorted "
            "data in\na file and edit it with a text editor.\nThe program will not invert the data\nset at this "
            "stage.",
            "Reminder", plat::kMbOk | plat::kMbIconInformation);
}

// Returns the number of corners used. x and z must each have room for four, even for a triangle.
int readcorners(ReadState& r, float* x, float* z, bool rectangle) {
  if (rectangle) {
    const float x1 = nextfloat(r);
    float z1 = nextfloat(r);
    const float x2 = nextfloat(r);
    float z2 = nextfloat(r);
    if (z1 < 0) z1 = 0;
    // Runs after z1 is raised to 0, so the rectangle always gets some height: z1 = -1 and z2 = 0
    // with unit spacing 2 become 0 and 1. The negated test also catches a NaN.
    if (!(z2 > z1)) z2 = z1 + 0.5f * r.s.unitspac;
    // Two opposite corners become four in order around the outline.
    x[0] = x1, z[0] = z1, x[1] = x2, z[1] = z1, x[2] = x2, z[2] = z2, x[3] = x1, z[3] = z2;
    return 4;
  }
  for (int c = 0; c < 3; ++c) {
    x[c] = nextfloat(r);
    z[c] = nextfloat(r);
    if (z[c] < 0) z[c] = 0;
  }
  x[3] = z[3] = 0;
  return 3;
}
