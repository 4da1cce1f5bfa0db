// Trailer sections the display windows read back to draw the model: the
// topography with its modelling, the fixed regions and the water layer.
#include <cstddef>

#include "data/ipconvert.h"
#include "invert/trailerrows.h"

namespace {

// deconsip writes the plain two-column point and electrode lines only.
bool hasglobal(const TrailerCall& c) { return c.variant != TrailerVariant::deconsip && c.s->gcoord != 0; }

// Electrode k of the line (0-based, first electrode first); the driver keeps
// its electrode tables last electrode first.
size_t fromlast(const SurveyData& s, int k) { return static_cast<size_t>(s.iss - 1 - k); }

// Electrode lines of the finite-element and underwater types: x and
// elevation, with global coordinates the electrode's two global columns.
void putelectrodes(const TrailerCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  t.put("COORDINATES FOR ELECTRODES\n");
  for (int k = 0; k < s.iss; ++k) {
    const size_t e = fromlast(s, k), p = static_cast<size_t>(k);
    if (hasglobal(c))
      t.put("%14.5f %14.5f %14.2f %14.2f\n", c.topo.elecx[e], c.topo.elecz[e], s.xglobal[p], s.yglobal[p]);
    else
      t.put("%14.5f %14.5f\n", c.topo.elecx[e], c.topo.elecz[e]);
  }
}

void puttrend(const TrailerModelling& m, ResultsText& t) {
  t.put("%14.5f\n%14.5f\n%14.5f\n", m.trendx0, m.trendz0, m.trendangle);
}

// The Schwarz-Christoffel map (tcal 1).
void putscmap(const TrailerCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const TrailerModelling& m = c.topo;
  t.put("PARAMETERS FOR TREND REMOVAL\n");
  puttrend(m, t);
  t.put("TOPOGRAPHY USED FOR TERRAIN CORRECTIONS WITH ANGLES AND TRANSFORMED COORDINATES\n");
  for (int k = 0; k < s.ntopo; ++k) {
    const size_t p = static_cast<size_t>(k);
    t.put("%14.5f %14.5f %14.5f %14.5f\n", m.xtopow[p], m.ztopow[p], m.sctable2[p], m.sctable1[p]);
  }
  t.put("COMPLEX TRANSFORMATION PARAMETERS\n%14.5f\n%14.5f\n", m.scparam1, m.scparam2);
  t.put("SCALING FACTOR\n%14.5f\n", m.scscale);
  t.put("ACTUAL AND TRANSFORMED COORDINATES FOR ELECTRODES\n");
  for (int k = 0; k < s.iss; ++k) {
    const size_t e = fromlast(s, k), p = static_cast<size_t>(k);
    if (hasglobal(c))
      t.put("%14.5f %14.5f %14.8f %14.2f %14.2f\n", m.elecx[e], m.elecz[e], m.scelec[e], s.xglobal[p],
            s.yglobal[p]);
    else
      t.put("%14.5f %14.5f %14.8f\n", m.elecx[e], m.elecz[e], m.scelec[e]);
  }
}

// The shift table of the distorted mesh (tcal 4 and 5): the layer depths,
// then one row per electrode, and the mesh's damping parameter.
void putshifts(const TrailerCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  const int nl = c.g->nlayers;
  const float us = s.unitspac;
  t.put("Shift matrix\n  0 ");
  for (int j = 0; j <= nl; ++j) t.put("%8.4f ", us * c.g->zd[static_cast<size_t>(j)]);
  t.put("\n");
  for (int i = 0; i < s.iss; ++i) {
    t.put("%3d ", i + 1);
    const float* row = c.topo.shift + static_cast<size_t>(i) * static_cast<size_t>(nl + 1);
    for (int j = 0; j <= nl; ++j) t.put("%8.4f ", us * row[j]);
    t.put("\n");
  }
  t.put("Topography damping parameter\n%9.4f\n", us * c.topo.meshdamp);
}

}  // namespace

void puttopography(const TrailerCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  if (s.ntopo <= 0) return;
  t.put("TOPOGRAPHICAL DATA\n%d\n%d\n", s.tflag, s.ntopo);
  if (hasglobal(c)) t.put("GLOBAL COORDINATES FOR ELECTRODES PRESENT\n");
  for (int k = 0; k < s.ntopo; ++k) {
    const size_t p = static_cast<size_t>(k);
    if (hasglobal(c)) t.put("%8.2f %8.2f %8.2f %8.2f\n", s.xtopo[p], s.ztopo[p], s.xglobal[p], s.yglobal[p]);
    else t.put("%8.2f %8.2f\n", s.xtopo[p], s.ztopo[p]);
  }
  t.put("%d\n", s.xtelec1);

  switch (c.tcal) {
    case 0:
      return;
    case 1:
      putscmap(c, t);
      return;
    case 2:
      t.put("FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\n");
      break;
    case 4:
      t.put("DAMPED FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING WITH DAMPING FACTOR OF %.2f\n",
            c.set->topodamp);
      break;
    case 5:
      t.put("SCHWARTZ-CHRISTOFFEL TRANSFORMATION WITH FINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\n");
      break;
    default:  // 3: a water layer over the topography
      t.put("WATER LAYER WITH UNDERWATER TOPOGRAPHY\n");
      putelectrodes(c, t);
      return;
  }
  puttrend(c.topo, t);
  putelectrodes(c, t);
  if (c.tcal != 2) putshifts(c, t);
}

void putregions(const TrailerCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  if (s.nregions <= 0) return;
  t.put("MODEL PARAMETERS FIXED\n%d\n", s.nregions);
  // The reader keeps every region in a slot of four corners (a rectangle's
  // in the order (x1, z1), (x2, z1), (x2, z2), (x1, z2)); a rectangle is
  // written with its first two stored corners.
  for (int k = 0; k < s.nregions; ++k) {
    const size_t r = static_cast<size_t>(k), at = 4 * r;
    const float* x = s.regx.data() + at;
    const float* z = s.regz.data() + at;
    if (s.regnvert[r] == 4)
      t.put("Rectangular region\n%.2f,%.2f,%.2f,%.2f,%.2f,%.2f\n", x[0], z[0], x[1], z[1], s.regres[r],
            s.regweight[r]);
    else
      t.put("Triangular region\n%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f\n", x[0], z[0], x[1], z[1], x[2], z[2],
            s.regres[r], s.regweight[r]);
  }
}

void putwater(const TrailerCall& c, ResultsText& t) {
  const SurveyData& s = *c.s;
  if (c.wkflag <= 0) return;
  const float us = s.unitspac;
  const int surfacefactor = c.wkflag == 2 ? 0 : 1;  // 1: the surface geometric factor was used

  if (c.variant != TrailerVariant::kalvrn7) {
    // One line for every type, with the water's IP value when kalvrn8's data
    // carry IP.
    t.put("WATER LAYER PRESENT\n1\n");
    if (c.variant == TrailerVariant::kalvrn8 && c.iptype != 0)
      t.put("%.2f,%.2f,%.2f,%.2f,%.2f,%d\n", s.rwater,
            chgtoip(s.ipwater, s.rwater, c.iptype, s.ipparam1, s.ipparam2, s.ipscale), us * s.wposa, us * s.wposb,
            us * s.welev, surfacefactor);
    else
      t.put("%.2f,%.2f,%.2f,%.2f,%d\n", s.rwater, us * s.wposa, us * s.wposb, us * s.welev, surfacefactor);
    return;
  }

  t.put("WATER LAYER PRESENT\n%d\n", c.wkflag);
  if (c.wkflag != 3) {
    t.put("%.2f,%.2f,%.2f,%.2f,%d\n", s.rwater, us * s.wposa, us * s.wposb, us * s.welev, surfacefactor);
    return;
  }
  // Floating electrodes. With global coordinates the readers take them on
  // the point lines as well as on the electrode lines, so both carry them.
  t.put("Coordinates of topography points with water depth and resistivity\n");
  for (int k = 0; k < s.ntopo; ++k) {
    const size_t p = static_cast<size_t>(k);
    if (hasglobal(c))
      t.put("%8.2f %8.2f %8.2f %8.2f %9.5f\n", s.xtopo[p], s.ztopo[p], s.xglobal[p], s.yglobal[p], s.wdres[p]);
    else
      t.put("%8.2f %8.2f %9.5f\n", s.xtopo[p], s.ztopo[p], s.wdres[p]);
  }
  t.put("Coordinates of electrodes and water depth and resistivity\n");
  for (int k = 0; k < s.iss; ++k) {
    const size_t e = fromlast(s, k), p = static_cast<size_t>(k);
    if (hasglobal(c))
      t.put("%14.5f %14.5f %14.2f %14.2f %9.5f\n", c.topo.elecx[e], c.topo.elecz[e], s.xglobal[p], s.yglobal[p],
            c.topo.waterelec[p]);
    else
      t.put("%14.5f %14.5f %9.5f\n", c.topo.elecx[e], c.topo.elecz[e], c.topo.waterelec[p]);
  }
}
