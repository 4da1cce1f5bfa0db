// The stage between a driver's set-up and its first iteration: the largest
// electrode separation, the homogeneous starting model and its misfit, the
// fixed regions, the storage level of the least-squares solution, the
// flatness filter, the first Jacobian with its right-hand side, and the
// first normal equations. startstage (invert/stages.h) runs them in order.
//
// Sections: 1 the storage level, 2 the starting model, 3 the display before
// the inversion, 4 the first Jacobian, 5 the filter and the first normal
// equations.
//
// Each step works on the run state (invert/driverrun.h); a step with a result
// gives kOk when done and 1 when the run ends there (the cause reported and
// run.road set).
#pragma once

#include <cstdint>
#include <functional>

#include "invert/driverrun.h"

struct SectionSet;  // draw/draw.h
struct NormEqJob;   // invert/normeqjob.h

// ---- 1. the storage level ---------------------------------------------------------------
// Byte sizes that decide the storage level, for m data, n blocks and a
// support-file table of the given number of floats. All 64-bit: a line of a
// few thousand data and blocks already passes 32 bits.
struct StorageSizes {
  int64_t P;  // elements of the packed normal equations, n (n + 1) / 2 + 1
  int64_t J;  // the Jacobian, 4 m n
  int64_t S;  // per-datum work, 64 m
  int64_t G;  // the support-file tables, 4 x table size
  int64_t A;  // everything in memory: 8 P + S + J + G
  int64_t B;  // the normal equations in memory: 8 P + S + G
  int64_t C;  // the Jacobian in memory: S + J + G
};
StorageSizes storagesizes(int64_t m, int64_t n, int64_t tablesize);

// The commits that the choice tries, in the order it needs them; each
// returns false when the memory cannot be had.
struct StorageCommits {
  std::function<bool()> normeq;      // the in-memory normal equations (8 P bytes)
  std::function<bool()> jacobian;    // the in-memory Jacobian (J + 4 bytes)
  std::function<void()> dropnormeq;  // releases the normal equations again
};

struct StorageChoice {
  int level = 0;        // 1 .. 5
  int jacinmemory = 0;  // the Jacobian stays in memory while the normal equations are formed
};

// Level 1 keeps both the Jacobian and the normal equations (these only
// with incomplete solves below 2); when only the Jacobian can be had the
// choice is level 2. False when not even the Jacobian could be committed
// (the caller goes on with its level-2 rules).
bool commitallinmemory(int incompletesolve, const StorageCommits& commits, StorageChoice& out);

// The storage level for free memory F (bytes) under the rules of the driver
// kind. jacmode 0 (quasi-Newton from the start) is the only case that allows
// level 1; dataconstr above 0 (robust data constraint) asks kalvrn7 for
// J + A before it keeps everything in memory; incomplete solves (2 or more)
// form no normal equations.
StorageChoice choosestorage(DriverKind kind, int64_t freebytes, const StorageSizes& s, int jacmode, int dataconstr,
                            int incompletesolve, const StorageCommits& commits);

// The storage level of the run (run.lsqmethod, run.jacinmemory), with the
// in-memory Jacobian and normal equations committed as it allows. The free
// memory is the driver's 64-bit budget (drivermemfree), so that counted use
// above the limit gives no memory rather than a wrapped huge amount. A
// time-lapse set that would need the out-of-core levels 4 or 5 ends here
// with its message (kalvrn7).
int lsqmethod(DriverRun& run, int64_t tablesize);

// ---- 2. the starting model -------------------------------------------------------------
// The largest electrode separation of a datum in unit spacings (run.sepmax),
// at most iss - 1; the general array keeps the value of the call.
void findsepmax(DriverRun& run);
int computesepmax(const SurveyData& s);

// The starting value of water-layer and resistance data (0 when the data
// set has neither): resistances (kalvrn7 with invvariable 1) take the
// geometric mean of their apparent resistivities under the factors of
// calgeofac, which also fill run.a.resfactor, readings of 0 left out (a
// time-lapse set's missing readings, a single set's values); water-layer
// data the geometric mean of the data converted by the water layer's
// factors, or of the data themselves, which are then divided by those
// factors for good (the run's water flag becomes 1). kalvrn7 with the
// water bottom given per electrode (waterbottom 1) takes the geometric mean
// of the data as they are. The means of the data leave out a time-lapse
// run's missing readings.
float waterstart(DriverRun& run);

// The homogeneous starting resistivity (run.sumrt) and its misfit
// (run.rmslog) against the first series, with the calculated values in
// run.a.calc; the missing readings of a time-lapse run take part in neither
// the mean nor the misfit. water is the value of waterstart: resistance data start at it,
// water-layer data take it in place of the data's own mean (inverting
// apparent resistivities, only after the misfit). Every model block starts
// at sumrt (run.a.model).
void homogeneousstart(DriverRun& run, float water = 0.0f);
// Geometric mean of |v| over count values (1 when there are none).
float geometricmean(const float* v, int count);

// Blocks of the fixed regions: the starting value of a block partly inside a
// region becomes the area-weighted geometric mean of the region's and its own
// value, its damping weight (run.a.blockweight) the area-weighted region
// weight with 1.0 for the rest of the block. The surface drivers mix all
// regions at once; deconsip takes them one after another.
void applyfixedregions(DriverRun& run);
// The same rule for blocks given by their four corners (cornerx, cornerz: 4
// per block, unit spacings, any order round the block) on model (nblocks
// values) and, unless nullptr, blockweight; oneafteranother: each region on
// the values the one before left.
void mixfixedregions(const SurveyData& s, int nblocks, const float* cornerx, const float* cornerz, float* model,
                     float* blockweight, bool oneafteranother = false);

// The time-lapse constraint weight of each block (run.a.tlblockweight) from
// the regions of the call.
void applytimeweights(DriverRun& run);

// ---- 3. the display before the inversion -------------------------------------------------
// Plotting x and pseudodepth of every datum (run.a.plotpos, copied to the
// call's plotpos) and of every block (run.a.blockpos), the depth range of the
// sections and their depth scale. 1 when the arrays cannot be had.
int plotpositions(DriverRun& run);
// The measured pseudosection when sections are shown, else the line
// "Inverting data set <title>..." on the main window; behind another window
// the status line "Inverting data set <title>.".
void initialdisplay(DriverRun& run);

// ---- 4. the first Jacobian ---------------------------------------------------------------
// The run ends on a stop request: "Inversion terminated by user!", the stop
// road, 1. kOk when the user did not ask to stop.
int stopcheck(DriverRun& run);

// Size in floats of the support-file tables that the half-space Jacobian
// needs (its counting call), or 2 m when the support files are not used.
// kalvrn7 ends the run (1) when the data do not fit the support files; when
// the file cannot be used run.nosupport is set and the run goes on.
int supporttable(DriverRun& run, int64_t& tablesize);

// Length of the longest array of the data in unit spacings (1 for the
// general array).
int computemaxlen(const SurveyData& s);
// True when the first Jacobian can come from the support files: a
// logarithmic inversion of a plain surface line whose layers and array
// lengths the files cover.
bool usessupportfiles(const DriverRun& run);

// The misfit form of calrms in the run: the inversion variable of its
// copies, or for deconsip's surface data always the logarithm.
int misfitform(const DriverRun& run);

// The robust-data switch of the first right-hand side and normal equations:
// dataconstr, or for deconsip its L1 flag (set only for data not fitted as
// ln rho_a), so that its first linearisation weights the data as its first
// misfit measures them.
int firstrobust(const DriverRun& run);

// calrhs of the first series (run.a.rhs) with the residuals of the present
// calculated values (run.a.calc) against observed and firstrobust's switch:
// the Jacobian from memory (levels 1 and 2) or streamed from the
// JacobianFile. The result of calrhs.
int firstrhs(DriverRun& run, const float* observed);

// The first Jacobian, from the support files or by forward modelling, and the
// first right-hand side (run.a.rhs). kOk with rhsresult the result of calrhs
// (0 when formed) for the caller to report; 1 when the run ended here.
int firstjacobian(DriverRun& run, int& rhsresult);

// ---- 5. the filter and the first normal equations -------------------------------------------
// The flatness filter of the starting model (run.a.filterval, filterrow,
// filtercol; run.filtercap), for a time-lapse set with a copy of its values
// in run.a.filterval2. 1 when the build failed (it reports itself).
int flatnessfilter(DriverRun& run);

// A sensitivity-only run: the block sensitivities of the starting model into
// the call's blocksens and avgsens, senscomputed 1 when they were saved.
void sensitivityonly(DriverRun& run);

// The first Jacobian copied to every later series of a time-lapse set that
// has no time constraint.
void copyseriesjacobians(DriverRun& run);

// The data part and header of the results file for iteration 0 (printres
// for kalvrn7, printresip otherwise). Not 0 when it could not be written
// (the run ends without trailer).
int writedatapart(DriverRun& run);

// The report of a right-hand side that could not be formed; the run ends.
int rhsfailed(DriverRun& run);

// The forming job of the run's normal equations (invert/normeqjob.h): its
// storage level, sizes, work files, in-memory arrays with their counting
// and owner; the weights, texts and right-hand side are the caller's.
NormEqJob normeqjob(DriverRun& run);

// The first normal equations by storage level. 0 when formed (or when the
// solve forms none); 113 when the user stopped their forming; another
// non-zero value when the run ended here after its message.
int firstnormeq(DriverRun& run);
