// The model-block display entered at its layout step, which the commands that change the block layout end in.
#pragma once

#include <functional>

#include "platform/types.h"

// Shows the arrangement of model blocks of the current data set in w,
// keeping lastcmd as the calling command set it. A surface data set without
// data gets "You must first read in a data file."; otherwise the model is
// laid out when there is no layout (setmodelgen for a general array without
// a stated arrangement, else the model set-up, which draws the new layout
// itself) or the present layout is drawn, with trace lines around it. A
// cross-borehole data set goes to boreholeblockdisplay.
void modelblockdisplay(plat::Window w);

// The display of a cross-borehole layout (its own layout, the driver's
// model coordinates and their drawing). While it is empty a borehole data
// set is not drawn.
extern std::function<void(plat::Window)> boreholeblockdisplay;
