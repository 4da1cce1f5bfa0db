// Finite-difference Jacobian by reciprocity: the contribution of one
// wavenumber to the sensitivity of every datum to every model parameter, from
// the potential fields of that wavenumber.
//
// Arrays of the mesh as in forward/calresis.h (node (c, r) = c + nx (r - 1),
// row 1 at the surface). A potential record holds nnodes = nx nz float32
// values in node order; record e (1-based electrode) of a set of records
// starts at (e - 1) nnodes, in memory and in the potentials file alike.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat {
class WorkerTeam;
}

// The raw Jacobian of the running modelling call, in one of three storage
// modes (fdf):
//   0  the caller's array, parameter-major: (datum i, parameter j), 1-based, at
//      (i - 1) + mdata (j - 1); zeroed by the caller before wavenumber 1
//   1  the same layout in the file jacpath, read and written back on every call
//   2+ datum-major rows of nblocks values in the file jacpath, streamed
//      through a chunk of datum rows sized from bufbytes
// The first wavenumber (kindex 1) starts the Jacobian afresh.
struct GradFastArgs {
  int firstcol = 0;                   // node column (1-based) of electrode 1
  int colstep = 0;                    // node columns per electrode step
  const float* X = nullptr;           // size nx, 0-based: x of node column c at X[c - 1], X[0] = 0
  const float* Z = nullptr;           // size nz, 0-based: depth of node row r at Z[r - 1], Z[0] = 0
  float scale = 1.0f;                 // scale s of the common call (vfactor)
  int meastype = 0;                   // 1: every datum gets the factor -s / 3.14159
  const int* gennelec = nullptr;      // general array: size mdata, electrodes per datum
  const float* gengeofac = nullptr;   // general array: size mdata, geometric factor per datum
  const int* genelec = nullptr;       // general array: size 4 mdata, C1 C2 P1 P2 per datum
  const char* statustext = "";        // the progress line starts with it
  int usefile = 0;                    // gradfast: 1 = read the records from potpath
  const char* potpath = nullptr;      // the potentials file (records of all electrodes back to back)
  int extraparam = 0;                 // 1 = a last parameter for the cells above layer 1
  float* jac = nullptr;               // mode 0: size mdata x nblocks
  int earray = 0;                     // array type
  const int* firstelec = nullptr;     // size mdata: first electrode of each datum, 1-based
  const int* spacing = nullptr;       // size mdata: spacing in electrode steps
  const float* nfac = nullptr;        // size mdata: n factor
  float weight = 0.0f;                // integration weight of this wavenumber
  int64_t bufbytes = 0;               // mode 2+: memory for the chunk, bytes
  int fdf = 0;                        // storage mode
  const char* jacpath = nullptr;      // modes 1 and 2+: file of the raw Jacobian
  const int* blockcol = nullptr;      // size nblocks (without the extra one), 0-based: first node column
  const int* nblay = nullptr;         // size nlayers: blocks per layer
  const int* layertop = nullptr;      // size nlayers + 1: node row of the top of each layer; [nlayers] = nz
  const float* dx = nullptr;          // size nx - 1: column spacings
  const float* dz = nullptr;          // size nz - 1: row spacings
  const float* rdx = nullptr;         // size nx - 1: 1 / dx
  const float* rdz = nullptr;         // size nz - 1: 1 / dz
  const float* fields = nullptr;      // records of all electrodes (usefile 0)
  int nx = 0, nz = 0;                 // node columns and rows
  double k = 0.0;                     // wavenumber
  int kindex = 0;                     // wavenumber index, 1 for the first
  int nlayers = 0;                    // model layers
  int nnodes = 0;                     // nx nz
  int mdata = 0;                      // datum points
  int nblocks = 0;                    // Jacobian parameters (the extra one included)
  float lineoffset = 0.0f;            // equatorial dipole-dipole: offset of the potential line
  plat::Window mainwnd = nullptr;     // owner of message boxes
  plat::WorkerTeam* team = nullptr;   // threads for the data (nullptr: the routine starts its own)
};

// Adds the contribution of one wavenumber. gradfast reads the records of each
// datum's electrodes from potpath when usefile is 1; gradfastmem takes them
// from fields. The data's contributions are formed by the worker threads
// (one thread when the records come from the file) and added to the raw
// Jacobian in datum order, so that it does not depend on their number.
// Result: 0; 1 when a work buffer cannot be had (a box with
// "%d %d" or "gradfast error %d %d" and the sizes) or a work file cannot be
// opened, read or written (a box naming the file); the Jacobian of the
// earlier wavenumbers is then left as it was, as far as it was written.
int gradfast(const GradFastArgs& a);
int gradfastmem(const GradFastArgs& a);

// Distance from the surface point (x, 0) to the mesh point (xm, zm), never
// below 0.0625.
float surfdist(float x, float xm, float zm);

// 12 / r, with r (stored in *rmin) the smallest surfdist from the electrodes
// of a datum (C1 and P1; P2 when n > 2; C2 when n > 3; x coordinates) to the
// upper corners of a block: nodes (row, col) and (row, colend) (1-based).
float blockinvdist(int n, int col, int row, int colend, const float* X, const float* Z, float xc1, float xc2,
                   float xp1, float xp2, float* rmin);
