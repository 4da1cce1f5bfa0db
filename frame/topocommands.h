// The topography commands (523, 541, 543): the trend plot and the topographic modelling set-up with the Schwarz-Christoffel transformation.
#pragma once

#include "forward/scmap.h"
#include "platform/types.h"

// The trend of the kept topography removed into the working copies (the
// topography state's and the working electrode positions of the data set),
// whatever tcal is, and plotted before and after in w.
void plottopotrend(plat::Window w);

// Fits the map to the working topography (refreshed from the kept copies,
// trend removed) and maps every working electrode position into the data
// set's map (dataset.scmap: elec last electrode first, elecnorm, sfac) and
// its scelecx (0 .. iss - 1, first electrode first).
// An electrode outside the topography gives its box and tcal 0; positions
// that do not increase give the advice of topoerrmsg and tcal 2; either
// stops the mapping there. Returns 0 when every electrode was mapped (usefem
// is then 1), 1 otherwise.
int sctransform(plat::Window w);
