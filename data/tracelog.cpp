// The trace log, opened and closed for every line so that it is complete up
// to the last line even when the program ends abnormally.
#include "data/tracelog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "data/paths.h"

int traceflag = 0;
std::string tracefile;

void settracefile() { tracefile = datafilepath("kaltrace.txt"); }

void starttracelog() {
  if (tracefile.empty()) settracefile();
  if (std::FILE* f = std::fopen(tracefile.c_str(), "w")) {
    std::fputs("2D trace\n", f);
    std::fclose(f);
  }
}

int tracelog(const char* text, int sw) {
  if (sw != 1) return 1;
  if (tracefile.empty()) settracefile();
  if (std::FILE* f = std::fopen(tracefile.c_str(), "a+")) {
    std::fputs(text ? text : "", f);
    std::fflush(f);
    std::fclose(f);
  }
  return 0;
}

int tracelogf(int sw, const char* format, ...) {
  if (sw != 1) return 1;
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> line(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(line.data(), line.size(), format, again);
  va_end(again);
  return tracelog(line.data(), sw);
}
