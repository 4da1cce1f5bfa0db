// Finite-element Jacobian by reciprocity: the contribution of one wavenumber
// to the sensitivity of every datum to every model block, from the element
// matrices of the wavenumber and the potentials of its unit sources.
//
// Mesh numbering as in forward/calresisfem.h (node (c, r) is (c - 1) nz + r,
// column by column; cell (c, r) between node columns c, c + 1 and rows r,
// r + 1). A potential record holds nn = nx nz float32 values in node order;
// record e (1-based electrode) starts at (e - 1) nn.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/types.h"

// The inputs of the four routines. The raw Jacobian accumulates as the
// storage mode fdf says (forward/gradshared.h): 0 in jac, 1 in the file
// jacpath parameter-major, 2 and above datum-major in jacpath through a chunk
// sized from bufbytes. The first wavenumber (kindex 1) starts it afresh.
struct GradFemArgs {
  const int* elecnode = nullptr;      // size iss, 0-based by electrode: node number (1-based)
  const char* coefpath = nullptr;     // element coefficients of this wavenumber (9 per cell, cells column by column)
  const char* xnodepath = nullptr;    // x of every node, node order
  float scale = 1.0f;                 // scale s of the common call (vfactor)
  int meastype = 0;                   // 1: every datum gets the factor -s / 3.14159
  const int* gennelec = nullptr;      // general array: size mdata, electrodes per datum
  const float* gengeofac = nullptr;   // general array: size mdata, geometric factor per datum
  const int* genelec = nullptr;       // general array: size 4 mdata, C1 C2 P1 P2 per datum
  const char* statustext = "";        // the progress line starts with it
  int extraparam = 0;                 // 1 = a last parameter for the cells above layer 1
  float* jac = nullptr;               // mode 0: size mdata x nblocks
  int earray = 0;                     // array type
  const int* firstelec = nullptr;     // size mdata: first electrode, 1-based
  const int* spacing = nullptr;       // size mdata: spacing in electrode steps
  const float* nfac = nullptr;        // size mdata: n factor
  float weight = 0.0f;                // integration weight of this wavenumber
  int64_t bufbytes = 0;               // modes 2+: memory for the chunk, bytes
  int fdf = 0;                        // storage mode
  const char* jacpath = nullptr;      // modes 1 and 2+: file of the raw Jacobian
  const int* blockcol = nullptr;      // size nblocks: first node column of every block
  const int* nblay = nullptr;         // size nlayers: blocks per layer
  const int* layertop = nullptr;      // size nlayers + 1: node row of the top of each layer; [nlayers] = nz
  const float* xcol = nullptr;        // size nx: x of every node column
  const float* znode = nullptr;       // size nn: depth of every node, node order
  const float* fields = nullptr;      // gradfemfast, gradfem: records of all electrodes
  const char* potpath = nullptr;      // gradfemd, gradfemdbuf: the potentials file (records by electrode)
  float* potbuf = nullptr;            // gradfemd: 4 records; gradfemdbuf: 4 window records
  int window = 0;                     // gradfemdbuf: m, the window holds 4 m records
  int nrecords = 0;                   // gradfemdbuf: records in the potentials file (iss)
  int nx = 0, nz = 0;                 // node columns and rows
  float k = 0.0f;                     // wavenumber (single precision)
  int kindex = 0;                     // wavenumber index, 1 for the first
  int nlayers = 0;                    // model layers
  int nnodes = 0;                     // nx nz
  int mdata = 0;                      // datum points
  int nblocks = 0;                    // Jacobian parameters
  float lineoffset = 0.0f;            // equatorial dipole-dipole: offset of the potential line
  plat::Window mainwnd = nullptr;     // owner of message boxes
};

// Adds the contribution of one wavenumber: gradfemfast for storage modes 0
// and 1, gradfem for mode 2 (they differ in the chunk they take and the
// progress they show). Result: 0; 1 when a work array cannot be had (a box
// with "gradfemfast %d %d", "gradfem %d %d" or the chunk's text and the
// sizes) or a work file cannot be opened, read or written (a box naming it);
// the Jacobian of the earlier wavenumbers is then left as far as it was
// written.
int gradfemfast(const GradFemArgs& a);
int gradfem(const GradFemArgs& a);

// The same with the potentials in the file potpath (storage mode 2 and
// above): gradfemd reads the two to four records of every datum on their own
// into potbuf; gradfemdbuf reads the records of neighbouring electrodes
// through a window of 4 window records (potbuf), so that data sharing
// electrodes cost no further reads. Their chunk of datum rows takes three
// quarters of bufbytes, at most mdata / 3 rows. Result: 0; 1 when a work
// array cannot be had ("gradfemd %d %d", "Insufficient memory %d %d") or a
// work file, the potentials file among them, cannot be opened or falls short.
int gradfemd(const GradFemArgs& a);
int gradfemdbuf(const GradFemArgs& a);

// ---- potentials on disk ---------------------------------------------------------------------------
// Record reads from potentials files since the start of the process, and the
// floats they asked for (for tests and benchmarks).
struct PotentialReads {
  long calls = 0;
  int64_t floats = 0;
};
PotentialReads potentialreads();

// Seeks to record first (1-based) of f, reads count records of reclen floats
// into buf and sets *last to first + count - 1. Returns first; 0 (and *last
// 0) when the seek or the read falls short.
int readrecords(int first, int count, int64_t reclen, float* buf, std::FILE* f, int* last);

// The records of one datum's electrodes, read from the open potentials file
// f (nrecords records of nn floats). With window 0 every record is read on
// its own into a quarter of buf (4 nn floats): C1, P1, P2, C2. With window m
// buf holds 4 m records: a datum whose electrodes lie in the records loaded
// last reads nothing; one whose electrodes span fewer than 4 m records loads
// the 4 m records from its smallest electrode (fewer near the last record);
// one spanning more reads its records on their own into the four quarters,
// and C1's record becomes the window.
class PotentialRecords {
 public:
  enum Load { kInWindow, kWindowLoad, kSingles };
  PotentialRecords(std::FILE* f, int64_t nn, int nrecords, int window, float* buf);
  // rec[0..3]: the records of C1, C2 (n > 3), P1 and P2 (n > 2), others
  // null; false after a short read.
  bool fetch(int n, int c1, int c2, int p1, int p2, const float* rec[4]);
  // How the last fetch was served.
  Load lastload() const { return load_; }
  // Records of the window (1-based), 0 when it is empty.
  int first() const { return first_; }
  int last() const { return last_; }

 private:
  const float* single(int e, int q);

  std::FILE* f_;
  int64_t nn_;
  int nrecords_, window_;
  float* buf_;
  int first_ = 0, last_ = 0;
  Load load_ = kSingles;
};

// Distance of two points (x, z); below 0.0625 (a square sum of 0 or less
// gives 0) it is 0.0625.
float pointdist(float x1, float z1, float x2, float z2);

// x and z (elec[0..7]: C1, C2, P1, P2 each x then z) of the nodes of C1 and
// P1, of P2 when n > 2 and of C2 when n > 3 (the others are left as they are).
void elecnodexz(int n, int c1, int c2, int p1, int p2, const int* elecnode, const float* xnode,
                const float* znode, float* elec);

// 12 / r, with r the smallest pointdist from C1, P1, P2 (n > 2) and C2
// (n > 3) to the nodes (row, col) and (row, colend) (1-based), each with
// the x of its column and its own depth.
float femblockinvdist(int n, int col, int row, int colend, int nz, const float* xcol, const float* znode,
                      const float* elec);

// S = - sum over the cells (c, r), c = c0..c1 outer, r = r0..r1 inner, of
// sum over the corners i, j of p_i K(i, j) c_j (float64), with K the cell's
// element matrix from coef (9 values per cell, cells column by column) and
// cf, pf the current and potential fields in node order.
double femblockterm(int nz, int c0, int c1, int r0, int r1, const float* cf, const float* pf, const float* coef);
