// Forming the normal equations at a storage level, apart from any driver's
// run state: the first forming after the first Jacobian and the forming
// anew between iterations. The surface drivers (through firstnormeq and
// recalculatenormeq) and the cross-borehole driver hand the same steps only
// what they use.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/memory.h"
#include "platform/types.h"

// Results of the steps beside kOk and kStopped (113, stopped inside a
// forming routine): failures that the step reported (or its routine did),
// and what the caller reports in its own way.
enum NormEqResult : int {
  kNormEqFailed = 1,      // reported; the run ends
  kNormEqNoMemory = 3,    // the matrix memory cannot be had (not reported)
  kNormEqStopAsked = 4,   // a stop request noticed between forming and reading back (not reported)
  kNormEqUnreadable = 5,  // the JacobianFile could not be read into memory (reported by loadjacob;
                          // its code in NormEqJob::loadcode)
};

// The status lines of a forming; nullptr shows none.
struct NormEqTexts {
  const char* start = nullptr;     // before any level
  const char* inmemory = nullptr;  // level 1
  const char* streamed = nullptr;  // level 2 without room for the matrix: streamed to the HessianFile
  const char* disk = nullptr;      // levels 3 and 4
  const char* lower = nullptr;     // level 5
  const char* loadfailed = nullptr;  // the matrix could not be read back (levels 2 and 3)
};

struct NormEqJob {
  int lsqmethod = 0;        // storage level; the forming between iterations lowers 1 to 2 (no
                            // room for the matrix) and raises 2 and 3 to 4 (none to read it back)
  int jacinmemory = 0;      // level 2: the matrix fits beside the Jacobian (formed in a temporary)
  int mdata = 0, nblocks = 0;
  int incomplete_solve = 0; // above 1: no normal equations, only the right-hand side
  const char* jacfile = "";
  const char* hessfile = "";
  float* weights = nullptr; // robust data weights (mdata) that calrhs fills; nullptr without them
  int weighted = 0;
  float* present = nullptr; // mdata: 1 for a datum of the normal equations, 0 for one they leave
                            // out (a missing reading); nullptr: every datum takes part
  plat::WorkBuffer<float>* jacobian = nullptr;  // the Jacobian in memory (levels 1 and 2)
  plat::WorkBuffer<double>* normeq = nullptr;   // the packed matrix in memory
  std::function<void(int64_t)> counted;         // bytes taken (+) or given back (-); empty: not counted
  plat::Window owner = nullptr;                 // of the failure boxes
  NormEqTexts texts;
  // Where the first forming's failure texts go; empty: a box (caption
  // "Error Message").
  std::function<void(const char*)> failure;
  bool quietdisk4 = false;  // a failed forming at level 4 shows no box (kalvrn8)
  bool traced = false;      // the trace lines of kalvrn7
  // The right-hand side formed between iterations.
  float cutoff = 0;
  const float* resid = nullptr;  // mdata
  double* rhs = nullptr;         // nblocks
  int64_t freebytes = 0;
  int loadcode = 0;  // out: loadjacob's code when the step gave kNormEqUnreadable
};

// The weights of normal equations that leave out the data whose entry of
// present (mdata, 1 or 0) is 0: weights (the robust weights, when weighted
// is 1) with those entries set to 0, else present itself, weighted becoming
// 1. Without present, weights as they are.
float* leaveoutweights(float* present, int mdata, float* weights, int& weighted);

// The first normal equations from the first Jacobian (in memory at levels
// 1 and 2, else in the JacobianFile), the matrix read back into memory at
// levels 2 and 3, leaving out the data the job's present leaves out (the
// caller formed the right-hand side). kOk also when the solve forms none
// (incomplete_solve above 1); kStopped; kNormEqFailed after its box ("Error
// in saving normal equations matrix" at level 1, "Error in calculating
// normal equations"), or without one when reading back failed (loadhess
// reported it); kNormEqNoMemory; kNormEqStopAsked.
int formfirstnormeq(NormEqJob& j);

// Between iterations: the matrix memory of level 1 again (else level 2),
// the Jacobian read into memory at levels 1 and 2 (streamed from the file
// when that memory cannot be had), the right-hand side with the job's
// cutoff and residuals, and, unless incomplete_solve is above 1, the normal
// equations at the level, without the data the job's present leaves out.
// The Jacobian memory is given back. kOk, kStopped, kNormEqUnreadable, or
// the failing routine's code.
int formnextnormeq(NormEqJob& j);
// After formnextnormeq: "Loading Hessian matrix" and the matrix read back
// into memory at levels 2 and 3 (level 4 when that memory cannot be had).
// kOk or loadhess's code.
int loadnextnormeq(NormEqJob& j);
