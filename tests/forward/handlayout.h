// A block layout written by hand into a ModelGeometry, for the tests of what reads layouts.
#pragma once

#include <cstddef>
#include <vector>

#include "data/numeric.h"
#include "forward/modelgeometry.h"

namespace modeltest {

// Layers with the depths of their bottoms (zd[1..], unit spacings; zd[0] =
// 0) and the inner block boundaries of each layer (electrode numbers;
// fractional ones stay fractional in xblockf, as for the general array),
// with the open edges -29 and closing, in columns of the given stride. The
// arrays of g must be allocated.
inline void handlayers(ModelGeometry& g, int stride, float closing, const std::vector<float>& bottoms,
                       const std::vector<std::vector<float>>& inner) {
  g.nlayers = static_cast<int>(inner.size());
  g.stride = stride;
  g.zd[0] = 0;
  for (size_t k = 0; k < bottoms.size(); ++k) g.zd[k + 1] = bottoms[k];
  g.nblocks = 0;
  for (int k = 1; k <= g.nlayers; ++k) {
    const std::vector<float>& b = inner[static_cast<size_t>(k - 1)];
    const int nb = static_cast<int>(b.size()) + 1;
    g.nblay[static_cast<size_t>(k - 1)] = nb;
    g.nblocks += nb;
    auto set = [&](int j, float v) {
      g.xblockf[static_cast<size_t>(cmidx(j, k, g.stride))] = v;
      g.xblock[static_cast<size_t>(cmidx(j, k, g.stride))] = static_cast<int>(v);
    };
    set(1, -29.0f);
    for (int j = 2; j <= nb; ++j) set(j, b[static_cast<size_t>(j - 2)]);
    set(nb + 1, closing);
  }
}

}  // namespace modeltest
