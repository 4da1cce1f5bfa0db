// The scanners on a results-file image and the refusal message box.
#include "display/resultsscanner.h"

#include <vector>

#include "data/progress.h"
#include "data/textscan.h"
#include "platform/dialogs.h"

std::string ResultsScanner::line(int max) {
  // One byte more than max, all zero, so there is a terminator behind a line of max bytes; the
  // string handed back stops at the first zero byte.
  std::vector<char> out(static_cast<size_t>(max) + 1, '\0');
  readline(buf, out.data(), cur, end, max);
  return out.data();
}
std::string ResultsScanner::firstline(int max) {
  std::string out;
  // The cursor runs to the line end even when the title is too long, otherwise the next read would
  // start inside it. With max 80, a title of 100 bytes keeps its first 79.
  while (cur < end && buf[cur] != '\r' && buf[cur] != '\n') {
    if (static_cast<int>(out.size()) < max - 1) out += static_cast<char>(buf[cur]);
    ++cur;
  }
  // CR, LF and CR LF each count as one line end, so a blank second line is left for the next read.
  if (cur < end && buf[cur] == '\r') ++cur;
  if (cur < end && buf[cur] == '\n') ++cur;
  // Blanks around the title are not part of it, trimmed as the data reader trims them.
  std::vector<char> title(out.begin(), out.end());
  // The trim functions get a zero-terminated buffer; the added zero also keeps data() valid for an
  // empty title.
  title.push_back(0);
  trimlead(title.data());
  trimtrail(title.data());
  return title.data();
}

float ResultsScanner::real() {
  const double v = readvalue(buf, cur, end);
  // A number that touches the last byte may have lost digits: 12 could be the start of 125. The
  // flag is only ever set here, so it covers all reads since the scanner was made.
  if (cur >= end) reachedend = true;
  // Tested on the double, before narrowing; reading goes on, and the count tells the caller.
  if (!fitsfloat(v)) ++badvalues;
  return tofloat(v);
}
int ResultsScanner::integer() {
  const int v = readint(buf, cur, end);
  if (cur >= end) reachedend = true;
  return v;
}

WholeField ResultsScanner::whole() {
  WholeField f = readwhole(buf, cur, end);
  if (cur >= end) reachedend = true;
  return f;
}

// Looks ahead with its own index, so the cursor stays put. A remainder "abc" gives true, but "abc"
// with a line end gives false, because the scan stops on that line end.
bool ResultsScanner::endsafter() const {
  int k = cur;
  while (k < end && (buf[k] <= 32 || buf[k] == 255)) ++k;  // blanks and line ends before the next line
  while (k < end && buf[k] != '\r' && buf[k] != '\n') ++k;
  return k >= end;
}

bool ResultsScanner::nextbytes(char c) const {
  // Near the end of the text fewer than four bytes are tested.
  for (int k = cur; k < cur + 4 && k < end; ++k)
    if (buf[k] == static_cast<unsigned char>(c)) return true;
  return false;
}

void refusalbox(plat::Window window, bool beep, const std::string& text, const char* caption, unsigned icon) {
  if (beep) msgbeep();
  plat::messagebox(window, text.c_str(), caption, plat::kMbOk | icon);
}

std::string cutdatumtext(int datum) {
  return strf("Problem in reading datum point %d.\n", datum) + "This file could have been accidentally altered!\n";
}

std::string unknownarraytext(const WholeField& code) {
  return strf("Sorry, array number %s is not supported./There might be a mistake in the array number",
              code.shown().c_str());
}

std::string toomanytext(const char* what, int count, int limit) {
  return strf("%s is %d.\nThe maximum number allowed is %d.", what, count, limit);
}

namespace {

// The line of a box about iteration `inside` that says what is shown instead.
std::string shownbefore(int inside) {
  // Blocks count from 1, so a cut inside block 4 leaves 3 complete ones. Callers pass at least 1.
  const int complete = inside - 1;
  if (complete == 0) return "It holds no complete iteration: only the data are shown.";
  if (complete == 1) return "The complete iteration before it is shown.";
  return strf("The %d complete iterations before it are shown.", complete);
}

// "Iteration 1" or "Iterations 1 to n" (lower case after the first word when lower is set).
std::string firstn(int n, bool lower) {
  // n must be at least 1; sectionsshown tests both its counts before it calls this.
  const std::string text = n == 1 ? "Iteration 1" : strf("Iterations 1 to %d", n);
  return lower ? "i" + text.substr(1) : text;
}

// The line of a box about section `inside` of a sequential file that says
// what is shown instead: the first series' iterations and the later
// series' complete sections.
std::string sectionsshown(int first, int later) {
  // The first series is tested first: without it the later count is not mentioned. With first 5
  // and later 2 the text names iterations 1 to 5 and iterations 1 to 2.
  if (first < 1) return "It holds no complete iteration of the first time series: only the data are shown.";
  if (later < 1)
    return firstn(first, false) + " of the first time series " + (first == 1 ? "is" : "are") +
           " shown; the later time series hold no complete iteration.";
  return firstn(first, false) + " of the first time series and " + firstn(later, true) +
         " of the later time series are shown.";
}

}  // namespace

void sectioncutbox(plat::Window window, int inside, int first, int later) {
  const std::string text =
      strf("The file ends inside iteration %d of the later time series.\n", inside) + sectionsshown(first, later);
  refusalbox(window, true, text, "Message", plat::kMbIconInformation);
}

void sectionbadvaluebox(plat::Window window, int inside, int first, int later) {
  const std::string text =
      strf("Iteration %d of the later time series holds a model value that is not valid.\n", inside) +
      sectionsshown(first, later);
  refusalbox(window, true, text, "Message", plat::kMbIconInformation);
}

void cutbox(plat::Window window, int inside) {
  // 0 is handled here because shownbefore would turn it into -1 complete iterations.
  const std::string text = inside < 1 ? "The file ends before its first iteration.\nOnly the data are shown."
                                      : strf("The file ends inside iteration %d.\n", inside) + shownbefore(inside);
  refusalbox(window, true, text, "Message", plat::kMbIconInformation);
}

void badvaluebox(plat::Window window, int inside) {
  const std::string text =
      strf("Iteration %d of the file holds a model value that is not valid.\n", inside) + shownbefore(inside);
  refusalbox(window, true, text, "Message", plat::kMbIconInformation);
}

namespace {

// The completion line ended by a full stop.
std::string sentence(const char* done) {
  std::string text = done;
  // The empty test must come first, since back() needs at least one character.
  if (text.empty() || text.back() != '.') text += '.';
  return text;
}

}  // namespace

std::string unfinishedtext(const char* done, int last) {
  return sentence(done) + strf(" The run that wrote it ended after iteration %d.", last);
}

std::string unfinishedsequentialtext(const char* done, int last, int lastsection, int first, int later) {
  std::string ended = unfinishedtext(done, last);
  // Once a section was written, the later series' count replaces the first series' one, so last no
  // longer appears in the text.
  if (lastsection > 0)
    ended = sentence(done) +
            strf(" The run that wrote it ended after iteration %d of the later time series.", lastsection);
  return ended + "\n" + sectionsshown(first, later);
}

std::vector<std::string> textlines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', at)) {
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  // The rest after the last line end is added even when empty, so the result has at least one
  // line, and a text ending in a line end gets an empty last row.
  lines.push_back(text.substr(at));
  return lines;
}
