// The scanners on a results-file image and the refusal message box.
#include "display/resultsscanner.h"

#include <vector>

#include "data/progress.h"
#include "data/textscan.h"
#include "platform/dialogs.h"

std::string ResultsScanner::line(int max) {
  std::vector<char> out(static_cast<size_t>(max) + 1, '\0');
  readline(buf, out.data(), cur, end, max);
  return out.data();
}
float ResultsScanner::real() {
  const double v = readvalue(buf, cur, end);
  if (!fitsfloat(v)) ++badvalues;
  return tofloat(v);
}
int ResultsScanner::integer() { return readint(buf, cur, end); }

bool ResultsScanner::nextbytes(char c) const {
  for (int k = cur; k < cur + 4 && k < end; ++k)
    if (buf[k] == static_cast<unsigned char>(c)) return true;
  return false;
}

void refusalbox(plat::Window window, bool beep, const std::string& text, const char* caption, unsigned icon) {
  if (beep) msgbeep();
  plat::messagebox(window, text.c_str(), caption, plat::kMbOk | icon);
}

std::string toomanytext(const char* what, int count, int limit) {
  return strf("%s is %d.\nThe maximum number allowed is %d.", what, count, limit);
}
