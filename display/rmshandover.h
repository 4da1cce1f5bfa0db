// Command 1131 of the Display Sections Window: the misfits of the iteration shown handed over to the RMS error statistics window, which it opens, and the save of the data set trimmed there.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdRmsStatistics = 1131 };

// The misfit of a measured value m against a calculated c: |ln(m / c)|, or,
// where the logarithm has no value (either of them 0 or less),
// |2 (m - c) / (|m| + |c|)|, 0 when both are 0.
float statmisfitof(float m, float c);

// Nothing while the statistics window is open; otherwise, without data
// (mdata < 1) or calculated values (niter < 1), the message that says which
// is missing. True when the command goes no further.
bool rmsstatsrefused(int niter, int mdata, plat::Window hwnd);

// The misfits of the n measured and calculated values into misfit, handed
// with n and title to the statistics window, which is opened owned by owner
// with every datum kept. The window, or nullptr when it could not be made.
plat::Window openrmsstats(const float* measured, const float* calculated, int n, float* misfit, const char* title,
                          plat::Window owner);

// Refuses without calculated values; otherwise takes the last iteration of
// the series shown, hands its misfits, mdata and the title over and opens the
// statistics window. Nothing happens while one is open. Returns 0.
int rmsstatscommand(DisplayWindowState& w, plat::Window hwnd);

// The paint's follow-up of 1131: when the statistics window left a trimmed
// set (saveedited 1), the kept datum points of the series shown are saved
// through the save dialog, opening in the current folder. saveedited and
// curcmd then become 0, whether or not a file was written.
void saveeditedset(DisplayWindowState& w, plat::Window hwnd);
