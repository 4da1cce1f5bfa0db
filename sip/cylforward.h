// The cylinder modelling of a deconsip run: the call of calresfemcyl for the
// run's data and mesh, behind a seam that tests replace.
#pragma once

#include <functional>

#include "invert/driverrun.h"
#include "sip/cylfem.h"

// The modelling call itself. Empty: calresfemcyl. Tests replace it to make
// the modelling give chosen values or results; the result is the
// modelling's (0, or a failure it reported).
extern std::function<int(const CylForward&, const float* resist, float* appres)> cylforwardhook;

// The record of one modelling of the run's cylinder data (the tables of the
// set-up, sip/deconsipcyl.h), with the Jacobian to jacpath when jacreq is 1.
CylForward cylforwardcall(DriverRun& run, int jacreq, const char* jacpath);

// The apparent values (appres, mdata) of the block resistivities resist
// (nblocks), and with jacreq 1 their Jacobian in jacpath (nullptr: the
// JacobianFile), both taken with the run's sign (run.cylsign): the modelling
// gives positive resistances for readings of the usual polarity, so a run
// whose data have the reversed sign turns every modelling round. The result
// of the modelling.
int cylmodelblocks(DriverRun& run, const float* resist, int jacreq, float* appres, const char* jacpath = nullptr);
