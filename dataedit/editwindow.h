// The Edit Data Window: its options and state, its procedure, the drawing of the level profiles (plotedit) and the removal of the marked datum points (removedata).
//
// Sections: 1 options and state, 2 drawing, 3 removal, 4 the window, 5 printing.
#pragma once

#include <string>
#include <vector>

#include "data/colourtable.h"
#include "data/survey.h"
#include "platform/platform.h"

// ---- 1. options and state --------------------------------------------------------------

// Program-wide options of the window; they keep their values between openings.
extern int showelec;     // 1: an electrode axis is drawn (DispElecDiaBox); default 0
extern int rescaleprof;  // 1: every click redraws, scaled on the kept points (RescaleDiaBox); default 0
extern int editshow;     // 0 apparent resistivities, 1 IP values (EIPChoiceBox); 0 at every opening

// The one state of the window, made when it is created and released when it
// is destroyed. Per-datum arrays have mdata entries (0-based) as at opening.
struct EditWindowState {
  int edcmd = -1;     // -1 before the first paint, then the last command; 955 while leaving
  int edndata0 = 0;   // mdata at opening
  std::vector<int> edremoved;  // 1 for a datum marked as removed

  // Copies of the data set taken at opening; removedata builds the reduced set from them.
  std::vector<int> firstelec, spacunits, nelec;
  std::vector<int> elecidx;                          // 4 x mdata, C1 C2 P1 P2 per datum
  std::vector<float> nfac, ares, ipdata, psdepth, xmid;
  std::vector<float> gfactor;                        // 2 x mdata as in SurveyData
  std::vector<uint8_t> valflag;
  std::vector<float> xc1, zc1, xc2, zc2, xp1, zp1, xp2, zp2;  // general array only

  std::vector<float> edipshow;  // IP value of each datum in the data set's own IP type
  std::vector<float> eddatx;    // plotting x of each datum, electrode-number units
  std::vector<float> edelecx;   // iss entries: x of each electrode, electrode-number units from 0
  std::vector<int> edpixx, edpixy;  // pixel position of each datum as last drawn
  float edzoom = 1.0f;          // vertical zoom factor

  int charwidth = 0, charheight = 0;   // text metrics of the window, taken at the first paint
  plat::Pen pens[kColourTableSize] = {};  // solid pens of width 1 in every colour-table colour
};

// The state of the open window; nullptr while there is none.
EditWindowState* editwindowstate();

// Plotting x of datum i of s (electrode-number units, the first electrode 1).
float editplotx(const SurveyData& s, int i);

// ---- 2. drawing ---------------------------------------------------------------------------

// What plotedit draws. Per-datum arrays have ndata entries; levcount nlevels.
struct EditPlot {
  int showelec = 0;
  float firstx = 0;         // x of the first electrode, file unit
  int iss = 0;
  const float* elecx = nullptr;  // iss entries, electrode-number units from 0
  float zoom = 1.0f;
  int autorescale = 0;
  const char* ipunits = "";
  int ipdisplay = 0;
  const float* ipshow = nullptr;
  std::string title;
  float unitspac = 1;
  const float* nfac = nullptr;
  const int* spac = nullptr;
  const float* psdepth = nullptr;  // general array without arrangement: pseudodepth, unit spacings
  int ndata = 0;
  const int* removed = nullptr;
  const float* ares = nullptr;
  int earray = 0, earray2 = 0;
  int nlevels = 0;
  const int* levcount = nullptr;
  const float* datx = nullptr;
  int* pixx = nullptr;  // out: pixel position of each datum
  int* pixy = nullptr;
  int plotwidth = 0;    // client width - 20 average character widths
  int charwidth = 0, charheight = 0;
  int clientwidth = 0, clientheight = 0;
  const plat::Pen* pens = nullptr;  // kColourTableSize entries
};

// The vertical scale of the profiles: its bounds and whether it is logarithmic.
struct EditScale {
  float min = 0, max = 1;
  bool logscale = false;
};
EditScale editscale(const EditPlot& p);

// Draws every level as one profile with its axes, labels and legend.
// Returns the left margin in pixels.
int plotedit(const EditPlot& p, plat::Dc dc);

// ---- 3. removal -----------------------------------------------------------------------------

// Rebuilds s level by level from the window's copies without the datum points
// marked removed, after the question. *datachanged: 1 once something is
// marked, back to 0 after No. Returns the number of datum points now in s
// (s.mdata unchanged when nothing is marked or the answer is No).
int removedata(SurveyData& s, EditWindowState& st, int* datachanged, plat::Window w);

// ---- 4. the window ---------------------------------------------------------------------------

plat::LResult EditWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);

// ---- 5. printing ------------------------------------------------------------------------------

// Starts the paint program with the screen image at image (the main frame
// installs its routine); while null the print commands only save the image.
using ScreenPrinter = void (*)(plat::Window w, const std::string& image);
extern ScreenPrinter screenprinter;

// The client area of w saved as a BMP image at image, then screenprinter on
// it. False when the image could not be written (nothing is started).
bool printscreen(plat::Window w, plat::Dc dc, const std::string& image);
// The print command of the edit and splice windows: printscreen with
// "temp.bmp" in folder, then the window invalidated.
void printwindow(plat::Window w, plat::Dc dc, const std::string& folder);
