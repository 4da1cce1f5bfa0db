// Command 1131 of the Cylindrical Sections Window: the misfits of the chosen iteration handed to the RMS error statistics window, which it opens.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// Nothing while a statistics window is open; refuses without data or
// iterations; otherwise clears the window, asks for the iteration and opens
// the statistics window on the misfits of the series shown. A data set kept
// there is saved by the window's next paint (curcmd stays 1131).
void cylrmsstats(CylWindowState& w, plat::Window hwnd);
