// Colour and grey-scale tables of the sections.
#include "data/colourtable.h"

#include "data/numeric.h"

namespace {

// Red goes in the lowest byte and blue in the third, so rgb(0, 128, 255) gives 0x00FF8000. Nothing
// masks the arguments: each must lie in 0..255 or it spills into the next colour.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Entries 0..32 of the colour table.
constexpr uint32_t kColours[kColourTableSize] = {
    rgb(0, 0, 128),     rgb(0, 0, 170),     rgb(0, 0, 211),   rgb(0, 0, 255),   rgb(0, 128, 255),
    rgb(0, 255, 255),   rgb(0, 192, 128),   rgb(0, 255, 0),   rgb(0, 128, 0),   rgb(128, 192, 0),
    rgb(255, 255, 0),   rgb(191, 128, 0),   rgb(255, 128, 0), rgb(255, 0, 0),   rgb(211, 0, 0),
    rgb(132, 0, 64),    rgb(96, 0, 96),     rgb(255, 0, 255), rgb(255, 255, 255), rgb(0, 0, 0),
    rgb(0, 0, 0),       rgb(0, 0, 128),     rgb(0, 0, 192),   rgb(254, 254, 254), rgb(0, 0, 0),
    rgb(255, 255, 255), rgb(255, 0, 0),     rgb(0, 255, 0),   rgb(0, 0, 255),   rgb(255, 0, 255),
    rgb(255, 255, 0),   rgb(0, 255, 255),   rgb(0, 0, 0),
};

}  // namespace

void setcoltab(uint32_t* tab) {
  for (int k = 0; k < kColourTableSize; ++k) tab[k] = kColours[k];
}

void setgreytab(uint32_t* tab) {
  // The grey level steps down by 15.9375 in single precision; 122.5 rounds to 123.
  float g = 250.0f;
  // The levels run 250, 234 (from 234.0625), 218 and so on down to 11 (from 10.9375) at entry 15,
  // so even the darkest class stays apart from pure black.
  for (int k = 0; k < 16; ++k) {
    const auto level = static_cast<uint32_t>(iround(g));
    tab[k] = rgb(level, level, level);
    g -= 15.9375f;
  }
  // Entry 16 is set by itself because the colour table holds a purple there, which the grey
  // display replaces with black.
  tab[16] = rgb(0, 0, 0);
  for (int k = 17; k < 32; ++k) tab[k] = kColours[k];
}

int nclasses(int colourmode) {
  if (colourmode == 2) return 10;
  if (colourmode == 3) return 11;
  return 16;
}
