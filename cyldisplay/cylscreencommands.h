// Screen images and printing of the Cylindrical Sections Window: print this screen (535), save the screen as a BMP (536) or PCX (537) file.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// 535: the client area saved as "temp.bmp" in the buffer folder and handed
// to the paint program (the main frame's routine, with its fall-back to
// the default program and its failure texts); an image that cannot be
// written is reported and starts nothing. The display stays; the next
// paint rebuilds the window's palette, brushes and pens and redraws.
void cylprintscreen(CylWindowState& w, plat::Window hwnd);

// 536 (bmp) and 537: the client area saved as an image under a name asked
// in a save dialog that opens in w.startoutdir; an existing file is
// replaced only once the image is complete there. The data folder becomes
// the current folder again, and the display is cleared and drawn again.
void cylsavescreen(CylWindowState& w, plat::Window hwnd, bool bmp);
