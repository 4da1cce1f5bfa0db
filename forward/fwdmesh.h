// FwdMesh, the forward-modelling grid under the survey line, and the
// routines that build its columns, rows and node depths.
//
// Sections: 1 the mesh record and its allocation, 2 program-wide electrode
// columns, 3 columns, 4 rows and water rows, 5 node depths under topography. Lengths are in unit electrode spacings, depth positive downwards;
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
  plat::WorkBuffer<int> colwater;     // size nodex + 1, by column (entry 0 not used): water rows of the column;
                                      // only under water over topography with the water bottom given per
                                      // electrode (nwater where water lies, 0 where the column is dry)

  // Node column of electrode i (1-based).
  int eleccol(int i) const { return ne + nodesper * (i - 1); }
  // Bytes held by the arrays (what a driver adds to memused).
  int64_t bytes() const;
};

// Sizes every array of m for the given mesh and zeroes it (all but colwater,
// which the driver sizes where it needs it), and stores the counts in m.
// nodex and nodez include the water rows; nwater and waterdepth, set before
// (waternodes), are kept. Result: 0 (kOk); 1 when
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

// ---- 3. columns ------------------------------------------------------------------
// Column of electrode 1 (12 .. 26): 12 without remote electrodes (farflag 0
// or less); else it grows with the overhang of the remote electrodes at b and
// c (unit spacings from electrode 1) beyond the line of iss electrodes.
// meshtype is not used.
int nodeends(int farflag, float b, float c, int iss, int meshtype);

// Column spacings colsp[0 .. nodex - 2] of a mesh with ne and nodesper:
// each electrode interval in nodesper equal parts of its length (elecx:
// electrode positions in unit spacings, electrode order; nullptr: every
// interval 1); beyond each end ne - 1 spacings, the three nearest
// 1 / nodesper, then each 1.5 times its inner neighbour with remote
// electrodes (farflag 1 or more), else the fourth 1.5 times and the others 2
// times; the right side mirrors the left.
void setmeshcols(float* colsp, int nodex, int ne, int nodesper, int iss, const float* elecx, int farflag);

// ---- 4. rows ---------------------------------------------------------------------
// Who lays out the mesh: the rows it chooses differ (meshnodez).
enum MeshCaller : int { kMeshInversion = 0, kMeshSpectral = 1, kMeshExport = 2 };
// Node rows (before water rows) for nlayers layers: L + 9, 2L + 7, 3L + 8 for
// the normal, finer and finest mesh of the inversion drivers, the spectral-IP
// driver's and the export's own counts, and more for pole-pole data.
int meshnodez(int caller, int meshtype, int nlayers, int polepole);

// Row spacings s[0 .. nodez - 2] and layer rows p[0 .. nlayers] (p[k] the
// row of the top of layer k + 1, p[nlayers] = nodez) from the layer depths
// zd[0 .. nlayers] (zd[0] = 0): one (normal, meshtype 0), two (finer, 1) or
// three (finest, 2 and any other value) rows per layer below the first two,
// then rows growing downwards. nlayers must be at least kMinModelLayers and
// nodez at least nlayers + 7, 2 nlayers + 5 or 3 nlayers + 6 for the three
// types; a call with fewer stops the program with the values (a caller's
// fault).
void setmeshrows(int meshtype, int* p, const float* zd, float* s, int nlayers, int nodez);

// Depths of the water rows below the water surface for a water depth h (its
// absolute value is used) into v (kMaxWaterRows floats), from 0 down to just
// above the bottom. Returns their number, 4 .. 14. The rows are finest
// where the electrodes stand: at the bottom (0.25 h^2 thick for h up to 1,
// else 0.25, growing upwards), or with floating set, over water deeper
// than a unit spacing, at the surface (0.125 thick, growing 1.5 times per
// row downwards); floating electrodes over water up to a unit spacing deep
// keep the rows of the bottom.
int waternodes(float h, float* v, bool floating = false);

// Puts m.nwater water rows (m.waterdepth, water depth h) on top of the rows
// that setmeshrows laid out in m.rowsp from position m.nwater on and in
// m.layerrow for m.nodez - m.nwater rows: their spacings go in front and
// every layer row moves down by m.nwater.
void putwaterrows(FwdMesh& m, float h);

// ---- 5. node depths under topography -----------------------------------------------
// Value at depth x of electrode j (0-based) from a table of m + 1 values per
// electrode (electrode j at values[j (m + 1) .. j (m + 1) + m]) at the
// strictly increasing depths t[0 .. m]: linear between table depths, the
// first or last value beyond the ends.
float interplin(int m, const float* t, int j, float x, const float* values);

// Depth of every node (nodedepth, column by column) of a mesh whose top row
// follows the electrode elevations elev (iss values, file length unit, last
// electrode first; work: iss floats). tcal 2 moves every row by the
// electrode's elevation; tcal 4 by a shift that decays with depth (damping
// topodamp), filled into shift (iss x (nlayers + 1) floats) here; tcal 5 (and
// any other type) by the shift table the caller gives. Columns between
// electrodes blend their two electrodes; the bottom row is flat. Returns the
// bottom extension e (unit spacings): the bottom row lies at the undistorted
// bottom depth + e. Equal elevations under tcal 4 distort nothing (e = 0).
float setmeshz(int tcal, int iss, int nlayers, int nodex, int nodez, int ne, int nodesper, float unitspac,
               float* nodedepth, const float* rowsp, const float* elev, float* work, float* shift, const float* zd,
               float topodamp);
