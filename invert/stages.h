// The stages of a surface driver after its set-up, in the order the drivers
// call them:
//
//   if (driversetup(run) == kOk && startstage(run) == kOk) {
//     iterate(run);      // iterations: step, end of iteration, update between them
//     ...                // later series of a time-lapse set, the IP stage
//     finishrun(run);    // final report, sensitivities of the final model, trailer
//   }
//   return driverexit(run);
//
// Every stage works on the run state alone (invert/driverrun.h). A stage that
// ends the run sets run.road and returns; stages that give a result give kOk
// (0) to go on and 1 when the run ends there. State that several stages share
// is a member of DriverRun (or an array of DriverArrays, taken through
// commit()); a stage's own temporaries stay in its file.
#pragma once

#include "invert/driverrun.h"
#include "invert/resultstrailer.h"

// ---- 1. starting model and first Jacobian (startstage.cpp) --------------------------------
// Plotting positions and the initial display, sepmax, the starting values,
// fixed regions and time weights, the storage level, the flatness filter, the
// first Jacobian (from the support files or by forward modelling), the
// sensitivity-only run, the first right-hand side and normal equations, and
// the data part of the results file.
int startstage(DriverRun& run);

// ---- 2. one resistivity iteration (iterstep.cpp) --------------------------------------------
// The solve by storage level, the clamp, the forward modelling of the new
// model, its misfit, the optimised-damping trial, the shortened step and the
// line search. kOk when the iteration's new model stands.
int iterationstep(DriverRun& run);

// ---- 3. the iterations and the end of each (iterloop.cpp, enditeration.cpp) -----------------
// The loop of iterations: iterationstep, enditeration and updatejacobian
// until the limit, convergence, an answer, the Next key, a stop or an error.
void iterate(DriverRun& run);
// The end of an iteration: display, results block, questions, model checks,
// redraw and damping. kOk to go on iterating, 1 when the iterations end
// (run.road tells whether the run ends with them).
int enditeration(DriverRun& run);
// The model check of the end of an iteration (modelcheck.cpp): a block below
// 0.02 or above 200000 ohm.m asks once (Yes raises fmarq by 1.5 and offers to
// stop checking for the rest of the run), else a contrast above 60000 asks
// whether to quit. kOk to go on, 1 when the user ends the iterations.
int checkmodel(DriverRun& run);
// The question after a rise of the misfit (rmspre to rmslog), outside batch
// jobs: Yes triples fmarq. Sets questionasked. False when the user ends the
// iterations; a batch job goes on unasked.
bool askafterrise(DriverRun& run);
// A progress line on the main window at x = 8, y = run.textrow; textrow
// moves down by one text line.
void progressline(DriverRun& run, const char* text);

// ---- 4. the Jacobian and normal equations between iterations (jacupdate.cpp, jacupdateqn.cpp)
// The path chosen by jacmode: the recalculated Jacobian and normal equations,
// or the quasi-Newton update; then jacmode of the next iteration.
int updatejacobian(DriverRun& run);
// The recalculation path: the new JacobianFile moved into place (kalvrn7),
// the right-hand side and the normal equations formed anew at the storage
// level, the packed matrix read back where the solve wants it in memory.
// kOk, or 1 with run.road set.
int recalculatenormeq(DriverRun& run);
// The Jacobian of the present model (a.model) modelled into the new
// JacobianFile and moved into the JacobianFile (kalvrn8 after its
// resistivity step). kOk, or 1 with run.road set (the failure reported).
int takenewjacobian(DriverRun& run);
// The Jacobian of model (with its calculated values into the scratch vector
// a.serieswork) modelled into the file path, status "Calculating Jacobian
// matrix". kOk; 1 after a stop (kRoadStop) or a modelling that failed or
// gave no Jacobian (reported; kRoadError).
int modeljacobian(DriverRun& run, const float* model, const char* path);
// The quasi-Newton update of the Jacobian and the correction of the stored
// normal equations, in memory or out of core (kalvrn7, jacmode 0). kOk with
// the Jacobian, the right-hand side and the normal equations of the next solve
// in place for its storage level; 1 when the run ends (run.road kRoadError,
// the failure reported). Reads the model and the calculated values now (model,
// calc) and at the start of the iteration (modelwork, calcwork) and the
// residuals (resid); an iteration that left the model as it was updates
// nothing and only forms the right-hand side again.
int quasinewtonupdate(DriverRun& run);
// The jacmode of the next iteration (jacschedule.cpp), for kalvrn7: called
// once at the end of every iteration, after the Jacobian step (or where it
// would be), with run.iter the iteration just ended. jacmode becomes 0 after
// iteration jaciter when it was 2 and there is no water layer; with the
// restart option 1 after iteration jacrestartiter and 0 again after the next
// one, unless iteration 1 recalculated its Jacobian.
void schedulejacmode(DriverRun& run);

// ---- 5. the end of the run (finishrun.cpp) -------------------------------------------------
// The topographic modelling tables of the run, as the trailer lists them.
TrailerModelling trailermodelling(const DriverRun& run);
// Final report, block sensitivities of the final model and the trailer of
// the results file; nothing on the error road.
void finishrun(DriverRun& run);
