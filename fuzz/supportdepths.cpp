// Fuzz target of the support-file depth reader: any bytes as a support file
// give result 0 with increasing finite depths down to zd[nlayersmax + 2], or
// result 1, and never a read or write outside the depth table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "forward/layerdepths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  for (int incrm : {0, 1}) {
    std::FILE* f = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    constexpr int kLayersMax = 28;
    std::vector<float> zd(kLayersMax + 5);  // exact size: ASan catches a step outside
    DepthStepInfo info;
    const int rc = readdepthlist(f, incrm, zd.data(), kLayersMax, info);
    std::fclose(f);
    if (rc != 0 && rc != 1) __builtin_trap();
    if (rc == 0) {
      if (info.nlayersm < 1 || zd[0] != 0.0f) __builtin_trap();
      for (int k = 1; k <= kLayersMax + 2; ++k)
        if (!std::isfinite(zd[k]) || !(zd[k] > zd[k - 1])) __builtin_trap();
    }
  }
  return 0;
}
