// Turning a survey line end for end.
//
// Sections: 1 standard-array levels, 2 remote electrodes and the general
// array, 3 topography.
#include "dataedit/reverseline.h"

#include <algorithm>
#include <cmath>

#include "data/electroderoles.h"
#include "forward/topoprofile.h"

// ---- 1. standard-array levels ---------------------------------------------------------------
void reverselevels(int earray, int nelec, LevelColumns& c) {
  for (int i = 0; i < c.n; ++i) {
    const DatumElectrodes e = standardelectrodes(earray, c.firstelec[i], c.spacunits[i], c.nfac[i]);
    const int last = std::max({e.c1, e.c2, e.p1, e.p2});
    c.firstelec[i] = nelec + 1 - last;
    if (earray == kPoleDipole) c.nfac[i] = -c.nfac[i];
  }
  // Every column moves with its datum, the spacing and n factor too (a
  // level that holds one spacing and one n factor keeps them as they are).
  for (int l = 0, start = 0; l < c.nlevels && start < c.n; start += c.levcount[l], ++l) {
    const int end = std::min(start + c.levcount[l], c.n);
    std::reverse(c.firstelec + start, c.firstelec + end);
    std::reverse(c.spacunits + start, c.spacunits + end);
    std::reverse(c.nfac + start, c.nfac + end);
    for (float* v : c.values) std::reverse(v + start, v + end);
    for (uint8_t* v : c.flags) std::reverse(v + start, v + end);
  }
}

void reversestandard(SurveyData& s) {
  LevelColumns c;
  c.n = s.mdata;
  c.nlevels = s.nlevels;
  c.levcount = s.levcount.data();
  c.firstelec = s.firstelec.data();
  c.spacunits = s.spacunits.data();
  c.nfac = s.nfac.data();
  const size_t n = static_cast<size_t>(s.mdata);
  for (int k = 0; k < s.ntime; ++k) {
    c.values.push_back(s.ares.data() + k * n);
    c.values.push_back(s.ipdata.data() + k * n);
    c.flags.push_back(s.valflag.data() + k * n);
  }
  for (int k = 0; k < s.nfreq; ++k) {
    c.values.push_back(s.sipre.data() + k * n);
    c.values.push_back(s.sipim.data() + k * n);
  }
  c.values.push_back(s.gfactor.data());
  c.values.push_back(s.psdepth.data());
  reverselevels(s.earray, s.iss, c);
}

// ---- 2. remote electrodes and the general array ---------------------------------------------
void mirrorremote(SurveyData& s, float span, float xfirstold) {
  if (s.farflag <= 0) return;
  // In file units the axis lies half way between the old and the new x of
  // the line's two ends.
  const double axis = double{xfirstold} + s.xfirst + double{span} * s.unitspac;
  s.xfarc2 = span - s.xfarc2;
  s.xfarp2 = span - s.xfarp2;
  s.farcopy[0] = static_cast<float>(axis - s.farcopy[0]);
  s.farcopy[2] = static_cast<float>(axis - s.farcopy[2]);
}

float mirrorgeneral(SurveyData& s) {
  const size_t n = static_cast<size_t>(std::max(s.mdata, 0));
  // C1 and P1 always, P2 with three electrodes or more, C2 with four.
  auto each = [&](auto f) {
    for (size_t i = 0; i < n; ++i) {
      f(s.xc1[i]);
      f(s.xp1[i]);
      if (s.nelec[i] >= 3) f(s.xp2[i]);
      if (s.nelec[i] == 4) f(s.xc2[i]);
    }
  };
  float p = n > 0 ? s.xc1[0] : 0.0f;
  each([&](float& x) { p = std::max(p, x); });
  each([&](float& x) { x = p - x; });
  for (size_t i = 0; i < n; ++i) s.xmid[i] = p - s.xmid[i];
  mirrorremote(s, p, s.xfirst);
  return p;
}

// ---- 3. topography ------------------------------------------------------------------------------
void mirrortopography(SurveyData& s, int nline) {
  int n = s.ntopo;
  if (n < 2 || s.tflag <= 0) return;
  float* x = s.xtopo.data();
  float* z = s.ztopo.data();
  const bool water = s.wkflag == 3 && static_cast<int>(s.wdres.size()) >= n;
  const bool global = s.gcoord != 0;
  // The coordinate the electrodes are placed along.
  const bool alongpolyline = s.wkflag == 3 && s.tflag != 2;
  std::vector<float> d(static_cast<size_t>(n));
  if (alongpolyline) horiztosurf(n, x, z, d.data());
  else std::copy(x, x + n, d.begin());
  const int first = std::clamp(s.xtelec1, 1, n) - 1;
  const float p = d[static_cast<size_t>(first)] + static_cast<float>(nline - 1) * s.unitspac;
  const float tol = 1e-4f * s.unitspac;

  // The point at the old last electrode (0-based).
  int last = first;
  while (last < n - 1 && d[static_cast<size_t>(last)] < p - tol) ++last;
  const float dl = d[static_cast<size_t>(last)];
  if (std::fabs(dl - p) > tol) {
    if (dl > p) {
      // Inside a segment: its end point moves onto the electrode.
      const size_t j = static_cast<size_t>(last);
      const float f = (p - d[j - 1]) / (dl - d[j - 1]);
      auto onto = [&](float* v) { v[j] = v[j - 1] + f * (v[j] - v[j - 1]); };
      onto(x);
      onto(z);
      if (water) onto(s.wdres.data());
      if (global) {
        onto(s.xglobal.data());
        onto(s.yglobal.data());
      }
    } else {
      // Beyond the last point: the end segment continues in x, the end
      // point's elevation stays; a point of its own when there is room.
      const size_t j = static_cast<size_t>(n - 1);
      const float xp = x[j] + (p - d[j]) * (x[j] - x[j - 1]) / (d[j] - d[j - 1]);
      const bool room = static_cast<size_t>(n) < std::min(s.xtopo.size(), s.ztopo.size()) &&
                        (!water || static_cast<size_t>(n) < s.wdres.size()) &&
                        (!global || static_cast<size_t>(n) < std::min(s.xglobal.size(), s.yglobal.size()));
      const size_t k = room ? j + 1 : j;
      x[k] = xp;
      z[k] = z[j];
      if (water) s.wdres[k] = s.wdres[j];
      if (global) {
        s.xglobal[k] = s.xglobal[j];
        s.yglobal[k] = s.yglobal[j];
      }
      if (room) s.ntopo = ++n;
      last = n - 1;
    }
  }

  // The mirror axis lies half way between the points of the first and the
  // last electrode, so the first electrode keeps its x on the topography.
  const float ends = x[first] + x[last];
  s.xtelec1 = n - last;
  for (int i = 0; i < n; ++i) x[i] = ends - x[i];
  std::reverse(x, x + n);
  std::reverse(z, z + n);
  if (water) std::reverse(s.wdres.begin(), s.wdres.begin() + n);
  if (global) {
    std::reverse(s.xglobal.begin(), s.xglobal.begin() + n);
    std::reverse(s.yglobal.begin(), s.yglobal.begin() + n);
  }
  if (alongpolyline && s.xtelec1 == 1) x[n - 1] += 0.01f;
}
