// The pixel layout of one section with topography, shared by the files that draw its parts (private to draw/).
#pragma once

#include "draw/draw.h"

namespace topo {

// Scales and extents of the section; d is the depth (negated elevation).
struct Layout {
  float xmin = 0, xmax = 0, dmin = 0, dmax = 0;
  float sx = 1, sz = 1;  // pixels per file unit, horizontal and vertical
  float xscale = 1;      // pixels per unit spacing
  int width = 0, height = 0;
  int cw = 0, ch = 0;
  const int* ex = nullptr;  // drawn electrode positions (nelec)
  const int* ey = nullptr;
  // Conductivity legends: the factor of the labels and the text after the
  // legend title; a factor of 0 stands for 1000 and " x 0.001".
  float legendscale = 0;
  const char* legendsuffix = nullptr;
  int groundticks = 0;      // 1: the ground line and a tick at every electrode
  int waterbrush = 3;       // brush of the water band above the electrodes
  // 1: the block section's placement of the electrode labels (half a
  // character left of centre, except over a rise) and of the unit-spacing
  // line (ending two characters left of the section's right edge)
  int blockrules = 0;
};

// The warnings of a section wider or taller than the window (message boxes
// after a beep); factor is the vertical display factor shown.
void widthwarning(plat::Window w);
void heightwarning(plat::Window w, float factor);
// Titles and the error line.
void drawtitles(const TopoSection& s, const Layout& l);
// The legend of the classes; returns the y of its title line.
int drawlegend(const TopoSection& s, const Layout& l);
// The unit spacing, the information lines and the water lines below the
// legend title line at y0; returns the y a following section goes below.
int drawinfo(const TopoSection& s, const Layout& l, int y0);
// Water body (colour mode 1), the ground line with its ticks and the electrode labels.
void drawground(const TopoSection& s, const Layout& l);

}  // namespace topo
