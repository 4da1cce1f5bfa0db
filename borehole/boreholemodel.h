// The cross-borehole model: the electrode tables it is built from, the block
// layout (setmodelbor4) and the finite-element mesh with its block corners and
// electrode nodes (setmeshbor, setnodesbor).
//
// Sections: 1 the electrodes, 2 the model, 3 the block layout, 4 the mesh.
#pragma once

#include <vector>

#include "data/survey.h"

// ---- 1. the electrodes -------------------------------------------------------------

// The electrodes of a cross-borehole survey, in unit spacings with x measured
// from the first electrode and z positive downwards.
struct BoreholeElectrodes {
  int isstop = 0;                 // surface electrodes
  const float* surfx = nullptr;   // size isstop, 0-based, in line order
  const float* surfz = nullptr;   // size isstop; elevations
  int nbore = 0;                  // boreholes
  const int* nborelec = nullptr;  // size nbore; electrodes of each borehole
  const float* borex = nullptr;   // size sum of nborelec: borehole after borehole, each from the top
  const float* borez = nullptr;   // the same layout; depths

  int nborelectot() const {
    int n = 0;
    for (int b = 0; b < nbore; ++b) n += nborelec[b];
    return n;
  }
  int issbor1() const { return nbore > 0 ? nborelec[0] : 0; }
};

// The tables of the data set's cross-borehole fields.
BoreholeElectrodes boreholeelectrodes(const SurveyData& s);

// ---- 2. the model --------------------------------------------------------------------

// The block layout and its mesh. Node (c, r), both 1-based, is node number
// nrow (c - 1) + r and entry (c - 1) nrow + r - 1 of colx and nodedepth.
// Blocks are numbered layer by layer from the top, left to right in a layer.
struct BoreholeModel {
  // Layout, from setmodelbor4.
  std::vector<int> xlocbor;     // size nbore, 0-based: surface electrode nearest to each borehole
  int nlayers = 0;
  std::vector<int> nblay;       // size nlayers: blocks of each layer (all equal)
  int nblocks = 0;
  std::vector<float> blockpos;  // size nblocks: right edge of each block in surface-electrode
                                // numbers (0 = first electrode); the last of a layer is unused
  int stride = 0;               // layer stride: max(isstop, issbor1) + 2

  // Mesh, from setmeshbor.
  int nodesper = 0;               // node columns per electrode interval, 2 or 4
  int ifirst = 12;                // 1-based column of the first surface electrode
  int ncol = 0, nrow = 0;         // node columns, nodes per column
  std::vector<float> colx;        // size ncol x nrow: x of every node, leftmost column at 0
  std::vector<float> nodedepth;   // size ncol x nrow: depth of every node
  std::vector<int> layertop;      // size nlayers + 1: 1-based first row of every layer, then nrow
  std::vector<int> blockleft;     // size nblocks: 1-based column of each block's left edge (1 for
                                  // the first block of a layer, which covers the left margin)
  std::vector<float> cornerx;     // size 4 x nblocks: top-left, bottom-left, bottom-right,
  std::vector<float> cornerz;     // top-right; x from the first electrode's column, z depth
  std::vector<int> elecnode;      // size isstop + borehole electrodes: 1-based node of each
                                  // electrode, surface electrodes first
  float zmaxcorner = 0;           // the deepest block corner
  float xfirstcol = 0, xlastcol = 0;  // x of the first and last surface electrode's columns

  float x(int c, int r) const { return colx[static_cast<size_t>(c - 1) * nrow + r - 1]; }
  float z(int c, int r) const { return nodedepth[static_cast<size_t>(c - 1) * nrow + r - 1]; }
};

// The layout of the current data set (setmodelbor4 through the layout seam).
extern BoreholeModel boreholemodel;

// ---- 3. the block layout ---------------------------------------------------------------

// Lays out the blocks of e into m (xlocbor, nlayers, nblay, nblocks, blockpos,
// stride): one layer per borehole electrode and one block per surface
// electrode interval, both halved when boremodel is 1. Returns 1 when the
// layout has more blocks than mdata, unless allowmore is 1 and they do not
// exceed capacity (the data set's datum capacity); else 0.
int setmodelbor4(const BoreholeElectrodes& e, int boremodel, int mdata, int allowmore, int capacity,
                 BoreholeModel& m);

// The layout seam's form: lays out the data set s into boreholemodel and the
// layout part of modelgeom (nlayers, nblocks, nblay, stride) with the setting
// allowmore and the datum capacity of memory.
int setmodelbor4(SurveyData& s, int boremodel);

// ---- 4. the mesh -------------------------------------------------------------------------

// The two drivers' forms of the mesh.
enum class BoreholeMeshKind {
  general,      // the any-borehole driver: the deeper last electrode lowers the deepest node,
                // the topography shift, ×1.3 near the bottom of the half-size mesh, traces
  twoborehole,  // the two-borehole driver: half-size rows + 10, none of the above
};

// Builds the mesh of m's layout (setmodelbor4 first) for the electrodes e:
// columns, rows, node depths (columns between boreholes of different depths
// follow both boreholes, after a beep), with tflag > 0 the topography shift by
// the surface elevations elev (size isstop, mean removed; general kind only),
// layertop, blockleft, the block corners and the electrode nodes.
void setmeshbor(const BoreholeElectrodes& e, int nodesper, int boremodel, BoreholeMeshKind kind,
                int tflag, const float* elev, BoreholeModel& m);

// Shifts every column of the mesh (nodedepth, nrow nodes per column) by the
// ground elevation at it, elev (size isstop): every node but the deepest
// rises by it; the deepest node of every column becomes the first column's
// deepest depth plus the largest |elevation|. Nothing happens for tflag 0.
void setnodesbor(int isstop, int nrow, int ifirst, int nodesper, float* nodedepth, const float* elev,
                 int tflag);
