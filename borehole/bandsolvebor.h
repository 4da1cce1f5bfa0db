// One wavenumber's contribution to the raw Jacobian of the cross-borehole
// modelling (bandsolvebor), by reciprocity from the node potentials of every
// electrode.
#pragma once

#include <cstdint>

#include "platform/types.h"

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
// storage cannot be had (box "%d %d" in modes 0 and 1, "Insufficient memory
// or free disk space %d %d" in modes 2 and 3) or the accumulation file cannot
// be read or written. Raises the process priority while it runs.
int bandsolvebor(const BoreholeJacobianStep& a);
