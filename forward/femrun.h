// Inside one finite-element modelling call: its working state and steps, the
// wavenumber loop (calresfem2d.cpp) and the Jacobian side that runs at four
// points of it (femjacside.cpp): the storage plan, the preparation of its
// buffers, the handling of each wavenumber's source potentials and the final
// conversion into the JacobianFile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "forward/calresisfem.h"
#include "platform/memory.h"
#include "platform/workers.h"

// The call's own copies of the data in the order of their smallest
// electrode (mode 3), so that the caller's arrays are never touched. Arrays
// the caller did not give stay empty.
struct FemSortedData {
  plat::WorkBuffer<int> perm, inv;  // size mdata + 1, 1-based: sorted position p holds the caller's
                                    // datum perm[p]; the caller's datum d stands at inv[d]
  plat::WorkBuffer<int> gennelec, genelec, firstelec, spacing;  // as in FwdCall, sorted
  plat::WorkBuffer<float> gengeofac, nfac;
  plat::WorkBuffer<float> appres;   // size mdata: the apparent resistivities in sorted order
};

// What the Jacobian side keeps for one modelling call.
struct FemJacState {
  int mode = 0;               // storage mode 0..3 ("fem %d")
  int64_t avail = 0;          // bytes the plan found available (less the sorted copies)
  int64_t bufbytes = 0;       // modes 2 and 3: memory for the Jacobian routine's chunk
  bool diskbound = false;     // the potentials of all sources could not be kept
  plat::WorkBuffer<float> jacarr;  // mode 0: mdata x nblocks, parameter-major
  plat::WorkBuffer<float> store;   // the potentials of all sources, electrode after electrode (mode 3:
                                   // capacity of them), the element coefficients while a wavenumber
                                   // is assembled, and in mode 3 the Jacobian routine's records
  int capacity = 0;           // mode 3: potential vectors the store holds between writes (16 or 9)
  int stored = 0;             // mode 3: vectors in the store not yet in the "Y" file
  std::FILE* yfile = nullptr; // mode 3: the "Y" file while the sources are solved
  int multiplicity = 1;       // mode 3: 1 gradfemd, above 1 gradfemdbuf with a window of 4 m records
  int64_t jacbudget = 0;      // mode 3: the Jacobian routine's budget for its chunk
  bool reordered = false;     // this call sorted the data
  FemSortedData sorted;
};

// The solve buffers of one wavenumber: a source's potentials in single
// precision, the band matrix and its factor, and the batch of sources (also
// the vector of a remote electrode's source).
struct FemWave {
  float* rhs;
  double* band;
  double* batch;
  size_t bandsize, batchsize;
};

// A further wavenumber solved beside the first, with buffers of its own.
struct FemWaveStore {
  plat::WorkBuffer<float> rhs;
  plat::WorkBuffer<double> band, batch;
  int failed = 0;  // the factorisation's result when it failed, else 0
  bool allocate(int64_t nn, int nz);
  FemWave view() { return {rhs.data(), band.data(), batch.data(), band.size(), batch.size()}; }
};

// Bytes of one wavenumber's solve buffers.
int64_t femwavebytes(int64_t nn, int nz);

// How many wavenumbers the budget (limit less used) lets a modelling solve at
// once, at most threads, each with wavebytes of its own (the first included);
// at least 1.
int wavesatonce(int64_t limit, int64_t used, int64_t wavebytes, int threads);
// The same for this modelling's buffers (femwavebytes).
int femwavesatonce(int64_t limit, int64_t used, int64_t nn, int nz, int threads);

class FemRun {
 public:
  FemRun(FwdCall& c, int sepmax, const char* coefpath, const float* xnode, int nw);
  int run();

  // ---- the call and its sizes ----
  FwdCall& caller;  // the caller's record: appres and jacreq go back to it
  FwdCall c;        // what the modelling reads: the caller's record, or the sorted copies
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
  plat::WorkBuffer<float> rhs;       // nn: a source's potentials (the Jacobian's), or the filler
  plat::WorkBuffer<double> band;     // nn (nz + 1): the system matrix, then its factor
  plat::WorkBuffer<double> batch;    // nn kBandBatch: sources solved together, interleaved
  plat::WorkBuffer<float> remtable;  // nw x nrem, one row of nrem values per wavenumber

  // ---- remote electrodes ----
  int remnodes[6] = {0};    // [count C2, its nodes, count P2, its nodes]
  float remweights[4] = {0};
  int nc2 = 0, np2 = 0;     // nodes of C2 and P2 (0 when not placed)
  int nrem = 0;             // remote values per wavenumber

  float x0 = 0, z0 = 0;     // reference point of the boundary condition
  float percent = 0;

  FemJacState js;

  // ---- wavenumbers side by side (without the Jacobian) ----
  std::unique_ptr<plat::WorkerTeam> team;
  std::vector<FemWaveStore> waves;  // index k - 1: the buffers of place k >= 1 of a round
  int firstfailed = 0;              // the factorisation's failure at place 0 of a round

  // ---- steps of the modelling (calresfem2d.cpp) ----
  int prepare();
  bool solvestorage();
  int geometry();
  FemWave mine();
  int wavenumber(int j);
  void solve(const FemWave& b, double* v, int s, int e);
  int sources(const FemWave& b, int j, bool caller);
  void remotesources(const FemWave& b, int j);
  int wavesatonce();
  int severalatonce();
  int wavefields(int j, int k, bool caller);
  int potentials();
  int end(int code);

  // ---- the Jacobian side (femjacside.cpp) ----
  void jacplan();
  int jacprepare();
  float* jaccoefbuffer();
  int jacbegin(int j);
  int jackeep(int i, const float* v);
  int jacclose();
  int jacstep(int j);
  int jacfinish(int code);
  void restoreorder();
  int recommit();
  int sortdata();
  bool keepstore(int capacity);
  int routinestore();
  int writestore();
  int convertblocks();
  int convertdatums();
  float convertvalue(float v, int d, int b) const;
};

// The permutation (perm, 0-based, of 1-based data) that orders the data by
// the smallest of their C1 and P1, of C2 when a datum has more than 3
// electrodes and C2 > 0, and of P2 when it has more than 2 and P2 > 0
// (genelec: C1 C2 P1 P2 of datum i at 4i..4i+3; gennelec: electrodes of
// each datum), ascending by sortiidx: data of one key may change places.
// 0, or 1 when its work array cannot be had.
int sortbyelec(int mdata, const int* genelec, const int* gennelec, int* perm);
