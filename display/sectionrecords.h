// What the Display Sections Window hands its section drawers, formed from
// its state, and the iteration extraction of its displays.
#pragma once

#include <cstddef>
#include <vector>

#include "display/displaystate.h"
#include "platform/types.h"

// The pseudosection row labels plotsections takes for count datum points:
// the n factor of each as a whole number and its spacing a.
struct RowLabels {
  std::vector<int> n;
  std::vector<float> a;
};
RowLabels rowlabels(const float* nfactor, const int* spacing, int count);

// One plotsections call of a surface display.
struct SurfaceCall {
  int iptype = 0;
  int nsections = 1;
  const int* shown = nullptr;       // three section flags
  int top = 0;
  float* levels = nullptr;          // main levels (levelsdiff serve the difference section)
  const float* misfit = nullptr;    // the misfit values, datum 0 first
  const float* measured = nullptr;
  const float* calculated = nullptr;
  const float* model = nullptr;
  float errvalue = 0, errvalue1 = 0;
  int conductivity = 0;
  const float* xline = nullptr;     // the x of the line's topography
};

// Pole-dipole data of both directions are drawn one direction at a time.
enum class DataPart { all, forward, reverse };

// plotsections through displaydrawers for the part of the data; returns its result.
int drawsurfacesections(DisplayWindowState& w, plat::Window hwnd, const SurfaceCall& c, DataPart part);

// One plotst call of a topography display.
struct TopoCall {
  int nsections = 1;
  int top = 0;
  int iptype = 0;
  float* levels = nullptr;
  const float* values = nullptr;    // model values of the blocks (w.resblk must hold their cells)
  float errvalue = 0;
  int info = 1;                     // 0 for the upper of two sections
  int conductivity = 0;
  int clientheight = 0;
  int* transformed = nullptr;       // the topography flag plotst keeps
};

// resblocks of the values into w.resblk, then plotst through displaydrawers
// (w.ybottom receives the row below the section); returns plotst's result.
int drawtoposection(DisplayWindowState& w, plat::Window hwnd, const TopoCall& c);

// One cross-borehole model section.
struct BoreholeCall {
  const char* sectiontitle = "";
  const char* unittext = "";
  const float* values = nullptr;
  float* levels = nullptr;
  int iptype = 0;
  float errvalue = 0;
  int conductivity = 0;
  int left = 0;
  int second = 0;                   // 1: the second (IP) of two sections side by side
};
// Block centres and plotmodsec (contoured model display) or plotsectionsbor4
// (blocks) through displaydrawers.
void drawboreholesection(DisplayWindowState& w, plat::Window hwnd, const BoreholeCall& c);

// readiter on the window's resistivity stores (modelres, calcres, misfit
// and the RMS errors into rmsshown and rmsfirst) or its IP stores
// (modelip, calcip, misfit, the RMS errors into *rms and *rmsref), in the
// difference mode iptype. iteration 0 asks the user. Returns the iteration shown.
// readipvalues puts the IP misfits into ipmisfit when given, so that the
// resistivity misfits in w.misfit stay.
int readresistivity(DisplayWindowState& w, plat::Window hwnd, int iteration);
int readipvalues(DisplayWindowState& w, plat::Window hwnd, int iteration, float* rms, float* rmsref,
                 float* ipmisfit = nullptr);

// Where range lines are written: the device context, the text line height
// and the row after the last line written.
struct TextRows {
  plat::Dc hdc = nullptr;
  int lineh = 0;
  int* texty = nullptr;
};

// The two range lines "Maximum value %.2f" and "Minimum value %.2f" (or the
// words given) at x from y, a line height apart; *t.texty follows.
void rangelines(const TextRows& t, int x, int y, float vmax, float vmin, const char* what = "");
// The range lines at (2, 2), the range handed to the contour dialogs, and
// choosecontour into levels. Returns the number of levels, 0 when the user
// cancelled.
int chooselevels(const TextRows& t, plat::Window hwnd, float lo, float hi, float* levels, const char* what = "");

// The two range lines "Maximum value %.2f" and "Minimum value %.2f" (or the
// words given) at x from y, a line height apart; w.texty follows.
void rangelines(DisplayWindowState& w, plat::Dc hdc, int x, int y, float vmax, float vmin, const char* what = "");

// Offsets of the series shown (tindex) in the per-series data and model arrays.
size_t datashown(const DisplayWindowState& w);
size_t modelshown(const DisplayWindowState& w);

// (lo, hi) widened by the first n values of v.
void widenrange(float& lo, float& hi, const float* v, int n);

// The range lines at (2, 2) with the words given, the range handed to the
// contour dialogs, and choosecontour into levels. False when the user
// cancelled (w.ncontour is then 0).
bool chooselevels(DisplayWindowState& w, plat::Window hwnd, float lo, float hi, float* levels, const char* what = "");
