// The program-wide ModelGeometry instance and its allocation.
#include "forward/modelgeometry.h"

#include <cstddef>
#include <new>

#include "data/resultcodes.h"

// Holds the shared model layout and sizes its arrays; allocation discards any layout already in g
// and records the capacities only once every array exists.
ModelGeometry modelgeom;

int allocmodelgeometry(ModelGeometry& g, int nlayersmax, int maxelec, int maxblocks) {
  g = ModelGeometry{};
  if (nlayersmax < 1 || maxelec < 1 || maxblocks < 1) return 1;
  // A cylinder ring of up to 128 electrodes takes 2 x 128 + 1 entries.
  const long long perlayer = maxelec + 2 > kCylinderStride ? maxelec + 2 : kCylinderStride;
  // The product is formed in 64 bits so that the int range check below sees its true value; 100
  // electrodes and 28 layers give 257 x 28 = 7196 entries.
  const long long xbmax = perlayer * nlayersmax;
  if (xbmax > 0x7fffffff) return 1;
  try {
    g.zd.assign(static_cast<size_t>(nlayersmax) + 5, 0.0f);
    g.zdnew.assign(static_cast<size_t>(nlayersmax) + 5, 0.0f);
    g.nblay.assign(static_cast<size_t>(nlayersmax) + 5, 0);
    g.xblock.assign(static_cast<size_t>(xbmax), 0);
    g.xblockf.assign(static_cast<size_t>(xbmax), 0.0f);
  } catch (const std::bad_alloc&) {
    // Some arrays may already have their size when a later one fails; the reset frees them, so g
    // is never left half allocated.
    g = ModelGeometry{};
    return 1;
  }
  g.nlayersmax = nlayersmax;
  g.xbmax = static_cast<int>(xbmax);
  g.maxblocks = maxblocks;
  return kOk;
}
