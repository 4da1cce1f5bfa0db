// Model-to-mesh mapping: the conductivity of every mesh cell from the block
// resistivities of the model, with the water layer on top.
#pragma once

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
