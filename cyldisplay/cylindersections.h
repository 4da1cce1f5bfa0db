// The cylinder and Cole-Cole model sections of the Cylindrical Sections Window (menu command 1538).
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "display/displaywindow.h"  // kCmdCylinderSections
#include "platform/types.h"

// Asks for the iteration and draws its model: for a cylinder-model file two
// cylinder sections, one above the other (resistivity and chargeability,
// or, when the file holds Cole-Cole parameters and CylDispDiaBox says so,
// time constant and exponent); for a surface spectral-IP file the three
// Cole-Cole sections. The contour levels of each quantity are chosen in
// the contour dialogs. Other files get a message; models of fewer than two
// layers draw nothing.
void cylindersections(CylWindowState& w, plat::Window hwnd);
