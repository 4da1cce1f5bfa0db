// The redraw keys of the Cylindrical Sections Window (Page Up, Page Down, R, Home, End): the display on the screen drawn again for the iteration asked for.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// Handles key (a kKey* code or 'R'); other keys are ignored. The keys act
// only while a display command's drawing is on the screen (w.dispmode) and
// the file has more than one iteration and a model. The window sends
// itself 'R' to have its display drawn again.
void cylredrawkey(CylWindowState& w, plat::Window hwnd, unsigned key);
