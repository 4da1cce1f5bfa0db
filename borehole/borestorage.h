// The storage level of the cross-borehole inversion: what of the Jacobian
// and the normal equations the run keeps in memory, from the memory budget.
#pragma once

#include <cstdint>

#include "invert/startmodel.h"

struct BoreStoragePlan {
  int level = 0;            // 1, 2, 3 or 5; 0 when the data set cannot be processed at all
  bool keepmatrix = false;  // level 2: the normal-equation matrix stays in memory between steps
};

// The budget less 524,288 bytes (b) against, for m data and n blocks with
// P = n (n + 1) / 2 + 1: everything in memory A = 8 P + 64 m + 4 m n + 4 m,
// the Jacobian in memory J = 64 m + 4 m n + 4 m, the normal equations only
// N = 8 P + 68 m (64-bit throughout). Level 1 only when the first modelling
// gave no Jacobian (jacflag 0) and A < b (A + 4 m n < b with robust data,
// dataconstr above 0): the matrix and the Jacobian are committed, and level
// 2 when only the Jacobian can be had. Otherwise level 2 when J < b and the
// Jacobian is committed, the matrix kept when everything fits; else level 3,
// or 5 when N > b. Level 0 when even 68 m + 4 P exceeds b. Incomplete solves
// (above 1) form no normal equations and stay at level 3 or below.
BoreStoragePlan borestorageplan(int64_t budget, int64_t m, int64_t n, int jacflag, int dataconstr,
                                int incompletesolve, const StorageCommits& commits);
