// The outline of a section with topography: a band five pixels thick on the outer side of the model area, along the ground, the bottom and both ends.
#include "draw/draw.h"

namespace {

// A row of points from first to last (0-based, inclusive) drawn dy pixels
// below its points, reaching ext pixels beyond both ends.
void rowband(plat::Dc hdc, const int* x, const int* y, int first, int last, int dy, int ext) {
  int px = x[first] - ext, py = y[first] + dy;
  for (int k = first; k <= last; ++k) {
    drawline(px, py, x[k], y[k] + dy, hdc);
    px = x[k];
    py = y[k] + dy;
  }
  drawline(px, py, x[last] + ext, y[last] + dy, hdc);
}

}  // namespace

void outlinet(const int* x, const int* y, const int* rowstart, int nrows, int npoints, int mode, int /*colourmode*/,
              plat::Dc hdc, const plat::Pen* pens) {
  if (!x || !y || !rowstart || nrows < 1 || npoints < 1) return;
  plat::selectobject(hdc, pens[mode == 1 ? kBlackPenIndex : kWhitePenIndex]);
  auto first = [&](int r) { return rowstart[r] - 1; };
  auto last = [&](int r) { return (r + 1 < nrows ? rowstart[r + 1] - 1 : npoints) - 1; };
  const int lastrow = nrows - 1;
  // Ground: 0 to 4 pixels up; bottom: 1 pixel in to 4 out.
  for (int s = 0; s <= 4; ++s) rowband(hdc, x, y, first(0), last(0), -s, 5);
  for (int s = -1; s <= 4; ++s) rowband(hdc, x, y, first(lastrow), last(lastrow), s, 5);
  // Both ends, 1 pixel in to 4 out, from 1 pixel above the ground to 1 below the bottom.
  for (int s = -1; s <= 4; ++s) {
    for (int r = 0; r < lastrow; ++r) {
      const int top = r == 0 ? -1 : 0, bottom = r + 1 == lastrow ? 1 : 0;
      drawline(x[first(r)] - s, y[first(r)] + top, x[first(r + 1)] - s, y[first(r + 1)] + bottom, hdc);
      drawline(x[last(r)] + s, y[last(r)] + top, x[last(r + 1)] + s, y[last(r + 1)] + bottom, hdc);
    }
  }
}
