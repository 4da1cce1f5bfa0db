// The resistivity stage of deconsip and the end of its runs: damped
// Gauss-Newton iterations on ln(resistivity) with two damping trials, the
// step reduction, the line search and the renewal of the Jacobian; the
// display and results block of every iteration, the stop rules and the
// questions; then the final sections and the trailer.
//
// A stage that ends the run sets run.road as the surface drivers do:
// kRoadStop after a user stop (the final sections and trailer follow, the
// later stages are skipped), kRoadError after a reported failure (straight
// to the cleanup), kRoadEnd when the stage ended in an orderly way.
#pragma once

#include "invert/driverrun.h"

// ---- the stage -------------------------------------------------------------------------------
// The iterations of the resistivity stage, from the first linearisation of
// sipstart to its end. What the stage keeps for the end of the run:
// run.iter (iterations begun), run.rmslog, a.model, a.calc and a.resid of
// the final model, the times and misfits of each iteration (1-based in
// a.itertime and iterrms), run.questionasked, and run.set.jactype (the
// Jacobian mode used, for the trailer).
void sipresstage(DriverRun& run);

// The modelling of a deconsip model: surface data through modelblocks,
// cylinder data through cylmodelblocks with the values (and a requested
// Jacobian) in the data's own scale, datfac times the modelled value.
// jacreq in: 1 asks for the Jacobian into jacpath (nullptr: the
// JacobianFile); out: 0 when no Jacobian was written. Result of the
// modelling: 0, 113 stopped, another value a failure.
int sipmodel(DriverRun& run, const float* model, int& jacreq, float* calc, const char* jacpath = nullptr);

// The misfit of calc in the stage: cylinder data by the run's invvariable
// against the scaled measured values with dataconstr; surface data as ln of
// the apparent resistivities with, in iteration 1, the mean-absolute flag of
// the set-up and later dataconstr. Fills resid (mdata) and percent.
float sipmisfit(const DriverRun& run, const float* calc, float* resid, float* percent);

// The measured values the stage fits: the scaled copy (cylinder data) or the
// data set's own.
const float* sipobserved(const DriverRun& run);

// True when the data set carries IP or spectral-IP values.
bool siphasip(const DriverRun& run);

// ---- the end of the run ---------------------------------------------------------------------
// The stages of a run after its set-up: the resistivity stage, then the IP
// stage and the spectral-IP stage of sipstages when the data call for them,
// then the final sections (not after an error).
void sipstagesequence(DriverRun& run);

// The final sections: dataconstr as at entry, the final redraw after a
// question at the end of the last iteration, the block sensitivities of the
// final model for the main frame and the trailer. A trailer that could not
// be written whole puts the run on the error road, so that its completion
// notice says so.
void sipfinalsections(DriverRun& run);

// The final redraw of the stage that ran last after the resistivity stage,
// into the cleared main window: after the spectral-IP stage a line's
// Cole-Cole sections (with the counter's iteration block appended when the
// results file lacks it) or a cylinder's chargeability section of the IP
// stage, under the counter and the spectral-IP misfit; else, after IP
// iterations, the IP stage's sections under its last iteration and misfit.
// False when neither stage has sections to show.
bool sipstagesections(DriverRun& run);
