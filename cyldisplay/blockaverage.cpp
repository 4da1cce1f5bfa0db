// Block centres of polygon blocks.
#include "cyldisplay/blockaverage.h"

#include <algorithm>
#include <cstddef>

namespace {
// Also the stride of px and pz: each block takes eight entries, however many points it uses.
constexpr int kSlots = 8;  // point slots of one block
}

void blockaverage(int count, const int* npoints, const float* px, const float* pz, float* cx, float* cz,
                  float* copyx, float* copyz) {
  for (int i = 0; i < count; ++i) {
    const size_t first = static_cast<size_t>(kSlots) * static_cast<size_t>(i);
    // Keeps a bad point count from reading into the next block's slots; a count of 0 or less puts
    // the centre at (0, 0).
    const int n = std::clamp(npoints[i], 0, kSlots);
    long double sx = 0, sz = 0;
    for (int k = 0; k < n; ++k) {
      sx += px[first + static_cast<size_t>(k)];
      sz += pz[first + static_cast<size_t>(k)];
    }
    cx[i] = n > 0 ? static_cast<float>(sx) / static_cast<float>(n) : 0.0f;
    cz[i] = n > 0 ? static_cast<float>(sz) / static_cast<float>(n) : 0.0f;
  }
  // Unused slots are copied as well. A negative count becomes 0 before the cast, which would
  // otherwise make it huge.
  const size_t all = count > 0 ? static_cast<size_t>(kSlots) * static_cast<size_t>(count) : 0;
  std::copy_n(px, all, copyx);
  std::copy_n(pz, all, copyz);
}
