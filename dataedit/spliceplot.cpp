// Drawing of the Splice Data Window: the layout of the full data set's pseudosection of datum positions, the selection from the limits and level marks, and plotsplice.
//
// Sections: 1 spans and the part in memory, 2 the layout, 3 the selection, 4 plotsplice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/numeric.h"
#include "data/pseudodepth.h"
#include "dataedit/splicewindow.h"
#include "draw/draw.h"

// ---- 1. spans and the part in memory -------------------------------------------------------

int splicespan(int earray2, int a, float n) {
  // A datum's length in unit spacings, rounded because n can be fractional: a = 2, n = 1.5 gives 5
  // in case 6, 8 in case 7 and 7 by default. Case 6 takes the size of n, so a negative factor
  // spans as much as its positive twin.
  switch (earray2) {
    case 1: case 2: case 3: return 3 * a;
    case 4: case 8: return a;
    case 6: return iround(static_cast<float>(a) * (std::fabs(n) + 1.0f));
    case 7: return iround(static_cast<float>(a) * (2.0f * n + 1.0f));
    default: return iround(static_cast<float>(a) * (n + 2.0f));
  }
}

// Every move of the line (the first-electrode command, a splice) keeps the
// first electrode whole unit spacings from where the work file was written.
int partfirstelec(const SurveyData& s) {
  // xfirst 30 against xfirstsav 10 at a spacing of 5 gives electrode 5. Rounding absorbs float
  // error, and a spacing of zero or less gives 1 instead of a division by zero.
  return s.unitspac > 0 ? iround((s.xfirst - s.xfirstsav) / s.unitspac) + 1 : 1;
}

// ---- 2. the layout ---------------------------------------------------------------------------

void splicelayout(SpliceWindowState& st, const SurveyData& s, int width, int height) {
  const int W = width, H = height, C = st.charheight;
  const size_t n = static_cast<size_t>(st.n);
  st.width = W;
  st.height = H;
  // Two rows once an electrode would get less than two pixels: a width of 1000 leaves 485, so 486
  // electrodes are split and 485 are not.
  st.tworows = (W - 30) / 2 < st.spnelec;
  if (st.tworows) {
    st.areaheight = (H - 11 * (C + 2)) / 2 - C / 2;
    st.rowaxis2 = 40 + st.areaheight + 15;
    st.perrow = std::max(st.spnelec / 2, 1);
  } else {
    st.areaheight = H - 9 * (C + 2) - C / 2;
    st.rowaxis2 = 40;
    st.perrow = std::max(st.spnelec, 1);
  }
  // perrow is at least 1 in both branches, so this never divides by zero.
  st.pixperelec = static_cast<float>(W - 30) / static_cast<float>(st.perrow);

  // Depths: the spacing itself, or the depth of investigation of the array.
  const int code = s.earray2;
  st.spdepth.assign(n, 0.0f);
  float table[kDoiBufferSize];
  if (code == kPoleDipole) doitabpd(table);
  else if (code == kWennerSchlumberger) doitabws(table);
  else doitabdd(table);
  // Gathered over all datum points first, because the shift of the reverse levels needs the final
  // maximum: with 12 as the deepest, a reverse level at 3 moves to 15.
  float deepest = 0;
  for (size_t i = 0; i < n; ++i) {
    const float a = static_cast<float>(st.spspac[i]);
    const bool plain = (code >= 1 && code <= 4) || code == kEquatorialDipole;
    st.spdepth[i] = plain ? a : doifac(table, std::fabs(st.spnfac[i])) * a;
    deepest = std::max(deepest, st.spdepth[i]);
  }
  // Reverse pole-dipole levels go below the forward ones.
  if (code == kPoleDipole)
    for (size_t i = 0; i < n; ++i)
      if (st.spnfac[i] < 0) st.spdepth[i] += deepest;
  // The last datum's depth fills the area height: 300 pixels over a depth of 12 give 25 per unit,
  // so a level at depth 4 is drawn at y = 140. A last depth of zero falls back to scale 1.
  const float last = n > 0 ? st.spdepth[n - 1] : 1.0f;
  const float scale = last > 0 ? static_cast<float>(st.areaheight) / last : 1.0f;

  // Levels that the loop below does not reach keep these defaults, on the axis and without spacing
  // or n factor.
  st.splevy.assign(static_cast<size_t>(st.spnlev), 40);
  st.splevinfoa.assign(static_cast<size_t>(st.spnlev), 0.0f);
  st.splevinfon.assign(static_cast<size_t>(st.spnlev), 0.0f);
  st.sppixx.assign(n, 0);
  st.sppixy.assign(n, 0);
  // Levels are consecutive runs in the datum columns; start is the index of the current level's
  // first datum, whose depth places the whole level.
  size_t start = 0;
  for (size_t l = 0; l < static_cast<size_t>(st.spnlev); ++l) {
    const size_t count = static_cast<size_t>(st.splevcnt[l]);
    if (start >= n) break;
    st.splevy[l] = iround(st.spdepth[start] * scale) + 40;
    st.splevinfoa[l] = static_cast<float>(st.spspac[start]) * s.unitspac;
    // Zero for the other arrays, which makes plotsplice leave n out of the status text.
    st.splevinfon[l] = code >= 5 && code <= 7 ? st.spnfac[start] : 0.0f;
    for (size_t i = start; i < start + count && i < n; ++i) {
      int x = iround((st.spmid[i] - 1) * st.pixperelec) + 15;
      int y = st.splevy[l];
      // Past the right border the point continues in the second row: at width 1000, x = 985
      // becomes 16. electrodeplace must wrap in the same way, or datum points and electrode ticks
      // drift apart.
      if (x > W - 16) {
        x -= W - 31;
        y = y - 40 + st.rowaxis2;
      }
      st.sppixx[i] = x;
      st.sppixy[i] = y;
    }
    start += count;
  }

  // A fresh selection; only the left limit stays.
  st.splevmark.assign(static_cast<size_t>(st.spnlev), 0);
  st.splevel = 1;
  st.splevelold = 2;
  st.spleftold = st.spleft;
  // The right limit starts at the length of the part in memory: left 11 with 60 positions gives
  // 70.
  st.spright = st.sprightold = st.spleft + s.iss - 1;
  // -1 equals neither 0 nor 1, so the next plotsplice draws every datum even with changedonly set.
  st.spkeepold.assign(n, -1);
}

// ---- 3. the selection --------------------------------------------------------------------------

namespace {

// Rebuilds spkeep from nothing on each call: decimation by level marks, then the limits, then the
// datum capacity. Returns the number kept.
int selectsubset(SpliceWindowState& st, int maxelec, int datacap) {
  const size_t n = static_cast<size_t>(st.n);
  // The tightest of three bounds: left 11 with maxelec 50 allows 60, so a right limit of 70 on a
  // line of 100 becomes 60.
  int r = std::min({st.spleft + maxelec - 1, st.spright, st.spnelec});
  st.spkeep.assign(n, 1);
  int count = st.n;
  size_t start = 0;
  for (size_t l = 0; l < static_cast<size_t>(st.spnlev); ++l) {
    const int mark = st.splevmark[l];
    const size_t c = static_cast<size_t>(st.splevcnt[l]);
    for (size_t q = 0; q < c && start + q < n; ++q) {
      const bool odd = q % 2 == 0;  // positions 1, 3, 5, ...
      if ((mark == 1 && odd) || (mark == 2 && !odd) || mark == 3) {
        st.spkeep[start + q] = 0;
        --count;
      }
    }
    start += c;
  }
  // Lowers count only for a datum still kept, as the limits may hit one that decimation has
  // already removed.
  auto drop = [&](size_t i) {
    if (st.spkeep[i]) {
      st.spkeep[i] = 0;
      --count;
    }
  };
  for (size_t i = 0; i < n; ++i)
    if (st.splast[i] > r || st.sppos[i] < st.spleft) drop(i);
  // Too many datum points: the right limit comes in electrode by electrode.
  while (count > datacap && r >= st.spleft) {
    // Datum points ending beyond r are already gone, so only those ending on r need dropping. With
    // 520 kept, a capacity of 500 and 25 ending on electrode 60, one pass leaves 495 and r = 59.
    for (size_t i = 0; i < n; ++i)
      if (st.splast[i] == r) drop(i);
    --r;
  }
  st.spselelec = r - st.spleft + 1;
  // The narrowed limit is stored, so later calls start from it and do not widen it again by
  // themselves.
  st.spright = r;
  st.spselcount = count;
  return count;
}

// ---- 4. plotsplice -------------------------------------------------------------------------------

void line(plat::Dc dc, plat::Pen pen, int x1, int y1, int x2, int y2) {
  plat::selectobject(dc, pen);
  plat::moveto(dc, x1, y1);
  plat::lineto(dc, x2, y2);
}

// Pixel x of electrode e (1-based) and the axis y of its row.
void electrodeplace(const SpliceWindowState& st, int e, int& x, int& axis) {
  x = iround(static_cast<float>(e - 1) * st.pixperelec) + 15;
  axis = 40;
  if (x > st.width - 16) {
    x -= st.width - 31;
    axis = st.rowaxis2;
  }
}

int markpen(int mark) { return mark == 1 ? 27 : mark == 2 ? 28 : mark == 3 ? 26 : 24; }

}  // namespace

// Needs the pixel places from splicelayout. The selection is always recomputed in full;
// changedonly only spares drawing the frame, the ticks and the datum points whose state is
// unchanged.
int plotsplice(SpliceWindowState& st, float unitspac, float fullfirstx, int maxelec, int datacap, bool changedonly,
               plat::Dc dc) {
  const int W = st.width, C = st.charheight, B = st.charwidth, A = st.areaheight;
  const plat::Pen* pens = st.pens;
  // Comes before any drawing, since it settles spkeep and spright, which the pointers, datum
  // points and status text show.
  const int count = selectsubset(st, maxelec, datacap);
  const int rows = st.tworows ? 2 : 1;
  const int axes[2] = {40, st.rowaxis2};

  if (!changedonly) {
    for (int r = 0; r < rows; ++r) {
      const int y = axes[r];
      line(dc, pens[24], 15, y, W - 15, y);
      line(dc, pens[24], 15, y, 15, y + A);
      line(dc, pens[24], W - 15, y, W - 15, y + A);
    }
    for (int e = 1; e <= st.spnelec; ++e) {
      int x, y;
      electrodeplace(st, e, x, y);
      line(dc, pens[24], x, y, x, y - 4);
    }
  }
  // Level marks and the level pointer at both borders of each row.
  for (size_t l = 0; l < static_cast<size_t>(st.spnlev); ++l)
    for (int r = 0; r < rows; ++r) {
      // splevy is measured in the first row; exchanging its axis at 40 for the row's own gives the
      // same depth there.
      const int y = st.splevy[l] - 40 + axes[r];
      const plat::Pen pen = pens[markpen(st.splevmark[l])];
      line(dc, pen, 14, y, 11, y);
      line(dc, pen, W - 14, y, W - 11, y);
      const int level = static_cast<int>(l) + 1;
      if (level == st.splevel || level == st.splevelold) {
        const plat::Pen p = pens[level == st.splevel ? 31 : 25];
        line(dc, p, 10, y, 7, y);
        line(dc, p, W - 10, y, W - 7, y);
      }
    }
  // Limit pointers.
  auto pointer = [&](int e, int pen) {
    // A limit can leave the line, for instance when the capacity loop pulls the right one below
    // electrode 1.
    if (e < 1 || e > st.spnelec) return;
    int x, y;
    electrodeplace(st, e, x, y);
    line(dc, pens[pen], x, y - 10, x, y - 5);
  };
  // Old pointers are overdrawn before the new ones, so a new pointer standing on an old place
  // stays visible.
  if (st.spleftold != st.spleft) pointer(st.spleftold, 25);
  if (st.sprightold != st.spright) pointer(st.sprightold, 25);
  pointer(st.spleft, 26);
  pointer(st.spright, 26);
  // Datum points.
  for (size_t i = 0; i < static_cast<size_t>(st.n); ++i) {
    if (changedonly && st.spkeep[i] == st.spkeepold[i]) continue;
    plat::selectobject(dc, pens[st.spkeep[i] ? 31 : 24]);
    markdatum2(st.sppixx[i], st.sppixy[i], dc);
  }

  // Title, legend and status.
  plat::setbkmode(dc, plat::kOpaque);
  // The opaque background lets each status text replace the previous one; the trailing blanks in
  // the formats cover what a longer text left behind.
  plat::setbkcolor(dc, plat::rgb(255, 255, 255));
  plat::settextcolor(dc, plat::rgb(0, 0, 0));
  const char* title = "Splicing of large data set";
  plat::textout(dc, (W - plat::gettextextent(dc, title).cx) / 2, 4, title);
  const int first = axes[rows - 1] + A + C;
  const char* legend[] = {"Datum points selected",          "Limits of data subset selected",
                          "Level selected",                 "Decimate odd points in a level",
                          "Decimate even points in a level", "Click Help for keys to use"};
  const int legendpen[] = {31, 26, 31, 27, 28, -1};
  for (int k = 0; k < 6; ++k) {
    const int y = first + k * (C + 2);
    if (k == 0) {
      plat::selectobject(dc, pens[31]);
      markdatum2(18, y + C / 2, dc);
    } else if (legendpen[k] >= 0) {
      line(dc, pens[legendpen[k]], 16, y + C / 2, 22, y + C / 2);
    }
    plat::textout(dc, 26, y, legend[k]);
  }
  char buf[128];
  // Clears the longest legend entry, 31 characters starting at x = 26.
  const int sx = 31 * B + 32;
  auto at = [&](int e) { return static_cast<double>(static_cast<float>(e - 1) * unitspac + fullfirstx); };
  // The clamp keeps the index from going negative, and the size checks below give 0 when there are
  // no levels.
  const size_t lev = static_cast<size_t>(std::clamp(st.splevel, 1, std::max(st.spnlev, 1)) - 1);
  const float la = lev < st.splevinfoa.size() ? st.splevinfoa[lev] : 0.0f;
  const float ln = lev < st.splevinfon.size() ? st.splevinfon[lev] : 0.0f;
  std::string status[5];
  std::snprintf(buf, sizeof buf, "Number of data points used is %4d  ", count);
  status[0] = buf;
  std::snprintf(buf, sizeof buf, "Number of electrodes used is %3d  ", st.spselelec);
  status[1] = buf;
  std::snprintf(buf, sizeof buf, "Left electrode number is %3d at %.1f m.   ", st.spleft, at(st.spleft));
  status[2] = buf;
  std::snprintf(buf, sizeof buf, "Right electrode number is %3d at %.1f m.   ", st.spright, at(st.spright));
  status[3] = buf;
  if (ln != 0)
    std::snprintf(buf, sizeof buf, "Level selected : a=%.2f, n=%.3f  ", static_cast<double>(la), static_cast<double>(ln));
  else
    std::snprintf(buf, sizeof buf, "Level selected : a=%.2f    ", static_cast<double>(la));
  status[4] = buf;
  for (int k = 0; k < 5; ++k) plat::textout(dc, sx, first + k * (C + 2), status[k].c_str());

  // What was just drawn becomes the reference for the next changedonly call.
  st.spkeepold = st.spkeep;
  st.spleftold = st.spleft;
  return count;
}
