// The batch file parser: the job count, the items and optional blocks of one job with their rules, the check of the whole file before it runs, and the echo of a job's settings.
#include "frame/batchfile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "data/textscan.h"
#include "platform/utf8.h"

namespace {

// A blank of the scanners: a byte of 32 or below, or 255.
bool blank(unsigned char c) { return c <= 32 || c == 255; }

// The position of the first byte from `from` on that is no blank; f.end
// when there is none.
int pastblanks(const BatchFile& f, int from) {
  while (from < f.end && blank(f.buf[static_cast<size_t>(from)])) ++from;
  return from;
}

// The line ends between from and to: CR LF, LF and CR alone count as one each.
int lineends(const BatchFile& f, int from, int to) {
  int n = 0;
  for (int i = from; i < to; ++i) {
    const unsigned char c = f.buf[static_cast<size_t>(i)];
    if (c == 10 || (c == 13 && !(i + 1 < to && f.buf[static_cast<size_t>(i) + 1] == 10))) ++n;
  }
  return n;
}

// The line (1-based) that holds the byte at pos.
int lineof(const BatchFile& f, int pos) { return 1 + lineends(f, 0, pos); }

// The next line whole, however long: a file name is never cut. Its bytes
// are kept as they stand, a zero byte included.
std::string nextline(BatchFile& f) {
  const int from = pastblanks(f, f.cursor);
  int to = from;
  while (to < f.end && f.buf[static_cast<size_t>(to)] != 13 && f.buf[static_cast<size_t>(to)] != 10) ++to;
  std::vector<char> out(static_cast<size_t>(to - from) + 2, 0);
  const int n = readline(f.buf.data(), out.data(), f.cursor, f.end, static_cast<int>(out.size()));
  return std::string(out.data(), static_cast<size_t>(n));
}

// Counts one item of a job, found when the file still held it.
void tally(BatchFile& f, bool there) {
  ++f.items;
  if (there) ++f.found;
}

// A line item: the next non-blank line (or the rest of the current one).
std::string lineitem(BatchFile& f) {
  tally(f, pastblanks(f, f.cursor) < f.end);
  return nextline(f);
}

float number(BatchFile& f) {
  tally(f, numberahead(f.buf.data(), f.cursor, f.end));
  return static_cast<float>(readfloat(f.buf.data(), f.cursor, f.end));
}
int integer(BatchFile& f) {
  tally(f, numberahead(f.buf.data(), f.cursor, f.end));
  return readint(f.buf.data(), f.cursor, f.end);
}

// A label line, skipped, then the value: one item.
float labelled(BatchFile& f) {
  nextline(f);
  return number(f);
}
int labelledint(BatchFile& f) {
  nextline(f);
  return integer(f);
}
std::string labelledline(BatchFile& f) {
  nextline(f);
  return lineitem(f);
}

bool first(const std::string& s, char upper) { return !s.empty() && (s[0] == upper || s[0] == upper + 32); }
// Yes when the first character is Y, y or 1.
int yes(const std::string& s) { return !s.empty() && (s[0] == 'Y' || s[0] == 'y' || s[0] == '1') ? 1 : 0; }
// Yes when the first or the second character is Y or y ("nY" is Yes).
int yes2(const std::string& s) {
  auto y = [&](size_t i) { return s.size() > i && (s[i] == 'Y' || s[i] == 'y'); };
  return y(0) || y(1) ? 1 : 0;
}

// True when the line after the one the cursor is in (or at whose end it
// stands) holds nothing but blanks: an item meant to stand there was left
// empty. At the end of the file there is no such line (the item is missing,
// which the count of items found tells).
bool nextlineblank(const BatchFile& f) {
  int at = f.cursor;
  while (at < f.end && f.buf[static_cast<size_t>(at)] != 13 && f.buf[static_cast<size_t>(at)] != 10) ++at;
  if (at >= f.end) return false;
  // One line end: CR LF, LF or CR.
  if (f.buf[static_cast<size_t>(at)] == 13 && at + 1 < f.end && f.buf[static_cast<size_t>(at) + 1] == 10) ++at;
  ++at;
  if (at >= f.end) return false;
  for (; at < f.end; ++at) {
    const unsigned char c = f.buf[static_cast<size_t>(at)];
    if (c == 13 || c == 10) return true;
    if (c > 32 && c != 255) return false;
  }
  return true;
}

// The first letter of the next non-blank line, the cursor left where it is.
bool nextbegins(const BatchFile& f, char upper) {
  int peek = f.cursor;
  char out[4] = {};
  readline(f.buf.data(), out, peek, f.end, sizeof out);
  return out[0] == upper || out[0] == upper + 32;
}

int onlyzeroone(int v) { return v == 0 || v == 1 ? v : 0; }
void atleast(float& v, float low) { if (v < low) v = low; }
void atmost(float& v, float high) { if (v > high) v = high; }
void within(float& v, float low, float high) {
  atleast(v, low);
  atmost(v, high);
}

std::string trimmed(std::string s) {
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t k = 0;
  while (k < s.size() && blank(static_cast<unsigned char>(s[k]))) ++k;
  return s.substr(k);
}

void blockb(BatchFile& f, InversionSettings& set) {
  set.dampdepth = labelled(f);
  const int type = labelledint(f);
  if (type == 3) {
    set.tcal = 4;
    set.usefem = 1;
  } else if (type == 4) {
    set.tcal = 5;
    set.usefem = 1;
  } else {
    set.tcal = type;
    if (type >= 2) set.usefem = 1;
  }
  set.dataconstr = yes2(labelledline(f));
  set.datacutoff = number(f);
  within(set.datacutoff, 0.001f, 10.0f);
  set.robustmodel = yes2(labelledline(f));
  set.modelcutoff = number(f);
  within(set.modelcutoff, 0.0001f, 10.0f);
  set.allowmore = yes2(labelledline(f));
  if (set.robustmodel == 1) set.allowmore = 1;
  if (yes2(labelledline(f))) {
    set.extmod = 1;
    set.allowmore = 1;
  } else {
    set.extmod = 0;
  }
  set.reduceside = yes2(labelledline(f));
  set.meshtype = std::clamp(labelledint(f), 0, 2);
  if (set.meshtype >= 1 && set.nodesper == 2) set.nodesper = 4;
  set.optdamp = yes2(labelledline(f));
}

void blockc(BatchFile& f, InversionSettings& set) {
  set.firstlayer = labelled(f);
  set.layerfactor = labelled(f);
  set.timeconstr = labelledint(f);
  set.timemethod = labelledint(f);
}

void blockd(BatchFile& f, InversionSettings& set) {
  set.usefem = labelledint(f);
  if (set.tcal >= 2) set.usefem = 1;
  set.blockwidth = std::clamp(labelledint(f), 1, 7);
  set.samewidth = onlyzeroone(labelledint(f));
  set.rmslimit = labelled(f);
  within(set.rmslimit, 0.1f, 30.0f);
  const int variable = labelledint(f);
  set.invvariable = variable >= 0 && variable <= 2 ? variable : 0;
  set.ipmethod = onlyzeroone(labelledint(f));
  set.ipauto = onlyzeroone(labelledint(f));
  set.ipdamp = labelled(f);
  within(set.ipdamp, 0.01f, 1.0f);
  set.ipdampauto = onlyzeroone(labelledint(f));
  set.borecutoff = labelled(f);
  within(set.borecutoff, 0.00065f, 0.02f);
  set.boremodel = onlyzeroone(labelledint(f));
}

void blocke(BatchFile& f, InversionSettings& set) {
  set.limitres = onlyzeroone(labelledint(f));
  set.upperlimit = labelled(f);
  atleast(set.upperlimit, 3.0f);
  set.lowerlimit = labelled(f);
  atmost(set.lowerlimit, 0.3333f);
  set.reftype = onlyzeroone(labelledint(f));
}

void blockf(BatchFile& f, InversionSettings& set) {
  set.timeweight = labelled(f);
  within(set.timeweight, 0.5f, 10.0f);
  set.blockratio = labelled(f);
  within(set.blockratio, 1.0f, 100.0f);
  set.depthfactor = labelled(f);
  within(set.depthfactor, 1.0f, 5.0f);
  set.roundpos = onlyzeroone(labelledint(f));
  set.autoswitch = onlyzeroone(labelledint(f));
  const int restart = labelledint(f);
  if (restart >= 1 && restart <= 19) {
    set.jacrestartiter = restart;
    set.jacrestart = 1;
  } else {
    set.jacrestart = 0;
  }
  if (set.jactype == 1) set.jacrestart = 0;
  set.cgflag = onlyzeroone(labelledint(f));
  labelledint(f);  // a flag of the file that nothing uses
}

}  // namespace

BatchFile batchfromtext(const std::string& text) {
  BatchFile f;
  f.buf.assign(text.begin(), text.end());
  f.end = static_cast<int>(text.size());
  f.buf.resize(f.buf.size() + 4, 0);
  return f;
}

int readjobcount(BatchFile& f) { return readint(f.buf.data(), f.cursor, f.end); }

bool BatchJob::namesok() const {
  return datafile.find('\0') == std::string::npos && resultfile.find('\0') == std::string::npos;
}

void readbatchjob(BatchFile& f, InversionSettings& set, BatchJob& job) {
  const int items = f.items, found = f.found;
  job.emptyline = 0;
  // Two line ends before the next text: the line of the item before ended,
  // and at least one blank line stood after it.
  job.blankbefore = lineends(f, f.cursor, pastblanks(f, f.cursor)) >= 2;
  job.titleline = lineof(f, pastblanks(f, f.cursor));
  job.title = trimmed(lineitem(f));  // the job's own line
  // A blank line where a name stands would give the name to the next line
  // that is not blank: a label, a number or the next job's line.
  if (nextlineblank(f)) job.emptyline = 2;
  job.datafile = trimmed(lineitem(f));
  if (job.emptyline == 0 && nextlineblank(f)) job.emptyline = 3;
  job.resultline = lineof(f, pastblanks(f, f.cursor));
  job.resultfile = trimmed(lineitem(f));
  job.blocks = 0;

  set.dampinit = number(f);
  atmost(set.dampinit, 0.4f);
  atleast(set.dampinit, 0.05f);
  set.dampmin = number(f);
  within(set.dampmin, 0.005f, 0.1f);
  const std::string search = lineitem(f);
  set.linesearch = first(search, 'S') ? 1 : first(search, 'N') ? 0 : 2;
  set.convlimit = number(f);
  if (set.convlimit < 0) set.convlimit = 1.0f;
  within(set.convlimit, 0.1f, 20.0f);
  set.lsrmschange = number(f);
  if (set.lsrmschange < 0) set.lsrmschange = 0.2f;
  within(set.lsrmschange, 0.01f, 2.0f);
  set.niter = integer(f);
  if (set.niter < 1) set.niter = 5;
  if (set.niter > 20) set.niter = 20;
  set.vhratio = number(f);
  if (set.vhratio < 0) set.vhratio = 1.0f;
  if (set.vhratio < 0.25f) set.vhratio = 0.5f;
  if (set.vhratio > 4.0f) set.vhratio = 2.0f;
  const int layers = integer(f);
  set.incrm = layers == 10 ? 0 : layers == 25 ? 1 : 2;
  set.nodesper = integer(f);
  if (set.nodesper != 2 && set.nodesper != 4) set.nodesper = 2;
  set.filtertype = yes(lineitem(f));
  set.topreduce = yes(lineitem(f));
  if (yes(lineitem(f))) {
    set.topomodel = 1;
    set.usefem = 1;
    set.tcal = 2;
  } else {
    set.topomodel = 0;
    set.tcal = 0;
  }
  const std::string trend = lineitem(f);
  set.toptrend = first(trend, 'A') ? 0 : first(trend, 'L') ? 1 : 2;
  const std::string jacobian = lineitem(f);
  set.jactype = first(jacobian, 'Q') ? 0 : first(jacobian, 'R') ? 1 : 2;

  void (*const blocks[])(BatchFile&, InversionSettings&) = {blockb, blockc, blockd, blocke, blockf};
  const char letters[] = {'I', 'T', 'U', 'L', 'T'};
  for (int b = 0; b < 5 && nextbegins(f, letters[b]); ++b) {
    blocks[b](f, set);
    job.blocks = b + 1;
  }
  job.items = f.items - items;
  job.found = f.found - found;
}

// ---- the check of the whole file ---------------------------------------------------------------

namespace {

// Bytes that no text file holds: control bytes other than tab, line feed,
// vertical tab, form feed, carriage return and the end-of-file mark (26)
// that old editors leave.
bool nottext(unsigned char c) { return c < 32 && !(c >= 9 && c <= 13) && c != 26; }

bool isnumstart(unsigned char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// The digit zero of every script whose ten digits follow one another in
// Unicode, besides 0 to 9: full-width, Arabic-Indic, Devanagari and the
// others that a count may be typed in. The scanners read none of them as a
// number, so a count written in them would be taken from a later digit.
constexpr uint32_t kOtherZeros[] = {
    0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,
    0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,
    0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,
    0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450,
    0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60,
    0x16AC0, 0x16B50, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

bool otherdigit(uint32_t cp) {
  if (cp >= 0x1D7CE && cp <= 0x1D7FF) return true;  // the mathematical digits: five sets of ten
  for (const uint32_t zero : kOtherZeros)
    if (cp >= zero && cp < zero + 10) return true;
  return false;
}

// The position of the first digit of another script before `to`; `to`
// when there is none.
int firstotherdigit(const BatchFile& f, int to) {
  const char* text = reinterpret_cast<const char*>(f.buf.data());
  for (int i = 0; i < to;) {
    if (f.buf[static_cast<size_t>(i)] < 0x80) {
      ++i;
      continue;
    }
    int len = 1;
    bool valid = false;
    if (otherdigit(plat::utf8::decode(text, f.end, i, &len, &valid)) && valid) return i;
    i += len;
  }
  return to;
}

// The line that holds the byte at pos, blanks trimmed at both ends, as a
// message quotes it: a long line cut at a character boundary, with "...".
std::string quotedline(const BatchFile& f, int pos) {
  const auto lineend = [&](int i) { return f.buf[static_cast<size_t>(i)] == 10 || f.buf[static_cast<size_t>(i)] == 13; };
  int from = pos, to = pos;
  while (from > 0 && !lineend(from - 1)) --from;
  while (to < f.end && !lineend(to)) ++to;
  while (from < to && blank(f.buf[static_cast<size_t>(from)])) ++from;
  while (to > from && blank(f.buf[static_cast<size_t>(to) - 1])) --to;
  std::string line(f.buf.begin() + from, f.buf.begin() + to);
  if (line.size() > static_cast<size_t>(kCountQuote))
    line = line.substr(0, static_cast<size_t>(plat::utf8::fit(line, kCountQuote))) + "...";
  return line;
}

// An optional sign and digits, then nothing else, or a point and zeros
// only ("1.0", "2."): a whole number as people write one, and one that an
// int holds.
bool wholenumber(const std::string& t) {
  const size_t k = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const size_t point = t.find('.', k);
  const std::string digits = t.substr(k, point == std::string::npos ? std::string::npos : point - k);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  if (point != std::string::npos && t.find_first_not_of('0', point + 1) != std::string::npos) return false;
  const std::string value = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  const std::string intmax = std::to_string(INT_MAX);
  return value.size() < intmax.size() || (value.size() == intmax.size() && value <= intmax);
}

// True when nothing but blanks stands from pos to the end of its line.
bool restblank(const BatchFile& f, int pos) {
  for (; pos < f.end && f.buf[static_cast<size_t>(pos)] != 10 && f.buf[static_cast<size_t>(pos)] != 13; ++pos)
    if (!blank(f.buf[static_cast<size_t>(pos)])) return false;
  return true;
}

}  // namespace

BatchCheck checkbatchfile(BatchFile& f, const TitleTest& namesfile) {
  BatchCheck c;
  f.cursor = 0;
  for (int i = 0; i < f.end; ++i)
    if (nottext(f.buf[static_cast<size_t>(i)])) {
      c.fault = BatchFault::binary;
      return c;
    }
  // The count line: that of the first number, or of a digit of another
  // script written before it (a count the scanners cannot read).
  int start = 0;
  while (start < f.end && !isnumstart(f.buf[static_cast<size_t>(start)])) ++start;
  const int other = firstotherdigit(f, start);
  if (other >= f.end) {
    c.fault = BatchFault::nocount;
    f.cursor = f.end;
    return c;
  }
  c.countline = quotedline(f, other);
  c.count = readjobcount(f);
  if (other < start) {
    c.fault = BatchFault::badcount;
    return c;
  }
  // The count ends its line: a word or a separator after it ("2 jobs",
  // "2,", "3abc") would become the first job's own line, and move every
  // line of the job up by one.
  const std::string token(f.buf.begin() + start, f.buf.begin() + f.cursor);
  if (!wholenumber(token) || !restblank(f, f.cursor) || c.count < 1) {
    c.fault = BatchFault::badcount;
    return c;
  }
  // Every job as the run will read it: the optional blocks (and a next job
  // that a block letter makes one of them) move the cursor alike whatever
  // the settings.
  const int first = f.cursor;
  InversionSettings scratch;
  BatchJob job;
  while (pastblanks(f, f.cursor) < f.end) {
    readbatchjob(f, scratch, job);
    ++c.held;
    c.jobs.push_back(job);
    c.job = c.held;
    // A blank name line first: the items that moved up after it may well
    // make the job short too, but the blank line is the cause.
    if (job.emptyline != 0) {
      c.fault = BatchFault::emptyname;
      c.emptyline = job.emptyline;
      break;
    }
    // A blank line before the job that was its own line (left empty) makes
    // its data file the own line, its results file the data file and the
    // next line, a label or a value, the results file, while the numbers
    // after it may well still find their values. What such a job always
    // shows is its data file's name on its title line, and its results
    // name on its data file line.
    if (job.blankbefore && namesfile && namesfile(job)) {
      c.fault = BatchFault::notitle;
      c.line = job.resultline;
      c.name = job.resultfile;
      c.titleline = job.titleline;
      c.title = job.title;
      break;
    }
    if (job.found < job.items) {
      c.fault = BatchFault::shortjob;
      c.items = job.items;
      c.found = job.found;
      break;
    }
  }
  f.cursor = first;
  if (c.fault == BatchFault::none) {
    c.job = 0;
    if (c.held != c.count) c.fault = BatchFault::mismatch;
  }
  return c;
}

bool batchnotfile(const BatchCheck& c) {
  return c.fault == BatchFault::binary || c.fault == BatchFault::nocount || c.fault == BatchFault::badcount ||
         c.fault == BatchFault::shortjob;
}

std::string batchfault(const BatchCheck& c) {
  switch (c.fault) {
    case BatchFault::none:
      return std::string();
    case BatchFault::binary:
      return "it holds bytes that are not text.";
    case BatchFault::nocount:
      return "it holds no number of jobs.";
    case BatchFault::badcount:
      return "its count line, \"" + c.countline +
             "\", must end with the number of jobs, a whole number above 0 written in the digits 0 to 9.";
    case BatchFault::shortjob:
      return strf("job %d ends after %d of its %d items.", c.job, c.found, c.items);
    case BatchFault::mismatch:
      return strf("The batch file holds %d jobs, not %d.", c.held, c.count);
    case BatchFault::emptyname:
      return strf(c.emptyline == 2 ? "Batch file job %d has an empty line for its data file."
                                   : "Batch file job %d has an empty line for its results file.",
                  c.job);
    case BatchFault::notitle:
      return strf("Batch file job %d follows a blank line that may be its empty title line: its title line, line %d, "
                  "names the file \"%s\" as a data file line would, and line %d, \"%s\", would be its results file.",
                  c.job, c.titleline, c.title.c_str(), c.line, c.name.c_str());
    case BatchFault::overdata:
      return strf("Batch file job %d would write its results file, line %d, over the data file of job %d.", c.job,
                  c.line, c.other);
    case BatchFault::overresults:
      return strf("Batch file job %d would write its results file, line %d, over the results file of job %d.", c.job,
                  c.line, c.other);
    case BatchFault::overbatch:
      return strf("Batch file job %d would write its results file, line %d, over the batch file.", c.job, c.line);
  }
  return std::string();
}

// ---- the echo --------------------------------------------------------------------------------------

namespace {

const char* pick(bool c, const char* yes, const char* no) { return c ? yes : no; }

}  // namespace

std::vector<std::string> batchecho(const BatchJob& job, const InversionSettings& set, int ibatch) {
  std::vector<std::string> l;
  l.push_back(strf("Batch file job %d", ibatch + 1));
  l.push_back("Name of input data file is " + job.datafile);
  l.push_back("Name of output data file is " + job.resultfile);
  l.push_back(strf("Damping factors -  Initial %4.2f   Minimum %4.2f", set.dampinit, set.dampmin));
  l.push_back(strf("Vertical/horizontal flatness filter ratio is %6.2f.", set.vhratio));
  l.push_back(set.linesearch == 1   ? "Line search is sometimes used."
              : set.linesearch == 0 ? "Line search is never used."
                                    : "Line search is always used.");
  l.push_back(strf("Number of iterations is %d.", set.niter));
  l.push_back(strf("Minimum change in RMS error for line search is %6.2f %%.", set.lsrmschange));
  l.push_back(strf("Convergence limit for relative change in RMS is %6.2f %%.", set.convlimit));
  l.push_back(strf("Number of nodes per electrode spacing is %d.", set.nodesper));
  l.push_back(pick(set.filtertype == 1, "Flatness filter is used directly on model resistivity values.",
                   "Flatness filter is not used directly on model resistivity values."));
  l.push_back(pick(set.topreduce == 1, "Number of topographical datum points is reduced.",
                   "Number of topographical datum points is not reduced."));
  l.push_back(pick(set.topomodel == 1, "Topographical modeling is to be carried out.",
                   "Topographical modeling is not to be carried out."));
  l.push_back(set.toptrend == 0   ? "Average topographical trend to be removed."
              : set.toptrend == 1 ? "Least-squares linear topographical trend to be removed."
                                  : "End-to-end linear topographical trend to be removed.");
  l.push_back(set.jactype == 0   ? "Quasi-Newton method is used to estimate Jacobian matrix."
              : set.jactype == 1 ? "Jacobian matrix is recalculated after each iteration."
                                 : "Jacobian matrix is recalculated for first 2 iterations.");
  if (job.blocks >= 1) {
    l.push_back(strf("Increase of damping factor with depth %.2f", set.dampdepth));
    switch (set.tcal) {
      case 1: l.push_back("Schwartz-Christoffel method used for topographic corrections"); break;
      case 2:
      case 3: l.push_back("Finite-element topographic modelling method with uniformly distorted grid used"); break;
      case 4: l.push_back("Finite-element topographic modelling method with damped distorted grid used"); break;
      case 5: l.push_back("Finite-element topographic modelling method with inverse S-C trans. grid used"); break;
      default: l.push_back("Topographic corrections not carried out"); break;
    }
    l.push_back(set.dataconstr == 1 ? strf("Robust data constrain used with cutoff factor of %.3f.", set.datacutoff)
                                    : std::string("Robust data constrain not used."));
    l.push_back(set.robustmodel == 1
                    ? strf("Robust model constrain used with cutoff factor of %.3f.", set.modelcutoff)
                    : std::string("Robust model constrain not used."));
    l.push_back(pick(set.allowmore == 1, "Number of model blocks can exceed number of datum points.",
                     "Number of model blocks cannot exceed number of datum points."));
    l.push_back(pick(set.reduceside != 0, "Effect of side blocks is reduced.", "Effect of side blocks is not reduced."));
    l.push_back(set.meshtype == 0   ? "Standard mesh used."
                : set.meshtype == 1 ? "Fine mesh used."
                                    : "Finest mesh used.");
    l.push_back(pick(set.optdamp == 1, "Damping factor is optimsed in each iteration.",
                     "Damping factor is not optimsed in each iteration."));
  }
  if (job.blocks >= 2) {
    l.push_back(strf("Thickness of first model layer is %.3f.", set.firstlayer));
    l.push_back(strf("Factor to increase thickness of model layer with depth is %.3f.", set.layerfactor));
    static const char* const constraint[] = {
        "No inter-model constrain is used in time-lapse inversion.",
        "Standard least-squares damping constrain is used in time-lapse inversion.",
        "Least-squares smoothness constrain is used in time-lapse inversion.",
        "Robust smoothness constrain is used in time-lapse inversion.",
    };
    if (set.timeconstr >= 0 && set.timeconstr <= 3) l.push_back(constraint[set.timeconstr]);
    l.push_back(pick(set.timemethod == 1, "Sequential time-lapse inversion is used.",
                     "Simultaneous time-lapse inversion is used."));
  }
  if (job.blocks >= 3) {
    l.push_back(pick(set.usefem == 1, "Finite element method is used", "Finite difference method is used"));
    l.push_back(strf("Width of blocks used is %d times the unit electrode spacing", set.blockwidth));
    l.push_back(pick(set.samewidth == 1, "All models blocks must have the same width",
                     "Models blocks can have different widths"));
    l.push_back(strf("RMS convergence limit is %.1f percent", set.rmslimit));
    l.push_back(set.invvariable == 1   ? "Resistance values are used for the inversion"
                : set.invvariable == 2 ? "Apparent resistivity values are used for the inversion"
                                       : "Logarithm of apparent resistivity values are used for the inversion");
    // 1 is the sequential method, as the drivers, the IP dialog and the
    // inversion-parameters file read it.
    l.push_back(pick(set.ipmethod == 1, "Resistivity/IP data are inverted sequentially",
                     "Resistivity/IP data  are inverted concurrently"));
    l.push_back(pick(set.ipauto == 1, "Proceed automatically in sequential IP inversion",
                     "Do not proceed automatically in sequential IP inversion"));
    l.push_back(strf("IP damping factor is %.4f", set.ipdamp));
    l.push_back(pick(set.ipdampauto == 1, "Automatic IP damping factor used", "Automatic IP damping factor is not used"));
    l.push_back(strf("Cutoff factor for borehole data is %.5f", set.borecutoff));
    l.push_back(pick(set.boremodel == 1, "Cross-borehole model with smaller blocks is used.",
                     "Standard cross-borehole model is used."));
  }
  if (job.blocks >= 4) {
    l.push_back(pick(set.limitres == 1, "Range of resistivity values are limited.", "Resistivity values are not limited."));
    l.push_back(strf("Upper resistivity cutoff limit is %.5f", set.upperlimit));
    l.push_back(strf("Lower resistivity cutoff limit is %.5f", set.lowerlimit));
    l.push_back(pick(set.reftype == 1, "First iteration resistivity uesd.", "Average resistivity used."));
  }
  if (job.blocks >= 5) {
    l.push_back(strf("Time constrain weight is %.2f", set.timeweight));
    l.push_back(strf("Ratio of maximum number of model blocks to data points is %.2f", set.blockratio));
    l.push_back(strf("Factor to increase model depth range is %.2f", set.depthfactor));
    l.push_back(pick(set.roundpos == 1, "Position of electrodes are rounded to nearest unit electrode spacing.",
                     "Position of electrodes are not rounded to nearest unit electrode spacing."));
    l.push_back(pick(set.autoswitch == 1, "Position of electrodes for dipole-dipole array are automatically switched",
                     "Position of electrodes for dipole-dipole array are not automatically switched"));
    l.push_back(set.jacrestart == 1
                    ? strf("Calcuation of Jacobian matrix is restarted at iteration %d.", set.jacrestartiter)
                    : std::string("Recalcuation of Jacobian matrix is not restarted in quasi-Newton steps."));
  }
  return l;
}
