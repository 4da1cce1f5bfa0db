// Software rasteriser of the core: spans, lines, polygons, ellipses and flood fills on a pixel surface.
//
// Pixel (x, y) is the lattice point (x, y); rectangles are half-open. Every
// routine clips to the surface.
#pragma once

#include <cstdint>

#include "platform/core.h"

namespace plat {

// How an area is filled: one colour, an 8x8 pattern (a 1 bit takes bg, a 0
// bit fg; aligned to the surface origin), or nothing.
struct AreaPaint {
  enum class Kind { solid, pattern, none } kind = Kind::none;
  uint32_t colour = 0;
  const uint8_t* rows = nullptr;
  uint32_t fg = 0;
  uint32_t bg = 0;
};

// How lines are drawn: colour, width (squares of that size), dashes with the
// gaps painted in gapcolour when opaque.
struct LinePaint {
  bool none = true;
  uint32_t colour = 0;
  int width = 1;
  bool dashed = false;
  bool opaquegaps = false;
  uint32_t gapcolour = 0;
  int phase = 0;  // position within the dash pattern, carried from line to line
};

// Fills [x0, x1) of row y.
void fillspan(Pixmap& pm, int y, int x0, int x1, const AreaPaint& paint);
void fillarea(Pixmap& pm, int left, int top, int right, int bottom, const AreaPaint& paint);
// Line from (x0, y0) to (x1, y1) without its end pixel.
void drawline(Pixmap& pm, LinePaint& pen, int x0, int y0, int x1, int y1);
// Interior of a closed polygon: lattice points inside by the rule
// (alternate: odd crossings; winding: non-zero winding), left and top edges
// included, right and bottom edges excluded.
void fillpolygon(Pixmap& pm, const Point* pts, int n, bool winding, const AreaPaint& paint);
// Ellipse inscribed in [left, right) x [top, bottom): pixels whose centres
// (x + 0.5, y + 0.5) lie inside; the outline is those with a side neighbour
// outside.
void drawellipse(Pixmap& pm, int left, int top, int right, int bottom, LinePaint& pen,
                 const AreaPaint& fill);
// 4-connected fill from (x, y): surface mode takes the pixels of colour c,
// border mode every pixel up to colour c. False when (x, y) is outside or
// does not qualify.
bool floodfill(Pixmap& pm, int x, int y, uint32_t c, bool surface, const AreaPaint& paint);

}  // namespace plat
