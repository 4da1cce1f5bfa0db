// The fixed-point value rule shared by the writers of results and survey data files.
#include "data/fixedvalue.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "data/textscan.h"

std::string fixedvalue(const char* format, double v) {
  // The conversion: '%', flags, width, precision, 'f'.
  const char* conv = std::strchr(format, '%');
  assert(conv && "fixedvalue: no conversion in the format");
  const char* p = conv + 1;
  while (*p && std::strchr("-+ #0", *p)) ++p;
  while (*p >= '0' && *p <= '9') ++p;
  const char* widthend = p;
  if (*p == '.') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  assert(*p == 'f' && "fixedvalue: the conversion is not fixed-point");
  if (v > 0 && std::isfinite(v)) {
    // Only a value below one can show as zeros, so its text is short.
    char shown[64];
    std::snprintf(shown, sizeof shown, std::string(conv, p + 1).c_str(), v);
    if (!std::strpbrk(shown, "123456789")) {
      const std::string exponent = std::string(format, widthend) + ".4e" + (p + 1);
      return strf(exponent.c_str(), v);
    }
  }
  return strf(format, v);
}

void fputfixed(std::FILE* f, const char* format, double v) { std::fputs(fixedvalue(format, v).c_str(), f); }
