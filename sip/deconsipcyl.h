// deconsip on cylinder data: the tables of the ring mesh, the starting model,
// the first Jacobian with its scaling, and the data part of the results file.
#pragma once

#include "invert/driverrun.h"

// The cylinder tables of a run (S = 2 E sectors, R = nlayers rings): data
// factors, electrodes and modelling factors of every datum, the mesh nodes,
// the electrode marks and block outlines, and the working copy of the
// measured values (run.a.obs). kOk, or 1 when an array cannot be had.
int cylsetup(DriverRun& run);

// The homogeneous start: the geometric mean of the measured values in every
// block (run.sumrt), every block weight 1. The first Jacobian replaces it.
void cylstart(DriverRun& run);

// The first Jacobian of a cylinder run and its scaling, the first misfit and
// right-hand side. The modelling of 1 ohm.m gives the mean ratio q of the
// measured to the modelled values; a negative q turns the run's modelling
// round for good (run.cylsign -1). Every block becomes q, the Jacobian and
// the modelled values are taken at q, and measured, modelled and Jacobian
// are scaled by datfac = 1 / (modelled value at 1 ohm.m) (1 for spectral-IP
// data). Data whose smallest measured and modelled values both exceed 0.01
// are then fitted as ln of the apparent resistivity (run.set.invvariable 0),
// else directly (2). kOk with rhsresult the result of calrhs; 1 when the run
// ended here.
int cylfirstjacobian(DriverRun& run, int& rhsresult);

// The data part and header of the results file (iteration 0), or the block
// of an iteration with the model and calculated values of the run
// (resistances as measured). 0, or 1 when it could not be written.
int cylresults(DriverRun& run, int iteration);
