// The drawings of the Cylindrical Sections Window's displays: which drawing
// routine gets which of the window's values. The display commands and the
// redraw keys both draw through them, on the iteration already extracted
// (w.hdc is the device context).
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

// The IP values of the series shown into measip1, calcip1 and modelip1.
void cylcopyipseries(CylWindowState& w);

// The section set of the series shown with its resistivity values, flags
// and ndisp choosing the sections. A pole-dipole file with reverse data
// shows its forward part while pdreverse is 0 and that part has more than
// one level, else its reverse part when that has more than one level, else
// nothing.
void cyldrawresistivitysections(CylWindowState& w, plat::Window hwnd, const SectionFlags& flags, int ndisp);
// The same with the IP values of the series shown.
void cyldrawipsections(CylWindowState& w, plat::Window hwnd);
// The IP model section of the combined display, below its resistivity model.
void cyldrawipmodelbelow(CylWindowState& w, plat::Window hwnd);

// Topography: points, a modelling method and a model.
bool cylhastopography(const CylWindowState& w);
// The beep and message of a file without topography.
void cylnotopography(plat::Window hwnd);
// The model section with topography of the series shown (the IP model
// modelip1 when ip), drawn over the cleared window; false, drawing nothing,
// when the file has no topography. topostate (and topostate2 for the
// finite-element methods) keep whether the tables hold the section.
bool cyldrawtopography(CylWindowState& w, plat::Window hwnd, bool ip);
// The resistivity and IP models with topography, one above the other.
void cyldrawbothtopography(CylWindowState& w, plat::Window hwnd);

// One model section of a cross-borehole file (the window's block corners
// and electrodes, its scale and top), its left edge at k.left: contoured
// through the block centres (written into w.blkx and w.blkz) while
// modeldisplay is 0, else in block form.
struct CylBoreholeCall {
  const char* title = "";
  const char* unit = "";
  const float* values = nullptr;  // nblocks
  float* levels = nullptr;        // w.nclass levels
  float rms = 0;                  // percent
  int conductivity = 0;
  int left = 0;
};
void cylboreholesection(CylWindowState& w, plat::Window hwnd, const CylBoreholeCall& k);

// One model section of a cross-borehole file from the iteration extracted
// (IP values when ip) with the levels given, its left edge at left.
void cyldrawboreholesection(CylWindowState& w, plat::Window hwnd, bool ip, int left, float* levels);
