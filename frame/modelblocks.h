// The model-block and sensitivity displays of the Inversion menu: the pieces their commands share, and the block display that the layout-option commands end in.
//
// Sections: 1 the block display, 2 the stored sensitivities and the driver
// runs of the displays.
#pragma once

#include <vector>

#include "frame/invertcommand.h"
#include "platform/types.h"

// ---- 1. the block display ----------------------------------------------------------------------

// Shows the model blocks of the current data set in w, laying the model out
// first where needed: a cross-borehole data set is laid out anew (with its
// datum-count check), its driver writes the model coordinates file when the
// stored results do not belong to the layout, and the blocks are drawn
// coloured by their number; a surface data set is laid out when it has no
// layout and drawn with its datum points, or refused with "You must first
// read in a data file." without data. The commands that change the layout
// options (and 503 itself) end here; lastcmd is not touched.
void showmodelblocks(plat::Window w);

// ---- 2. the stored sensitivities and the driver runs -------------------------------------------

// The block sensitivities the last display run stored (2 x nblocks: the
// sensitivities, then the uncertainties in percent), valid while
// dataset.senscomputed is set, and their average.
std::vector<float>& storedblocksens();
float storedavgsens();

// The name of the temporary results file of a sensitivity-only run in the
// buffer folder.
inline constexpr const char* kSensitivityResults = "tempxxx.dat";

// Runs driver c for the displays: a display call (sensonly 1) with
// drawblocks as given, the results going to the temporary file of the
// buffer folder, which is deleted afterwards. Unless drawblocks is 1 the
// driver's block sensitivities are stored (the store is cleared first).
// Returns the driver's result.
int rundisplaydriver(plat::Window w, DriverChoice c, int drawblocks);

// The borehole driver of the current data set: deconbor for exactly two
// boreholes, deconbor4 otherwise.
DriverChoice boreholedriver();

// The borehole layout of the current data set with its datum-count check
// (boreholelayout); when it is usable and the stored results do not belong
// to it, the borehole driver runs with drawblocks. Returns layoutstatus.
int layoutborehole(plat::Window w, int drawblocks);
