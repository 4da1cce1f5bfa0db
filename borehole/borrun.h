// Inside one cross-borehole modelling call: its working state and steps, the
// wavenumber loop, one wavenumber or several side by side on the worker team
// (borwaves.cpp), and the Jacobian side (borjacside.cpp). The systems are
// factorised by the sparse Cholesky solver in the nested-dissection order of
// the mesh, worked out once per call (forward/femsparse.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "borehole/bandsolvebor.h"
#include "borehole/calresisbor.h"
#include "forward/femsparse.h"
#include "platform/memory.h"
#include "platform/workers.h"

// The factor and solve buffers of one wavenumber and how it failed.
struct BorWave {
  plat::WorkBuffer<double> lnz, diag;  // the system matrix, then its factor (FemPattern storage)
  plat::WorkBuffer<double> temp;       // work of the factorisation
  plat::WorkBuffer<int> link, start;
  plat::WorkBuffer<float> batch;       // kSolveBatch sources, then their potentials, by position
  plat::WorkBuffer<double> work;       // the same in double for the double-precision solves
  plat::WorkBuffer<float> fields;      // places beyond the first with the Jacobian: ne nn, the node
                                       // potentials of every source (the first place uses the run's)
  BorJacCells cells;                   // with the Jacobian in rounds: the kernels of its wavenumber
  plat::WorkBuffer<float> contrib;     // and its contributions, mdata nblocks, datum-major
  int failed = 0;                      // the factorisation's code when it failed
  int runaway = 0;                     // the source (1-based) whose potentials ran away
  bool allocate(const FemPattern& p);
  void release();
};

// Bytes of one wavenumber's solve buffers (BorWave::allocate) for the
// pattern p, and for a mesh of nn nodes in columns of nrow (its pattern
// worked out here; when that cannot be, more than any budget holds).
int64_t borwavebytes(const FemPattern& p);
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
  int64_t planned = 0;    // the bytes the plan counts for mode 0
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
  FemPattern pattern;                  // the sparse structure of the mesh
  BorWave first;                       // the buffers of the first place of a round

  // ---- wavenumbers side by side ----
  // Without the Jacobian a round's wavenumbers touch only their own buffers
  // and columns of the pair table; with it (storage mode 0) each keeps the
  // node potentials of its sources and its own Jacobian contributions, whose
  // groups of data the team computes as soon as the wavenumber is done; the
  // contributions are added to the raw Jacobian in wavenumber order after
  // the round.
  std::unique_ptr<plat::WorkerTeam> team;
  std::vector<BorWave> waves;  // index p - 1: the buffers of place p >= 1 of a round
  std::vector<BorDataFields> datafields;  // with the Jacobian in rounds: one per thread of the team

  // ---- steps ----
  int prepare();
  void plan();
  bool keepstore(int vectors);
  float* fieldsof(BorWave& b);
  float* keepat(int e, BorWave& b);
  int kept(int e);
  int closeyfile();
  int readback();
  int wavenumber(int i);
  int wave(int i, BorWave& b, bool caller);
  int report(const BorWave& b);
  int wavesatonce();
  int severalatonce();
  int jacstep(int i, BorWave& b);
  BoreholeJacobianStep stepof(int i, BorWave& b);
  bool roundbuffers(BorWave& b);
  int spacepotentials();
  int finish();
  void progress(int i, const char* tail);
  bool foreground() const;
};
