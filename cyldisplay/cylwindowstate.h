// CylWindowState: the private state of the Cylindrical Sections Window (its results record, options, layout, tools and display arrays).
//
// One such window exists at a time (the main frame's modeactive guard), so
// the state is one program-wide record, cylwin. The display arrays are work
// buffers taken when the window is created and given back when it is
// destroyed; the results record (res) is filled by readifilesip.
//
// Capacity names: maxdata is cap.maxdatamem, maxtime cap.maxtimes, maxelec
// cap.maxelec, nlayersmax cap.nlayersmax. Per-time-series tables hold
// series k of datum (or block) i at i + k mdata (or i + k nblocks).
#pragma once

#include "cyldisplay/cylstate.h"
#include "forward/modelgeometry.h"
#include "platform/draw.h"
#include "platform/memory.h"
#include "platform/types.h"

// Three section switches: measured pseudosection, calculated pseudosection, model section (1 = drawn).
struct SectionFlags {
  int measured = 0, calculated = 0, model = 0;
};

// Values of dispmode: the display command whose drawing is on the screen.
enum : int { kCylNoDisplay = 0, kCylSectionsDisplay = 522, kCylTopoDisplay = 523, kCylCylinderDisplay = 1538 };

struct CylWindowState {
  bool committed = false;         // true between commitcylwindow and releasecylwindow
  CylDisplayState res;            // the results record (the reader's fields)
  ModelGeometry geom;             // the model layout of res for the drawing routines

  // Control fields and display options.
  int curcmd = -1;                // -1 before the first paint, 15 during it, then 0 or the last command
  int dispmode = kCylNoDisplay;
  int relayout = 1;               // 1: the next paint lays the sections out again
  int roomok = 1;                 // 0 after the warning that the window is too small
  int repaintpend = 0;            // 1: the next paint rebuilds the tools and redraws (after printing)
  int status = 0;                 // result of the last routine called
  int ndisp = 1;                  // sections shown (0 to 3)
  SectionFlags secflags{1, 0, 0}, secflags2{0, 0, 1};
  float vscale = 1.0f;            // reciprocal of the vertical/horizontal display scaling factor shown
  float vscaledef = 1.0f;         // the scale the layout last worked out; 528 falls back to it
  int condflag = 0, difftype = 0, showdatum = 1, conttype = 0, showpsd = 1, legendopt = 0;
  int nclass = 0;                 // contour levels of the sections
  int itershown = 0;              // iteration shown (1-based)
  float iterreq = 0;              // iteration asked for by the redraw keys
  int itercancel = 0;             // 1 when the user cancelled the last iteration dialog
  int tsindex = 0;                // time series shown (0-based)
  float rmsshown = 0, rmsshown2 = 0, rmsfrac = 0, rmsfrac2 = 0;
  float rmsipshown = 0, rmsipshown2 = 0;
  int maxcontour = 40;
  int cyldispmode = 0;            // cylinder sections: 0 resistivity and chargeability, 1 time constant and exponent

  // Data-set bookkeeping of the results set-up.
  char plottitle[256] = {};       // title above the sections
  int ndatfwd = 0, nlevrev = 0;   // forward pole-dipole datum points; reverse levels
  int nringblk = 0, nrings = 0, cylopt = 0;  // cylinder model: blocks per ring, rings, option of the drawing
  int topostate = 0, topostate2 = 0;         // state the topography drawing keeps between calls
  float diffmax = 0, diffmin = 0;            // range of the difference pseudosection shown

  // Layout and drawing fields.
  plat::Dc hdc = nullptr;         // BeginPaint's during a paint, GetDC's elsewhere
  plat::TextMetrics textmetric;
  int lineh = 16, charw = 8;
  plat::Rect clientrect;
  int clientw = 0, clienth = 0;
  int texty = 8;
  int leftmargin = 0, rightmargin = 0, leftmargin0 = 0;
  float pxspac = 0, pxspac0 = 0;  // pixels per unit electrode spacing (per metre for borehole files)
  float xspac = 0, xlength = 0;
  float maxdepth = 0;             // deepest point to draw, unit spacings
  float dipfac = 0;               // equatorial dipole length, unit spacings
  float fontheight3 = 0;          // three line heights
  int sectop = 0, secorig = 0, secdrawn = 0;  // cross-borehole section: bottom text row, top, drawn
  int seccentre = 0;              // left edge of the second of two cross-borehole sections side by side
  int ybottom = 0;                // first free row under the last topography section drawn
  float secscalez = 0, seczmin = 0, secxmin = 0, secxmax = 0;
  uint32_t logpal[32] = {};       // the window's palette entries (0x00BBGGRR)
  plat::Palette hpal = nullptr;   // the palette made from logpal
  char recentfile[256] = {}, startoutdir[256] = {};

  // Contour levels.
  float contsec[32] = {}, contsec2[32] = {}, contipm[32] = {};
  float contc[32] = {}, contchg[32] = {};  // Cole-Cole exponent; chargeability

  // Display arrays (work buffers).
  plat::WorkBuffer<float> datx, daty, blkx, blkz;           // maxdata: plotting x and depth of data, blocks
  plat::WorkBuffer<float> blkcornx, blkcornz;               // 4 x maxelec x nlayersmax: display cells
  plat::WorkBuffer<float> blkedgex, blkedgez;               // 2 x maxdata: block rectangles
  plat::WorkBuffer<float> modelval, calcval, misfit;        // maxtime x maxdata: the iteration shown
  // maxtime x maxdata: its IP values, in the file's unit as the IP
  // displays and exports extract them; the model chargeabilities in V/V as
  // the cylinder and Cole-Cole sections (readitersip) extract them.
  plat::WorkBuffer<float> calcipval, modelipval;
  plat::WorkBuffer<float> tlpctchange, tlratio, tlrate;     // maxtime x maxdata: time-lapse changes
  plat::WorkBuffer<float> measip1, calcip1, modelip1;       // maxdata: IP values of the series shown
  plat::WorkBuffer<float> tauval, cval;                     // maxdata: Cole-Cole time constant, exponent shown
  plat::WorkBuffer<float> absmisfit;                        // maxdata: misfits handed to the statistics window
  plat::WorkBuffer<float> blkgrid;                          // 2 x max(maxdata, cells): model values per display cell
  plat::WorkBuffer<float> topotab1, topotab2;               // maxelec + 1: electrodes in the topography section
  plat::WorkBuffer<float> topotab3, topotab4;               // maxdata: block centres in the topography section
  plat::WorkBuffer<float> topowork1, topowork2;             // 4 x maxelec x nlayersmax: its cell corners
  plat::WorkBuffer<float> cylmarky, cylmarkx;               // 2 x maxelec: electrode marks (r 1 and 1.04)
  plat::WorkBuffer<float> cylpolyy, cylpolyx;               // 48 x maxelec x nlayersmax: block polygons
  plat::WorkBuffer<int> cylnvert;                           // 12 x maxelec x nlayersmax: points per polygon
  plat::WorkBuffer<float> cylnodey, cylnodex;               // 12 x maxelec x nlayersmax: mesh nodes
};

extern CylWindowState cylwin;

// Takes every array of w for the capacities (zero-filled): the results
// record, the model layout and the display buffers. Result: 0; 1 when the
// memory cannot be had (w then holds nothing).
int commitcylwindow(CylWindowState& w, const Capacities& cap);
// Gives every array of w back.
void releasecylwindow(CylWindowState& w);
