// The files of the SURFER export: the data file of scattered points, its outline (BLANK or base map), the level file and the post file.
//
// A section is N points (x, z, value) in L rows (data levels or model
// layers), row r holding counts[r] points ordered by x. Every file is text
// with LF line ends, written whole or not at all (an older file of the name
// stays as it was when the new one cannot be written).
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

enum : int { kSurferBlank = 0, kSurferBaseMap = 1 };  // outline methods
enum : int { kSurferDataKind = 0, kSurferModelKind = 1 };

struct SurferSection {
  int kind = kSurferDataKind;  // model kind: a section without topography whose edges reach the ground and the sides
  int npoints = 0;
  int nrows = 0;
  const int* counts = nullptr;  // nrows entries, summing to npoints
  const float* x = nullptr;
  const float* z = nullptr;
  const float* value = nullptr;
};

// The header line of a data file: the column names between double quotes,
// separated by commas, and a newline.
std::string surferheader(const char* first, const char* second, const char* third);

// Writes the data file (header, the points and, for the model kind, the edge
// points) and the outline file of the method. Result 0; 1 after the "Cannot
// create the file" question when either file cannot be written.
int surfergrid(int method, const SurferSection& s, const std::string& datafile, const std::string& outlinefile,
               const std::string& header, plat::Window owner);

// The outline texts: the BLANK polygon round the section, and the base map
// polygon (a frame round all points with the section cut out).
std::string surferblank(const SurferSection& s);
std::string surfermask(const SurferSection& s);

// Writes the level file of the levels v[0..n-1] (ascending; logarithms when
// logflag is set) with the fill colours of colourtable (0x00BBGGRR, n + 1
// entries used) for a section whose values run from vmin to vmax. Result 0;
// 1 when nothing was written: fewer than two levels, or a file that cannot be
// written (the user is told either way).
int surferlevels(int logflag, const float* v, int n, const uint32_t* colourtable, float vmin, float vmax,
                 const std::string& levelfile, plat::Window owner);

// Writes the post file of n electrodes: label position p[k] at (x[k], z[k]).
// Result 0; 1 after the "Cannot create the file" question.
int surferpost(int n, const float* x, const float* z, const float* p, const std::string& postfile,
               plat::Window owner);
