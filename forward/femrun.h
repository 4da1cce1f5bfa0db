// Inside one finite-element modelling call: its working state and steps, the
// wavenumber loop (calresfem2d.cpp) and the Jacobian side that runs at four
// points of it (femjacside.cpp): the storage plan, the preparation of its
// buffers, the handling of each wavenumber's source potentials and the final
// conversion into the JacobianFile.
#pragma once

#include <cstdint>
#include <string>

#include "forward/calresisfem.h"
#include "platform/memory.h"

// What the Jacobian side keeps for one modelling call.
struct FemJacState {
  int mode = 0;               // storage mode 0..3 ("fem %d")
  int64_t avail = 0;          // bytes the plan found available
  int64_t bufbytes = 0;       // modes 2 and 3: memory for the Jacobian routine's chunk
  bool diskbound = false;     // the potentials of all sources could not be kept
  plat::WorkBuffer<float> jacarr;  // mode 0: mdata x nblocks, parameter-major
  plat::WorkBuffer<float> store;   // the potentials of all sources, electrode after electrode,
                                   // and the element coefficients while a wavenumber is assembled
};

class FemRun {
 public:
  FemRun(FwdCall& c, int sepmax, const char* coefpath, const float* xnode, int nw);
  int run();

  // ---- the call and its sizes ----
  FwdCall& c;
  int sepmax;
  const char* coefpath;  // element coefficients of the running wavenumber
  const float* x;        // size nx: x of every node column
  int nw;
  int iss, nx, nz;
  int64_t nn = 0;        // nodes, nx nz
  int npairs = 0;
  bool jac = false;      // the Jacobian is (still) asked for
  std::string zname, yname, xnodepath;

  // ---- work memory (size, index base) ----
  plat::WorkBuffer<int> elecnode;    // iss, 0-based by electrode: node number (1-based)
  plat::WorkBuffer<int> elecat;      // iss: node number - 1 (offset in a potential vector)
  plat::WorkBuffer<int> elecbatch;   // iss: the offset in an interleaved batch of kBandBatch vectors
  plat::WorkBuffer<int> used;        // iss: 1 = a datum uses the electrode
  plat::WorkBuffer<int> pairoffset;  // iss + 1, 1-based by left electrode
  plat::WorkBuffer<double> k;        // nw
  plat::WorkBuffer<float> dk, w;     // nw: differences and trapezoid weights
  plat::WorkBuffer<float> table;     // npairs x nw, one column per wavenumber
  plat::WorkBuffer<float> xall;      // nn: x of every node, node order
  plat::WorkBuffer<float> rhs;       // nn: a source, then its solution
  plat::WorkBuffer<float> band;      // nn (nz + 1): the system matrix, then its factor
  plat::WorkBuffer<float> batch;     // nn kBandBatch: sources solved together, interleaved
  plat::WorkBuffer<double> dwork;    // nn kBandBatch: work of the double-precision solves
  plat::WorkBuffer<float> remtable;  // nw x nrem, one row of nrem values per wavenumber

  // ---- remote electrodes ----
  int remnodes[6] = {0};    // [count C2, its nodes, count P2, its nodes]
  float remweights[4] = {0};
  int nc2 = 0, np2 = 0;     // nodes of C2 and P2 (0 when not placed)
  int nrem = 0;             // remote values per wavenumber

  float x0 = 0, z0 = 0;     // reference point of the boundary condition
  float percent = 0;

  FemJacState js;

  // ---- steps of the modelling (calresfem2d.cpp) ----
  int prepare();
  bool solvestorage();
  int geometry();
  int wavenumber(int j);
  void solve(int j, int s, int e);
  int sources(int j);
  void remotesources(int j);
  int potentials();
  int end(int code);

  // ---- the Jacobian side (femjacside.cpp) ----
  void jacplan();
  int jacprepare();
  float* jaccoefbuffer();
  int jacbegin(int j);
  int jackeep(int i, const float* v);
  void jacclose();
  int jacstep(int j);
  int jacfinish(int code);
  int recommit();
  int convertblocks();
  int convertdatums();
  float convertvalue(float v, int d, int b) const;
};
