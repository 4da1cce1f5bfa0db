// The outline of a section drawn around its datum points, and its erasure.
#include <algorithm>

#include "draw/draw.h"

namespace {

// The points of one row of the section (0-based, first and last included).
struct Row {
  int first;
  int last;
};

Row rowat(const int* rowstart, int nrows, int npoints, int r) {
  const int first = rowstart[r] - 1;
  const int end = r + 1 < nrows ? rowstart[r + 1] - 1 : npoints;
  return {first, std::max(first, end - 1)};
}

// A line from (x1, y1) to (x2, y2) in the selected pen, with its end pixel
// set too, so that joined strokes leave no gap at their last point.
void stroke(plat::Dc hdc, int x1, int y1, int x2, int y2, plat::Colour colour) {
  plat::moveto(hdc, x1, y1);
  plat::lineto(hdc, x2, y2);
  plat::setpixel(hdc, x2, y2, colour);
}

// A row drawn dy pixels below its points, stretched ext pixels beyond its ends.
void rowline(plat::Dc hdc, const int* x, const int* y, Row row, int dy, int ext, plat::Colour colour) {
  int px = x[row.first] - ext, py = y[row.first] + dy;
  for (int k = row.first; k <= row.last; ++k) {
    stroke(hdc, px, py, x[k], y[k] + dy, colour);
    px = x[k];
    py = y[k] + dy;
  }
  stroke(hdc, px, py, x[row.last] + ext, y[row.last] + dy, colour);
}

// The ends of every pair of neighbouring rows joined dx pixels inward
// (the left ends shifted right by dx, the right ends shifted left).
void sidelines(plat::Dc hdc, const int* x, const int* y, const int* rowstart, int nrows, int npoints, int dx,
               plat::Colour colour) {
  for (int r = 0; r + 1 < nrows; ++r) {
    const Row a = rowat(rowstart, nrows, npoints, r), b = rowat(rowstart, nrows, npoints, r + 1);
    stroke(hdc, x[a.first] + dx, y[a.first], x[b.first] + dx, y[b.first], colour);
    stroke(hdc, x[a.last] - dx, y[a.last], x[b.last] - dx, y[b.last], colour);
  }
}

}  // namespace

void outlinesec(const int* x, const int* y, const int* rowstart, int nrows, int npoints, int mode, int colourmode,
                plat::Dc hdc, const plat::Pen* pens) {
  if (!x || !y || !rowstart || nrows < 1 || npoints < 1) return;
  const int index = mode == 2 ? kWhitePenIndex : kBlackPenIndex;
  const plat::Colour colour = plat::paletteindex(index);
  plat::selectobject(hdc, pens[index]);
  const Row top = rowat(rowstart, nrows, npoints, 0), bottom = rowat(rowstart, nrows, npoints, nrows - 1);
  // Six one-pixel lines from one pixel inside the boundary to four outside;
  // the top and bottom rows reach 15 pixels beyond their end points.
  for (int inward = 1; inward >= -4; --inward) {
    rowline(hdc, x, y, top, inward, 15, colour);
    rowline(hdc, x, y, bottom, -inward, 15, colour);
    sidelines(hdc, x, y, rowstart, nrows, npoints, inward, colour);
  }
  plat::selectobject(hdc, pens[kBlackPenIndex]);
  if (mode == 2 && colourmode >= kBlackWhiteMode && colourmode <= kGreyMode) {
    // Erasing leaves the black-and-white and grey sections a thin black edge
    // inside the band: one pixel in at the top and bottom rows, two at the sides.
    const plat::Colour black = plat::paletteindex(kBlackPenIndex);
    rowline(hdc, x, y, top, 1, 0, black);
    rowline(hdc, x, y, bottom, -1, 0, black);
    sidelines(hdc, x, y, rowstart, nrows, npoints, 2, black);
  }
}
