// rotxy and plotst: the flat model carried into true x and elevation by the topographic modelling of the inversion, then drawn contoured or as blocks.
//
// Sections: rotation, the electrode working tables, the transformations by
// modelling type, titles and the drawing.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "forward/fwdmesh.h"
#include "forward/scmap.h"

// Turns each point about the origin by angle in radians, then shifts it, overwriting both arrays.
// The shift applies even when the angle is zero. With a quarter turn, (1, 0) becomes (0, 1) and
// then moves by (shiftx, shiftz). Because the arrays are changed in place, a second call on the
// same points would move them again.
void rotxy(float shiftx, float shiftz, float angle, float* x, float* z, int n) {
  if (angle != 0.0f) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < n; ++i) {
      // Both old coordinates are saved first, since the new z still needs the x that the next
      // assignment overwrites.
      const float xi = x[i], zi = z[i];
      x[i] = xi * c - zi * s;
      z[i] = xi * s + zi * c;
    }
  }
  for (int i = 0; i < n; ++i) {
    x[i] += shiftx;
    z[i] += shiftz;
  }
}

namespace {

// Modelling types of the inversion (tcal).
enum : int { kSchwarz = 1, kUniform = 2, kDamped = 4, kSchwarzGrid = 5 };

// Other values of tcal, 3 among them, take the path of distorted without the final turn and shift,
// and their electrodes stay unrotated too.
bool modelled(int tcal) { return tcal == kSchwarz || tcal == kUniform || tcal == kDamped || tcal == kSchwarzGrid; }

void traceelectrodes(const char* heading, const float* x, const float* z, int n) {
  if (traceflag != 1) return;
  tracelogf(traceflag, "%s", heading);
  for (int i = 0; i < n; ++i) tracelogf(traceflag, "%3d  %8.2f  %8.2f\n", i + 1, x[i], z[i]);
}

// The maps in use: the caller's seams, or the forward modelling's own.
struct Maps {
  float (*invsc)(float, float, const float*, const float*, const float*, const float*, float, float, int, float&);
  float (*interplin)(int, const float*, int, float, const float*);
};

Maps mapsof(const TopoModel& m) {
  Maps maps{&::invsc, &::interplin};
  // Each seam is replaced on its own, so a caller may supply one map and keep the default for the
  // other.
  if (m.maps && m.maps->invsc) maps.invsc = m.maps->invsc;
  if (m.maps && m.maps->interplin) maps.interplin = m.maps->interplin;
  return maps;
}

bool midpoint(float p, int i) { return std::fabs(p - static_cast<float>(i)) > 1e-6f; }

// ---- the transformations ---------------------------------------------------------------

// Schwarz-Christoffel: each point's place in the half-plane from the flat x
// of its electrodes and its depth, carried back by the inverse map.
void schwarz(TopoModel& m, const Maps& maps, int ncells) {
  const int iss = m.iss;
  const float* K = m.flatelec;
  auto flatx = [&](float p, int i) {
    // Positions at or past the last electrode keep to the table.
    i = std::clamp(i, 0, iss - 1);
    // At the last electrode both indices coincide, so the average is that electrode itself. With
    // iss = 5 and p = 5, i is clamped to 4, j is 4 and the result is K[4].
    const int j = std::min(i + 1, iss - 1);
    return midpoint(p, i) ? (K[i] + K[j]) * 0.5f : K[i];
  };
  auto map = [&](float u, float v, float* x, float* z) {
    // The inverse map returns x and hands z back through its reference argument, which is
    // collected here.
    float zout = 0;
    *x = maps.invsc(u, v, m.prevertex, m.vertx, m.verty, m.ang, m.ax, m.ay, m.nvert, zout);
    *z = zout;
  };
  // k runs on across the layers because pos and depth are stored layer by layer. The row counts
  // must add up to npoints, the number of points that are rotated afterwards.
  int k = 0;
  for (int l = 0; l < m.nlayers; ++l) {
    showstatus(strf("Calculating inverse Schwarz-Christoffel transformation for layer %d.", l + 1).c_str());
    for (int j = 0; j < m.rowcount[l]; ++j, ++k) {
      const float p = m.pos[k];
      const int i = static_cast<int>(std::floor(p));
      map(flatx(p, i), m.depth[k] / m.depthdiv, &m.ptx[k], &m.ptz[k]);
    }
  }
  rotxy(m.shiftx, m.shiftz, m.angle, m.ptx, m.ptz, m.npoints);
  // There are iss - 1 cells in a layer, so the status line changes once per layer rather than once
  // per cell.
  const int percell = std::max(iss - 1, 1);
  for (int c = 0; c < ncells; ++c) {
    if (c % percell == 0)
      showstatus(strf("Calculating inverse S-C transformation for model blocks layer %d.", c / percell + 1).c_str());
    for (int corner = 0; corner < 4; ++corner) {
      const int q = 4 * c + corner;
      const float p = m.xcell[q];
      // Corners are rounded to the nearest electrode instead of floored, so a position held as
      // 2.9999998 still picks index 3. Positions at or below zero pick index 0.
      const int i = iround(p <= 1e-5f ? 1e-5f : p);
      // The small offset keeps a corner of zero depth just off the boundary of the half-plane.
      map(flatx(p, i), m.zcell[q] / m.depthdiv + 0.0001f, &m.cornx[q], &m.cornz[q]);
    }
  }
  rotxy(m.shiftx, m.shiftz, m.angle, m.cornx, m.cornz, 4 * ncells);
}

// Distorted grids (and no modelling): x from the electrodes, the elevation
// from the ground or from the distortion table at each electrode, less the depth.
void distorted(TopoModel& m, const Maps& maps, int ncells) {
  const int iss = m.iss, nb = m.nlayers + 1;
  const float R = m.unitspac;
  const float* xe = m.xwork;
  const float* ze = m.zwork;
  const bool table = (m.tcal == kDamped || m.tcal == kSchwarzGrid) && m.distortion;
  // Elevation at electrode k before the depth is taken off. Without the distortion table the depth
  // y has no influence and the surface elevation is returned.
  auto ground = [&](int k, float y) {
    k = std::clamp(k, 0, iss - 1);
    // The second argument starts just behind the iss * nb leading entries: 10 electrodes and 4
    // layers give an offset of 50.
    return table ? maps.interplin(m.nlayers, m.distortion + int64_t{iss} * nb, k, y, m.distortion) : ze[k];
  };
  for (int q = 0; q < m.npoints; ++q) {
    const float p = m.pos[q], y = m.depth[q] * R;
    const int i = static_cast<int>(std::floor(p));
    // k is the 1-based number of the electrode at or left of p. For p = 2.5 it is 3, so the point
    // falls midway between xe[2] and xe[3]; for p = 3 it is 4 and the point takes xe[3].
    const int k = std::clamp(i + 1, 1, iss);
    if (midpoint(p, i)) {
      m.ptx[q] = (xe[k - 1] + xe[k]) * 0.5f;
      m.ptz[q] = (ground(k - 1, y) + ground(k, y)) * 0.5f - y;
    } else {
      m.ptx[q] = xe[k - 1];
      m.ptz[q] = ground(k - 1, y) - y;
    }
  }
  const bool rotate = modelled(m.tcal);
  if (rotate) rotxy(m.shiftx, m.shiftz, m.angle, m.ptx, m.ptz, m.npoints);
  for (int q = 0; q < 4 * ncells; ++q) {
    // The index may reach iss, one past the last electrode. That reads the extrapolated entry of
    // xwork, while ground falls back to the last real electrode.
    const int k = std::clamp(iround(m.xcell[q]), 0, iss);
    const float y = m.zcell[q] * R;
    m.cornx[q] = xe[k];
    m.cornz[q] = ground(k, y) - y;
  }
  if (rotate) rotxy(m.shiftx, m.shiftz, m.angle, m.cornx, m.cornz, 4 * ncells);
}

}  // namespace

// Needs at least two electrodes, because the extrapolation uses the last two. The result is the
// state of the transformed flag, also on the early returns, where nothing is drawn.
int plotst(TopoModel& m) {
  const int iss = m.iss;
  if (iss < 2 || m.nlayers < 1 || !m.transformed || !m.xscale || !m.hdc) return m.transformed ? *m.transformed : 0;
  const int ncells = m.nlayers * (iss - 1);
  plat::WorkBuffer<float> topox, topoz;
  if (!topox.allocate(static_cast<size_t>(iss) + 1) || !topoz.allocate(static_cast<size_t>(iss) + 1))
    return *m.transformed;

  // Fresh working copies of the electrodes, one point extrapolated past the last.
  std::copy(m.xelec, m.xelec + iss, m.xwork);
  std::copy(m.zelec, m.zelec + iss, m.zwork);
  std::copy(m.topox, m.topox + iss, topox.data());
  std::copy(m.topoz, m.topoz + iss, topoz.data());
  traceelectrodes("plotst initial elec coords\n", m.xwork, m.zwork, iss);
  traceelectrodes("plotst initial topo coords\n", topox.data(), topoz.data(), iss);
  // The last spacing is repeated: electrodes ending at 8 and 10 get an extra point at 12. The
  // elevation is carried on level.
  for (float* x : {m.xwork, topox.data()}) x[iss] = x[iss - 1] + (x[iss - 1] - x[iss - 2]);
  m.zwork[iss] = m.zwork[iss - 1];
  topoz[iss] = topoz[iss - 1];
  traceelectrodes("plotst elec coords after extrapolation\n", m.xwork, m.zwork, iss + 1);
  if (m.earray == 11 && m.tcal != 3) {
    reversef(iss, m.xwork);
    reversef(iss, m.zwork);
  }

  // The transformation runs only while the flag is 0. Later calls reuse ptx, ptz, cornx and cornz
  // as they stand, so the caller must keep these arrays and clear the flag when the model or its
  // geometry changes.
  if (*m.transformed == 0) {
    const Maps maps = mapsof(m);
    if (m.tcal == kSchwarz && m.flatelec) schwarz(m, maps, ncells);
    else distorted(m, maps, ncells);
    *m.transformed = 1;
  }
  // This must follow the transformation: distorted reads the unrotated electrodes and turns its
  // own results. It is repeated on each call because the working copies are made afresh.
  if (modelled(m.tcal)) rotxy(m.shiftx, m.shiftz, m.angle, m.xwork, m.zwork, iss);
  if (m.tcal == kSchwarz && m.hwnd) clearpaint(m.hwnd);

  std::string sectiontitle, legendtitle;
  if (m.iptype != 0) {
    sectiontitle = "Model IP";
    legendtitle = m.iptype == 2 ? "Metal Factor in " : m.iptype == 3 ? "Percent Frequency Effect in " : "Chargeability in ";
    legendtitle += m.ipunit ? m.ipunit : "";
  } else if (m.conductivity == 1) {
    sectiontitle = "Model conductivity";
    legendtitle = "Conductivity in Siemen/m";
  } else {
    sectiontitle = "Model resistivity";
    legendtitle = "Resistivity in ohm.m";
  }

  if (m.textfont) plat::selectobject(m.hdc, m.textfont);
  traceelectrodes("Before staring plot\n", m.xwork, m.zwork, iss);
  // Leaves at least five text lines above the section: a character height of 16 and a top of 60
  // give 80.
  const int top = std::max(m.top, 5 * m.charheight);
  const int left = 8 * m.charwidth;
  int nexty = 0;
  if (dispset.modeldisplay == 0) {
    TopoSection s;
    s.maintitle = m.maintitle;
    // The section holds bare pointers to the local strings, topox and nexty, so they are valid
    // only until this function returns.
    s.sectiontitle = sectiontitle.c_str();
    s.legendtitle = legendtitle.c_str();
    s.abserr = m.abserr;
    s.errvalue = m.errvalue;
    s.iteration = m.iteration;
    s.iptype = m.iptype;
    s.conductivity = m.conductivity;
    s.info = m.info;
    s.contlines = m.contlines;
    s.markpoints = m.markpoints;
    s.wkflag = m.wkflag;
    s.wsurface = m.wsurface;
    s.rwater = m.rwater;
    s.wlevel = m.wlevel;
    s.nelec = iss;
    s.xelec = m.xwork;
    s.zelec = m.zwork;
    s.xlabel = topox.data();
    s.scalefit = m.scalefit;
    s.xfirst = m.xfirst;
    s.unitspac = m.unitspac;
    s.npoints = m.npoints;
    s.xpt = m.ptx;
    s.zpt = m.ptz;
    s.flatpos = m.pos;
    s.flatdepth = m.depth;
    s.values = m.ptvalues;
    s.nlayers = m.nlayers;
    s.rowcount = m.rowcount;
    s.nlevels = m.nlevels;
    s.levels = m.levels;
    s.colourmode = m.colourmode;
    s.left = left;
    s.top = top;
    // Without a positive exaggeration, lines of up to 64 electrodes are drawn at 1 and longer ones
    // at 2. The block section below receives vexag unchanged.
    s.vexag = m.vexag > 0 ? m.vexag : iss <= 64 ? 1.0f : 2.0f;
    s.xscale = m.xscale;
    s.charheight = m.charheight;
    s.charwidth = m.charwidth;
    s.clientwidth = m.clientwidth;
    s.clientheight = m.clientheight;
    s.nexty = &nexty;
    s.w = m.hwnd;
    s.hdc = m.hdc;
    s.brushes = m.brushes;
    s.pens = m.pens;
    s.textfont = m.textfont;
    contourxyzt(s);
  } else {
    BlockTopoSection b;
    b.abserr = m.abserr;
    b.xlabel = topox.data();
    b.info = m.info;
    b.xelec = m.xwork;
    b.zelec = m.zwork;
    b.maintitle = m.maintitle;
    b.wkflag = m.wkflag;
    b.wsurface = m.wsurface;
    b.wlevel = m.wlevel;
    b.iptype = m.iptype;
    b.iteration = m.iteration;
    b.errvalue = m.errvalue;
    b.clientwidth = m.clientwidth;
    b.clientheight = m.clientheight;
    b.sectiontitle = sectiontitle.c_str();
    b.legendtitle = legendtitle.c_str();
    b.nexty = &nexty;
    b.conductivity = m.conductivity;
    b.nlevels = m.nlevels;
    b.levels = m.levels;
    b.xfirst = m.xfirst;
    b.unitspac = m.unitspac;
    b.nelec = iss;
    b.scalefit = m.scalefit;
    b.nlayers = m.nlayers;
    b.ncells = ncells;
    b.values = m.cellval;
    // Four consecutive corners belong to each cell, so cell c owns entries 4c to 4c + 3.
    b.cornx = m.cornx;
    b.cornz = m.cornz;
    b.left = left;
    b.top = top;
    b.xscale = m.xscale;
    b.vexag = m.vexag;
    b.colourmode = m.colourmode;
    b.w = m.hwnd;
    b.hdc = m.hdc;
    b.brushes = m.brushes;
    b.pens = m.pens;
    b.textfont = m.textfont;
    blocksxyzt(b);
  }
  if (m.exitfont) plat::selectobject(m.hdc, m.exitfont);

  // The contoured section hands the elevations back negated, the block
  // section unchanged: after this the table holds the elevations, or their negatives.
  for (int i = 0; i < iss; ++i) m.zwork[i] = -m.zwork[i];
  // The caller's value is left untouched when the function returned early.
  if (m.nexty) *m.nexty = nexty;
  return *m.transformed;
}
