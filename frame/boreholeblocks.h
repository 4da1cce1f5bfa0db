// The block display of a cross-borehole data set: the model coordinates file the borehole drivers write ("dumpcorn.xxx"), read back and drawn as a section of quadrilateral blocks.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// The corners of the borehole model's blocks as the file gives them: for
// block k (0-based) its four corners at 4k .. 4k + 3, in unit spacings, z
// downward.
struct BlockCorners {
  int first = 0;         // the file's leading int32
  std::vector<float> x;  // 4 x nblocks
  std::vector<float> z;  // 4 x nblocks
};

// How reading the model coordinates file ended.
enum class CornersRead {
  done,
  missing,  // the file cannot be opened
  short_,   // it ends before 4 x nblocks corners of each kind, or holds values that are not numbers
  memory,   // the work arrays cannot be had
};

// Reads the model coordinates file at path for nblocks blocks: a
// little-endian int32, then 4 x nblocks float32 corner x, then 4 x nblocks
// float32 corner z, block after block. out is filled only when done.
CornersRead readblockcorners(const std::string& path, int nblocks, BlockCorners& out);

// What the section shows.
enum class BoreholeDisplay {
  blocks,       // every block coloured by its number
  sensitivity,  // the block sensitivities
};

// Reads mainframe's model coordinates file for modelgeom.nblocks blocks and
// draws the current borehole data set's blocks into w: values (nblocks) are
// the block numbers or sensitivities. A file that cannot be opened or read
// whole gives "Error in reading model coordinates file!" and nothing is
// drawn; so do missing work arrays, without a box. Returns true when drawn.
bool showboreholeblocks(plat::Window w, BoreholeDisplay what, const float* values);
