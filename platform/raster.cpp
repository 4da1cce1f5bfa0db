// Software rasteriser: spans, Bresenham lines, scanline polygons, ellipses and scanline flood fills.
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace plat {
namespace {

// Dashed pens: 6 pixels drawn, 3 left out.
constexpr int kDashOn = 6;
constexpr int kDashPeriod = 9;

inline void put(Pixmap& pm, int x, int y, uint32_t c) {
  // Pixels outside the surface are dropped here, so callers may plot partly or wholly off its
  // edges.
  if (pm.inside(x, y)) pm.row(y)[x] = c;
}

void stamp(Pixmap& pm, int x, int y, int width, uint32_t c) {
  if (width <= 1) {
    put(pm, x, y, c);
    return;
  }
  // Integer division truncates towards zero, so an even width leans right and down: width 4 gives
  // lo = -1 and offsets -1 to 2, width 3 gives -1 to 1.
  int lo = -(width - 1) / 2;
  for (int dy = lo; dy < lo + width; ++dy)
    for (int dx = lo; dx < lo + width; ++dx) put(pm, x + dx, y + dy, c);
}

void plotpen(Pixmap& pm, LinePaint& pen, int x, int y) {
  if (!pen.dashed) {
    stamp(pm, x, y, pen.width, pen.colour);
    return;
  }
  bool on = pen.phase % kDashPeriod < kDashOn;
  // The phase advances for gaps and for pixels that put() drops too, so clipping at the surface
  // edge does not shift the dashes. Phases 0 to 5 draw, 6 to 8 are the gap.
  pen.phase = (pen.phase + 1) % kDashPeriod;
  if (on)
    stamp(pm, x, y, pen.width, pen.colour);
  else if (pen.opaquegaps)
    stamp(pm, x, y, pen.width, pen.gapcolour);
}

// Stamp buffer of the flood fill: a pixel is visited when its stamp equals
// the current generation, so no clearing is needed between fills.
struct FillMarks {
  std::vector<uint32_t> stamps;
  uint32_t generation = 0;
  int w = 0, h = 0;
  void begin(int nw, int nh) {
    // Stamp 0 has to mean unvisited, so the counter is reset before it could wrap round to 0. A
    // new size also needs a reset, since the index of a pixel depends on w.
    if (nw != w || nh != h || generation == UINT32_MAX) {
      w = nw;
      h = nh;
      stamps.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      generation = 0;
    }
    ++generation;
  }
  // No bounds check: x and y must lie within the size last given to begin().
  bool seen(int x, int y) const { return stamps[static_cast<size_t>(y) * w + x] == generation; }
  void mark(int x, int y) { stamps[static_cast<size_t>(y) * w + x] = generation; }
};

FillMarks& fillmarks() {
  // One buffer serves every fill and keeps its memory between them, so two fills must not overlap
  // in time.
  static FillMarks marks;
  return marks;
}

}  // namespace

void fillspan(Pixmap& pm, int y, int x0, int x1, const AreaPaint& paint) {
  if (paint.kind == AreaPaint::Kind::none || y < 0 || y >= pm.h) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, pm.w);
  if (x0 >= x1) return;
  uint32_t* r = pm.row(y);
  if (paint.kind == AreaPaint::Kind::solid) {
    std::fill(r + x0, r + x1, paint.colour);
    return;
  }
  // A pattern needs rows to point at 8 bytes, one per row, with the leftmost pixel in the high
  // bit. At x = 10, x & 7 is 2 and the mask is 0x20.
  unsigned bits = paint.rows[y & 7];
  for (int x = x0; x < x1; ++x) r[x] = (bits & (0x80u >> (x & 7))) ? paint.bg : paint.fg;
}

void fillarea(Pixmap& pm, int left, int top, int right, int bottom, const AreaPaint& paint) {
  // Rows are clipped before the loop so that huge coordinates cost no iterations; fillspan clips
  // the columns.
  top = std::max(top, 0);
  bottom = std::min(bottom, pm.h);
  for (int y = top; y < bottom; ++y) fillspan(pm, y, left, right, paint);
}

void drawline(Pixmap& pm, LinePaint& pen, int x0, int y0, int x1, int y1) {
  if (pen.none) return;
  // A line reaching far outside the surface (a wild coordinate) is first cut
  // to a margin around it, so that walking it stays short.
  constexpr long long kFar = 1 << 16;
  auto far = [&](long long v) { return v < -kFar || v > kFar; };
  if (far(x0) || far(y0) || far(x1) || far(y1)) {
    // The margin grows with the pen because a wide stamp centred outside the surface can still
    // reach into it.
    double margin = 2.0 * std::max(pen.width, 1) + 2.0;
    double lo[2] = {-margin, -margin}, hi[2] = {pm.w + margin, pm.h + margin};
    // Differences are taken in double, as int subtraction could overflow for such coordinates.
    double p0[2] = {double(x0), double(y0)}, d[2] = {double(x1) - x0, double(y1) - y0};
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 2; ++k) {
      // A line parallel to this axis never crosses its bounds: it is wholly in or out, and
      // dividing by d would fail.
      if (d[k] == 0.0) {
        if (p0[k] < lo[k] || p0[k] > hi[k]) return;
        continue;
      }
      double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
      if (ta > tb) std::swap(ta, tb);
      // t0 and t1 bound the part of the line inside both axes' limits. From (-100000, 5) to
      // (100000, 5) on a surface 100 wide with pen width 1, the limits -4 and 104 leave x from -4
      // to 104.
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return;
    }
    int nx0 = static_cast<int>(std::lround(p0[0] + t0 * d[0]));
    int ny0 = static_cast<int>(std::lround(p0[1] + t0 * d[1]));
    int nx1 = static_cast<int>(std::lround(p0[0] + t1 * d[0]));
    int ny1 = static_cast<int>(std::lround(p0[1] + t1 * d[1]));
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
  }
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  // Stopping before the end pixel lets joined lines plot each joint once and keep an even dash; a
  // line of zero length draws nothing.
  while (x != x1 || y != y1) {
    plotpen(pm, pen, x, y);
    // Both tests use the error from before the step, so a diagonal move can change x and y
    // together. From (0, 0) to (3, 1) this plots (0, 0), (1, 0) and (2, 1).
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void fillpolygon(Pixmap& pm, const Point* pts, int n, bool winding, const AreaPaint& paint) {
  if (n < 3 || paint.kind == AreaPaint::Kind::none) return;
  int ymin = pts[0].y, ymax = pts[0].y;
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, pts[i].y);
    ymax = std::max(ymax, pts[i].y);
  }
  ymin = std::max(ymin, 0);
  ymax = std::min(ymax, pm.h - 1);
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> xs;
  for (int y = ymin; y <= ymax; ++y) {
    xs.clear();
    for (int i = 0; i < n; ++i) {
      const Point& a = pts[i];
      const Point& b = pts[(i + 1) % n];
      // Half-open in y: an edge counts from its upper end to just above its lower end.
      if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
        // The half-open test has already ruled out horizontal edges, so the divisor is not zero.
        double t = static_cast<double>(y - a.y) / static_cast<double>(b.y - a.y);
        xs.push_back({a.x + t * (b.x - a.x), b.y > a.y ? 1 : -1});
      }
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    int wind = 0;
    for (size_t k = 0; k < xs.size(); ++k) {
      // For two nested squares drawn in the same direction, wind runs 1, 2, 1, 0 and the middle is
      // filled; the alternate rule counts 1, 2, 3, 4 and leaves it empty.
      wind += winding ? xs[k].dir : 1;
      bool inside = winding ? wind != 0 : (wind & 1) != 0;
      if (!inside || k + 1 >= xs.size()) continue;
      // Lattice points x with xa <= x < xb.
      double xa = xs[k].x, xb = xs[k + 1].x;
      // Rounding both ends up gives the half-open span: 2.5 to 5.0 becomes 3 to 5, pixels 3 and 4.
      double lo = std::ceil(xa), hi = std::ceil(xb);
      // Clamped while still double, because converting a value beyond int's range is undefined;
      // fillspan does the exact clipping.
      lo = std::max(lo, -1.0);
      hi = std::min(hi, static_cast<double>(pm.w) + 1.0);
      if (lo < hi) fillspan(pm, y, static_cast<int>(lo), static_cast<int>(hi), paint);
    }
  }
}

void drawellipse(Pixmap& pm, int left, int top, int right, int bottom, LinePaint& pen,
                 const AreaPaint& fill) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (static_cast<long long>(right) - left < 1 || static_cast<long long>(bottom) - top < 1) return;
  // Membership of pixel (x, y) in the ellipse inscribed in [l, r) x [t, b),
  // in exact integer arithmetic on doubled coordinates.
  auto inside = [](long long l, long long t, long long r, long long b, long long x, long long y) {
    long long W = r - l, H = b - t;
    if (W < 1 || H < 1 || x < l || x >= r || y < t || y >= b) return false;
    // u and v are twice the distance of the pixel centre from the ellipse centre, which keeps
    // halves out of the sums. In a 4 by 4 box, pixel (0, 0) has u = v = -3 and 288 > 256, so it is
    // out; (1, 0) gives 160 and is in.
    __int128 u = 2 * (x - l) + 1 - W;
    __int128 v = 2 * (y - t) + 1 - H;
    __int128 w2 = static_cast<__int128>(W) * W, h2 = static_cast<__int128>(H) * H;
    return u * u * h2 + v * v * w2 <= w2 * h2;
  };
  // A wider pen shrinks the inner ellipse to thicken the outline inwards. If nothing is left of
  // it, as with width 5 in a box 8 wide, every pixel counts as outline.
  int inset = pen.none ? 0 : std::max(pen.width, 1) - 1;
  long long il = static_cast<long long>(left) + inset, it = static_cast<long long>(top) + inset;
  long long ir = static_cast<long long>(right) - inset, ib = static_cast<long long>(bottom) - inset;
  int y0 = std::max(top, 0), y1 = std::min(bottom, pm.h);
  int x0 = std::max(left, 0), x1 = std::min(right, pm.w);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!inside(left, top, right, bottom, x, y)) continue;
      bool interior = inside(il, it, ir, ib, x, y) && inside(il, it, ir, ib, x - 1, y) &&
                      inside(il, it, ir, ib, x + 1, y) && inside(il, it, ir, ib, x, y - 1) &&
                      inside(il, it, ir, ib, x, y + 1);
      if (pen.none) interior = true;
      if (interior) {
        fillspan(pm, y, x, x + 1, fill);
      } else if (!pen.dashed) {
        // Written directly: the loop bounds already clip, and the inset already gives the outline
        // its thickness.
        pm.row(y)[x] = pen.colour;
      } else {
        plotpen(pm, pen, x, y);
      }
    }
  }
}

bool floodfill(Pixmap& pm, int x, int y, uint32_t c, bool surface, const AreaPaint& paint) {
  if (!pm.inside(x, y)) return false;
  auto qualifies = [&](uint32_t p) { return surface ? p == c : p != c; };
  if (!qualifies(pm.row(y)[x])) return false;
  if (paint.kind == AreaPaint::Kind::none) return true;
  FillMarks& marks = fillmarks();
  // Must run before any seen() or mark(), as it sizes the stamps and starts a new generation.
  marks.begin(pm.w, pm.h);
  // Scanline fill: each popped seed grows to its whole run in the row, which
  // is painted and marked; the rows above and below get one seed per run.
  // Marks (not colours) stop the fill, so a brush whose pattern contains the
  // filled colour still ends.
  std::vector<Point> seeds;
  seeds.push_back({x, y});
  while (!seeds.empty()) {
    Point s = seeds.back();
    seeds.pop_back();
    uint32_t* r = pm.row(s.y);
    // A run painted since this seed was pushed may already have covered it.
    if (marks.seen(s.x, s.y) || !qualifies(r[s.x])) continue;
    int a = s.x, b = s.x;
    while (a > 0 && !marks.seen(a - 1, s.y) && qualifies(r[a - 1])) --a;
    while (b + 1 < pm.w && !marks.seen(b + 1, s.y) && qualifies(r[b + 1])) ++b;
    for (int i = a; i <= b; ++i) marks.mark(i, s.y);
    for (int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= pm.h) continue;
      const uint32_t* nr = pm.row(ny);
      bool inrun = false;
      // Only columns a to b are searched, which keeps the fill 4-connected. With a = 2, b = 9 and
      // only column 5 blocked in the next row, seeds go to columns 2 and 6.
      for (int i = a; i <= b; ++i) {
        bool ok = !marks.seen(i, ny) && qualifies(nr[i]);
        if (ok && !inrun) seeds.push_back({i, ny});
        inrun = ok;
      }
    }
    // b is the last pixel of the run, while fillspan takes an exclusive end.
    fillspan(pm, s.y, a, b + 1, paint);
  }
  return true;
}

}  // namespace plat
