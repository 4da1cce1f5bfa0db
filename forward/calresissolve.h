// The unit-source solves of one wavenumber of the finite-difference modelling:
// every electrode the data use, solved with the factor of that wavenumber,
// several sources per pass, handed on electrode by electrode in order.
#pragma once

#include <functional>

// The factor of one wavenumber (arrays as in forward/sparsesolve.h, 1-based).
struct FdFactorView {
  int neqns = 0;
  const int* perm = nullptr;
  const int* invp = nullptr;
  const int* xlnz = nullptr;
  const int* xnzsub = nullptr;
  const int* nzsub = nullptr;
  const double* lnz = nullptr;  // double-precision factor
  const double* diag = nullptr;
};

// Work space of the solves, allocated by the caller:
//   rhsb   size (neqns + 1) x kSolveBatch floats: the batch right-hand sides
//   workb  size (neqns + 1) x kSolveBatch doubles: their float64 copies
//   rhs1   size neqns + 1 floats, work1 size neqns + 1 doubles: electrode 1
//          under the hand-written kernels (only with keepfields and useasm)
//   field  size neqns floats: one field in mesh numbering (only with keepfields)
//   elecat size iss ints: the offsets handed to the sink
struct FdSourceWork {
  float* rhsb = nullptr;
  double* workb = nullptr;
  float* rhs1 = nullptr;
  double* work1 = nullptr;
  float* field = nullptr;
  int* elecat = nullptr;
};

// Receives the potentials of source electrode j (1-based): electrode i's
// potential at field[elecat[i - 1]]. With keepfields, field is the whole field
// in mesh numbering (node q at q - 1) and may be changed by the sink. A
// non-zero result stops the solves and is returned.
using FdSourceSink = std::function<int(int j, float* field, const int* elecat)>;

// Solves a unit source at every electrode j that used[j - 1] marks (electrode
// 1 only with keepfields) and hands electrodes 1..iss to the sink in order;
// an electrode that is not solved gets the filler 0.001 x (nw - kindex + 1)
// everywhere. Wavenumber indices 1 to 5 solve in single precision (the
// double factor's values rounded to float as they enter), higher ones in
// double. On thin conductive water the single-precision solves stay within
// 3e-4 of double ones, a hundredth of the mesh's own error; only the factor
// needs double precision. Forward substitutions start at the source's position; the
// back substitution runs down to position 1 with keepfields, else down to the
// electrode's first solve position (firstpos, size iss, 0-based by electrode).
// With useasm, electrode 1 uses the hand-written kernels.
//   elecnode size iss, 0-based by electrode: mesh node of the electrode
// Returns 0 or the sink's first non-zero result.
int fdsolvesources(const FdFactorView& f, int iss, const int* elecnode, const int* firstpos, const int* used,
                   int kindex, int nw, bool keepfields, bool useasm, FdSourceWork& w, const FdSourceSink& sink);
