// Collation of 2-D survey lines into one data file of the 3-D inversion program TAMBRELO: the list of lines, the combined data set and the file written from it.
//
// Sections: 1 the collation list, 2 the combined data set, 3 the 3-D data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/survey.h"

// ---- 1. the collation list ------------------------------------------------------------

// Lines of the list are kept to this many characters.
constexpr int kCollationLineChars = 127;
// More files than this are not collated.
constexpr int kMostCollatedFiles = 150;

struct CollationLine {
  std::string file;    // the 2-D data file, blanks trimmed
  bool cut = false;    // the name was longer than a line keeps: it names no file to read
  float x = 0, y = 0;  // position of the line in the 3-D grid
  int direction = 0;   // 0 along x, any other value along y
  int sense = 0;       // 1 positions counted backwards, any other value forwards
};

struct CollationList {
  std::string title;
  int count = 0;  // the number of files the list states (before the limit of 150)
  std::vector<CollationLine> lines;  // at most kMostCollatedFiles
  std::string output;  // the 3-D data file, blanks trimmed
  bool outputcut = false;
};

// Reads the list from a whole file in memory (end bytes): blank lines and
// leading blanks are skipped, numbers are the first number on their line.
// A list that stops early leaves the remaining fields empty or 0.
CollationList parsecollationlist(const unsigned char* buf, int end);

// ---- 2. the combined data set ----------------------------------------------------------

// Electrode coordinates (C1, C2, P1, P2 at 4i .. 4i+3, the 3-D grid's unit),
// electrode count (2, 3 or 4) and value of every datum collected.
struct CollatedData {
  std::vector<float> x, y;     // 4 per datum
  std::vector<int> nelec;      // per datum
  std::vector<float> value;    // per datum: the apparent resistivity as read
  int64_t count() const { return static_cast<int64_t>(value.size()); }
};

// Appends the datum points of the data set s (its first series) laid along
// the line at (x0, y0) in the direction and sense of line.
void appendline(const SurveyData& s, const CollationLine& line, CollatedData& out);

// ---- 3. the 3-D data file ------------------------------------------------------------------

// The grid lines of the electrode positions: each sorted list of x and y
// with the values closer than 0.01 unit spacings to the last one kept
// dropped.
struct CollationGrid {
  std::vector<float> x, y;
  bool nonuniform = false;  // some position is not on the spacing of the first two
};
CollationGrid collationgrid(const CollatedData& d, float unitspac);

// The text of the 3-D data file; code is the array code to write (11 for
// the general array, which also writes the electrode count of every datum).
std::string collationtext(const std::string& title, const CollationGrid& g, int code, const CollatedData& d);
