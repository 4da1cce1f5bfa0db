// The redraw keys of the Cylindrical Sections Window (Page Up, Page Down, R, Home, End): the display on the screen drawn again for the iteration asked for.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// readiter on the resistivity (ip false) or IP tables of the file for the
// iteration w.iterreq (0 asks) of series w.tsindex, into the window's tables
// of the iteration shown; the RMS errors go to *rms and *rms2, the misfits
// to misfit when given (else w.misfit). Returns the iteration shown;
// w.tsindex becomes the series shown.
int cylreaditer(CylWindowState& w, plat::Window hwnd, bool ip, float* rms, float* rms2, float* misfit = nullptr);
// As cylreaditer with the misfit kind given: 0 ratios (logarithmic, or of
// resistances while resvalues is set), non-zero differences.
int cylreaditerkind(CylWindowState& w, plat::Window hwnd, bool ip, int misfitkind, float* rms, float* rms2,
                    float* misfit = nullptr);

// Handles key (a kKey* code or 'R'); other keys are ignored. The keys act
// only while a display command's drawing is on the screen (w.dispmode) and
// the file has more than one iteration and a model. The window sends
// itself 'R' to have its display drawn again.
void cylredrawkey(CylWindowState& w, plat::Window hwnd, unsigned key);

