// Finite-element forward modelling of cross-borehole data: the cells of the
// model blocks (mapblocksbor), the electrodes to solve (indexbor), the data
// from the electrode potentials (calresbor), the wavenumbers and the
// modelling with its Jacobian in memory (calresisbor).
//
// Mesh as in borehole/boreholemodel.h: node (c, r) at (c - 1) nrow + r - 1 of
// the node arrays; cell (c, r) (upper-left node (c, r)) at (r - 1)(ncol - 1) +
// c - 1 of the cell arrays. Lengths in unit spacings.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Sets every cell of every block to 1 / the block's resistivity (size
// nblocks): layer l covers cell rows layertop[l - 1] .. layertop[l] - 1, a
// block the columns from its blockleft to the next block's blockleft - 1, the
// last block of a layer to column ncol - 1. sigma: size (ncol - 1)(nrow - 1)
// cells; cells of no block keep their value.
void mapblocksbor(const int* blockleft, const int* layertop, int ncol, const float* resist, int nlayers,
                  const int* nblay, float* sigma);

// Marks (1) in flags (size ne) every electrode a datum uses: C1 and P1, P2
// with 3 or 4 electrodes, C2 with 4; the others 0. Electrode numbers 1-based.
void indexbor(int* flags, int ne, int mdata, const int* c1, const int* c2, const int* p1, const int* p2,
              const int* nelec);

// The value of every datum from q (ne x ne, column-major, q(i, j) the
// potential at electrode j of a unit current at electrode i): V = q(C1, P1)
// [- q(C1, P2) with 3 or 4 electrodes] [- q(C2, P1) + q(C2, P2) with 4];
// value = V scale when resflag is not 0, else V / G.
void calresbor(float scale, int resflag, int ne, int mdata, const float* geofac, const float* q, const int* c1,
               const int* c2, const int* p1, const int* p2, const int* nelec, float* value);

// The wavenumbers (size nk >= 2): k[0] = kmin, k[nk - 1] = 1.25 kmax, evenly
// spaced in ln k between; dk (size nk - 1) their steps and w (size nk) the
// trapezoid weights with the piece below k[0] taken whole.
void borwavenumbers(float kmin, float kmax, int nk, float* k, float* dk, float* w);

// One modelling call.
struct BoreholeForward {
  int reduceside = 0;               // the side-block reduction of the Jacobian
  float scale = 1;                  // resistance scale (the drivers pass 1 / unitspac)
  int invvariable = 0;              // non-zero: values are transfer resistances (V scale)
  const float* geofac = nullptr;    // size mdata: geometric factor G of each datum
  const int* c1 = nullptr;          // size mdata each: 1-based electrode numbers
  const int* p1 = nullptr;
  const int* c2 = nullptr;          // read with 4 electrodes
  const int* p2 = nullptr;          // read with 3 or 4
  const int* nelec = nullptr;       // size mdata: 2, 3 or 4
  const int* blockleft = nullptr;   // size nblocks
  const int* layertop = nullptr;    // size nlayers + 1
  const int* nblay = nullptr;       // size nlayers
  int nlayers = 0, nblocks = 0;
  const float* resist = nullptr;    // size nblocks: block resistivities
  float* appres = nullptr;          // out, size mdata
  int mdata = 0;
  const char* jacpath = nullptr;    // the JacobianFile
  const char* hesspath = nullptr;   // the HessianFile
  int jacreq = 0;                   // in 1: compute the Jacobian; out 0 when it could not be
  float offset = 0;                 // the array code's offset (code 8)
  int ne = 0;                       // electrodes (surface first)
  int earray = 12;
  const float* sigma = nullptr;     // size (ncol - 1)(nrow - 1): cell conductivities
  const float* nodedepth = nullptr; // size ncol nrow
  const float* colx = nullptr;      // size ncol nrow
  int ncol = 0, nrow = 0;
  int nk = 12;                      // wavenumbers
  float kmin = 0.002f, kmax = 8.0f;
  const int* elecnode = nullptr;    // size ne: 1-based node of each electrode
  plat::Window mainwnd = nullptr;
};

// The storage mode of a call from the memory budget (bytes): 0 the raw
// Jacobian in memory, 1 in the accumulation file ("Z") read and written
// whole per wavenumber, 2 in the file datum after datum through a buffer of
// bufbytes (at least 64 mdata), 3 as 2 with the potentials of every source
// through the potentials file ("Y") as well. diskcheck: mode 3 with a budget
// below even that buffer, which the free disk space must make up for.
struct BorStorage {
  int mode = 0;
  int64_t bufbytes = 0;
  bool diskcheck = false;
  int64_t planned = 0;  // the bytes of mode 0: the band, node and data buffers and the raw Jacobian
};
BorStorage borstoragemode(int64_t limit, int ncol, int nrow, int ne, int mdata, int nblocks);

// Computes c.appres and with c.jacreq the JacobianFile (nblocks rows of mdata
// float32, d value / d ln rho_block: of the resistance with invvariable, else
// of ln of the apparent resistivity). Results: 0; 113 stopped by the user; 1
// memory, file or modelling failures (2 a short write of the finish's second
// pass); the factorisation's code for a pivot that is not positive. Without
// memory or disk space for the Jacobian the values come without it and
// c.jacreq becomes 0.
int calresisbor(BoreholeForward& c);
