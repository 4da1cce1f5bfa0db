// The trace log, opened and closed for every line so that it is complete up
// to the last line even when the program ends abnormally.
#include "data/tracelog.h"

#include <cstdio>

int traceflag = 0;
std::string tracefile = "kaltrace.txt";

int tracelog(const char* text, int sw) {
  if (sw != 1) return 1;
  if (std::FILE* f = std::fopen(tracefile.c_str(), "a+")) {
    std::fputs(text ? text : "", f);
    std::fflush(f);
    std::fclose(f);
  }
  return 0;
}
