// The contour levels a user types in, for a display window that asks for
// them outside choosecontour (the difference pseudosection).
#pragma once

#include "platform/types.h"

// The levels the user types into UdfDiaBox (UdfBWDiaBox in colour mode 2),
// nclasses(colourmode) of them, sorted; vmin and vmax are shown as the range.
// Result: the number of levels, 0 when the dialog was cancelled or the user
// declined to type again after two equal levels, -1 when the user wants to
// choose the interval type again.
int typedlevels(float vmin, float vmax, float* levels, int colourmode, plat::Window owner);
