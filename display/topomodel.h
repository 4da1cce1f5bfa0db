// The model section with topography of the Display Sections Window: plotst's
// TopoModel formed from what the results file brought into the window.
#pragma once

#include <vector>

#include "display/displaystate.h"
#include "draw/draw.h"

// What a TopoModel needs in a layout the window's state does not keep.
struct TopoModelTables {
  // The distortion table of the damped methods (topomethod 4 and 5): one row
  // of nlayers + 1 values per electrode, first electrode first, then the
  // nlayers + 1 depths; file length unit, as the results file lists them.
  std::vector<float> distortion;
};

// Fills the members of m that come from the results read into w: the
// electrodes (xelec, yelec, topography xtopo, ztopo), the topographic
// modelling of the run (topomethod; the Schwarz-Christoffel map topot1 ..
// topot4 as vertx, verty, ang and prevertex, trenda and trendb as ax and
// ay, elect3 as the electrodes' half-plane x and scscale as the depth
// divisor; the trend removal topoc1 .. topoc3 as shiftx, shiftz and angle;
// the distortion table from shiftmat), the water layer and the flat model:
// block centres xblock, zblock with values (nblocks of them, one per
// block), and the cells xcorn, zcorn with w.resblk, which resblocks must
// have filled. The tables plotst writes are the window's own: xelectopo and
// zelectopo (electrodes), xblocktopo and zblocktopo (block centres),
// xcorntopo and zcorntopo (cell corners), and w.topodisp records that they
// hold the section. Texts, levels, layout and drawing tools are left to the
// caller. t must outlive m's use.
void formtopomodel(DisplayWindowState& w, const float* values, TopoModel& m, TopoModelTables& t);
