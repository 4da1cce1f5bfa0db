// The step of one iteration of deconsip's resistivity stage (sipresstep.cpp),
// between the start of the iteration and the renewal of its Jacobian.
#pragma once

#include "invert/driverrun.h"

// What one iteration's step leaves for the rest of the iteration.
struct SipStep {
  float percent = 0;          // calrms's percentage of the present model; at or below 0 when a value was not
  float fmarq2 = 0;           // damping factor of the second trial
  float linestep = 1.0f;      // step length taken by the line search (1 when none)
  bool reduced = false;       // the step reduction ran
  bool newjacobian = false;   // the line-search modelling wrote the Jacobian of the new model into
                              // gradnew.dat
  bool stageover = false;     // a modelling was stopped by the user: the stage ends (not the run)
};

// Steps 7 to 15 of an iteration, from a.modelwork and a.calcwork (the model
// and values of its start) and rmspre: the first trial with its modelling,
// the check of its values and its misfit, the second trial, the step
// reduction and the line search. kOk when the iteration's new model stands;
// 1 when the iteration ends there (run.road, or st.stageover).
int sipstep(DriverRun& run, SipStep& st);
