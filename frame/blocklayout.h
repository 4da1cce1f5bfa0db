// The block arrangement of the current surface data set shown in the main window, and forgetting a layout.
#pragma once

#include "platform/types.h"

// Draws the block arrangement of the current surface data set (drawmode 1)
// in w, laying the model out first when there is none: a general array
// without a stated arrangement through setmodelgen, any other data set
// through the model set-up, which draws the new layout itself. Returns
// dataset.layoutstatus (0 when a layout was drawn).
int showblocklayout(plat::Window w);

// Draws the present layout of the current surface data set coloured by
// block values (no layout is made): type kBlockSensitivity (relative 1 for
// relative values, avgsens written under the colour bar) or
// kBlockUncertainty, values one per block. Without a layout nothing is
// drawn and the result is 1; else 0.
int showblockvalues(plat::Window w, int type, const float* values, int relative, float avgsens);

// Builds a new block layout of the current surface data set from the
// sensitivities of the cells of its present layout (setmodelsens: sens holds
// nlayers x (iss - 1) values, one per electrode interval, layer by layer,
// and receives the block sensitivities) and draws it. Returns setmodelsens's
// result (0 done; nothing changed otherwise).
int rebuildfromsensitivities(plat::Window w, float* sens);

// Forgets the block layout, so that the next command that needs one lays
// the model out anew, together with the sensitivities stored for it.
void forgetblocklayout();
