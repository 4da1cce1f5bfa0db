// Colour-band fill of one triangle of a contoured section: band polygons, or contour segments and cells for the flood fill.
#include <initializer_list>

#include "data/numeric.h"
#include "draw/draw.h"

bool ContourLists::allocate(int segcapacity, int cellcapacity, size_t extrabytes) {
  nseg = ncells = 0;
  full = ready = false;
  segcap = cellcap = retrycap = 0;
  segx1 = segx2 = segy1 = segy2 = seglevel = cellx = celly = cellclass = cellcorners = retry = nullptr;
  extra = nullptr;
  storage_.reset();
  if (segcapacity < 0 || cellcapacity < 0) return false;
  // Five segment arrays, four corners in x and y, class and corner count per
  // cell, the retry list, then the caller's bytes; counted in 64-bit words.
  const size_t s = static_cast<size_t>(segcapacity), c = static_cast<size_t>(cellcapacity);
  const size_t r = c > 50 ? c - 50 : 0;
  const size_t ints = 5 * s + 10 * c + r;
  const size_t words = (ints + 1) / 2 + (extrabytes + 7) / 8;
  if (!storage_.allocate(words)) return false;
  int* p = reinterpret_cast<int*>(storage_.data());
  auto take = [&p](size_t n) {
    int* q = p;
    p += n;
    return q;
  };
  segx1 = take(s);
  segx2 = take(s);
  segy1 = take(s);
  segy2 = take(s);
  seglevel = take(s);
  cellx = take(4 * c);
  celly = take(4 * c);
  cellclass = take(c);
  cellcorners = take(c);
  retry = take(r);
  if (extrabytes > 0) extra = storage_.data() + (ints + 1) / 2;
  segcap = segcapacity;
  cellcap = cellcapacity;
  retrycap = static_cast<int>(r);
  ready = true;
  return true;
}

namespace {

struct Corner {
  int x, y;
  float v;
};

// A triangle with its corners ordered by value: a lowest, b middle, c highest.
struct Ordered {
  Corner a, b, c;

  plat::Point along(const Corner& p, const Corner& q, float t) const {
    return {p.x + iround(static_cast<float>(q.x - p.x) * t), p.y + iround(static_cast<float>(q.y - p.y) * t)};
  }
  // Crossing of level L on the long edge, from the lowest to the highest corner.
  plat::Point longpoint(float L) const { return along(a, c, c.v == a.v ? 0.0f : (L - a.v) / (c.v - a.v)); }
  // True when the crossing on the short side lies on the upper edge (middle to highest).
  bool upper(float L) const { return L > b.v; }
  // Crossing on the short side. A level equal to both the lowest and the
  // middle value runs along the lower edge; its crossing is taken at the middle corner.
  plat::Point shortpoint(float L) const {
    if (upper(L)) return along(b, c, (L - b.v) / (c.v - b.v));
    return along(a, b, b.v == a.v ? 1.0f : (L - a.v) / (b.v - a.v));
  }
};

Ordered order(int x1, int x2, int x3, int y1, int y2, int y3, float v1, float v2, float v3) {
  // Three equal values get a tiny slope so that the corners have an order.
  if (v1 == v2 && v2 == v3) v3 = static_cast<float>(v3 * 1.0000001);
  const Corner p[3] = {{x1, y1, v1}, {x2, y2, v2}, {x3, y3, v3}};
  int lo = v1 > v2 ? 1 : 0;
  if (v3 < p[lo].v) lo = 2;
  int hi = v1 > v2 ? 0 : 1;
  if (v3 > p[hi].v) hi = 2;
  const int mid = 3 - lo - hi;
  return {p[lo], p[mid], p[hi]};
}

void drawpolygon(plat::Dc hdc, const plat::Point* pts, int n, int cls, const plat::Brush* brushes,
                 const plat::Pen* pens) {
  if (cls < 0 || cls >= kToolCount) return;
  plat::selectobject(hdc, pens[cls]);
  plat::selectobject(hdc, brushes[cls]);
  plat::polygon(hdc, pts, n);
}

void addsegment(ContourLists& l, plat::Point p, plat::Point q, int level) {
  if (l.nseg >= l.segcap) {
    l.full = true;
    return;
  }
  l.segx1[l.nseg] = p.x;
  l.segy1[l.nseg] = p.y;
  l.segx2[l.nseg] = q.x;
  l.segy2[l.nseg] = q.y;
  l.seglevel[l.nseg] = level;
  ++l.nseg;
}

// A cell of three or four corners; a triangle's fourth corner is (0, 0).
void addcell(ContourLists& l, std::initializer_list<plat::Point> corners, int cls) {
  if (l.ncells >= l.cellcap) {
    l.full = true;
    return;
  }
  const int k = l.ncells + 1;
  int j = 1;
  for (const plat::Point& p : corners) {
    l.cellx[cmidx(j, k, 4)] = p.x;
    l.celly[cmidx(j, k, 4)] = p.y;
    ++j;
  }
  for (; j <= 4; ++j) l.cellx[cmidx(j, k, 4)] = l.celly[cmidx(j, k, 4)] = 0;
  l.cellclass[l.ncells] = cls;
  l.cellcorners[l.ncells] = static_cast<int>(corners.size());
  ++l.ncells;
}

plat::Point pt(const Corner& c) { return {c.x, c.y}; }

// Band polygons: one polygon per class that the triangle spans.
void bands(const Ordered& t, int n, const float* levels, int first, int last, ContourLists& l, plat::Dc hdc,
           const plat::Brush* brushes, const plat::Pen* pens) {
  const plat::Point a = pt(t.a), b = pt(t.b), c = pt(t.c);
  const plat::Point whole[3] = {a, b, c};
  if (n < 1 || t.a.v > levels[n - 1]) return drawpolygon(hdc, whole, 3, n < 1 ? 0 : n, brushes, pens);
  if (t.c.v < levels[0]) return drawpolygon(hdc, whole, 3, 0, brushes, pens);
  if (last < first) return drawpolygon(hdc, whole, 3, last, brushes, pens);

  float L = levels[first - 1];
  plat::Point pl = t.longpoint(L), ps = t.shortpoint(L);
  bool up = t.upper(L);
  if (up) {
    const plat::Point q[4] = {a, b, ps, pl};
    drawpolygon(hdc, q, 4, first - 1, brushes, pens);
  } else {
    const plat::Point q[3] = {a, ps, pl};
    drawpolygon(hdc, q, 3, first - 1, brushes, pens);
  }
  addsegment(l, pl, ps, first);
  for (int j = first + 1; j <= last; ++j) {
    L = levels[j - 1];
    const plat::Point nl = t.longpoint(L), ns = t.shortpoint(L);
    const bool nup = t.upper(L);
    if (!up && nup) {
      const plat::Point q[5] = {pl, ps, b, ns, nl};
      drawpolygon(hdc, q, 5, j - 1, brushes, pens);
    } else {
      const plat::Point q[4] = {pl, ps, ns, nl};
      drawpolygon(hdc, q, 4, j - 1, brushes, pens);
    }
    addsegment(l, nl, ns, j);
    pl = nl;
    ps = ns;
    up = nup;
  }
  if (up) {
    const plat::Point q[3] = {pl, ps, c};
    drawpolygon(hdc, q, 3, last, brushes, pens);
  } else {
    const plat::Point q[4] = {pl, ps, b, c};
    drawpolygon(hdc, q, 4, last, brushes, pens);
  }
}

// Flood-fill method: the contour segments are drawn and recorded, and the
// cells between them are recorded with 1-based classes for the cell pass.
void segmentsandcells(const Ordered& t, int n, const float* levels, int first, int last, ContourLists& l,
                      plat::Dc hdc) {
  if (n < 1 || t.a.v > levels[n - 1] || t.c.v < levels[0] || !(t.a.v < t.c.v)) return;
  if (last < first) return;  // no level crosses: a neighbouring cell or the datum fill colours it
  const plat::Point a = pt(t.a), b = pt(t.b), c = pt(t.c);
  for (int j = first; j <= last; ++j) {
    const float L = levels[j - 1];
    const plat::Point pl = t.longpoint(L), ps = t.shortpoint(L);
    drawline(pl.x, pl.y, ps.x, ps.y, hdc);
    addsegment(l, pl, ps, j);
  }
  const float L1 = levels[first - 1];
  if (first == last && L1 == t.a.v) {
    // The only level touches the lowest corner: the whole triangle lies above it.
    const float mean = (t.a.v + t.b.v + t.c.v) / 3.0f;
    addcell(l, {a, b, c}, mean > L1 ? first + 1 : first);
    return;
  }
  plat::Point pl = t.longpoint(L1), ps = t.shortpoint(L1);
  if (t.upper(L1)) addcell(l, {a, pl, ps, b}, first);
  else addcell(l, {a, pl, ps}, first);
  for (int j = first + 1; j <= last; ++j) {
    const float L = levels[j - 1];
    const plat::Point nl = t.longpoint(L), ns = t.shortpoint(L);
    addcell(l, {pl, ps, nl, ns}, j);
    pl = nl;
    ps = ns;
  }
  if (t.upper(levels[last - 1])) addcell(l, {pl, ps, c}, last + 1);
  else addcell(l, {pl, ps, b, c}, last + 1);
}

}  // namespace

int filltriangle(int nlevels, int /*colourmode*/, int x1, int x2, int x3, int y1, int y2, int y3, float val1,
                 float val2, float val3, const float* levels, ContourLists& lists, plat::Dc hdc,
                 const plat::Brush* brushes, const plat::Pen* pens) {
  const Ordered t = order(x1, x2, x3, y1, y2, y3, val1, val2, val3);
  // first: 1-based index of the first level not below the lowest value;
  // last: of the last level not above the highest value.
  int first = nlevels + 1, last = 0;
  for (int k = nlevels; k >= 1; --k)
    if (levels[k - 1] >= t.a.v) first = k;
  for (int k = 1; k <= nlevels; ++k)
    if (levels[k - 1] <= t.c.v) last = k;
  if (dispset.filltype >= 2) bands(t, nlevels, levels, first, last, lists, hdc, brushes, pens);
  else segmentsandcells(t, nlevels, levels, first, last, lists, hdc);
  return lists.nseg;
}
