// mapxczl: block resistivities of the model onto the cells of the forward-modelling mesh.
#include "forward/mapxczl.h"

#include <algorithm>
#include <cstdio>

#include "data/numeric.h"
#include "data/tracelog.h"

void mapblockstarts(FwdMesh& m, ModelGeometry& g, int earray, int boremodel) {
  const int ncol = m.nodex - 1;  // cell columns
  const int N = m.nodesper;
  const bool halfblocks = earray == 11 && boremodel == 1;
  // General-array blocks end at whole electrodes unless they are half-size.
  if (earray == 11 && !halfblocks)
    for (int j = 1; j <= g.nlayers; ++j)
      for (int b = 1; b <= g.nblay[j - 1] + 1; ++b)
        g.xblock[cmidx(b, j, g.stride)] = iround(g.xblockf[cmidx(b, j, g.stride)]);

  int blk = 0;  // block number over all layers, 0-based
  for (int j = 1; j <= g.nlayers; ++j) {
    const int nb = g.nblay[j - 1];
    if (nb < 1) continue;
    // The first block starts at column 1; each further one at the column of
    // its left boundary, never before the block to its left nor past the mesh.
    int prev = 1;
    m.blockstart[blk++] = 1;
    for (int b = 2; b <= nb; ++b, ++blk) {
      const int s = halfblocks ? m.ne + iround((g.xblockf[cmidx(b, j, g.stride)] - 1.0f) * static_cast<float>(N))
                               : m.ne + N * (g.xblock[cmidx(b, j, g.stride)] - 1);
      prev = std::clamp(s, prev, ncol + 1);
      m.blockstart[blk] = prev;
    }
  }
}

void mapxczl(FwdMesh& m, ModelGeometry& g, const float* blockres, int iss, int earray, int boremodel, int wkflag,
             const float* welecres, float rwater, int wabove) {
  const int ncol = m.nodex - 1;  // cell columns
  const int N = m.nodesper;
  const bool halfblocks = earray == 11 && boremodel == 1;

  if (earray == 11 && boremodel == 1) tracelog("mapxczl 2\n", traceflag);
  mapblockstarts(m, g, earray, boremodel);
  float* cond = m.cellcond.data();
  forblockcells(m, g, [&](int blk, size_t cell) { cond[cell] = 1.0f / blockres[blk]; });
  auto cell = [&](int c, int r) -> float& { return cond[static_cast<size_t>(r - 1) * ncol + (c - 1)]; };

  const int nw = m.nwater;
  if (nw <= 0) return;
  tracelogf(traceflag, halfblocks ? "mapxczl 2  rwater %.5f\n" : "mapxczl 1.1  rwater %.5f\n",
            static_cast<double>(rwater));
  for (int r = 1; r <= nw; ++r)
    for (int c = 1; c <= ncol; ++c) cell(c, r) = 1.0f / rwater;
  if (halfblocks) return;

  if (wkflag == 3) {
    // Floating electrodes: the water's conductivity varies linearly between
    // electrodes, taken at the centre of each cell.
    const int first = m.ne, last = m.nodex - m.ne + 1;  // node columns of the end electrodes
    for (int r = 1; r <= nw; ++r) {
      for (int c = 1; c < first; ++c) cell(c, r) = 1.0f / welecres[0];
      for (int c = last; c <= ncol; ++c) cell(c, r) = 1.0f / welecres[iss - 1];
      for (int i = 1; i < iss; ++i)
        for (int k = 1; k <= N; ++k)
          cell(first + N * (i - 1) + k - 1, r) =
              ((static_cast<float>(N - k) + 0.5f) / welecres[i - 1] + (static_cast<float>(k) - 0.5f) / welecres[i]) /
              static_cast<float>(N);
    }
  }
  if (wabove == 1) {
    // Ground above the water surface: the top water rows, and the water rows
    // over dry columns, carry almost no current.
    const int* dry = m.drycol.data();
    for (int r = 1; r <= nw; ++r)
      for (int c = 1; c <= ncol; ++c) {
        const int ndry = dry[c - 1] + dry[c];
        const bool air = r <= 2 || ndry == 2 || (ndry == 1 && r != nw);
        cell(c, r) = air ? 1e-7f : 1.0f / rwater;
      }
  }
}
