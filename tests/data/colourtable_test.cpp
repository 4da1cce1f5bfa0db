// Colour tables: the grey ramp, the fixed colours and the class counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "data/colourtable.h"

namespace {

// Red is the lowest byte and blue the third, so 0x00800000 has blue 128 and red 0.
uint32_t red(uint32_t c) { return c & 0xff; }
uint32_t green(uint32_t c) { return (c >> 8) & 0xff; }
uint32_t blue(uint32_t c) { return (c >> 16) & 0xff; }

TEST(ColourTables, ColourEntriesAreRgbInTheLowBytes) {
  uint32_t tab[kColourTableSize];
  setcoltab(tab);
  EXPECT_EQ(tab[0], 0x00800000u);   // 0, 0, 128: dark blue
  EXPECT_EQ(tab[13], 0x000000ffu);  // 255, 0, 0: red
  EXPECT_EQ(tab[11], 0x000080bfu);  // 191, 128, 0
  EXPECT_EQ(tab[23], 0x00fefefeu);
  EXPECT_EQ(tab[32], 0u);
  for (int k = 0; k < kColourTableSize; ++k) EXPECT_EQ(tab[k] >> 24, 0u) << k;
}

TEST(ColourTables, GreyRampAndKeptEntries) {
  uint32_t colour[kColourTableSize], tab[kColourTableSize];
  setcoltab(colour);
  // Two equal tables are filled because setgreytab changes one of them; the other shows what
  // entries 17 to 31 must still hold.
  setcoltab(tab);
  tab[32] = 0x00123456;  // the grey table must not touch entry 32
  setgreytab(tab);
  for (int k = 0; k < 16; ++k) {
    // 250 - 15.9375 k, halves rounded up (every value is exact in binary).
    const double g = 250.0 - 15.9375 * k;
    // Adding 0.5 and taking the floor sends halves upwards: 122.5 at k = 8 gives 123, where
    // rounding halves to even would give 122.
    const auto want = static_cast<uint32_t>(std::floor(g + 0.5));
    EXPECT_EQ(red(tab[k]), want) << k;
    EXPECT_EQ(green(tab[k]), want) << k;
    EXPECT_EQ(blue(tab[k]), want) << k;
  }
  EXPECT_EQ(red(tab[8]), 123u);  // 122.5
  EXPECT_EQ(red(tab[15]), 11u);  // 10.9375
  EXPECT_EQ(tab[16], 0u);
  for (int k = 17; k < 32; ++k) EXPECT_EQ(tab[k], colour[k]) << k;
  EXPECT_EQ(tab[32], 0x00123456u);
}

TEST(ColourTables, ColourThenGreyLeavesEntry32Black) {
  uint32_t tab[kColourTableSize];
  setcoltab(tab);
  setgreytab(tab);
  // The black here comes from setcoltab, since setgreytab leaves entry 32 alone; the grey table on
  // its own would not set it.
  EXPECT_EQ(tab[32], 0u);
  EXPECT_EQ(tab[16], 0u);
}

TEST(ColourTables, ClassesPerMode) {
  const int want[] = {16, 16, 10, 11, 16, 16};  // modes 0..5
  for (int mode = 0; mode <= 5; ++mode) EXPECT_EQ(nclasses(mode), want[mode]) << mode;
  // A mode below the table's range must fall back to 16 classes.
  EXPECT_EQ(nclasses(-1), 16);
}

}  // namespace
