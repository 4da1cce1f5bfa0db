// A window's client pixels taken at one moment, and the check that a size change kept them: the tests of windows that keep their pictures at every size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace frametest {

// A window's client pixels, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<plat::Colour> px;
  explicit Picture(plat::Window w) {
    const uint32_t* p = plat::windowpixels(w, &width, &height);
    if (p) px.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  plat::Colour at(int x, int y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  // Pixels that are not the windows' white.
  int drawn() const {
    int n = 0;
    for (plat::Colour c : px) n += c != plat::kWhite;
    return n;
  }
};

// After a size change: the pixels of before stand where they still fit, and
// the area the new size adds is newarea (the window's white). Returns the number of pixels kept
// that were drawn (not white), so that a test can tell there was something
// to keep. The first few pixels that differ are named.
inline int expectkept(const Picture& before, const Picture& after, plat::Colour newarea = plat::kWhite) {
  int drawn = 0, wrong = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const bool kept = x < before.width && y < before.height;
      const plat::Colour want = kept ? before.at(x, y) : newarea;
      if (kept && want != plat::kWhite) ++drawn;
      if (after.at(x, y) != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " of " << after.width << " x " << after.height << " is "
                      << std::hex << after.at(x, y) << ", not " << want << (kept ? " (kept)" : " (new)");
    }
  EXPECT_EQ(wrong, 0);
  return drawn;
}

}  // namespace frametest
