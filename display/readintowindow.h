// Reading a results file into the Display Sections Window: the first
// paint's reading of the most recent file, command 520, and the layout of
// what was read (levels of the latest model, scales, plotting positions and
// block corners). Nothing is drawn but the reader's progress lines.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdReadResults = 520 };

// The common part after the file name is set: reads w.resultsname with
// readifilei (w.hdc the device context), sets the caption and lays the
// results out. firstpaint: the reading of the window's first paint (a
// general array without arrangement then shows its model section alone).
void readandlayout(DisplayWindowState& w, plat::Window hwnd, bool firstpaint);

// The first paint's reading of the most recent results file (w.resultsname,
// set when the window was created); w.hdc is the paint's device context.
void readrecentfile(DisplayWindowState& w, plat::Window hwnd);

// Command 520: a file chosen in the open dialog. Its folder becomes
// w.workdir, whether or not it could be read. Result: 0.
int readresultscommand(DisplayWindowState& w, plat::Window hwnd);

// The default vertical scale of the window's sections: zplot the depth of
// the last datum (or of the last block centre when deeper), and vscaleinv
// and vscaledef 1 / the factor that lets three sections and allowance
// pixels of texts (a line and a third more for a time-lapse file) fill the
// client height, at most 10 (5 below 200 electrodes, 3 below 100). A client
// lower than the allowance keeps the scale.
void defaultverticalscale(DisplayWindowState& w, int allowance);
