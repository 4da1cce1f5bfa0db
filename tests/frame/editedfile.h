// Check of a data file saved after a trim in the RMS error statistics window: read back with the data-file reader, it holds exactly the expected datum points with their values.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "data/readertestutil.h"

namespace frametest {

// kept: (first electrode, spacing in unit spacings) -> measured value.
inline void expectkeptfile(const std::string& path, std::map<std::pair<int, int>, float> kept) {
  readertest::Reader in;
  ASSERT_EQ(in.file(path), 1) << in.ui.dump();
  ASSERT_EQ(in.s.mdata, static_cast<int>(kept.size()));
  EXPECT_EQ(in.s.gcoord, 0);
  for (int i = 0; i < in.s.mdata; ++i) {
    const size_t at = static_cast<size_t>(i);
    const std::pair<int, int> pos{in.s.firstelec[at], in.s.spacunits[at]};
    ASSERT_TRUE(kept.count(pos)) << pos.first << " " << pos.second;
    EXPECT_NEAR(in.s.ares[at], kept[pos], 0.01) << pos.first << " " << pos.second;
    kept.erase(pos);
  }
  EXPECT_TRUE(kept.empty());
}

}  // namespace frametest
