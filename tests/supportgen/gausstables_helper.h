// The generator's Gauss-Legendre tables, filled once for a test.
#pragma once

#include <vector>

#include "supportgen/supportgen.h"

namespace pdref {

struct GaussTables {
  std::vector<double> nodes = std::vector<double>(kGaussTableSize, 0.0);
  std::vector<double> weights = std::vector<double>(kGaussTableSize, 0.0);
  std::vector<double> pairs = std::vector<double>(kGaussPairsSize, 0.0);
  GaussTables() {
    gausstab(nodes.data(), weights.data());
    gausspairs(weights.data(), pairs.data());
  }
};

}  // namespace pdref
