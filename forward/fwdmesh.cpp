// Allocation of the forward-modelling mesh and the program-wide electrode columns.
#include "forward/fwdmesh.h"

#include "data/resultcodes.h"

// Node columns count from 1, so the initial 0 names no column.
int firstelecnode = 0;
int lastelecnode = 0;

// Counts the eight work buffers; waterdepth lies inside the record and is left out.
int64_t FwdMesh::bytes() const {
  return static_cast<int64_t>(colsp.size() * sizeof(float) + rowsp.size() * sizeof(float) +
                              layerrow.size() * sizeof(int) + nodedepth.size() * sizeof(float) +
                              cellcond.size() * sizeof(float) + blockstart.size() * sizeof(int) +
                              drycol.size() * sizeof(int) + colwater.size() * sizeof(int));
}

// Clears nwater and waterdepth too, so whoever needs them afterwards must copy them first, as
// allocfwdmesh does.
void freefwdmesh(FwdMesh& m) {
  m.colsp.reset();
  m.rowsp.reset();
  m.layerrow.reset();
  m.nodedepth.reset();
  m.cellcond.reset();
  m.blockstart.reset();
  m.drycol.reset();
  m.colwater.reset();
  m.nodex = m.nodez = m.ne = m.nodesper = m.nlayers = m.nblocks = m.nwater = 0;
  for (float& w : m.waterdepth) w = 0;
  m.bottomdepth = 0;
}

int allocfwdmesh(FwdMesh& m, int nodex, int nodez, int ne, int nodesper, int nlayers, int nblocks) {
  // The water rows come first: nodez counts them.
  const int nwater = m.nwater;
  float waterdepth[kMaxWaterRows];
  for (int i = 0; i < kMaxWaterRows; ++i) waterdepth[i] = m.waterdepth[i];
  freefwdmesh(m);
  // Tested after the release, so a refused call also leaves m empty, its water rows gone.
  if (nodex < 2 || nodez < 2 || ne < 1 || nodesper < 1 || nlayers < 1 || nblocks < 0) return 1;
  // Widened once known to be at least 2: nx - 1 cannot wrap and nx * nz is not formed in int.
  const size_t nx = static_cast<size_t>(nodex);
  const size_t nz = static_cast<size_t>(nodez);
  // For 5 by 4 nodes: 4 column gaps, 3 row gaps, 20 depths, 12 cells. colwater was released above,
  // so a driver must size it after this call.
  const bool ok = m.colsp.allocate(nx - 1, true) && m.rowsp.allocate(nz - 1, true) &&
                  m.layerrow.allocate(static_cast<size_t>(nlayers) + 1, true) &&
                  m.nodedepth.allocate(nx * nz, true) && m.cellcond.allocate((nx - 1) * (nz - 1), true) &&
                  m.blockstart.allocate(static_cast<size_t>(nblocks), true) && m.drycol.allocate(nx, true);
  if (!ok) {
    freefwdmesh(m);
    return 1;
  }
  // Counts are stored only once every array here exists.
  m.nodex = nodex;
  m.nodez = nodez;
  m.ne = ne;
  m.nodesper = nodesper;
  m.nlayers = nlayers;
  m.nblocks = nblocks;
  m.nwater = nwater;
  for (int i = 0; i < kMaxWaterRows; ++i) m.waterdepth[i] = waterdepth[i];
  return kOk;
}
