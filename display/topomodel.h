// The model section with topography of the display windows: plotst's
// TopoModel formed from what a results file brought into a window.
#pragma once

#include <vector>

#include "display/displaystate.h"
#include "draw/draw.h"
#include "forward/modelgeometry.h"

// The tables of a results file the topography drawing reads, and the
// window's tables it writes, whichever window holds them.
struct TopoTables {
  int earray = 0;
  // Water layer.
  int wkflag = 0, abovewater = 0;
  float rwater = 0, waterlevel = 0;  // water resistivity; water level in unit spacings
  // Electrodes (true x and elevation, first electrode first) and the topography points.
  int nelec = 0;
  const float* xelec = nullptr;
  const float* zelec = nullptr;
  const float* xtopo = nullptr;
  const float* ztopo = nullptr;
  float xfirst = 0, unitspac = 1;
  // The topographic modelling of the run: the Schwarz-Christoffel map (ntopo
  // rows of vertices, angles and prevertices, its two parameters, the
  // electrodes' half-plane x and the depth divisor), the trend removal and
  // the distortion table of the damped methods (iss rows of nlayers + 1
  // values, then the nlayers + 1 depths; null for the other methods).
  int topomethod = 0;
  int ntopo = 0;
  const float* scvertx = nullptr;
  const float* scverty = nullptr;
  const float* scangle = nullptr;
  const float* scprevertex = nullptr;
  float scpar1 = 0, scpar2 = 0;
  const float* flatelec = nullptr;
  float scscale = 1;
  float trendx = 0, trendz = 0, trendangle = 0;
  const float* distortion = nullptr;
  // The flat model: its layout, the block centres and the display cells (setblockxz's).
  const ModelGeometry* geom = nullptr;
  const float* xblock = nullptr;
  const float* zblock = nullptr;
  const float* xcell = nullptr;
  const float* zcell = nullptr;
  // What the window keeps: the values per cell (resblocks), the electrodes,
  // block centres and cell corners in true x and elevation, and the flag
  // that these hold the section.
  float* cellvalues = nullptr;
  float* xelecout = nullptr;
  float* zelecout = nullptr;
  float* xblockout = nullptr;
  float* zblockout = nullptr;
  float* xcornout = nullptr;
  float* zcornout = nullptr;
  int* transformed = nullptr;
};

// Lays the block values out per display cell (resblocks, into
// t.cellvalues) and fills the members of m that come from t, and the
// drawing tools, contour-line option and colour mode of dispset. Texts,
// levels and layout are left to the caller; t's tables must outlive m's use.
void formtopomodel(const TopoTables& t, const float* values, TopoModel& m);

// The Display Sections Window's tables. Its shift matrix is laid out for
// the drawer into distortion, which must outlive the tables' use.
TopoTables displaytopotables(DisplayWindowState& w, std::vector<float>& distortion);
