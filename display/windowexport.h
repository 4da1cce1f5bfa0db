// The steps the display window's XYZ and SURFER exports share: the topography warning, the check for results, the iteration to export and the tables laid out from it.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

// Shows the warning that the model values with topography need the model
// section displayed with topography first, when the results carry
// topography and neither topography flag of the window is 1.
void warnundisplayedtopography(const DisplayWindowState& w, plat::Window hwnd);
// The same warning for any window: shown when hastopography is true and
// neither topography drawing flag is 1.
void warnundisplayedtopography(bool hastopography, int topodrawn, int topodrawn2, plat::Window hwnd);

// True when the window holds results (datum points and layers); otherwise
// the message that a results file must be read first, after a beep when
// beep is set.
bool haveresults(const DisplayWindowState& w, plat::Window hwnd, bool beep = true);
// The same check on a window's datum-point and layer counts.
bool haveresults(int mdata, int nlayers, plat::Window hwnd, bool beep = true);

// xgrid: every inner block boundary of every layer in metres.
void refreshxgrid(DisplayWindowState& w);

// Extracts iteration (0: the user chooses it) of the resistivity results
// into modelres, calcres, misfit and rmsshown, and with IP values the same
// iteration of the IP results into modelip, calcip and rmsipshown (misfit
// keeps the resistivity differences). Returns the iteration used.
int extractiteration(DisplayWindowState& w, plat::Window hwnd, int iteration);

// cells: the block resistivities res laid out over the display cells of g
// (nelec electrodes), then the IP values ip from entry (nelec - 1) x nlayers
// on. Traces firsttrace and "resblocks 2\n" before the two layouts.
void layoutcellvalues(int earray, const ModelGeometry& g, int nelec, const float* res, const float* ip, float* cells,
                      const char* firsttrace);
// The same for the display window's model into resblk.
void layoutcellvalues(DisplayWindowState& w, const char* firsttrace);

// Cross-borehole results: every block centre is the mean of its four
// corners, copied into the block centres with topography as well.
void boreholecentres(DisplayWindowState& w);
