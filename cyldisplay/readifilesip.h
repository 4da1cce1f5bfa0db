// readifilesip: the results-file reader of the Cylindrical Sections Window. A
// whole inversion results file in, the window's results record out, with a
// progress line drawn per step.
//
// Progress lines are drawn into ctx.hdc at x = 8 (the remote-electrode lines
// at 10) from w.texty down, w.texty growing by w.lineh + 1 per line; the
// closing line is green. Problems are reported in message boxes owned by
// ctx.window. A refused data part leaves no data: w.mdata and w.iss are 0.
// A file cut short is read as far as it is whole, as readifilei reads it
// (display/readifilei.h): the iteration blocks before the cut are kept
// (w.nitfile of them) with one message box, or the completion line says
// after which iteration the run that wrote the file ended.
#pragma once

#include <cstdint>

#include "cyldisplay/cylstate.h"
#include "platform/types.h"

struct CylReadContext {
  plat::Window window = nullptr;  // owner of the message boxes
  plat::Dc hdc = nullptr;         // where the progress lines are drawn
  int* resistflag = nullptr;      // program-wide: 1 when the file says resistance values were used
};

// Reads the file named w.resfile into w (committed). Result: 1 when the file
// cannot be opened or its data part is refused as damaged (unit spacing,
// datum count, a datum row, two datum points at one place, a count beyond
// a capacity); 0 otherwise, also after a complete read.
int readifilesip(CylDisplayState& w, const CylReadContext& ctx);
// The same on a file image already in memory (size bytes).
int readifilesipbytes(CylDisplayState& w, const CylReadContext& ctx, const unsigned char* data, int64_t size);

// The smallest results file the reader scans, in bytes.
constexpr int kMinSipResultsSize = 500;
// Fewest datum points the reader accepts.
constexpr int kMinSipResultsData = 21;
