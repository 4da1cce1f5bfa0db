// The pieces of the resistivity iteration step that its files share: the
// misfit with the switches of the iteration, the forward modelling with its
// failure roads, the model update, and the line search.
//
// A piece with a result gives kOk to go on and 1 when the step ends there
// (run.road then says how: kRoadEnd, kRoadStop, kRoadError or kRoadCheck).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "invert/driverrun.h"

// Damping factor and step length ratio of the golden section.
constexpr float kGoldenRatio = 0.381966f;
// Most iterations of one run, whatever niter says.
constexpr int kMaxIterations = 30;

// The data-constraint switch of the iteration: in iteration 1 the driver's
// mean-absolute flag of the set-up, later the setting dataconstr.
int stepdataswitch(const DriverRun& run);
// What the step works against: the first data set's observed values and
// work files, or those of the series whose step runs (run.series).
const float* stepobserved(const DriverRun& run);
const std::string& stepjacfile(const DriverRun& run);
const std::string& stephessfile(const DriverRun& run);
// calrms of calc against the observed values with the run's data weights,
// invvariable and the iteration's data switch; fills resid (mdata) and
// percent, returns the misfit. The missing readings of the step's series are
// left out: their residuals are 0 and they do not count in the misfit.
float stepmisfit(const DriverRun& run, const float* calc, float* resid, float* percent);

// ---- missing readings of a time-lapse set ------------------------------------------------------
// In a run of two or more series a reading of 0 is a missing measurement, in
// every series, the first data set's included: it takes no part in the
// series' start, misfit, right-hand side, normal equations or line search.
// In a single data set a 0 is a value like any other.
//
// False for reading i of series k (0 the first data set) that the data file
// left out; true for every other reading.
bool readingpresent(const DriverRun& run, int k, int i);
// Readings of series k that the data file left out.
int missingreadings(const DriverRun& run, int k);
// The series whose step runs: run.series->k, 0 for the first data set.
int stepseries(const DriverRun& run);
// readingpresent of the step's series.
bool steppresent(const DriverRun& run, int i);
// 1 at the readings of the step's series that are present, 0 at the missing
// ones (mdata); empty when none is missing.
std::vector<float> steppresence(const DriverRun& run);
// calrms over the readings of the step's series that are present (the
// others keep a residual of 0, so that they add nothing to a right-hand
// side), with weights (read by forms 1 and 2, may be nullptr: 1), form and
// norm as calrms takes them.
float presentmisfit(const DriverRun& run, const float* weights, int form, int norm, const float* observed,
                    const float* calc, float* resid, float* percent);
// Forward modelling of model into calc; a result of 113 takes the stop road
// ("Inversion terminated by user!"), any other failure beeps, shows the
// modelling's error message and aborts.
int stepforward(DriverRun& run, const float* model, float* calc);
// model = saved x exp(scale x change), block by block.
void applychange(int n, const float* saved, const float* change, float scale, float* model);
// The references of the step that depend on the model it starts from: the
// FlatFilter rebuilt from the logarithmic model (robustfilter) and the
// range-limit references of the iteration. kOk, or 1 on the error road.
int stepreferences(DriverRun& run, bool robustfilter);
// The step after its start (model and values of the start in a.modelwork
// and a.calcwork): the solve, the clamped update, the optimised-damping
// trial, the shortened step and the line search.
int stepfromstart(DriverRun& run);
// The damping factor of the second trial: fmarq lowered by the golden ratio
// when lower (the misfit fell), else raised by it when percent (calrms's
// percentage) is above 0, else 5 fmarq.
float trialdampingfactor(float fmarq, bool lower, float percent);
// "Inversion terminated by user!" (caption "Message") and the stop road.
int userstop(DriverRun& run);
// That box alone, owned by owner.
void userstopbox(plat::Window owner);
// A user stop asked for (quitflag, or the pump reports Esc or Q).
bool stoprequested();
// The report of a failed least-squares solve (a box, or in batch mode the
// status line or the message dialog by the foreground window); the run
// takes the error road. Returns 1.
int solverfailed(DriverRun& run);
// That report alone, for a call of batchjobs owned by owner.
void solverfailurereport(int batchjobs, plat::Window owner);

// ---- the line search ------------------------------------------------------------------------
// Rows of the Jacobian read at once for the free memory given:
// (freebytes / 4) / mdata - 1, replaced by cap when it exceeds above, and
// never fewer than one. The surface drivers take at most n / 3 rows (above
// and cap n / 3); the cross-borehole driver n / 2 when the count exceeds n.
int64_t linesearchrows(int64_t freebytes, int mdata, int64_t above, int64_t cap);
// t_j = sum over parameters i of J(i, j) change_i from the JacobianFile, whole
// at storage levels 1 and 2, else in blocks of linesearchrows rows. kOk, or 1
// after a file that cannot be opened or read (reported; the run aborts).
int jacobianproduct(DriverRun& run, const float* change, float* t);
// The same pass for any driver: the JacobianFile jacfile of nblocks rows of
// mdata, read whole at storage levels 1 and 2 (when that memory can be had),
// else in blocks of rows (at least one; halved while their memory cannot be
// had). kOk, or what failed (nothing reported but by loadjacob).
struct JacobianPass {
  const char* jacfile = "";
  int lsqmethod = 0;
  int mdata = 0, nblocks = 0;
  int64_t rows = 1;
};
enum JacobianPassResult : int { kPassUnloaded = 1, kPassNoMemory = 2, kPassUnopened = 3, kPassShort = 4 };
int jacobianpass(const JacobianPass& p, const float* change, float* t);

// The step length of least predicted misfit along a change (rmsstep of the
// residuals r0 at step 0, r1 at step 1 and the predicted change t, mdata
// each): bracketed from 0 and 1 by mnbrak, refined by brent to 0.01. The
// length goes to step, its predicted misfit is the result.
float linesearchminimum(int mdata, const float* r0, const float* r1, const float* t, float* step);

// What decides whether the line search's best step length s, with its
// predicted misfit p, replaces the step just taken.
struct LineStepCase {
  float s = 1, p = 0;          // best step length and its predicted misfit
  float rmslog = 0, rmspre = 0;
  int iter = 1;
  int linesearch = 0;          // the setting: 0 never, 1 sometimes, 2 always
  int jacmode = 0;
  float lsrmschange = 0;       // percent
  bool jacmodecounts = true;   // kalvrn7: a recalculated Jacobian also asks for the new step
  bool always = false;         // deconsip's cylinder data: the new step is always taken
};
// The step length to apply, limited to 0.75 .. 1.25; 0 when the model stays.
float linestepchoice(const LineStepCase& c);
// Whether the line search runs after the step (the change of the misfit
// against the convergence limit, the setting, the iteration, and jacmode 1
// in the surface drivers or cylinder data in deconsip).
bool linesearchwanted(const DriverRun& run);
// Residuals of calc for the line search: ln(observed / calculated) in the
// logarithmic inversion and always in kalvrn8, else (observed - calculated)
// times the datum's weight.
void lineresiduals(const DriverRun& run, const float* calc, float* r);
// The line search along a.dmodel from a.modelwork (a.calcwork the calculated
// values there), leaving the model, calc, residuals and rmslog of the better
// of the step and its refinement.
int linesearch(DriverRun& run);

// ---- the check of calculated values ---------------------------------------------------------
// The diagnostic file of implausible calculated values: every datum with its
// new, start-of-iteration and observed value, every block with its
// resistivity and a marker where the datum of its number is out of range.
// False when the file cannot be written.
bool writeappresdump(const std::string& path, const DriverRun& run, const float* calc);
