// The block arrangement of the current surface data set shown in the main window, and forgetting a layout.
#pragma once

#include "platform/types.h"

// Draws the block arrangement of the current surface data set (drawmode 1)
// in w, laying the model out first when there is none: a general array
// without a stated arrangement through setmodelgen, any other data set
// through the model set-up, which draws the new layout itself. Returns
// dataset.layoutstatus (0 when a layout was drawn).
int showblocklayout(plat::Window w);

// Forgets the block layout, so that the next command that needs one lays
// the model out anew, together with the sensitivities stored for it.
void forgetblocklayout();
