// One wavenumber's contribution to the raw Jacobian of the cross-borehole
// modelling (bandsolvebor), by reciprocity from the node potentials of every
// electrode.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/types.h"

namespace plat {
class WorkerTeam;
}

struct BoreholeJacobianStep {
  int reduceside = 0;              // keep only the inner cells of the side and bottom blocks
  int invvariable = 0;             // non-zero: the datum factor is -scale / 3.14159
  float scale = 1;
  const float* geofac = nullptr;   // size mdata; else the factor is -1 / (3.14159 G)
  const int* nelec = nullptr;      // size mdata each
  const int *c1 = nullptr, *c2 = nullptr, *p1 = nullptr, *p2 = nullptr;
  float* jac = nullptr;            // mode 0: size nblocks mdata, block-major
  int earray = 12;
  float offset = 0;                // code 8: contributions times 1 - cos(k offset)
  float weight = 0;                // quadrature weight of this wavenumber
  int mode = 0;                    // 0 the array jac, 1 the accumulation file read and written whole,
                                   // 2 and 3 its datum rows (nblocks values each) through a buffer
  int64_t bufbytes = 0;            // modes 2 and 3: bytes for the buffer of datum rows (at least 8 rows)
  const char* accpath = nullptr;   // the accumulation file
  const int* layertop = nullptr;   // size nlayers + 1
  const int* nblay = nullptr;      // size nlayers
  const int* blockleft = nullptr;  // size nblocks
  const float* colx = nullptr;     // size ncol nrow
  const float* nodedepth = nullptr;
  const float* potentials = nullptr;  // size ne x ncol nrow: node potentials of each electrode
  int ncol = 0, nrow = 0;
  float k = 0;
  int kindex = 1;                  // 1-based wavenumber number; 1 starts the Jacobian afresh
  int nlayers = 0, mdata = 0, nblocks = 0;
  plat::Window mainwnd = nullptr;
  plat::WorkerTeam* team = nullptr;  // shares the data among its threads; nullptr: a team of all threads
};

// The cells (1-based columns c0..c1, rows r0..r1) a block's Jacobian entries
// sum over, block b (0-based) after the side reduction.
struct BoreholeBlockCells {
  int c0, c1, r0, r1;
};
BoreholeBlockCells borblockcells(const BoreholeJacobianStep& a, int layer, int first, int b);

// Adds w f_d sum over the block's cells of -(phi_P1 - phi_P2)^T K (phi_C1 -
// phi_C2) to the raw entry of every datum d and block, K the cell's element
// matrix at unit conductivity (no boundary terms). Returns 0, or 1 when its
// storage cannot be had (box "%d %d" for the raw Jacobian in modes 0 and 1,
// "Insufficient memory or free disk space %d %d" in modes 2 and 3 and for
// the cell kernels and the threads' datum fields) or the accumulation file
// cannot be read or written. Raises the process priority while it runs. Each
// datum's sums are one thread's, in the order above, and the data are added
// in order: the same values for any number of threads.
int bandsolvebor(const BoreholeJacobianStep& a);

// ---- the pieces of a step, for several wavenumbers side by side ----------------------------------
constexpr int kBorDataSide = 8;  // data whose sums run side by side on one thread

// The visited cells of every block with their element kernels at one
// wavenumber, and the node rows each layer's cells touch (a strip across the
// mesh). The cells follow from the mesh and blocks alone.
struct BorJacCells {
  plat::WorkBuffer<int> span;     // 4 nblocks: first and last column and row of each block's cells
  plat::WorkBuffer<int> strip;    // nlayers: node rows of each layer's strip
  plat::WorkBuffer<float> kernel; // 9 values per visited cell, block after block
  size_t ncells = 0, window = 0;  // visited cells; nodes of the widest strip
  // The cells of a's mesh and blocks; false when memory cannot be had.
  bool allocate(const BoreholeJacobianStep& a);
  // The kernels at the wavenumber a.k (computed in double, kept in single).
  void kernels(const BoreholeJacobianStep& a);
};

// The fields of kBorDataSide data on one thread (the window of BorJacCells).
struct BorDataFields {
  plat::WorkBuffer<float> c, p;
  bool allocate(size_t window);
};

// Bytes of one BorDataFields and of one BorJacCells for the mesh and blocks
// of a (an upper bound from the node count).
int64_t bordatafieldbytes(const BoreholeJacobianStep& a);
int64_t borjaccellbytes(const BoreholeJacobianStep& a);

// The contributions w f_d (sums of the cells) of data d0 .. d0 + count - 1
// (1-based, count <= kBorDataSide) at the wavenumber of cells: row l (nblocks
// floats) gets datum d0 + l's. Each datum's values are those of the datum
// alone, whatever its neighbours.
void borjacdata(const BoreholeJacobianStep& a, const BorJacCells& cells, int d0, int count, BorDataFields& w,
                float* const* rows);

// Storage mode 0, several wavenumbers side by side: each wavenumber's data
// in borjacgroups groups, group g (0-based) of step a with the kernels of
// cells into rows (mdata nblocks floats, datum-major) on any thread of the
// team; then bandsolveboradd adds the rows of count wavenumbers (in order,
// steps[0] first) to the raw Jacobian a.jac, each entry as bandsolvebor adds
// it: the same bytes as count calls of bandsolvebor.
int borjacgroups(const BoreholeJacobianStep& a);
void bandsolveborgroup(const BoreholeJacobianStep& a, const BorJacCells& cells, int g, BorDataFields& w,
                       float* rows);
void bandsolveboradd(const BoreholeJacobianStep& a, float* const* rows, int count, plat::WorkerTeam& team);
