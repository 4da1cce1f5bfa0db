// Drawing primitives of the sections: lines drawn pixel by pixel or dashed on a screen grid, datum marks, number labels.
#include <cstdio>
#include <cstdlib>

#include "data/numeric.h"
#include "draw/draw.h"

namespace {

// Steps from (x1, y1) to (x2, y2) along the major axis with an integer error
// term and calls put(x, y) for every pixel, both ends included (major + 1
// pixels). Returns how many pixels put reported as set.
template <class Put>
int stepline(int x1, int y1, int x2, int y2, Put put) {
  int dx = x2 - x1, dy = y2 - y1;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  dx = std::abs(dx);
  dy = std::abs(dy);
  const bool steep = dy > dx;
  const int major = steep ? dy : dx, minor = steep ? dx : dy;
  int err = -major, x = x1, y = y1, count = 0;
  for (int k = 0; k <= major; ++k) {
    if (put(x, y)) ++count;
    err += 2 * minor;
    if (err > 0) {
      err -= 2 * major;
      if (steep) x += sx; else y += sy;
    }
    if (steep) y += sy; else x += sx;
  }
  return count;
}

}  // namespace

int pixelline(int x1, int y1, int x2, int y2, plat::Dc hdc) {
  const plat::Colour c = dispset.linecolour;
  return stepline(x1, y1, x2, y2, [&](int x, int y) { return plat::setpixel(hdc, x, y, c) != plat::kInvalidColour; });
}

int dashline(int x1, int y1, int x2, int y2, const uint16_t pattern[8], plat::Dc hdc) {
  const plat::Colour blank = dispset.blankcolour;
  return stepline(x1, y1, x2, y2, [&](int x, int y) {
    // The pattern is fixed to the screen grid, not to the start of the line.
    const int col = ((x % 8) + 8) % 8, row = ((y % 8) + 8) % 8;
    const plat::Colour c = (pattern[row] & (0x80 >> col)) ? blank : plat::kBlack;
    return plat::setpixel(hdc, x, y, c) != plat::kInvalidColour;
  });
}

int drawline(int x1, int y1, int x2, int y2, plat::Dc hdc) {
  if (dispset.linemode == 2) return pixelline(x1, y1, x2, y2, hdc);
  // Drawn both ways so that both end pixels are set whatever the direction;
  // the far end then takes the colour the pen left at the near end.
  plat::moveto(hdc, x1, y1);
  plat::lineto(hdc, x2, y2);
  plat::moveto(hdc, x2, y2);
  plat::lineto(hdc, x1, y1);
  const plat::Colour near = plat::getpixel(hdc, x1, y1);
  if (near == plat::kInvalidColour) return -1;  // the near end lies off the surface
  return static_cast<int>(plat::setpixel(hdc, x2, y2, near));
}

void markdatum(int x, int y, plat::Dc hdc) {
  drawline(x, y - 3, x, y + 3, hdc);
  drawline(x - 3, y, x + 3, y, hdc);
}

void markdatum2(int x, int y, plat::Dc hdc) {
  drawline(x, y - 1, x, y + 1, hdc);
  drawline(x - 1, y, x + 1, y, hdc);
}

int numlabel(char* buf, size_t size, float value, int ndec) {
  if (!buf || size == 0) return 0;
  int n = 0;
  if (ndec <= 0) n = std::snprintf(buf, size, "%1d", iround(value));
  else if (ndec == 1) n = std::snprintf(buf, size, "%3.1f", value);
  else if (ndec == 2) n = std::snprintf(buf, size, "%4.2f", value);
  else if (ndec == 3) n = std::snprintf(buf, size, "%5.3f", value);
  else if (ndec == 4) n = std::snprintf(buf, size, "%6.4f", value);
  else if (ndec == 5) n = std::snprintf(buf, size, "%7.5f", value);
  else n = std::snprintf(buf, size, "%8.6f", value);
  // A cut text reports the length it has, not the length it would have had.
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) >= size) n = static_cast<int>(size - 1);
  return n;
}
