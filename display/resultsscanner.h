// The cursor and scanners on a results-file image in memory, and the
// message box of a refusal: what the two results-file readers share.
#pragma once

#include <string>

#include "platform/types.h"

struct ResultsScanner {
  ResultsScanner(const unsigned char* data, int nbytes) : buf(data), end(nbytes) {}

  const unsigned char* buf;
  int end;
  int cur = 0;
  int badvalues = 0;  // numbers read so far that no float holds (NaN, infinite, beyond its range)

  std::string line(int max);  // readline
  float real();               // readvalue, as a float; a value no float holds is counted in badvalues
  int integer();              // readint
  bool atend() const { return cur >= end; }
  // One of the four bytes at the cursor is c (a heading after a line break is found so).
  bool nextbytes(char c) const;
};

// The message box of a refusal (with a beep first when beep is set), owned by window.
void refusalbox(plat::Window window, bool beep, const std::string& text, const char* caption, unsigned icon);
// The text of a count beyond a capacity.
std::string toomanytext(const char* what, int count, int limit);
