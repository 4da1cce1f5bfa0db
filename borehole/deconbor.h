// The two-borehole driver of the model-block and sensitivity displays
// (deconbor), and the forward-modelling seam of the cross-borehole drivers.
#pragma once

#include <functional>

#include "borehole/calresisbor.h"
#include "invert/drivers.h"

// The forward modelling the cross-borehole drivers call: calresisbor, unless
// a test puts its own routine here. Empty: calresisbor.
using BoreholeModellingFn = std::function<int(BoreholeForward&)>;
extern BoreholeModellingFn boremodellinghook;
int runboremodelling(BoreholeForward& f);

// Lays out the mesh and blocks of a two-borehole data set (the layout of
// setmodelbor4 in boreholemodel first) and writes the block-corner file
// (mainframe.workfiles.dumpcorn); with drawblocks 0 it also models the
// homogeneous start model with its Jacobian and stores the block
// sensitivities and uncertainties in call.blocksens (2 x nblocks), their
// average in call.avgsens and senscomputed 1. It never inverts and writes no
// results file. The misfit of the start model goes to call.finalrms.
// invvariable above 0 switches the robust data misfit on for good
// (invset.dataconstr 1). Returns 0 on every road.
int deconbor(InversionRun call);
