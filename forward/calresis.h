// Finite-difference 2.5-D forward modelling: the apparent resistivity of every
// datum of a survey for the current model and, on request, the Jacobian
// matrix, on the rectangular forward-modelling mesh.
//
// Sections: 1 the common call, 2 the modelling, 3 wavenumbers and storage
// modes, 4 the message after a failed modelling.
//
// Mesh numbering: node (column c, row r), both 1-based, is c + nx (r - 1), row
// 1 at the ground surface; cell (c, r) lies between node columns c, c + 1 and
// rows r, r + 1. Lengths in unit electrode spacings.
#pragma once

#include <cstdint>

#include "platform/types.h"

// ---- 1. the common call ---------------------------------------------------------------
// Everything an inversion driver hands to the forward modelling in one call;
// the finite-element entry takes the same record. The numbers are the places
// of the items in the common argument list. Every array belongs to the
// caller; the modelling writes only appres, jacreq and the JacobianFile.
struct FwdCall {
  float vfactor = 1.0f;               // 1: factor on the potential difference when meastype is 1
  const float* jacfactor = nullptr;   // 2: size mdata, 0-based by datum: factor of the Jacobian
                                      //    conversion for meastype 1 and 2
  int meastype = 0;                   // 3: 1 = transfer resistances (vfactor x dV); other values
                                      //    apparent resistivities (dV x geometric factor)
  const int* gennelec = nullptr;      // 4: general array: size mdata, electrodes of each datum (2, 3, 4)
  const float* gengeofac = nullptr;   // 5: general array: size mdata, geometric factor of each datum
  const int* genelec = nullptr;       // 6: general array: size 4 mdata, C1 C2 P1 P2 of datum i at 4i..4i+3
  int remote = 0;                     // 7: remote-electrode flag (finite elements only)
  float remcx = 0, remcy = 0;         // 8, 9: remote current electrode: x from electrode 1, distance off the line
  float rempx = 0, rempy = 0;         // 10, 11: remote potential electrode, the same
  int extraparam = 0;                 // 12: 1 = one more Jacobian column for the cells above layer 1
  const int* elecrow = nullptr;       // 13: size iss, 0-based by electrode: 0-based node row of its node
  const char* scratchpath = nullptr;  // 14: scratch file created empty and deleted at the start
  int sepmax = 0;                     // 16: largest electrode separation (steps) with a pair potential
  const char* jacpath = nullptr;      // 17: path of the JacobianFile
  const float* blockres = nullptr;    // 18: size nblocks, 0-based: block resistivities, ohm.m
  const int* blockcol = nullptr;      // 19: size nblocks, 0-based by block: first node column, 1-based
  int nlayers = 0;                    // 20: model layers
  const int* nblay = nullptr;         // 21: size nlayers, 0-based by layer: blocks of the layer
  const int* layertop = nullptr;      // 22: size nlayers + 1, 0-based: node row (1-based) of the top of
                                      //     layer k + 1 at k; entry nlayers is nz
  int nblocks = 0;                    // 23: Jacobian columns (blocks, plus 1 with extraparam)
  int jacreq = 0;                     // 24: in 1 = compute the Jacobian; out 0 when it could not be
  int firstcol = 0;                   // 26: node column (1-based) of electrode 1
  int colstep = 0;                    // 27: node columns per electrode spacing
  const int* firstelec = nullptr;     // 28: size mdata: first (leftmost) electrode, 1-based
  const int* spacing = nullptr;       // 29: size mdata: spacing a in electrode steps
  const float* nfac = nullptr;        // 30: size mdata: n factor
  int mdata = 0;                      // 31: datum points
  int iss = 0;                        // 32: electrode positions
  int earray = 0;                     // 33: array type (11 = general array)
  const float* sigma = nullptr;       // 34: size (nx-1)(nz-1): conductivity of cell (c, r) at
                                      //     (c-1) + (nx-1)(r-1)
  const float* dz = nullptr;          // 35: size nz - 1: row spacings (finite elements: node depths)
  const float* dx = nullptr;          // 36: size nx - 1: column spacings
  int nx = 0;                         // 37: node columns
  int nz = 0;                         // 38: node rows
  float* appres = nullptr;            // 39: out, size mdata: apparent resistivity (or transfer resistance)
  float lineoffset = 0;               // 40: equatorial dipole-dipole: offset of the potential line
  plat::Window mainwnd = nullptr;     // 41: owner of error boxes
  plat::Window statuswnd = nullptr;   // 42: the status window (progress goes through showstatus)
  int batch = 0;                      // 1: a batch run (messages on the status line, not in boxes)
};

// ---- 2. the modelling ---------------------------------------------------------------------
// Results: 0; 113 stopped by the user (quitflag seen before the assembly, the
// solves or the Jacobian step of a wavenumber); 1 memory or file failures;
// the symbolic set-up's code ("Error in alternate-diagonal subroutine.");
// the failing position of the factorisation ("GS Calculation error at
// point ..."); 2 a Jacobian routine error or a failed re-sort. Messages go
// to the status line. With the Jacobian requested and result 0 the
// JacobianFile holds nblocks rows of mdata float32 values (block-major,
// converted to d ln rho_a / d ln rho_block, or with meastype 1 and 2 scaled by
// jacfactor); c.jacreq comes back 0 when the Jacobian was dropped.
int calresis(FwdCall& c);

// ---- 3. wavenumbers and storage modes ---------------------------------------------------------
// Wavenumbers k (size nw, 0-based, double) evenly spaced in ln k from kmin to
// kmax, with kmin lowered to kmin x 30 / sepmax when sepmax is above 45, and
// their trapezoid weights w (size nw, float). nw >= 2.
void fdwavenumbers(float kmin, float kmax, int nw, int sepmax, double* k, float* w);
// The trapezoid weights w (size nw, float) of wavenumbers k (size nw, nw >= 2)
// over [0, k[nw - 1]], the piece below k[0] taken whole.
void trapezoidweights(const double* k, int nw, float* w);

// Where the fields and the raw Jacobian of one modelling call live.
struct FdStorage {
  int fdf = 0;           // 0 all in memory; 1 raw Jacobian in the JacobianFile; 2 raw Jacobian in
                         // the "Z" file; 3 as 2 with the fields spilling to the "Y" file
  int64_t bufbytes = 0;  // modes 2 and 3: memory the Jacobian routine may use for its chunk
  bool yfileonly = false;  // mode 3: the fields always reach the Jacobian through the "Y" file
};

// Bytes of one factor value: the modelling factorises in double.
constexpr int64_t kFactorBytes = 8;

// The storage mode from the memory budget (bytes): limit and used as memlimit
// and memused, nsub the subscripts of the factor structure, maxlnz its
// below-diagonal values (kFactorBytes each). Memory exactly at a threshold takes the next, more
// disk-bound mode; a budget already spent counts as nothing available.
FdStorage fdstoragemode(int64_t limit, int64_t used, int64_t nsub, int64_t maxlnz, int nx, int nz, int iss,
                        int sepmax, int mdata, int nblocks);

// How many wavenumbers the budget lets the modelling run at once, at most
// threads: the first as the storage mode fdf plans it (with the Jacobian
// requested or not), each further one with its own factor, solve buffers and,
// with the Jacobian, the fields of every electrode (fdwavebytes bytes). One
// in mode 3 with the Jacobian, where the fields pass through the "Y" file.
int fdwavesatonce(int64_t limit, int64_t used, int64_t nsub, int64_t maxlnz, int nx, int nz, int iss, int sepmax,
                  int mdata, int nblocks, int fdf, bool jacobian, int threads);
int64_t fdwavebytes(int64_t maxlnz, int nx, int nz, int iss, bool jacobian);

// Path of a work file named after the JacobianFile: its second-last character
// replaced by tag ('Y' fields, 'Z' raw Jacobian). out holds size bytes.
void fdworkname(const char* jacpath, char tag, char* out, int size);

// ---- 4. the message after a failed modelling ---------------------------------------------------
// In a batch run one status line, otherwise a box owned by mainwnd; returns 0.
int apperrmsg(int batch, plat::Window mainwnd, plat::Window statuswnd);
