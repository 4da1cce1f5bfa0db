// Forward modelling of a model of the run: the model mapped onto the run's
// mesh and the apparent resistivity of every datum calculated, by finite
// elements when the run uses them, else by finite differences.
#pragma once

#include <functional>

#include "forward/calresis.h"
#include "invert/driverrun.h"

// The modelling call itself, which tests replace to make the modelling give
// chosen values or results. Empty: calresisfem with usefem set, else calresis.
// The record holds the block resistivities (blockres, nblocks) and receives
// the values in appres (mdata); the result is the modelling's (0, 113 stopped,
// another value a failure).
extern std::function<int(FwdCall&)> forwardhook;

// Maps model (nblocks resistivities, ohm.m) onto run.mesh and fills calc
// (mdata values); jacreq 1 also writes the Jacobian to jacpath (nullptr: the
// JacobianFile). Returns the modelling's result.
int forwardmodel(DriverRun& run, const float* model, float* calc, int jacreq = 0, const char* jacpath = nullptr);
