// The public header compiles on its own and the layer links.
#include "platform/platform.h"

#include <gtest/gtest.h>

TEST(PlatformApi, PacksMouseCoordinatesAndCommandWords) {
  plat::LParam l = plat::makelparam(-3, 700);
  EXPECT_EQ(plat::lparamx(l), -3);
  EXPECT_EQ(plat::lparamy(l), 700);
  plat::WParam w = plat::makewparam(1042, plat::kNotifyChange);
  EXPECT_EQ(plat::loword(w), 1042u);
  EXPECT_EQ(plat::hiword(w), unsigned(plat::kNotifyChange));
  EXPECT_EQ(plat::rgb(1, 2, 3), 0x030201u);
  EXPECT_TRUE(plat::ispaletteindex(plat::paletteindex(31)));
}
