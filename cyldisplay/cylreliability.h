// The block sensitivity (1360), uncertainty (1361) and minimum and maximum model (1362) displays of the Cylindrical Sections Window.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// Runs 1360, 1361 or 1362 (cmd): the model of the iteration the user
// chooses with the sensitivities or uncertainties of the results file, or
// the minimum and maximum models they imply; a file without the table is
// refused. w.dispmode stays, so the redraw keys repeat the display before.
void cylreliability(CylWindowState& w, plat::Window hwnd, int cmd);
