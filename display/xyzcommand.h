// The display window's command that saves the model of an iteration and its data misfit as an XYZ file.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdSaveXyz = 202 };

// Command 202: gathers the window's results for the XYZ writer of the
// surface or the cross-borehole model. Returns 0.
int xyzcommand(DisplayWindowState& w, plat::Window hwnd);

// Where the longitudes and latitudes of the results were read: at the
// electrodes of a topography method section (positions as the file gives
// them), else at the topography points. Count and positions, metres.
int globalpositions(const DisplayWindowState& w, const float** x);
