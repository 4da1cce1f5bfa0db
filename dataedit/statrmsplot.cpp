// The RMS error statistics chart: the misfits sorted into 31 bins, the bars with their percentage scale, and the green selection line with the counts it selects.
//
// Sections: 1 binning and scale, 2 the full drawing, 3 the selection,
// 4 plotstatrms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/numeric.h"
#include "dataedit/statrmswindow.h"

namespace {

// Colour-table indexes of the chart's tools.
constexpr int kAxisPen = 24, kErasePen = 25, kLinePen = 27, kBarBrush = 28;

}  // namespace

// ---- 1. binning and scale ---------------------------------------------------------------

void statrmsbins(StatRmsState& st, const float* misfit, int n) {
  st.srmin = rminmax(n, misfit, st.srmax);
  float s = 0.02f;
  st.srpct = 2;
  if (st.srmax >= 1.5f) {
    s = 0.1f;
    st.srpct = 10;
  } else if (st.srmax >= 0.5f) {
    s = 0.05f;
    st.srpct = 5;
  }
  for (int k = 0; k < kStatBins; ++k) st.srbins[static_cast<size_t>(k)] = s * static_cast<float>(k);
  st.srbins[kStatBins] = st.srmax + 1.0f;
  for (int k = 0; k < kStatBins; ++k) st.srcount[static_cast<size_t>(k)] = 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < kStatBins; ++k)
      if (misfit[i] <= st.srbins[static_cast<size_t>(k) + 1]) {
        ++st.srcount[static_cast<size_t>(k)];
        break;
      }
}

int statrmsbarwidth(int chartwidth) {
  int w = 16;
  if (chartwidth < kStatBins * 24) w = 12;
  if (chartwidth < kStatBins * 3 * w / 2) w = 10;
  return w;
}

float statrmstick(int m, int n) {
  if (m > n / 2) return 0.1f;
  if (m > n / 4) return 0.05f;
  if (m > n / 8) return 0.02f;
  return 0.01f;
}

namespace {

void text(plat::Dc dc, int x, int y, const char* s) { plat::textout(dc, x, y, s); }

void vline(plat::Dc dc, plat::Pen pen, int x, int ybottom, int ytop) {
  plat::selectobject(dc, pen);
  plat::moveto(dc, x, ybottom);
  plat::lineto(dc, x, ytop);
}

int len(const char* s) { return static_cast<int>(std::strlen(s)); }

// Chart height H and baseline y0 of the client height E and line height C.
struct Frame {
  int h, y0;
};
Frame frameof(const StatRmsState& st) {
  const int H = st.clienth * 2 / 3, C = st.charh;
  return {H, st.clienth < 700 ? H + C + C / 2 : 3 * C + H};
}

// ---- 2. the full drawing ----------------------------------------------------------------

// The percentage scale left of the axis: ticks in steps of t of all datum
// points up to the largest bar, with the axis title between three of them.
void drawscale(const StatRmsState& st, int m, int x0, const Frame& f, plat::Dc dc) {
  if (m < 1 || st.n < 1) return;
  const int B = st.charw, C = st.charh;
  const float t = statrmstick(m, st.n);
  const float F = static_cast<float>(m) / static_cast<float>(st.n);
  // The quotient is taken wider than float: 1 / 0.1f stays just below 10.
  const int L = static_cast<int>(std::floor(static_cast<double>(F) / static_cast<double>(t)));
  const int K = (L + 1) / 2;
  float v = 0.0f;
  int yprev = f.y0;
  char buf[32];
  for (int j = 0; j <= L; ++j) {
    const int y = f.y0 - iround(static_cast<float>(f.h) * v / F);
    const char* word = j == K - 1 ? "datum points" : j == K ? "of total" : j == K + 1 ? "Percentage" : nullptr;
    if (word) text(dc, x0 - B * (len(word) + 2), (y + yprev - C) / 2, word);
    plat::moveto(dc, x0, y);
    plat::lineto(dc, x0 - 4, y);
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(100.0f * v));
    text(dc, x0 - B * (len(buf) + 1), y - C / 2, buf);
    yprev = y;
    v += t;
  }
}

void drawchart(const char* title, StatRmsState& st, plat::Dc dc) {
  const int B = st.charw, C = st.charh;
  const Frame f = frameof(st);
  const int w = statrmsbarwidth(st.clientw - 20 * B);
  const int T = kStatBins * 3 * w / 2;
  int m = 0;
  for (int i = 0; i < kStatBins; ++i) m = std::max(m, st.srcount[static_cast<size_t>(i)]);
  const float scale = m > 0 ? static_cast<float>(f.h) / static_cast<float>(m) : 0.0f;
  const int x0 = 20 * B;

  // Axes with the pen selected now: the context's own black pen at the first
  // drawing, the black of the table afterwards.
  plat::moveto(dc, x0, f.y0);
  plat::lineto(dc, x0 + T + w, f.y0);
  plat::moveto(dc, x0, f.y0);
  plat::lineto(dc, x0, f.y0 - f.h);

  plat::selectobject(dc, st.brushes[kBarBrush]);
  st.srstep = 3 * w / 2;
  int x = x0 + w / 2;
  char buf[64];
  for (int i = 0; i < kStatBins; ++i) {
    const size_t k = static_cast<size_t>(i);
    const int h = iround(static_cast<float>(st.srcount[k]) * scale);
    plat::rectangle(dc, x, f.y0 - h, x + w, f.y0 + 1);
    st.srbarx[k] = x;
    if (i % 2 == 0) {
      std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(100.0f * st.srbins[k]));
      text(dc, x, f.y0 + C, buf);
      std::snprintf(buf, sizeof buf, "%d", st.srcount[k]);
      text(dc, x, f.y0 + 2 * C, buf);
    }
    x += st.srstep;
  }
  drawscale(st, m, x0, f, dc);

  const char* errortext = "App. resis. % error";
  text(dc, x0 - len(errortext) * B, f.y0 + C, errortext);
  text(dc, x0 - len(errortext) * B, f.y0 + 2 * C, "Number of points");
  std::snprintf(buf, sizeof buf, "Total number of datum points is %d", st.n);
  text(dc, 8, f.y0 + 3 * C, buf);
  text(dc, x0 + (T - B * len(title)) / 2, 1, title);

  // The line starts where a 32nd bar would begin, a quarter bar to the left.
  st.srlinex = x0 + w / 2 + kStatBins * st.srstep - w / 4;
  st.srlinemax = st.srlinex;
  vline(dc, st.pens[kLinePen], st.srlinex, f.y0 + 1, f.y0 - f.h);
  plat::selectobject(dc, st.pens[kAxisPen]);
}

// ---- 3. the selection -------------------------------------------------------------------

// Counts the datum points left of the line and shows the selection.
int drawselection(StatRmsState& st, const Frame& f, plat::Dc dc) {
  int selected = st.n;
  st.srcutoff = st.srbins[kStatBins - 1];
  bool first = true;
  for (int i = 0; i < kStatBins; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (st.srbarx[k] <= st.srlinex) continue;
    selected -= st.srcount[k];
    if (first) st.srcutoff = st.srbins[k];
    first = false;
  }
  st.srlineold = st.srlinex;
  const int C = st.charh;
  char buf[128];
  std::snprintf(buf, sizeof buf, "Number of datum points selected is %d     ", selected);
  text(dc, 8, f.y0 + 4 * C, buf);
  std::snprintf(buf, sizeof buf, "Maximum error %.1f.  Cutoff error selected %.1f.   ",
                static_cast<double>(100.0f * st.srmax), static_cast<double>(100.0f * st.srcutoff));
  text(dc, 8, f.y0 + 5 * C, buf);
  std::snprintf(buf, sizeof buf, "Minimum value %.2f.", static_cast<double>(st.srmin));
  text(dc, 8, f.y0 + 6 * C, buf);
  const int xhelp = st.clientw - st.charw * 38;
  text(dc, xhelp, f.y0 + 4 * C, "Use the left and right arrows keys to");
  text(dc, xhelp, f.y0 + 5 * C, "move the green data selection line.");
  return selected;
}

}  // namespace

// ---- 4. plotstatrms ---------------------------------------------------------------------

int plotstatrms(const char* title, StatRmsState& st, int update, plat::Dc dc) {
  const Frame f = frameof(st);
  if (update == 0) {
    drawchart(title ? title : "", st, dc);
  } else {
    vline(dc, st.pens[kErasePen], st.srlineold, f.y0 + 1, f.y0 - f.h);
    vline(dc, st.pens[kLinePen], st.srlinex, f.y0 + 1, f.y0 - f.h);
    plat::selectobject(dc, st.pens[kAxisPen]);
  }
  return drawselection(st, f, dc);
}
