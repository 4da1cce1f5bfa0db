// The block sensitivity (1360), uncertainty (1361) and minimum and maximum
// model (1362) displays of the two section windows: the model of the
// iteration shown with the block sensitivities or uncertainties that the
// results file holds, or the minimum and maximum models they imply. None of
// them changes the display kind that a window's redraw keys repeat.
#pragma once

#include <functional>

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdSensitivity = 1360, kCmdUncertainty = 1361, kCmdMinMaxModels = 1362 };

// The section titles and unit texts a window gives these displays.
struct ReliabilityTexts {
  const char* senstitle = "";
  const char* sensunit = "";
  const char* unctitle = "";
  const char* uncunit = "";
  const char* mintitle = "";
  const char* maxtitle = "";
};

// The model of the iteration shown, after the window's extraction.
struct ShownModel {
  float* model = nullptr;  // nblocks values of the series shown (1362 writes the maximum model over them)
  int iteration = 0;
  float rms = 0;           // its RMS error as a fraction
};

// Where one cross-borehole section stands: alone, or the left or right of two side by side.
enum class SectionPlace { alone, left, right };

// One cross-borehole section for the window to draw.
struct PlacedSection {
  const char* title = "";
  const char* unit = "";
  const float* values = nullptr;  // nblocks
  float* levels = nullptr;
  SectionPlace place = SectionPlace::alone;
};

// The surface model sections' layout (contourxyz or plotlegend).
struct ModelLayout {
  const float* xelec = nullptr;     // electrode x, as the section drawers take it
  int nelectrodes = 0;
  float xfirst = 0, spacing = 1;
  int arraytype = 0;
  float xspac = 0;                  // pixels per unit spacing
  float vexag = 1;                  // reciprocal of the vertical scaling factor shown
  int clientwidth = 0;
  int nlayers = 0;
  const int* blocksperlayer = nullptr;
  const float* cornerx = nullptr;   // 2 x nblocks block rectangles (block form)
  const float* cornerz = nullptr;
  const float* centrex = nullptr;   // nblocks block centres (contoured)
  const float* centrez = nullptr;
  int markdata = 0;                 // contoured: mark the block centres
  float maxdepth = 0;               // deepest point drawn, unit spacings
  float titlespace = 0;             // height of the texts above a section
};

// What the displays read and change in the window that runs them.
struct ReliabilityWindow {
  plat::Dc hdc = nullptr;
  int sensflag = 0;                 // 1: the results file holds the table
  const float* sensunc = nullptr;   // 2 x nblocks: relative sensitivities, then percentage uncertainties
  int mdata = 0, nlayers = 0, nblocks = 0;
  bool xborehole = false;
  const float* measured = nullptr;  // mdata measured values
  float* values = nullptr;          // nblocks: the second section's values, 1362's minimum model
  float* levels = nullptr;          // 32 levels of the first section (both sections of 1362)
  float* levels2 = nullptr;         // 32 levels of the second section
  int* nlevels = nullptr;           // levels of the last choice
  int* texty = nullptr;             // text row after the range lines
  int lineh = 0, charw = 0;
  int* left = nullptr;              // left margin of the surface sections
  int* top = nullptr;               // top of the surface section being drawn
  int* nexty = nullptr;             // first free row below the last section drawn (may be null)
  int* difftype = nullptr;
  const char* title = "";           // the window's title line, centred at the top
  plat::Font titlefont = nullptr;   // its font (null: the font selected)
  ModelLayout layout;
  ReliabilityTexts texts;
  // The measured values over the calculated ones and the iteration to
  // show extracted (only when nlayers is above 0).
  std::function<ShownModel()> extract;
  // Draws one cross-borehole section on the cleared window.
  std::function<void(const PlacedSection&)> boreholesection;
};

// Runs command 1360, 1361 or 1362 (cmd) in the window w describes; the
// caller stores the command and gives the device context. Result: 0.
int reliabilitycommand(const ReliabilityWindow& w, plat::Window hwnd, int cmd);

// The same in the Display Sections Window, which shows the last iteration.
int reliabilitycommand(DisplayWindowState& w, plat::Window hwnd, int cmd);
