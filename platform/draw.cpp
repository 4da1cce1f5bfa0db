// Drawing primitives of device contexts: lines, rectangles, polygons, ellipses, pixels, flood fills, block copies.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core.h"
#include "platform/raster.h"

namespace plat {
namespace {

// The surface a device context draws into; marks a window's pixels as changed.
Pixmap* target(DcObj* d) {
  // Covers a dead context as well as one without a surface, so callers test only the returned
  // pointer before they dereference d.
  if (!d || !d->target) return nullptr;
  if (d->window) touchscreen();
  return d->target;
}

// A missing or null brush yields the default AreaPaint. Colours are resolved on each call, so a
// palette index follows the palette as it is at drawing time.
AreaPaint areapaint(const DcObj& d, const BrushObj* b) {
  AreaPaint a;
  if (!b || b->kind == BrushObj::Kind::null) return a;
  if (b->kind == BrushObj::Kind::solid) {
    a.kind = AreaPaint::Kind::solid;
    a.colour = resolve(d, b->colour);
  } else {
    a.kind = AreaPaint::Kind::pattern;
    a.rows = b->rows;
    // A pattern brush holds only bits; its two colours come from the context, so changing the text
    // or background colour changes how the same brush paints.
    a.fg = resolve(d, d.textcolour);
    a.bg = resolve(d, d.bkcolour);
  }
  return a;
}

LinePaint linepaint(const DcObj& d) {
  LinePaint l;
  const PenObj* p = d.pen;
  // Returning early leaves none at its default, which rectangle() reads to choose a fill without a
  // frame.
  if (!p || p->style == PenStyle::null) return l;
  l.none = false;
  l.colour = resolve(d, p->colour);
  // Widths of 0 or less become one pixel.
  l.width = std::max(p->width, 1);
  l.dashed = p->style == PenStyle::dash;
  l.opaquegaps = d.bkmode == kOpaque;
  l.gapcolour = resolve(d, d.bkcolour);
  return l;
}

}  // namespace

bool moveto(Dc dc, int x, int y, Point* old) {
  DcObj* d = livedc(dc);
  if (!d) return false;
  if (old) *old = d->pos;
  d->pos = {x, y};
  return true;
}

bool lineto(Dc dc, int x, int y) {
  DcObj* d = livedc(dc);
  Pixmap* pm = target(d);
  if (!pm) return false;
  LinePaint pen = linepaint(*d);
  drawline(*pm, pen, d->pos.x, d->pos.y, x, y);
  // The next lineto starts here and draws the pixel this line left out, so chained lines have no
  // gap.
  d->pos = {x, y};
  return true;
}

bool polyline(Dc dc, const Point* pts, int n) {
  DcObj* d = livedc(dc);
  Pixmap* pm = target(d);
  if (!pm || !pts || n < 2) return false;
  LinePaint pen = linepaint(*d);
  for (int i = 0; i + 1 < n; ++i) drawline(*pm, pen, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
  return true;
}

bool rectangle(Dc dc, int left, int top, int right, int bottom) {
  DcObj* d = livedc(dc);
  Pixmap* pm = target(d);
  if (!pm) return false;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // An empty rectangle counts as success and draws nothing.
  if (right == left || bottom == top) return true;
  LinePaint pen = linepaint(*d);
  AreaPaint fill = areapaint(*d, d->brush);
  if (pen.none) {
    fillarea(*pm, left, top, right, bottom, fill);
    return true;
  }
  // The frame lies inside the rectangle, as thick as the pen.
  int t = std::min({pen.width, (right - left + 1) / 2, (bottom - top + 1) / 2});
  // Halves are rounded up so that a thick pen covers odd sizes fully: for 10 by 5 and width 8, t
  // is min(8, 5, 3) = 3, and the top and bottom bands share the middle row.
  t = std::max(t, 1);
  fillarea(*pm, left + t, top + t, right - t, bottom - t, fill);
  // Only a thin dashed frame is drawn as lines; wider dashed pens, and rectangles one pixel
  // across, get the solid bands below. Corners use right - 1 and bottom - 1 because those bounds
  // are exclusive.
  if (pen.dashed && pen.width <= 1 && right - left > 1 && bottom - top > 1) {
    const Point corners[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    for (int i = 0; i < 4; ++i) drawline(*pm, pen, corners[i].x, corners[i].y, corners[i + 1].x, corners[i + 1].y);
    return true;
  }
  AreaPaint frame;
  frame.kind = AreaPaint::Kind::solid;
  frame.colour = pen.colour;
  fillarea(*pm, left, top, right, top + t, frame);
  fillarea(*pm, left, bottom - t, right, bottom, frame);
  // The side bands skip the rows already painted: with height 7 and t = 2 they cover the 3 rows
  // between.
  fillarea(*pm, left, top + t, left + t, bottom - t, frame);
  fillarea(*pm, right - t, top + t, right, bottom - t, frame);
  return true;
}

bool fillrect(Dc dc, const Rect& r, Brush b) {
  DcObj* d = livedc(dc);
  Pixmap* pm = target(d);
  if (!pm || !liveobject(b)) return false;
  fillarea(*pm, r.left, r.top, r.right, r.bottom, areapaint(*d, b));
  return true;
}

bool polygon(Dc dc, const Point* pts, int n) {
  DcObj* d = livedc(dc);
  Pixmap* pm = target(d);
  if (!pm || !pts || n < 2) return false;
  // The interior goes first so that the outline stays visible on top of it.
  fillpolygon(*pm, pts, n, d->fillmode == kWinding, areapaint(*d, d->brush));
  LinePaint pen = linepaint(*d);
  for (int i = 0; i < n; ++i) {
    const Point& a = pts[i];
    // The modulo closes the shape: with n = 4, the last edge runs from point 3 to point 0.
    const Point& b = pts[(i + 1) % n];
    drawline(*pm, pen, a.x, a.y, b.x, b.y);
  }
  return true;
}

bool ellipse(Dc dc, int left, int top, int right, int bottom) {
  DcObj* d = livedc(dc);
  Pixmap* pm = target(d);
  if (!pm) return false;
  LinePaint pen = linepaint(*d);
  drawellipse(*pm, left, top, right, bottom, pen, areapaint(*d, d->brush));
  return true;
}

Colour setpixel(Dc dc, int x, int y, Colour c) {
  DcObj* d = livedc(dc);
  // The bounds are tested before target() is called, so a miss does not mark the window as
  // changed.
  if (!d || !d->target || !d->target->inside(x, y)) return kInvalidColour;
  Colour rgbc = resolve(*d, c);
  target(d)->row(y)[x] = rgbc;
  return rgbc;
}

Colour getpixel(Dc dc, int x, int y) {
  DcObj* d = livedc(dc);
  if (!d || !d->target || !d->target->inside(x, y)) return kInvalidColour;
  // Reads through d->target directly, since a read changes no pixels.
  return d->target->row(y)[x];
}

bool floodfill(Dc dc, int x, int y, Colour c, FloodType type) {
  DcObj* d = livedc(dc);
  Pixmap* pm = target(d);
  if (!pm) return false;
  // The colour is resolved first, because the surface holds RGB values and not palette indexes.
  return floodfill(*pm, x, y, resolve(*d, c), type == FloodType::surface, areapaint(*d, d->brush));
}

bool bitblt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy) {
  DcObj* dd = livedc(dst);
  DcObj* sd = livedc(src);
  if (!dd || !sd || !dd->target || !sd->target || width <= 0 || height <= 0) return false;
  Pixmap& from = *sd->target;
  // Clip the block against both surfaces.
  if (sx < 0) { x -= sx; width += sx; sx = 0; }
  if (sy < 0) { y -= sy; height += sy; sy = 0; }
  // The source was clipped first, which can only raise x; this step can only raise sx, so neither
  // ends negative. With sx = -3, x = -5 and width 20, the first step gives x = -2 and width 17,
  // this one sx = 2, x = 0 and width 15.
  if (x < 0) { sx -= x; width += x; x = 0; }
  if (y < 0) { sy -= y; height += y; y = 0; }
  Pixmap& to = *target(dd);
  width = std::min({width, from.w - sx, to.w - x});
  height = std::min({height, from.h - sy, to.h - y});
  // A block clipped away entirely is a success, unlike a width or height that was not positive on
  // entry.
  if (width <= 0 || height <= 0) return true;
  // Within one surface the blocks may overlap, so all rows are saved before any is written;
  // otherwise a copy one row down would read rows it had just overwritten.
  if (&from == &to) {
    std::vector<uint32_t> block(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r) std::memcpy(&block[static_cast<size_t>(r) * width], from.row(sy + r) + sx, sizeof(uint32_t) * width);
    for (int r = 0; r < height; ++r) std::memcpy(to.row(y + r) + x, &block[static_cast<size_t>(r) * width], sizeof(uint32_t) * width);
    return true;
  }
  for (int r = 0; r < height; ++r) std::memcpy(to.row(y + r) + x, from.row(sy + r) + sx, sizeof(uint32_t) * width);
  return true;
}

}  // namespace plat
