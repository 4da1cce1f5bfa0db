// The reader's sorted work file of a whole standard-array line, turned end for end.
#pragma once

#include <string>
#include <vector>

#include "data/survey.h"

// Results of reversesortedfile.
enum SortedFileStatus : int {
  kSortedReversed = 0,    // read, reversed and written back
  kSortedUnreadable = 1,  // missing, or not the layout written for s
  kSortedUnwritable = 2,  // could not be written; the file stays as it was
};

// The blocks of the sorted work file as read: N = s.nsorted datum points in
// nlevels levels of counts points each, the line's nelec electrode positions,
// and nblocks value blocks of N floats (apparent resistivities of every
// series, then IP values, then spectral components, as for reversesortedfile).
struct SortedCopy {
  std::vector<int> first;   // N, 1-based first electrode in the whole line
  std::vector<int> spac;    // N, spacing in unit spacings
  std::vector<float> nfac;  // N, n factor
  std::vector<int> counts;  // nlevels, datum points per level
  std::vector<float> values;  // nblocks x N
  int nlevels = 0, nelec = 0;
  size_t nblocks = 0;
};

// Reads the sorted work file at path written for s whole and checks its
// layout: the block sizes of s, at most s.cap.maxlev levels whose counts add
// up to N, no byte left over. False when it is missing or does not fit.
bool readsortedcopy(const std::string& path, const SurveyData& s, SortedCopy& c);

// Reverses the sorted work file at path that the reader wrote for the
// standard-array set s (s.nsorted datum points, s.ntime series, IP values
// when s.ipflag is set, spectral components when it is 2): the levels of
// the whole line are reversed as reverselevels does, with the whole line's
// number of electrode positions (stored in the file, returned in *nline),
// and written back in the same layout, whole or not at all.
SortedFileStatus reversesortedfile(const std::string& path, const SurveyData& s, int* nline);
