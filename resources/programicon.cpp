// The program icon: a small pseudosection of colour bands under a line of electrodes.
#include "settings/dialogs.h"

namespace {

constexpr int kIconSize = 32;
// Bands from the top (shallow) down, 0x00BBGGRR: blue, cyan, green, yellow, orange, red.
constexpr plat::Colour kBands[] = {0xC04000, 0xC0C000, 0x00B000, 0x00E0E0, 0x0080FF, 0x0000D0};

void fill(plat::Dc dc, int left, int top, int right, int bottom, plat::Colour c) {
  plat::Brush b = plat::createsolidbrush(c);
  plat::fillrect(dc, plat::Rect{left, top, right, bottom}, b);
  plat::deleteobject(b);
}

}  // namespace

void drawprogramicon(plat::Dc dc, int x, int y) {
  fill(dc, x, y, x + kIconSize, y + kIconSize, 0x000000);
  fill(dc, x + 1, y + 1, x + kIconSize - 1, y + kIconSize - 1, 0xFFFFFF);
  // Seven electrodes along the surface.
  for (int k = 0; k < 7; ++k) fill(dc, x + 4 + 4 * k, y + 3, x + 5 + 4 * k, y + 7, 0x000000);
  // Each deeper band is narrower, as the levels of a pseudosection are.
  for (int k = 0; k < 6; ++k) {
    int top = y + 8 + 4 * k;
    fill(dc, x + 3 + 2 * k, top, x + kIconSize - 3 - 2 * k, top + 4, kBands[k]);
  }
}
