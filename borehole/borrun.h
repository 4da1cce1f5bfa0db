// Inside one cross-borehole modelling call: its working state and steps, the
// wavenumber loop, one wavenumber or several side by side on the worker team
// (borwaves.cpp), and the Jacobian side (calresisbor.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "borehole/calresisbor.h"
#include "platform/memory.h"
#include "platform/workers.h"

// The solve buffers of one wavenumber and how it failed.
struct BorWave {
  plat::WorkBuffer<float> band;     // nn (nrow + 1): the system matrix, then its factor
  plat::WorkBuffer<float> v;        // nn: a source, then its potentials
  plat::WorkBuffer<double> work;    // nn: work of the double-precision solves
  int failed = 0;                   // the factorisation's code when it failed
  int runaway = 0;                  // the source (1-based) whose potentials ran away
  bool allocate(size_t nn, int nrow);
  void release();
};

// Bytes of one wavenumber's solve buffers.
int64_t borwavebytes(int64_t nn, int nrow);

class BorRun {
 public:
  explicit BorRun(BoreholeForward& call);
  ~BorRun();
  BorRun(const BorRun&) = delete;
  BorRun& operator=(const BorRun&) = delete;
  int run();

  BoreholeForward& c;
  int ne, nk, ncol, nrow;
  size_t nn;
  int64_t npairs;
  bool jacobian = false;  // the Jacobian is (still) computed
  int mode = 0;           // its storage mode
  int64_t bufbytes = 0;   // modes 2 and 3: memory for bandsolvebor's datum rows
  std::string zname;      // the accumulation file
  std::string yname;      // mode 3: the potentials file
  std::FILE* yfile = nullptr;  // mode 3: the potentials file while the sources are solved
  int capacity = 0;       // mode 3: potential vectors the store holds (16 or 4)
  int stored = 0;         // mode 3: vectors in the store not yet in the file
  float x0 = 0;           // reference point of the boundary condition

  plat::WorkBuffer<int> used;          // ne: 1 = a datum uses the electrode
  plat::WorkBuffer<float> k, dk, wt;   // nk: wavenumbers, steps and weights
  plat::WorkBuffer<float> xcol;        // ncol: x of every node column
  plat::WorkBuffer<float> table;       // npairs nk: pair potentials, a column per wavenumber
  plat::WorkBuffer<float> jac;         // mode 0: the raw Jacobian, block-major
  plat::WorkBuffer<float> potentials;  // ne nn: node potentials of every source (mode 3: in the
                                       // Jacobian step only)
  plat::WorkBuffer<float> store;       // mode 3: capacity vectors on their way to the "Y" file
  BorWave first;                       // the buffers of the first place of a round

  // ---- wavenumbers side by side (without the Jacobian) ----
  std::unique_ptr<plat::WorkerTeam> team;
  std::vector<BorWave> waves;  // index p - 1: the buffers of place p >= 1 of a round

  // ---- steps ----
  int prepare();
  void plan();
  bool keepstore(int vectors);
  int keep(int e, const float* x);
  int closeyfile();
  int readback();
  int wavenumber(int i);
  int wave(int i, BorWave& b, bool caller);
  int report(const BorWave& b);
  int wavesatonce();
  int severalatonce();
  int jacstep(int i);
  int spacepotentials();
  int finish();
  void progress(int i, const char* tail);
  bool foreground() const;
};
