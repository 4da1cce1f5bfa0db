// The LUND model file: the ".rho" table of one iteration's resistivity model (a column per layer, a row per
// electrode interval) with its ".rms" file, and the display window's command that writes them.
//
// The ".rho" file, text: line 1 the layer count ("%d ") and the centre depth
// of every layer in metres ("%11.2f"); then one line per row i: the row
// position xfirst + (i - 0.5) unitspac ("%9.1f "), then per layer a blank
// and the resistivity of the layer's block at that row, "%7d " (rounded) from
// 10 up and "%7.3f " below. The ".rms" file holds the RMS error as a
// fraction ("%7.3f\n").
#pragma once

#include <string>

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdLundOutput = 203 };

// What the writer takes of a model. Tables are borrowed; the boundary tables
// are column-major with leading dimension ld: entry k (1-based) of layer l at
// cmidx(k, l, ld) is the left boundary of block k, for k = 2 .. nblay[l - 1].
struct LundModel {
  int earray = 0;                  // internal array code (11 general array)
  const int* blkpos = nullptr;     // other arrays: boundaries as electrode numbers
  const float* blkposf = nullptr;  // general array: boundaries as fractional electrode numbers
  const float* xelec = nullptr;    // general array: nelec electrode positions in unit spacings from the
                                   // leftmost one, held in descending order
  int ld = 0;
  int nlayers = 0;
  const int* nblay = nullptr;      // nlayers entries: blocks of layer l at l - 1
  const float* zlayer = nullptr;   // nlayers + 1 entries: layer boundary depths, unit spacings (0 the surface)
  const float* model = nullptr;    // block resistivities, layer by layer, left to right (ohm.m)
  float unitspac = 0;              // metres
  float rms = 0;                   // RMS error, percent
  float xfirst = 0;                // x of the first electrode, metres
  int nelec = 0;
};

// The whole ".rho" text of the model.
std::string lundtext(const LundModel& m);
// Asks for the ".rho" name (proposed: resultsname with ".rho"; the dialog
// opens in folder), writes both files and reports. A name that cannot be
// created is offered again. Result: 1 both files written; 0 the user gave
// up, the name was refused or a file could not be written (reported).
int lundout(plat::Window owner, const std::string& folder, const std::string& resultsname, const LundModel& m);

// The layer and block layout of a model for the writer (model values,
// spacing, RMS error and first x left to the caller).
LundModel lundgeometry(const ModelGeometry& g, int earray, const float* xelec, int nelec);

// The refusal of a display window's option that has no meaning for
// cross-borehole data.
void notforborehole(plat::Window owner);

// Command 203 of the Display Sections Window: the iteration asked for, then
// lundout with the window's model. Result: 0.
int lundcommand(DisplayWindowState& w, plat::Window hwnd);
