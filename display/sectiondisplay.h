// Commands 522 and 523 of the Display Sections Window: the data and model
// sections, or the model section with topography, of a chosen iteration;
// and the same drawing repeated by the paging keys without dialogs.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdShowSections = 522, kCmdShowTopography = 523 };

// Command 522 or 523 (cmd): picks the iteration (and time series), writes
// the value range, asks for the contour levels and draws. Result: 0.
int showsectionscommand(DisplayWindowState& w, plat::Window hwnd, int cmd);

// The drawing of the display on the screen (w.dispkind) again for the
// iteration w.iterreq and the series w.tindex, with the levels and layout of
// the last display and no dialog; w.hdc is the device context.
void redrawsections(DisplayWindowState& w, plat::Window hwnd);
