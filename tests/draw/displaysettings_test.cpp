// Display settings: the defaults every window starts from and that the main window's creation restores.
#include <gtest/gtest.h>

#include "draw/draw.h"

namespace {

// The colour table starts as the default colours, so drawing before the
// main window exists already has its palette.
TEST(DisplaySettings, StartsWithTheDefaultsAndCreationRestoresThem) {
  DisplaySettings ds;
  EXPECT_EQ(ds.colourmode, 1);
  EXPECT_EQ(ds.filltype, 2);
  EXPECT_EQ(ds.blankcolour, 0xFFFFFFu);
  EXPECT_EQ(ds.omegachar, 'W');
  EXPECT_EQ(ds.colourtable[0], 0x800000u);   // dark blue
  EXPECT_EQ(ds.colourtable[13], 0x0000FFu);  // red
  EXPECT_EQ(ds.colourtable[23], 0xFEFEFEu);  // near white

  ds.colourmode = 2;
  ds.blankcolour = 0x123456;
  ds.fontchoice = 3;
  ds.fillprobe = 1;
  ds.omegachar = 'X';
  ds.colourtable[5] = 0x010203;
  ds.filltype = 0;
  setdisplaydefaults(ds);
  EXPECT_EQ(ds.colourmode, 1);
  EXPECT_EQ(ds.blankcolour, 0xFFFFFFu);
  EXPECT_EQ(ds.fontchoice, 0);
  EXPECT_EQ(ds.fillprobe, 0);
  EXPECT_EQ(ds.omegachar, 'W');
  EXPECT_EQ(ds.colourtable[5], 0xFFFF00u);  // cyan again
  EXPECT_EQ(ds.filltype, 0);                // not a creation default: kept
}

}  // namespace
