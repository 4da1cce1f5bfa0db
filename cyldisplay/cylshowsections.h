// Commands 522 and 523 of the Cylindrical Sections Window: the data and
// model sections, or the model section with topography, of an iteration the
// user picks, with the value range written and the contour levels asked for.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// Command cmd (kCylSectionsDisplay or kCylTopoDisplay). The drawing is the
// one the redraw keys repeat.
void cylshowsections(CylWindowState& w, plat::Window hwnd, int cmd);
