// Complex block resistivities of the spectral-IP model onto the cells of the
// forward-modelling mesh.
#pragma once

#include "forward/fwdmesh.h"
#include "forward/modelgeometry.h"

// Fills m.blockstart by the block-to-column rule of mapxczl (general-array
// data, earray 11: the rounded float boundaries, which also replace g.xblock,
// or with realbounds 1 the float boundaries themselves), and every cell of
// the conductivity grids sigre and sigim (size (nodex - 1)(nodez - 1), laid
// out as m.cellcond) with the complex conductivity 1 / rho of the block over
// it: sigre = Re / |rho|^2, sigim = -Im / |rho|^2 (S/m for ohm.m).
//   rhore, rhoim: size g.nblocks, 0-based by block (layer by layer): the
//                 block's complex resistivity
// There is no water layer.
void mapxczlsip(FwdMesh& m, ModelGeometry& g, int earray, int realbounds, const float* rhore, const float* rhoim,
                float* sigre, float* sigim);
