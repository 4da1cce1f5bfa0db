// deconsip: the inversion driver of spectral-IP data, cylinder data and
// inversions against a reference model; its call, set-up and starting model.
#pragma once

#include <functional>

#include "invert/driverrun.h"
#include "invert/drivers.h"
#include "sip/colecolestage.h"
#include "sip/sipipstage.h"
#include "sip/sipresstage.h"

// The stages that follow the set-up. stages runs from the first
// linearisation on: the resistivity stage, then ipstage when the data carry
// IP or spectral-IP values and spectralstage for spectral-IP data, then
// finalsections. finalsections also ends a run that stops early with its
// results file in place (the free-disk check). ipstage and spectralstage
// give kOk to go on and 1 when the run ends there (run.road: kRoadStop to
// the final sections, kRoadError to the cleanup); stagesections draws the
// sections of the one of them that ran last into the cleared main window
// for the final redraw, false when it has none (the resistivity sections
// are drawn). Empty: nothing runs there. A SipStages made anew holds the
// driver's own stages, every one of them: the list a test replaces is put
// back whole by assigning SipStages{}.
struct SipStages {
  std::function<void(DriverRun&)> stages = sipstagesequence;
  std::function<void(DriverRun&)> finalsections = sipfinalsections;
  std::function<int(DriverRun&)> ipstage = sipipstage;
  std::function<int(DriverRun&)> spectralstage = ::spectralstage;
  std::function<bool(DriverRun&)> stagesections = sipstagesections;
};
extern SipStages sipstages;

// The roughness filter of the model values given (the starting model, or
// ln of the present model with the robust model weighting robust above 0)
// into the run's filter arrays: the cylinder builder, the general-array
// builder or the surface builder about the reference value. kOk, or 1 on the
// error road (the builder reported it).
int sipbuildfilter(DriverRun& run, const float* model, int robust);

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

