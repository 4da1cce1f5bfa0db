// Model-to-mesh mapping: the conductivity of every mesh cell from the block
// resistivities of the model, with the water layer on top.
#pragma once

#include <cstddef>

#include "forward/fwdmesh.h"
#include "forward/modelgeometry.h"

// Fills m.cellcond (1 / resistivity of the block over each cell; water cells
// 1 / rwater, or for floating electrodes, wkflag 3, from the water
// resistivity at each electrode welecres[0 .. iss-1]) and m.blockstart (first
// cell column of every block). blockres: one resistivity per model block,
// layer by layer. Layer j covers cell rows m.layerrow[j-1] .. m.layerrow[j]-1;
// block b of a layer starts at the cell column of its left boundary's
// electrode (g.xblock; general-array data, earray 11: the rounded float
// boundaries, which also replace g.xblock, or with boremodel 1 the half
// electrode positions of g.xblockf). wabove 1 makes the water cells above the
// dry columns (m.drycol) nearly insulating. Block starts outside the mesh are
// held at its edges.
void mapxczl(FwdMesh& m, ModelGeometry& g, const float* blockres, int iss, int earray, int boremodel, int wkflag,
             const float* welecres, float rwater, int wabove);

// The block-to-column rule of mapxczl alone: m.blockstart of every block
// (column 1 for the first block of a layer, else the column of its left
// boundary, kept between its left neighbour's start and the mesh's end), with
// the general-array boundaries rounded into g.xblock as mapxczl does.
void mapblockstarts(FwdMesh& m, ModelGeometry& g, int earray, int boremodel);

// Calls put(blk, cell) for every cell of every block: blk the block (0-based,
// layer by layer), cell the 0-based index of the cell in a grid laid out as
// m.cellcond. Block blk of a layer covers the cell columns from
// m.blockstart[blk] to the column before its right neighbour's start (the
// last block to nodex - 1) and the cell rows of its layer in m.layerrow.
template <class F>
void forblockcells(const FwdMesh& m, const ModelGeometry& g, F put) {
  const int ncol = m.nodex - 1;
  int blk = 0;
  for (int j = 1; j <= g.nlayers; ++j) {
    const int nb = g.nblay[j - 1];
    const int r0 = m.layerrow[j - 1], r1 = m.layerrow[j] - 1;
    for (int b = 1; b <= nb; ++b, ++blk) {
      const int c0 = m.blockstart[blk], c1 = b < nb ? m.blockstart[blk + 1] : ncol + 1;
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c < c1; ++c) put(blk, static_cast<size_t>(r - 1) * ncol + (c - 1));
    }
  }
}
