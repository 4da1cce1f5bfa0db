// Shared fixture of the drawing tests: a fresh headless layer, a white window and fresh display settings.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "draw/draw.h"
#include "platform/platform_fixture.h"

namespace drawtest {

// The class of a value counted directly: levels strictly below it.
inline int classof(const std::vector<float>& levels, double v) {
  int k = 0;
  for (float l : levels) k += l < v;
  return k;
}

// The 200 x 150 window of the platform fixture; display settings back at
// their defaults before and after each test.
class DrawFixture : public plattest::PlatformFixture {
 protected:
  void SetUp() override {
    dispset = DisplaySettings();
    PlatformFixture::SetUp();
  }
  void TearDown() override {
    deletedisplaytools(dc, dispset, &palette);
    dispset = DisplaySettings();
    PlatformFixture::TearDown();
  }

  // The display windows' tool set of a colour mode: palette selected,
  // solid brushes and pens, pattern brushes in modes 2 and 3.
  void maketools(int colourmode) {
    dispset.colourmode = colourmode;
    ASSERT_EQ(makedisplaytools(win, dc, dispset, &palette), 0);
  }

  // Another top-level window of the fixture's class with a client area of w x h.
  plat::Window makewindow(int w, int h) {
    plat::Window big = plat::createwindow("PlatTestCanvas", "canvas", 0, 0, 0, w, h);
    plat::Rect r;
    EXPECT_TRUE(plat::getclientrect(big, &r));
    EXPECT_EQ(r.width(), w);
    EXPECT_EQ(r.height(), h);
    return big;
  }

  // Colour of a palette entry as the screen shows it.
  static plat::Colour tablecolour(int i) { return dispset.colourtable[i]; }

  plat::Palette palette = nullptr;
};

}  // namespace drawtest
