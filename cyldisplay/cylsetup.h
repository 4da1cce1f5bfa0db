// The results set-up and the layout of the Cylindrical Sections Window: what follows every read of a results file, and the scales worked out again for the window's size.
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// Text metrics (lineh, charw) of w.hdc and the client size of hwnd.
void cylmeasure(CylWindowState& w, plat::Window hwnd);

// The model layout of w.res in w.geom (layers, blocks, depths, boundaries).
void cylgeometry(CylWindowState& w);

// After readifilesip, whose result is in w.status: the title, the section
// flags, the pole-dipole direction, margins, scales, plotting positions and
// block corners of what was read (w.hdc the device context). A block layout
// that does not fit the electrodes is reported ("File Format Error") and the
// data are shown without the model.
void cylresultssetup(CylWindowState& w, plat::Window hwnd);

// The layout of every paint while w.relayout is 1: metrics, positions,
// pixels per spacing, the vertical scale, and the size check with its
// warning; clears w.relayout.
void cyllayout(CylWindowState& w, plat::Window hwnd);

// The vertical scale (and its default) that fits three sections of depth
// w.maxdepth and reserve pixels of texts into the client height; a second
// time series reserves its line too.
void fitvscale(CylWindowState& w, int reserve);
