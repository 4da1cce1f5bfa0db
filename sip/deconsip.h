// deconsip: the inversion driver of spectral-IP data, cylinder data and
// inversions against a reference model; its call, set-up and starting model.
#pragma once

#include <functional>

#include "invert/driverrun.h"
#include "invert/drivers.h"

// The stages that follow the set-up, filled in as they are built: stages
// runs from the first linearisation on; finalsections writes the final
// sections and trailer of a run that ends early with its results file in
// place (the free-disk check). Empty: nothing runs there.
struct SipStages {
  std::function<void(DriverRun&)> stages;
  std::function<void(DriverRun&)> finalsections;
};
extern SipStages sipstages;

// The driver: 0 when the run ended before its first display (no results
// file, too little disk space, no electrodes), else 1.
int deconsip(InversionRun call);

// The set-up of a run (entry made): weights, arrays, mesh, work files,
// results file, data cut-off, disk check and section layout. kOk when
// complete (run.result is then 1).
int sipsetup(DriverRun& run);

// The first display, the starting model with its fixed regions, the
// support-file estimate, the storage level, the roughness filter, the first
// Jacobian with its right-hand side, the first normal equations, the data
// part of the results file and the reference value. kOk when the run goes
// on to its stages.
int sipstart(DriverRun& run);

// The roughness filter of the run's model layout for the parameters model
// (nblocks), robust 1 with robust weights: the cylinder filter, the general
// array's or the surface filter with the reference value. The builder's
// result (0, or 1 after its report); run.filtercap takes the entries used.
int sipbuildfilter(DriverRun& run, const float* model, int robust);
