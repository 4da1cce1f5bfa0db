// The inversion-parameters file (".ivp"): one complete set of inversion settings kept between runs.
//
// The file is text: the header line "Inversion settings", then 44 pairs of
// lines, a fixed label and the value, in the order of section 1 of
// InversionSettings. Pairs 1-29 are the base block; pairs 30-44 the upper
// block, whose labels are written in capitals. The reader relies on the
// order alone and never compares the labels.
#pragma once

#include <string>

#include "platform/types.h"
#include "state/inversionsettings.h"

// Number of label and value pairs, and of those the base block that every file holds.
constexpr int kIvpPairs = 44;
constexpr int kIvpBasePairs = 29;

// Writes the header and the 44 pairs of s to path (LF line ends). The file
// is replaced only once the whole text was written, so a failed write leaves
// an older file as it was. Returns 0, or 1 when the file cannot be written
// (no message).
int saveivp(const char* path, const InversionSettings& s);

// Reads path into s and echoes every value restored as a line of text on
// wnd (drawn with dc): "Restoring inversion parameters." at x = 8, y =
// lineheight + 3, and value k (1-based) at x = 8, y = (k + 2) x (lineheight +
// 1) + 2. The window is cleared first. tflag is the data set's topography
// flag (value 30, usefem, becomes 1 when tcal is above 1 and tflag above 0).
//
// Values 30-44 are read only when the label after value 29 starts with 'u'
// or 'U'; otherwise those fields keep their values. Base-block values are
// stored as read, except that a tcal of 1 is stored as 2 and of 5 as 4, a
// nodesper below 1 as 2 and a niter below 1 as 5; the upper-block values
// meet their ranges.
//
// Returns 0, or 1 after a message box owned by wnd: "File Error" when the
// file cannot be opened or read, "File Format Error" (after a beep) when it
// is shorter than 50 bytes, too large to hold, or ends before value 29. On
// 1 no field of s has changed and nothing but the clearing was drawn.
int readivp(const char* path, InversionSettings& s, int tflag, int lineheight, plat::Window wnd, plat::Dc dc);

// The line readivp draws for value k (1..44) as s holds it.
std::string ivpecho(int k, const InversionSettings& s);
