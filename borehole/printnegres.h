// The listing of data whose calculated apparent resistivities went negative
// in a cross-borehole inversion (printnegres), and its warning box.
#pragma once

#include "platform/types.h"

// Writes to path (created anew; nothing when it cannot be created) per datum
// the observed and calculated values, their ratio (-9999 for a calculated 0)
// and the geometric factor, marking with "****" a ratio below 0.1 or above
// 10, -9999, or not a number. Then the warning box naming path, owned by
// owner. Returns the answer of the box.
int printnegres(const char* path, int mdata, const float* observed, const float* calculated,
                const float* geofac, plat::Window owner);
