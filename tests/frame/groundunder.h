// The model a results file found under one place of the line: the block
// of every layer whose span holds that x.
#pragma once

#include <cstddef>
#include <vector>

#include "invert/resultsscan.h"

namespace frametest {

// The resistivity of the block over x (file unit) in every layer of the
// iteration's first series, top layer first.
inline std::vector<float> groundunder(const resultsscan::Block& b, float x) {
  std::vector<float> out;
  size_t block = 0, boundary = 0;
  for (int n : b.nblay) {
    const size_t blocks = static_cast<size_t>(n);
    size_t k = 0;
    while (k + 1 < blocks && b.boundary[boundary + k] < x) ++k;
    out.push_back(b.model[0][block + k]);
    block += blocks;
    boundary += blocks - 1;
  }
  return out;
}

}  // namespace frametest
