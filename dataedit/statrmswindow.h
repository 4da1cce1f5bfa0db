// The RMS error statistics window: its state, the binning of the misfits, the bar chart with its selection line (plotstatrms) and the window's procedure.
//
// Sections: 1 state, 2 binning and scale, 3 drawing, 4 the window.
#pragma once

#include "platform/memory.h"
#include "platform/platform.h"
#include "settings/displaysettings.h"

// ---- 1. state ---------------------------------------------------------------------------

constexpr int kStatBins = 31;          // bars of the chart
constexpr int kStatTextSize = 2048;    // the message-box text buffer
enum : int { kCmdStatExit = 1271, kCmdStatInstructions = 1273 };

// The one state of the window, made when it is created and released when it
// is destroyed. The buffers are work buffers, so that a shortage of memory
// shows as a failed allocation instead of ending the program.
struct StatRmsState {
  int srstate = -1;    // -1 after creation, 15 while the first paint runs, 0 after it
  int srdrawn = 0;     // 1 once the first paint has drawn the chart
  int srnopaint = 1;   // 1 while paint requests draw nothing
  int srupdate = 0;    // 1 after the first drawing: drawings redraw only the line and the texts below the chart
  float srmin = 0, srmax = 0;  // smallest and largest misfit
  int srpct = 2;               // bin width in percent: 2, 5 or 10
  plat::WorkBuffer<float> srbins;  // kStatBins + 1 edges: srbins[k] and srbins[k + 1] bound bin k
  plat::WorkBuffer<int> srcount;   // kStatBins counts
  plat::WorkBuffer<int> srbarx;    // kStatBins pixel x of each bar's left edge
  int srstep = 0;      // pixels between the left edges of neighbouring bars
  int srlinex = 0;     // pixel x of the selection line
  int srlinemax = 0;   // its place after the last full drawing, right of the last bar
  int srlineold = 0;   // its place as last drawn
  float srcutoff = 0;  // misfit cutoff of the selection
  int srselcount = 0;  // datum points selected (left of the line)
  int n = 0;           // N, the datum points handed over
  int clientw = 0, clienth = 0;  // D and E, measured at the first paint
  int charw = 0, charh = 0;      // B and C of the window's font, measured at the first paint
  plat::Palette palette = nullptr;
  plat::Brush brushes[kToolCount] = {};
  plat::Pen pens[kToolCount] = {};
  plat::WorkBuffer<char> text;  // kStatTextSize: text of the message boxes
};

// The state of the open window; nullptr while there is none.
StatRmsState* statrmsstate();

// ---- 2. binning and scale ---------------------------------------------------------------

// srmin, srmax, the bin width srpct, the edges srbins and the counts srcount
// of the n misfits (n >= 1). Each misfit goes into the first bin whose upper
// edge it does not exceed; the last bin takes everything above 30 widths.
void statrmsbins(StatRmsState& st, const float* misfit, int n);

// Bar width in pixels for the width of the chart area D - 20·B: 16, 12 or 10.
int statrmsbarwidth(int chartwidth);

// Step of the percentage ticks for the largest count m of n datum points.
float statrmstick(int m, int n);

// ---- 3. drawing -------------------------------------------------------------------------

// Draws the chart (update 0: everything, with the line back at its start;
// update 1: only the line and the texts below the chart) and the selection
// into dc, with the sizes and tools of st. Sets srcutoff and srlineold; a full
// drawing sets srbarx, srstep, srlinex and srlinemax. Returns the number of
// datum points selected.
int plotstatrms(const char* title, StatRmsState& st, int update, plat::Dc dc);

// ---- 4. the window ----------------------------------------------------------------------

// Procedure of the class "StatRmsWindow". It takes statmisfit, statcount and
// stattitle when it is created and leaves keepflags and saveedited for the
// window that opened it (state/rmsflags.h).
plat::LResult StatRmsWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);

// Creates the window, owned by owner and maximised, with the program's title
// followed by "- RMS Error Analysis Window"; the opener sets statmisfit,
// statcount, stattitle and keepflags first. nullptr when it could not be made.
plat::Window openstatrmswindow(plat::Window owner);
