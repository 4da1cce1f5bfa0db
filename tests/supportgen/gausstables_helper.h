// The generator's Gauss-Legendre tables, filled once for a test, and the
// Wenner support files the driver tests read.
#pragma once

#include <string>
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

// Writes the two Wenner support files (gradwen.10, gradwen.25) for lines of
// up to maxelec electrodes into folder; false when one is not written.
inline bool writewennerfiles(const std::string& folder, int maxelec) {
  const GaussTables tables;
  for (const PdgenFileSpec& spec : pdgenfiles) {
    const std::string name = spec.name;
    if ((name == "gradwen.10" || name == "gradwen.25") &&
        pdgenonefile(spec, folder, maxelec, tables.nodes.data(), tables.weights.data(), {}) != kPdgenOk)
      return false;
  }
  return true;
}

}  // namespace pdref
