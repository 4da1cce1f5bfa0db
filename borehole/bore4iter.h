// The iterations of the cross-borehole inversion (deconbor4): the first
// normal equations, the resistivity step of every iteration with its damping
// trial, step reduction and line search, and the normal equations of the
// next iteration. Each piece with a result gives kOk to go on and 1 when the
// iterations end there; r.road then says how (kRoadEnd or kRoadStop: the end
// of the inversion; kRoadError: the run ends without trailer).
#pragma once

#include <cstdint>

#include "borehole/bore4run.h"
#include "borehole/borestep.h"

// The memory budget of the storage plan: the budget less 524,288 bytes,
// never negative.
int64_t borebudget();

// The arrays of the iterations; false (after the memory box, r.road
// kRoadError) when they cannot be had.
bool bore4arrays(Bore4DriverRun& r);

// The first normal equations at the storage level, from the right-hand side
// of the start model's residuals; then, unless the user stopped, the data
// part of the results file, fmarq = dampinit, the status "Inversion" and the
// range limit's reference.
int bore4firstnormeq(Bore4DriverRun& r);

// The data part of the results file (r.iter 0) or the block of iteration
// r.iter (print4). kOk, or 1 when it could not be written: the run ends
// without trailer (kRoadError).
int bore4results(Bore4DriverRun& r);

// The normal equations of the next iteration at the storage level (level 1
// goes on at 2 without room for its matrix): the clock restarts first.
int bore4nextnormeq(Bore4DriverRun& r);

// Forward modelling of model into calc (times the correction per datum)
// through the modelling seam. With jacpath the Jacobian is asked for into
// that file, and *jacobian tells whether it was written. A stop inside the
// modelling shows "Inversion terminated by user!"; another failure beeps and
// shows the modelling's error message; a stop request afterwards ends the
// inversion silently.
int boreforward(Bore4DriverRun& r, const float* model, float* calc, const char* jacpath = nullptr,
                bool* jacobian = nullptr);

// The misfit of calc (its residuals into resid); percent -1 when a
// calculated value is not positive.
float boremisfit(const Bore4DriverRun& r, const float* calc, float* resid, float* percent);

// The damped solve from the model of the start of the iteration with
// damping into dx; trial: the second solve of the damping trial.
int boresolve(Bore4DriverRun& r, float damping, float* dx, bool trial);

// What the step rules (borehole/borestep.h) look at now.
BoreStepState borestepstate(const Bore4DriverRun& r);

// The listing of the present non-positive values (name: negres3.txt or
// negres4.txt, in the buffer folder beside the JacobianFile) and its box.
void listnegative(const Bore4DriverRun& r, const char* name);

// The range limit's reference: the geometric mean of the model, or from the
// second iteration with reftype 1 the model itself.
void borereference(Bore4DriverRun& r);

// One iteration's resistivity step: data cutoff, start copies, robust
// filter, reference, solve, clamped update, damping trial, step reduction.
int bore4step(Bore4DriverRun& r);
// The line search of the step (when the rules ask for it).
int bore4linesearch(Bore4DriverRun& r);

// The end of an iteration as far as it is built: the Jacobian type of the
// trailer after iteration 1, the iteration's block in the results file
// (without IP data), its misfit and time, and a stop request.
int bore4enditeration(Bore4DriverRun& r);

// The iterations from the first normal equations on, until niter or 30
// iterations, N, Esc or a failure.
void bore4iterate(Bore4DriverRun& r);
