// The block-corner work file of the cross-borehole drivers ("dumpcorn.xxx"),
// from which the main frame draws the blocks or the sensitivity section.
#pragma once

#include <string>

#include "borehole/boreholemodel.h"

// Writes m's corners to path, created anew: a little-endian int32 nblocks,
// then 4 x nblocks float32 corner x, then 4 x nblocks float32 corner z, block
// after block (top-left, bottom-left, bottom-right, top-right), in unit
// spacings. 0 when written whole; 1 when the file cannot be created or a
// write fails (a torn file is removed).
int writeblockcorners(const std::string& path, const BoreholeModel& m);
