// Time-lapse inversion of kalvrn7: the later series of a time-lapse data set,
// inverted one step per series inside every iteration of the first data set
// (simultaneous) or in a stage of their own after it (sequential).
//
// Series are numbered k = 0 (the first data set, which the ordinary
// iteration inverts) to T - 1. A series step runs the resistivity iteration
// step (iterstep.cpp) on the series' own arrays: its state is put into the
// run's arrays for the step (model, calculated values, residuals, right-hand
// side, range-limit references, robust data weights, misfits, damping) and
// taken out again afterwards, and run.series tells the step which observed
// values, files and solve belong to the series. Each series keeps its
// Jacobian and normal equations in its own pair of work files, so that only
// one series' Jacobian is in memory at a time.
//
// Sections: 1 the state, 2 the simultaneous block and the sequential stage,
// 3 the pieces of a series step.
#pragma once

#include <string>

#include "invert/driverrun.h"
#include "platform/memory.h"

// ---- 1. the state ---------------------------------------------------------------------------
// What a series step needs to know besides the run's arrays.
struct SeriesStep {
  int k = 0;                          // the series, 1 .. T - 1
  const float* observed = nullptr;    // mdata: its observed values
  std::string jacfile, hessfile;      // its Jacobian and normal-equation files
  int dataswitch = 0;                 // data-constraint switch of the step
  int timetype = 0;                   // time-constraint type handed to the solve: 0 none, 1 damped,
                                      // 2 smoothness, 3 smoothness under the robust time filter
  bool timesolve = false;             // solve with the time constraint (timeconstr above 0)
  float timeweight = 0;               // weight of the time constraint relative to the damping
  const float* timefilter = nullptr;  // time-constraint filter values (FlatFilter positions)
  const float* reference = nullptr;   // n: the model the series is tied to
  int missing = 0;                    // readings the file left out of the series (a value of 0): they take
                                      // no part in its misfit, right-hand side or normal equations
};

struct TimeLapseState {
  int ntime = 1;          // T, data sets of the series
  int timemethod = 0;     // 0 simultaneous, 1 sequential
  int timeconstr = 2;     // 0 none, 1 damped least-squares, 2 smoothness, 3 robust
  float timeweight = 5;   // weight of the time constraint relative to the damping factor
  int timeref = 0;        // reference model: 0 the first data set's, 1 the preceding series'
  std::string backup;     // the JacobianFile with "qq" at its end: copy of the new-Jacobian work file
                          // while the series use it
  int started = 0;        // 1 once the arrays below are committed and the series have started
  float damping = 0;      // damping factor of the current series step
  int seqiter = 0;        // iteration of the sequential stage (0 before it)

  // Per-series arrays, series-major (series k at k x the length of one); series 0 is
  // copied from the first data set's arrays when the results file is written.
  plat::WorkBuffer<float> model;     // T x n: model resistivities, ohm.m
  plat::WorkBuffer<float> calc;      // T x m: calculated apparent resistivities
  plat::WorkBuffer<float> resid;     // T x m: residuals
  plat::WorkBuffer<float> rmslater;  // T - 1: misfit of series 1 .. T - 1 for the results file
                                     // (the misfit by series is run.a.seriesrms)
  plat::WorkBuffer<float> timelog;   // n: ln(model_k / model_0), the values of the robust time filter
  plat::WorkBuffer<int> timerow;     // n + 1: row starts of the robust time filter's own build
  plat::WorkBuffer<int> timecol;     // 6 n: its columns
  plat::WorkBuffer<float> timeval;   // 6 n: its values
};

// The state of a run's series from the run (kalvrn7 with T above 1); the
// run points to it from then on. Nothing for a single data set.
void timelapsebegin(DriverRun& run, TimeLapseState& tl);

// ---- 2. the simultaneous block and the sequential stage -----------------------------------------
// The simultaneous block of an iteration of the first data set (after its
// step, display and stop check): one step of every later series. kOk to go
// on with the iteration's results block; 1 when the run ends (run.road).
// Nothing to do (kOk) for a single data set or a sequential run.
int simultaneousblock(DriverRun& run);
// The sequential stage after the first data set's iterations ended
// normally: five iterations over the later series (more when asked), each
// written as a "SEQUENTIAL TIME SERIES INVERSION" section. kOk when done or
// nothing to do; 1 when the run ends (run.road).
int sequentialstage(DriverRun& run);
// The series' part of an iteration block of the results file: fills the
// time-series fields of the call (every series in a simultaneous run).
struct PrintResCall;
void timelapseblock(DriverRun& run, PrintResCall& p);

// ---- 3. the pieces of a series step ---------------------------------------------------------------
// One step of series k in iteration iter (of the first data set, or of the
// sequential stage). kOk, or 1 with run.road set.
int seriesstep(DriverRun& run, int k, int iter, bool sequential);
// The Jacobian of the model the first data set has now, modelled into every
// later series' Jacobian file: the series start from that model.
int seedseriesjacobians(DriverRun& run);
// The normal equations of the series whose step runs (run.series), at the
// run's storage level, with its right-hand side from its residuals. kOk, or 1
// with run.road set: kRoadError when the run aborts without the trailer.
int seriesnormeq(DriverRun& run);
// Series k's sections on the cleared main window, titled with the data
// set's title and " - Time lapse data set <k + 1>".
void drawseriessections(DriverRun& run, int k);
