// The reader's sorted work file of a whole standard-array line, turned end for end.
#pragma once

#include <string>

#include "data/survey.h"

// Results of reversesortedfile.
enum SortedFileStatus : int {
  kSortedReversed = 0,    // read, reversed and written back
  kSortedUnreadable = 1,  // missing, or not the layout written for s
  kSortedUnwritable = 2,  // could not be written; the file stays as it was
};

// Reverses the sorted work file at path that the reader wrote for the
// standard-array set s (s.nsorted datum points, s.ntime series, IP values
// when s.ipflag is set, spectral components when it is 2): the levels of
// the whole line are reversed as reverselevels does, with the whole line's
// number of electrode positions (stored in the file, returned in *nline),
// and written back in the same layout, whole or not at all.
SortedFileStatus reversesortedfile(const std::string& path, const SurveyData& s, int* nline);
