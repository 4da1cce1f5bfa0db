// Drawing of the Edit Data Window: every data level as one profile of apparent resistivities or IP values, with axes, labels, legend and the electrode axis.
//
// Sections: 1 plotting x, 2 the vertical scale, 3 the layout, 4 plotedit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/numeric.h"
#include "dataedit/editwindow.h"
#include "draw/draw.h"

// ---- 1. plotting x -----------------------------------------------------------------------

float editplotx(const SurveyData& s, int i) {
  // Each arrangement rule below adds half the array length to the first electrode, so the rules
  // differ just in how that length follows from a and n.
  const size_t d = static_cast<size_t>(i);
  const float f = static_cast<float>(s.firstelec[d]), a = static_cast<float>(s.spacunits[d]), n = s.nfac[d];
  // Both codes are tested, so a general array whose arrangement is held in earray2 gets the same x
  // as the plain array with that code.
  auto either = [&](int code) { return s.earray == code || s.earray2 == code; };
  if (either(1) || either(2) || either(3)) return f + 1.5f * a;
  if (either(4) || either(8)) return f + 0.5f * a;
  // The absolute value keeps the length (|n| + 1)a positive for a negative n: f = 1, a = 2 and n =
  // -3 give x = 5.
  if (either(6)) return f + 0.5f * (std::fabs(n) + 1.0f) * a;
  if (either(7)) return f + 0.5f * (2.0f * n + 1.0f) * a;
  // A general array without arrangement: the mean x of its electrodes, counted like the others from 1.
  if (s.earray == kGeneralArray && s.earray2 == 0) return s.xmid[d] + 1.0f;
  // The remaining codes span (n + 2)a; with n = 1 this gives the same 1.5a as the first rule.
  return f + 0.5f * (n + 2.0f) * a;
}

// ---- 2. the vertical scale ------------------------------------------------------------------

EditScale editscale(const EditPlot& p) {
  EditScale sc;
  const float* v = p.ipdisplay == 1 ? p.ipshow : p.ares;
  // With rescaling on, removed points no longer stretch the scale. They are still drawn, so they
  // may then lie outside their band.
  auto counted = [&](int i) { return p.autorescale != 1 || p.removed[i] == 0; };
  float lo = 0, hi = 0;
  bool any = false;
  for (int i = 0; i < p.ndata; ++i)
    if (counted(i)) {
      lo = any ? std::min(lo, v[i]) : v[i];
      hi = any ? std::max(hi, v[i]) : v[i];
      any = true;
    }
  if (!any) {  // every point removed: the scale of all of them
    lo = *std::min_element(v, v + p.ndata);
    hi = *std::max_element(v, v + p.ndata);
  }
  if (p.ipdisplay == 1) {
    // A constant profile would give a range of zero, so it gets a range of 1.
    if (lo == hi) hi = lo + 1;
  } else {
    // A zero or negative resistivity has no place on a logarithmic scale.
    sc.logscale = *std::min_element(p.ares, p.ares + p.ndata) > 0;
    // The bounds are widened to whole numbers, 12 to 57 becoming 11 to 58. A lower bound of 2 or
    // less stays as it is, because lowering it could bring it to zero or below, where the
    // logarithm fails.
    if (lo > 2.0f) lo = static_cast<float>(iround(lo) - 1);
    hi = static_cast<float>(iround(hi) + 1);
  }
  const float z = p.zoom;
  if (z != 1.0f) {
    if (sc.logscale) {
      // The zoom works about the geometric mean, the middle of the logarithmic band. Bounds 10 and
      // 1000 have c = 100, and zoom 2 makes them 55 and 550; zoom 0.5 would put the lower one at
      // -80.
      const float c = std::sqrt(lo * hi);
      const float zhi = c * (1 + (hi / c - 1) / z), zlo = c * (1 + (lo / c - 1) / z);
      // Zoomed out far enough the lower bound reaches 0: the unzoomed bounds stay.
      if (zlo > 0) {
        hi = zhi;
        lo = zlo;
      }
    } else {
      // About the middle of the range, so the profiles stay in their bands.
      const float c = (hi + lo) / 2;
      hi = (hi - c) / z + c;
      lo = (lo - c) / z + c;
    }
  }
  sc.min = lo;
  sc.max = hi;
  return sc;
}

namespace {

// ---- 3. the layout ----------------------------------------------------------------------------

struct Layout {
  int h = 0;           // band height
  bool compact = false;
  int y0 = 0;          // baseline of level 1
  int left = 0;        // left margin L
  float sx = 1;        // pixels per electrode unit
  float xmin = 0;
  // Compact levels advance by half a band, so neighbouring bands overlap. With h = 40 and y0 = 60,
  // level 3 has its baseline at 148, or at 104 when compact.
  int baseline(int k) const { return compact ? y0 + (k - 1) * (h + 4) / 2 : y0 + (k - 1) * (h + 4); }
};

// Divides the client height among the levels and fits the x scale to the data, then adjusts margin
// and scale so that the electrode axis fits too. It needs at least one datum, which plotedit
// checks first.
Layout layout(const EditPlot& p) {
  Layout l;
  const int E = p.clientheight, C = p.charheight, B = p.charwidth, m = std::max(p.nlevels, 1);
  const int avail = E - 2 * m - 3 * C - (p.showelec == 1 ? C : 0);
  l.h = avail / m;
  // A band lower than four text lines has no room for its three axis labels. With half-band steps
  // m levels take (m + 1) / 2 band heights: 300 pixels and 9 levels give h = 60.
  if (l.h < 4 * C) {
    l.h = 2 * avail / (m + 1);
    l.compact = true;
  }
  l.y0 = C + l.h + (p.showelec == 1 ? 5 : 2);
  l.xmin = *std::min_element(p.datx, p.datx + p.ndata);
  const float xmax = *std::max_element(p.datx, p.datx + p.ndata);
  l.left = 10 * B;
  // If all data share one x the range is zero, and the plot width itself serves as the scale to
  // avoid the division.
  l.sx = xmax > l.xmin ? static_cast<float>(p.plotwidth) / (xmax - l.xmin) : static_cast<float>(p.plotwidth);
  if (p.showelec == 1 && p.iss > 0) {
    // Electrode positions count from 0 and datum positions from 1, hence the + 1. An electrode
    // axis that would start left of pixel 1 widens the margin until it starts exactly there.
    const int first = iround((p.elecx[0] - l.xmin + 1) * l.sx);
    if (first + l.left < 1) l.left = 1 - first;
    const float lastx = p.elecx[p.iss - 1] - l.xmin + 1;
    // The last electrode must end inside the window. Shrinking the scale comes after the margin is
    // set, and the margin still suffices because a smaller scale only draws the first electrode
    // closer to it.
    if (iround(lastx * l.sx) + l.left >= p.clientwidth - 2 && lastx > 0)
      l.sx = static_cast<float>(p.clientwidth - l.left - 2) / lastx;
  }
  return l;
}

void text(plat::Dc dc, int x, int y, const char* s) { plat::textout(dc, x, y, s); }

// The level value: unitspac x a, or unitspac x pseudodepth for a general
// array without arrangement (two decimals below 1).
void levellabel(const EditPlot& p, int i, char (&buf)[32]) {
  if (p.earray2 == 0) {
    const float v = p.unitspac * p.psdepth[i];
    numlabel(buf, v, v < 1 ? 2 : 1);
  } else {
    const float v = p.unitspac * static_cast<float>(p.spac[i]);
    numlabel(buf, v, v < 1 ? 2 : 1);
  }
}

// ---- 4. plotedit ------------------------------------------------------------------------------

void cross(plat::Dc dc, plat::Pen pen, int x, int y) {
  plat::selectobject(dc, pen);
  markdatum(x, y, dc);
}

}  // namespace

// Draws the whole picture and returns the left margin, or 0 if there is nothing to draw. It also
// writes the pixel position of each drawn datum to pixx and pixy, which click later searches.
int plotedit(const EditPlot& p, plat::Dc dc) {
  if (p.ndata < 1 || p.nlevels < 1) return 0;
  // A removed datum is drawn in the colour a click marks it with (red, entry
  // 26), here and in the legend, so that the legend names what is seen.
  constexpr int kRemovedPen = 26;
  const int E = p.clientheight, D = p.clientwidth, C = p.charheight, B = p.charwidth;
  const Layout l = layout(p);
  const float* v = p.ipdisplay == 1 ? p.ipshow : p.ares;
  const EditScale sc = editscale(p);
  const float span = sc.logscale ? std::log(sc.max / sc.min) : sc.max - sc.min;
  // Pixels per unit of the scale, the unit being a natural logarithm on a logarithmic scale. The
  // minimum thus falls on the baseline and the maximum h pixels above it.
  const float sy = static_cast<float>(l.h) / (span != 0 ? span : 1.0f);
  auto yof = [&](int base, float value) {
    const float u = sc.logscale ? std::log(value / sc.min) : value - sc.min;
    return base - iround(sy * u);
  };
  int right = l.left;
  // The right-hand axis stands at the rightmost datum of all levels, so it must be known before
  // the first level is drawn.
  for (int i = 0; i < p.ndata; ++i) right = std::max(right, iround((p.datx[i] - l.xmin) * l.sx) + l.left);

  // Axis labels.
  char lmin[32], lmid[32], lmax[32];
  numlabel(lmin, sc.min, 1);
  // The middle label names the value at half height: for 10 to 1000 that is 100 on a logarithmic
  // scale but 505 on a linear one.
  numlabel(lmid, sc.logscale ? std::sqrt(sc.min * sc.max) : (sc.min + sc.max) / 2, 1);
  numlabel(lmax, sc.max, 1);
  const int width = static_cast<int>(std::max({std::strlen(lmin), std::strlen(lmid), std::strlen(lmax)}));

  plat::setbkmode(dc, plat::kTransparent);
  plat::settextcolor(dc, plat::rgb(0, 0, 0));

  // Header.
  const bool general = p.earray == kGeneralArray;
  const int eff = general ? kGeneralArray : p.earray2;
  std::string head = "Elec. spac.";
  if (eff == kDipoleDipole) head += ",dipole length";
  else if (eff == kWennerSchlumberger) head += ",Wenn-Schlum length";
  else if (eff == kPoleDipole) head += ",pole-dipole length";
  if (general && p.earray2 == 0) head = "Pseudodepth";
  text(dc, l.compact ? 8 : D - 8 * (static_cast<int>(head.size()) + 1), 0, head.c_str());

  const bool nlevel = p.earray2 >= 5 && p.earray2 <= 7;
  const plat::Pen* pens = p.pens;
  // The data lie level by level, and start is the index of the current level's first datum. An
  // empty level keeps its band but takes no data, so skipping it leaves start correct.
  int start = 0;
  for (int k = 1; k <= p.nlevels; ++k) {
    const int base = l.baseline(k), count = p.levcount[k - 1];
    if (count <= 0) continue;
    char buf[32];
    if (!l.compact) {
      const int y = base + (nlevel ? -2 : 4) - l.h / 2;
      // One datum stands for the whole level in its label: the first one here, the last one in the
      // compact layout.
      levellabel(p, start, buf);
      text(dc, right + 16, y - C, buf);
      if (nlevel) {
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(p.nfac[start]));
        text(dc, right + 16, y, buf);
      }
    }
    for (int q = 0; q < count; ++q) {
      const int i = start + q;
      p.pixx[i] = iround((p.datx[i] - l.xmin) * l.sx) + l.left;
      p.pixy[i] = yof(base, v[i]);
      if (q > 0) {
        const int j = i - 1;
        const bool touches = p.removed[i] == 1 || p.removed[j] == 1;
        plat::selectobject(dc, pens[p.autorescale == 1 && touches ? 32 : 24]);
        plat::moveto(dc, p.pixx[j], p.pixy[j]);
        plat::lineto(dc, p.pixx[i], p.pixy[i]);
        // The line just drawn runs over the previous datum's cross in another pen, so that cross
        // is drawn again on top.
        if (p.autorescale == 1 && touches) cross(dc, pens[p.removed[j] ? kRemovedPen : 24], p.pixx[j], p.pixy[j]);
      }
      cross(dc, pens[p.removed[i] ? kRemovedPen : 24], p.pixx[i], p.pixy[i]);
    }

    // Axes of the level.
    plat::selectobject(dc, pens[24]);
    const int mid = base - l.h / 2, top = base - l.h;
    if (!l.compact) {
      for (int x : {l.left, right}) {
        plat::moveto(dc, x, base);
        plat::lineto(dc, x, top);
      }
      for (int y : {base, mid, top}) {
        plat::moveto(dc, l.left, y);
        plat::lineto(dc, l.left - 4, y);
        plat::moveto(dc, right, y);
        plat::lineto(dc, right + 4, y);
      }
      const int lx = l.left - B * width - 8;
      // The bottom label is raised by 5 pixels and the top one lowered by 5, which keeps the
      // labels of adjoining bands, just 4 pixels apart, from printing over each other.
      text(dc, lx, base - C / 2 - 5, lmin);
      text(dc, lx, base - l.h / 2 - C / 2, lmid);
      text(dc, lx, base - l.h - C / 2 + 5, lmax);
    } else {
      // Overlapping bands leave room for one tick and one label per level, both at half height.
      plat::moveto(dc, l.left - 3, mid);
      plat::lineto(dc, l.left - 6, mid);
      plat::moveto(dc, right + 3, mid);
      plat::lineto(dc, right + 6, mid);
      const int last = start + count - 1;
      std::string s;
      if (p.earray2 == 0) {
        levellabel(p, last, buf);
        s = buf;
      } else {
        numlabel(buf, p.unitspac * static_cast<float>(p.spac[last]), 1);
        s = buf;
        if (nlevel && !general) {
          std::snprintf(buf, sizeof buf, ",%.1f", static_cast<double>(p.nfac[last]));
          s += buf;
        }
      }
      text(dc, std::max(0, l.left - B * (static_cast<int>(s.size()) + 1)), mid - C / 2, s.c_str());
    }
    start += count;
  }

  // Legend.
  cross(dc, pens[24], 6, E - C / 2 - 1);
  text(dc, 12, E - C - 1, "Measured data");
  const int rx = 28 + B * static_cast<int>(std::strlen("Measured data"));
  cross(dc, pens[kRemovedPen], rx, E - C / 2 - 1);
  text(dc, rx + 6, E - C - 1, "Removed data");

  // Title.
  const plat::Size ts = plat::gettextextent(dc, p.title.c_str());
  text(dc, (D - ts.cx) / 2, 1, p.title.c_str());

  // The vertical axis title, one character per line.
  if (!l.compact) {
    const std::string t = p.ipdisplay == 1 ? std::string("I.P. in ") + p.ipunits : "Apparent resistivity in ohm.m.";
    const int x = std::max(1, l.left - 8 * (1 + width) - 20);
    // The six extra lines in the sum lift the column three lines above the centre.
    int y = (E - (static_cast<int>(t.size()) + 6) * C) / 2;
    for (char ch : t) {
      const char one[2] = {ch, 0};
      text(dc, x, y, one);
      y += C;
    }
  }

  // The electrode axis.
  if (p.showelec == 1 && p.iss > 0) {
    const int ytop = l.baseline(1) - l.h - 2, ybot = l.baseline(p.nlevels) + 2;
    auto ex = [&](int i) { return iround((p.elecx[i] - l.xmin + 1) * l.sx) + l.left; };
    plat::selectobject(dc, pens[24]);
    for (int y : {ytop, ybot}) {
      plat::moveto(dc, ex(0), y);
      plat::lineto(dc, ex(p.iss - 1), y);
    }
    for (int i = 0; i < p.iss; ++i) {
      const int len = i % 8 == 0 ? 3 : 2;
      plat::moveto(dc, ex(i), ytop);
      plat::lineto(dc, ex(i), ytop - len);
      plat::moveto(dc, ex(i), ybot);
      plat::lineto(dc, ex(i), ybot + len);
    }
    // Fewer electrodes are labelled as their number grows: 48 electrodes use a step of 8 and get
    // labels at indices 0, 8, 16, 24, 32 and 40.
    const int step = p.iss <= 31 ? 1 : p.iss <= 50 ? 8 : p.iss <= 500 ? 16 : p.iss <= 1000 ? 32 : 64;
    int prevend = -1000000;
    for (int i = 0; i < p.iss; i += step) {
      const float x = p.firstx + p.unitspac * p.elecx[i];
      char buf[32];
      std::snprintf(buf, sizeof buf, x < 100 ? "%.1f" : "%.0f", static_cast<double>(x));
      const int w = B * static_cast<int>(std::strlen(buf));
      int sx = ex(i) - w / 2;
      // A label is first pushed back inside the right edge and then compared with the end of the
      // previous one, so a pushed label that would collide is left out.
      if (sx + w > D - 7) sx = D - 7 - w;
      if (i == 0) sx = std::max(sx, B / 2);
      else if (sx < prevend + B) continue;
      text(dc, sx, ybot + 4, buf);
      prevend = sx + w;
    }
  }
  return l.left;
}
