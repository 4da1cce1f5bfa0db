// The solves of the spectral-IP, reference-model and cylinder inversion:
// lsqsolve's matrix form with a logarithmic barrier that keeps a variable of
// every parameter between 0 and an upper bound.
#pragma once

#include "lsq/lsqsolve.h"

// The barrier of one solve. It is defined only while every barrier variable
// lies strictly between 0 and the bound; the caller keeps them there.
struct LsqBarrier {
  int on = 0;          // 1 adds the barrier
  float weight = 0;    // beta, the barrier weight
  float bound = 0;     // upper bound of the barrier variable (umax of lsqcholbar)
  float offset = 0;    // lsqcholbar: the model roughness acts on m - offset
};

// lsqsolve's matrix form (the conjugate-gradient form does not exist here),
// with the barrier on x = ln m (or m under the linear switch): every diagonal
// gains beta (1 / x^2 + 1 / (bound - x)^2) after its damping, and the
// right-hand side beta (1 / x - 1 / (bound - x)) after the model roughness.
// Raises the process priority while it runs. Results 0, 1, 2 or 113 as
// lsqsolve; dx is written only on 0.
int lsqcholsip(const LsqSystem& s, const LsqBarrier& barrier);

// The same for the bounded IP stage: the barrier variable is the model value
// itself (between 0 and bound = umax), the model roughness acts on m - offset,
// and there is neither a range limit (s.limitres and s.linear are not read)
// nor the 0.025 term of combined type 2. With the barrier on and the trace
// log on, traces umax and every parameter's m, 1 / m and 1 / (umax - m).
int lsqcholbar(const LsqSystem& s, const LsqBarrier& barrier);
