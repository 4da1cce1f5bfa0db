// The display cells of a block model: corner tables of the cells, rectangles of the blocks, and one value per cell.
//
// Every layer is cut into one cell per electrode interval (columns 0 ..
// iss - 2); each cell belongs to the block whose boundaries enclose it.
// The geometry comes from a results file, so it is checked before anything
// is written: a boundary outside the line or falling from block to block
// would give more cells than the caller's tables hold.
#include <cmath>

#include "data/survey.h"
#include "draw/draw.h"

namespace {

// Boundary b(k) of layer `layer` (both 1-based), k = 2 .. nblay: the real
// electrode number for a general-array model, the whole number otherwise.
float boundary(const ModelGeometry& g, int k, int layer, bool general) {
  const int64_t at = cmidx(k, layer, g.stride);
  return general ? g.xblockf[static_cast<size_t>(at)] : static_cast<float>(g.xblock[static_cast<size_t>(at)]);
}

// Left and right x of block k of a layer of n blocks, and its first and last
// column (the last may lie before the first: a block without cells).
struct BlockSpan {
  float left, right;
  int first, last;
};

BlockSpan blockspan(const ModelGeometry& g, int k, int layer, int n, int iss, bool general) {
  BlockSpan s;
  if (k == 1) {
    s.left = 0.0f;
    s.first = 0;
  } else {
    const float b = boundary(g, k, layer, general);
    s.left = general ? b - 1.0f : static_cast<float>(static_cast<int>(b) - 1);
    s.first = iround(b) - 1;
  }
  if (k == n) {
    s.right = static_cast<float>(iss - 1);
    s.last = iss - 2;
  } else {
    const float b = boundary(g, k + 1, layer, general);
    s.right = general ? b - 1.0f : static_cast<float>(static_cast<int>(b) - 1);
    s.last = iround(b) - 2;
  }
  return s;
}

}  // namespace

int checkblockgeometry(const ModelGeometry& g, int iss, int earray, int64_t* ncells, int64_t* nrects) {
  const bool general = earray == kGeneralArray;
  if (iss < 1 || g.nlayers < 0 || static_cast<size_t>(g.nlayers) + 1 > g.zd.size() ||
      static_cast<size_t>(g.nlayers) > g.nblay.size())
    return 1;
  const size_t tablesize = general ? g.xblockf.size() : g.xblock.size();
  int64_t rects = 0;
  for (int layer = 1; layer <= g.nlayers; ++layer) {
    const int n = g.nblay[static_cast<size_t>(layer - 1)];
    if (n < 1 || (n > 1 && (g.stride < n || cmidx(n, layer, g.stride) >= static_cast<int64_t>(tablesize))))
      return 1;
    int previous = 1;
    for (int k = 2; k <= n; ++k) {
      const float b = boundary(g, k, layer, general);
      // The rounding of a general-array boundary decides its column; a
      // number far outside the line is refused before it is rounded.
      if (!std::isfinite(b) || b < 0.0f || b > static_cast<float>(iss) + 1.0f) return 1;
      const int r = iround(b);
      if (r < previous || r > iss) return 1;
      previous = r;
    }
    rects += n;
  }
  if (ncells) *ncells = int64_t{g.nlayers} * (iss - 1);
  if (nrects) *nrects = rects;
  return 0;
}

int setblockxz(float* xcell, float* zcell, float* xbrect, float* zbrect, const ModelGeometry& g, int iss,
               int earray) {
  if (checkblockgeometry(g, iss, earray, nullptr, nullptr) != 0) return 1;
  const bool general = earray == kGeneralArray;
  int64_t cell = 0, rect = 0;
  for (int layer = 1; layer <= g.nlayers; ++layer) {
    const float top = g.zd[static_cast<size_t>(layer - 1)];
    const float bottom = g.zd[static_cast<size_t>(layer)];
    const int n = g.nblay[static_cast<size_t>(layer - 1)];
    for (int k = 1; k <= n; ++k, ++rect) {
      const BlockSpan s = blockspan(g, k, layer, n, iss, general);
      xbrect[2 * rect] = s.left;
      xbrect[2 * rect + 1] = s.right;
      zbrect[2 * rect] = top;
      zbrect[2 * rect + 1] = bottom;
      // Corners top-left, bottom-left, bottom-right, top-right.
      for (int j = s.first; j <= s.last; ++j, ++cell) {
        const float xl = static_cast<float>(j), xr = static_cast<float>(j + 1);
        float* x = xcell + 4 * cell;
        float* z = zcell + 4 * cell;
        x[0] = xl, x[1] = xl, x[2] = xr, x[3] = xr;
        z[0] = top, z[1] = bottom, z[2] = bottom, z[3] = top;
      }
    }
  }
  return 0;
}

int resblocks(int earray, float* cellval, const float* blockval, const ModelGeometry& g, int iss) {
  if (checkblockgeometry(g, iss, earray, nullptr, nullptr) != 0) return 1;
  const bool general = earray == kGeneralArray;
  int64_t cell = 0, block = 0;
  for (int layer = 1; layer <= g.nlayers; ++layer) {
    const int n = g.nblay[static_cast<size_t>(layer - 1)];
    for (int k = 1; k <= n; ++k, ++block) {
      const BlockSpan s = blockspan(g, k, layer, n, iss, general);
      for (int j = s.first; j <= s.last; ++j) cellval[cell++] = blockval[block];
    }
  }
  return 0;
}
