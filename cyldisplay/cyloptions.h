// The display-settings commands of the Cylindrical Sections Window: the
// option and colour commands it shares with the Display Sections Window,
// with this window's own ranges, scale and fonts, and the choice of the
// resistivity or IP display and of the pole-dipole direction. None draws
// sections.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// True when id is one of this window's option or colour commands.
bool iscyloption(int id);
// Runs option or colour command id in the window. Result: 0.
int cyloption(CylWindowState& w, plat::Window hwnd, int id);
