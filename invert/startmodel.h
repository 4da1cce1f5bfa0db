// The stage between a driver's set-up and its first iteration: the largest
// electrode separation, the homogeneous starting model and its misfit, the
// fixed regions, and the storage level of the least-squares solution.
//
// Sections: 1 the storage level, 2 the starting model.
//
// Each step works on the run state (invert/driverrun.h); a step with a result
// gives kOk when done and 1 when the run ends there (the cause reported and
// run.road set).
#pragma once

#include <cstdint>
#include <functional>

#include "invert/driverrun.h"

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

// The homogeneous starting resistivity (run.sumrt) and its misfit
// (run.rmslog) against the first series, with the calculated values in
// run.a.calc. Every model block starts at sumrt (run.a.model).
void homogeneousstart(DriverRun& run);

// Blocks of the fixed regions: the starting value of a block partly inside a
// region becomes the area-weighted geometric mean of the region's and its own
// value, its damping weight (run.a.blockweight) the area-weighted region
// weight with 1.0 for the rest of the block.
void applyfixedregions(DriverRun& run);

// The time-lapse constraint weight of each block (run.a.tlblockweight) from
// the regions of the call.
void applytimeweights(DriverRun& run);
