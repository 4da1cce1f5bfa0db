// Command 1131 of the Display Sections Window: the misfits of the iteration shown handed over to the RMS error statistics window, which it opens, and the save of the data set trimmed there.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdRmsStatistics = 1131 };

// The misfit of a measured value m against a calculated c: |ln(m / c)|, or,
// where the logarithm has no value (either of them 0 or less),
// |2 (m - c) / (|m| + |c|)|, 0 when both are 0.
float statmisfitof(float m, float c);

// Refuses without calculated values; otherwise takes the last iteration of
// the series shown, hands its misfits, mdata and the title over and opens the
// statistics window. Nothing happens while one is open. Returns 0.
int rmsstatscommand(DisplayWindowState& w, plat::Window hwnd);

// The paint's follow-up of 1131: when the statistics window left a trimmed
// set (saveedited 1), the kept datum points of the series shown are saved
// through the save dialog, opening in the current folder. saveedited and
// curcmd then become 0, whether or not a file was written.
void saveeditedset(DisplayWindowState& w, plat::Window hwnd);
