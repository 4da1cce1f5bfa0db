// plotcyl: the circular section of a cylinder model, block by block or contoured between the block centres, with its electrode marks and colour bar.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/numeric.h"
#include "draw/draw.h"
#include "draw/sectiontexts.h"

using sectiontext::writetext;

namespace {

constexpr int kSlots = 8;  // corner slots per block

struct Cyl {
  const CylSection& s;
  int cx = 0, cy = 0;
  int* px = nullptr;   // corner pixels, kSlots per block
  int* py = nullptr;
  int* mx = nullptr;   // block centres
  int* my = nullptr;
  ContourLists lists;  // the band fill records its segments here; the work arrays live in its storage
  explicit Cyl(const CylSection& sec) : s(sec) {}
};

// The triangles between the centres of neighbouring blocks: four round the
// middle of each quad of blocks in two neighbouring rings, and in the
// innermost ring one from each pair of blocks to the section centre, which
// takes the mean value of that ring.
void contour(Cyl& c) {
  const CylSection& s = c.s;
  const int nper = 2 * s.nelectrodes;
  auto tri = [&](int x1, int y1, float v1, int x2, int y2, float v2, int x3, int y3, float v3) {
    // Three equal values would give a band of no width: the centre is moved
    // off them, so only a triangle of three zeros stays blank.
    if (v1 == v2 && v2 == v3) v3 *= 1.000001f;
    if (v1 == v2 && v1 == v3) return;
    filltriangle(s.nlevels, dispset.colourmode, x1, x2, x3, y1, y2, y3, v1, v2, v3, s.levels, c.lists, s.hdc,
                 s.brushes, s.pens);
  };
  for (int j = 0; j < s.nrings; ++j) {
    const bool inner = j == s.nrings - 1;
    float ringmean = 0;
    if (inner) {
      double sum = 0;
      for (int b = 0; b < nper; ++b) sum += s.values[j * nper + b];
      ringmean = static_cast<float>(sum / nper);
    }
    for (int b = 0; b < nper; ++b) {
      const int i = j * nper + b, ib = j * nper + (b + 1) % nper;
      const float vi = s.values[i], vb = s.values[ib];
      if (inner) {
        tri(c.mx[i], c.my[i], vi, c.mx[ib], c.my[ib], vb, c.cx, c.cy, ringmean);
        continue;
      }
      const int ic = i + nper, id = ib + nper;
      const float vc = s.values[ic], vd = s.values[id];
      const int pxm = (c.mx[i] + c.mx[ib] + c.mx[ic] + c.mx[id]) / 4;
      const int pym = (c.my[i] + c.my[ib] + c.my[ic] + c.my[id]) / 4;
      const float pv = 0.25f * (vi + vb + vc + vd);
      tri(c.mx[i], c.my[i], vi, c.mx[ib], c.my[ib], vb, pxm, pym, pv);
      tri(c.mx[i], c.my[i], vi, c.mx[ic], c.my[ic], vc, pxm, pym, pv);
      tri(c.mx[ib], c.my[ib], vb, c.mx[id], c.my[id], vd, pxm, pym, pv);
      tri(c.mx[ic], c.my[ic], vc, c.mx[id], c.my[id], vd, pxm, pym, pv);
    }
  }
}

std::string barlabel(float level) {
  const float a = std::fabs(level);
  const int ndec = a >= 20 ? 1 : a >= 2 ? 2 : a >= 0.2f ? 3 : a >= 0.02f ? 4 : 5;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", ndec, static_cast<double>(level));
  return buf;
}

}  // namespace

int plotcyl(const CylSection& s, const CylPixels& out) {
  const int nb = s.nblocks, ne = s.nelectrodes, m = s.nlevels;
  const bool filled = s.fillstyle == 1;
  // Models from results files are checked before anything is drawn: the
  // contoured section reads 2 ne blocks in each of its rings.
  if (nb < 1 || ne < 1 || !s.cornerx || !s.cornerz || !s.ncorners || !s.values || m < 0 || m > kMaxLevels ||
      (m > 0 && !s.levels) || !s.hdc || !s.brushes || !s.pens ||
      (!filled && (s.nrings < 1 || static_cast<long long>(nb) < 2LL * ne * s.nrings)))
    return s.top;
  float xmin = s.cornerx[0], xmax = xmin, zmin = s.cornerz[0], zmax = zmin;
  for (int i = 0; i < kSlots * nb; ++i) {
    xmin = std::min(xmin, s.cornerx[i]);
    xmax = std::max(xmax, s.cornerx[i]);
    zmin = std::min(zmin, s.cornerz[i]);
    zmax = std::max(zmax, s.cornerz[i]);
  }
  // Corners that all share one z give no height to scale to.
  if (!(zmax > zmin)) return s.top;

  Cyl c(s);
  const size_t ints = 2 * kSlots * static_cast<size_t>(nb) + 2 * static_cast<size_t>(nb);
  if (!c.lists.allocate(0, 0, 4 * ints)) return s.top;
  c.px = static_cast<int*>(c.lists.extra);
  c.py = c.px + kSlots * nb;
  c.mx = c.py + kSlots * nb;
  c.my = c.mx + nb;

  plat::Dc hdc = s.hdc;
  const int cw = s.charwidth, ch = s.charheight;
  const int savedfill = dispset.filltype;
  const int SH = s.height - 4 * ch - 28;
  const float S = static_cast<float>(SH) / (zmax - zmin);
  const int SW = iround((xmax - xmin) * S);
  if (out.interval) *out.interval = S * 6.28319f / static_cast<float>(ne);
  c.cx = s.clientwidth / 2;
  c.cy = s.top + SH / 2;

  auto len = [](const char* t) { return t ? static_cast<int>(std::string(t).size()) : 0; };
  if (s.iteration > 0) writetext(hdc, c.cx - cw * len(s.label) / 2, s.top - 4 * ch, s.label ? s.label : "");
  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  writetext(hdc, (s.clientwidth - cw * len(s.maintitle)) / 2, 1, s.maintitle ? s.maintitle : "");

  for (int i = 0; i < kSlots * nb; ++i) {
    c.px[i] = c.cx + iround(S * s.cornerx[i]);
    c.py[i] = c.cy + iround(-S * s.cornerz[i]);
  }
  if (out.cornerx) std::copy(c.px, c.px + kSlots * nb, out.cornerx);
  if (out.cornery) std::copy(c.py, c.py + kSlots * nb, out.cornery);

  int fillmode = 0;
  if (filled) {
    for (int b = 0; b < nb; ++b) {
      const int cls = std::min(colourclass(m, s.levels, s.values[b]), kToolCount - 1);
      if (s.penflag == 1) plat::selectobject(hdc, s.pens[cls]);
      plat::selectobject(hdc, s.brushes[cls]);
      plat::Point pts[kSlots];
      const int n = std::clamp(s.ncorners[b], 0, kSlots);
      for (int j = 0; j < n; ++j) pts[j] = {c.px[kSlots * b + j], c.py[kSlots * b + j]};
      if (n >= 3) plat::polygon(hdc, pts, n);
    }
  } else {
    dispset.filltype = 2;
    if (dispset.colourmode != kBlackWhiteMode) fillmode = plat::setpolyfillmode(hdc, plat::kWinding);
    // The rim: the outer edge of the outer ring's blocks.
    for (int b = 0; b < 2 * ne; ++b) {
      const int k = kSlots * b;
      drawline(c.px[k], c.py[k], c.px[k + 1], c.py[k + 1], hdc);
      drawline(c.px[k + 1], c.py[k + 1], c.px[k + 2], c.py[k + 2], hdc);
    }
    for (int b = 0; b < nb; ++b) {
      const int n = std::clamp(s.ncorners[b], 1, kSlots);
      float sx = 0, sy = 0;
      for (int j = 0; j < n; ++j) {
        sx += static_cast<float>(c.px[kSlots * b + j]);
        sy += static_cast<float>(c.py[kSlots * b + j]);
      }
      c.mx[b] = iround(sx / static_cast<float>(n));
      c.my[b] = iround(sy / static_cast<float>(n));
    }
    contour(c);
  }

  // Electrode marks; the colour bar and the iteration line keep clear of them.
  plat::selectobject(hdc, s.pens[26]);
  int lowest = c.cy + SH / 2, highest = c.cy - SH / 2;
  if (s.markx && s.markz) {
    lowest = highest = c.cy;
    for (int e = 0; e < ne; ++e) {
      const plat::Point p[2] = {{c.cx + iround(S * s.markx[2 * e]), c.cy + iround(-S * s.markz[2 * e])},
                                {c.cx + iround(S * s.markx[2 * e + 1]), c.cy + iround(-S * s.markz[2 * e + 1])}};
      plat::polyline(hdc, p, 2);
      for (const plat::Point& q : p) {
        lowest = std::max(lowest, q.y);
        highest = std::min(highest, q.y);
      }
    }
  }

  plat::selectobject(hdc, s.pens[kBlackPenIndex]);
  if (s.iteration > 0) {
    const double e = s.error;
    char buf[96];
    if (s.abserr == 1)
      std::snprintf(buf, sizeof buf, e > 0.1 ? "Iteration %d Abs error %.2f" : "Iteration %d Abs error %.5f",
                    s.iteration, e);
    else
      std::snprintf(buf, sizeof buf, e > 0.1 ? "Iteration %d RMS error %.2f" : "Iteration %d RMS error %.5f",
                    s.iteration, e);
    writetext(hdc, c.cx - SW / 2 - cw * len(buf) / 2, highest - ch - 2, buf);
  }

  // One box per level; large last levels need the room of longer labels.
  const float wide = m <= 12 ? 99999.4f : 999.4f;
  const bool low = m > 0 && s.levels[m - 1] < wide;
  const int y0 = lowest + (low ? 5 : 2), y1 = lowest + (low ? 15 : 12);
  const int x0 = std::max(c.cx - 16 * m, 0);
  for (int i = 0; i < m; ++i) {
    const int x = x0 + 32 * i;
    plat::selectobject(hdc, s.brushes[std::min(i, kToolCount - 1)]);
    plat::rectangle(hdc, x, y0, x + 20, y1);
    const int bx[4] = {x, x + 20, x + 20, x}, by[4] = {y0, y0, y1, y1};
    if (out.boxx) std::copy(bx, bx + 4, out.boxx + 4 * i);
    if (out.boxy) std::copy(by, by + 4, out.boxy + 4 * i);
    if (i % 2 == 0) writetext(hdc, x + 16, y1 + 1, barlabel(s.levels[i]));
  }

  plat::selectobject(hdc, s.brushes[kWhitePenIndex]);
  writetext(hdc, c.cx - cw * len(s.caption) / 2, y1 + ch + 1, s.caption ? s.caption : "");

  if (fillmode) plat::setpolyfillmode(hdc, fillmode);
  dispset.filltype = savedfill;
  return s.top + SH + 2 * ch;
}
