// Forward modelling of a run's present model: the block resistivities mapped
// onto the mesh, then the apparent resistivities of every datum (and on
// request the Jacobian, into the JacobianFile) by finite differences, or by
// finite elements when the run uses them.
#pragma once

#include <functional>

#include "forward/calresis.h"
#include "invert/driverrun.h"

// The modelling call itself, which tests replace to make the modelling give
// chosen values or results. Empty: calresisfem with usefem set, else
// calresis. The record holds the block resistivities (blockres, nblocks) and
// receives the values in appres (mdata); the result is the modelling's (0,
// 113 stopped, another value a failure).
extern std::function<int(FwdCall&)> forwardhook;

// The common call of the modelling for the run's data, mesh and block
// resistivities blockres (nblocks), with the calculated values going to
// appres (mdata floats) and the Jacobian, when jacreq is 1, to the
// JacobianFile of the call.
FwdCall runfwdcall(DriverRun& run, const float* blockres, int jacreq, float* appres);

// Result of a modelling of a model value that is not a positive number, or
// whose calculated values are not all finite numbers.
constexpr int kModelNotFinite = 3;

// Maps blockres onto the mesh and models it. jacreq in: 1 to ask for the
// Jacobian (written to jacpath; nullptr: the JacobianFile of the call); out:
// 0 when the modelling could not provide it. Result of the modelling: 0, 113
// stopped by the user, kModelNotFinite, another value on failure (its
// message already shown on the status line). The water layer takes the data
// set's water resistivity times waterfactor (the IP stage models its
// effective value).
int modelblocks(DriverRun& run, const float* blockres, int& jacreq, float* appres, const char* jacpath = nullptr,
                float waterfactor = 1.0f);
