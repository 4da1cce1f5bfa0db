// A model whose layers follow a Wenner support file: the file written by the
// generator for a line of up to maxelec electrodes, and 24 layers at its
// depths with one block per electrode interval of a 14-electrode line.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "forward/layerdepths.h"
#include "forward/modelgeometry.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace drivertest {

// Writes the support file into folder, lays out deep at its depths and
// returns the file's path (empty after a failure, which the test reports).
inline std::string supportmodel(ModelGeometry& deep, const std::string& folder, int maxelec = 14) {
  const pdref::GaussTables tables;
  EXPECT_EQ(pdgenonefile(pdgenfiles[0], folder, maxelec, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
  const std::string pdfile = folder + "/" + pdgenfiles[0].name;
  EXPECT_EQ(allocmodelgeometry(deep, 30, 40, 400), 0);
  std::FILE* f = std::fopen(pdfile.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  DepthStepInfo info;
  EXPECT_EQ(readdepthlist(f, 0, deep.zd.data(), 24, info), 0);
  std::fclose(f);
  deep.nlayers = 24;
  deep.stride = 16;
  deep.nblocks = 24 * 13;
  for (int k = 1; k <= 24; ++k) {
    deep.nblay[static_cast<size_t>(k - 1)] = 13;
    for (int j = 1; j <= 14; ++j) {
      deep.xblock[static_cast<size_t>(cmidx(j, k, 16))] = j;
      deep.xblockf[static_cast<size_t>(cmidx(j, k, 16))] = static_cast<float>(j);
    }
  }
  return pdfile;
}

}  // namespace drivertest
