// mapxczlsip: complex block resistivities onto the cells of the forward mesh.
#include "sip/mapxczlsip.h"

#include "forward/mapxczl.h"

void mapxczlsip(FwdMesh& m, ModelGeometry& g, int earray, int realbounds, const float* rhore, const float* rhoim,
                float* sigre, float* sigim) {
  mapblockstarts(m, g, earray, realbounds);
  forblockcells(m, g, [&](int blk, size_t cell) {
    // 1 / rho in double, each part rounded once.
    const double re = rhore[blk], im = rhoim[blk];
    const double mag2 = re * re + im * im;
    sigre[cell] = static_cast<float>(re / mag2);
    sigim[cell] = static_cast<float>(-im / mag2);
  });
}
