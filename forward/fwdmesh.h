// FwdMesh, the forward-modelling grid under the survey line, and the
// routines that build its columns, rows and node depths.
//
// Sections: 1 the mesh record and its allocation, 2 program-wide electrode
// columns. Lengths are in unit electrode spacings, depth positive downwards;
// node columns and rows are numbered from 1. The finite-difference modelling
// numbers nodes row by row, the finite-element modelling column by column;
// the arrays here are the same for both.
#pragma once

#include <cstdint>

#include "platform/memory.h"

// ---- 1. the mesh record ------------------------------------------------------------
// Largest number of rows a water layer can add on top (waternodes).
constexpr int kMaxWaterRows = 14;

struct FwdMesh {
  int nodex = 0;     // node columns: nodesper x (iss - 1) + 2 x ne - 1
  int nodez = 0;     // node rows, water rows included
  int ne = 0;        // node column of electrode 1 (nodeends, 12..26); electrode i sits in
                     // column ne + nodesper x (i - 1), the last in column nodex - ne + 1
  int nodesper = 0;  // node columns per electrode interval
  int nlayers = 0;   // model layers the layer rows describe
  int nblocks = 0;   // model blocks (entries of blockstart)
  int nwater = 0;    // water rows at the top, 0..kMaxWaterRows
  float waterdepth[kMaxWaterRows] = {};  // 0-based by water row: depth below the water surface
  float bottomdepth = 0;                 // depth of row nodez, the same in every column

  plat::WorkBuffer<float> colsp;      // size nodex - 1, 0-based: width of the gap between columns c and c + 1 at c - 1
  plat::WorkBuffer<float> rowsp;      // size nodez - 1, 0-based: height of the gap between rows r and r + 1 at r - 1
  plat::WorkBuffer<int> layerrow;     // size nlayers + 1, 0-based: entry k is the row of the top of layer k + 1;
                                      // entry nlayers is nodez
  plat::WorkBuffer<float> nodedepth;  // size nodex x nodez, column by column: node (c, r) at (c - 1) x nodez + r - 1
  plat::WorkBuffer<float> cellcond;   // size (nodex - 1) x (nodez - 1), row after row: cell (c, r) at
                                      // (r - 1) x (nodex - 1) + c - 1; conductivity, S/m for ohm.m models
  plat::WorkBuffer<int> blockstart;   // size nblocks, 0-based by block (layer by layer): first cell column, 1-based
  plat::WorkBuffer<int> drycol;       // size nodex, 0-based by column - 1: 1 where no water lies under the column

  // Node column of electrode i (1-based).
  int eleccol(int i) const { return ne + nodesper * (i - 1); }
  // Bytes held by the arrays (what a driver adds to memused).
  int64_t bytes() const;
};

// Sizes every array of m for the given mesh and zeroes it, and stores the
// counts in m. nodex and nodez include the water rows. Result: 0 (kOk); 1 when
// a count is out of range (nodex or nodez below 2, a negative count) or when
// an array cannot be had; m then holds no arrays and zero counts.
int allocfwdmesh(FwdMesh& m, int nodex, int nodez, int ne, int nodesper, int nlayers, int nblocks);
// Releases every array of m and zeroes its counts.
void freefwdmesh(FwdMesh& m);

// ---- 2. program-wide electrode columns ------------------------------------------------
// Node columns of the first and the last electrode of the mesh of the running
// inversion (lastelecnode = firstelecnode + (iss - 1) x nodesper); the drivers
// store them before their first forward calculation, the Jacobian routines
// read them for the side-block reduction.
extern int firstelecnode;
extern int lastelecnode;
