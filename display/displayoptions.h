// The display-option commands of the Display Sections Window: the number of
// sections, the difference pseudosection, the vertical and horizontal
// scales, datum dots, conductivity, the depth axis, the model display type,
// contour lines, fonts, the Omega sign, the fill method, resistivity or IP
// and the pole-dipole direction. None draws: the next display uses them.
#pragma once

#include <functional>

#include "display/displaystate.h"
#include "platform/types.h"

enum : int {
  kCmdSectionCount = 526,
  kCmdDifference = 527,
  kCmdVerticalScale = 528,
  kCmdDatumDots = 529,
  kCmdConductivity = 530,
  kCmdHorizontalScale = 531,
  kCmdPseudodepth = 532,
  kCmdModelDisplay = 1030,
  kCmdFont = 1035,
  kCmdOmega = 1370,
  kCmdFillMethod = 1410,
  kCmdIpDisplay = 1523,
  kCmdPoleDipole = 1524,
  kCmdContourLines = 1590,
};

// What the option commands read and change in the display window that runs
// them, with the rules in which the two section windows differ.
struct OptionWindow {
  int* curcmd = nullptr;
  bool xborehole = false;         // cross-borehole results: most options do not apply
  int nlayers = 0, mdata = 0;     // model layers and datum points read
  int lineh = 0;                  // text line height
  int* ndisp = nullptr;           // sections shown
  int* secflags[3] = {};          // measured, calculated, model section switches
  int fewestsections = 1;         // the smallest section count the window takes
  int* difftype = nullptr;
  float* vscale = nullptr;        // reciprocal of the vertical/horizontal factor shown
  float* vscaledef = nullptr;     // its default
  int* showdatum = nullptr;
  int* condflag = nullptr;
  float* pxspac = nullptr;        // pixels per electrode spacing
  float typedscalemax = 0;        // above 0: the typed horizontal scale clamped to 0.5 .. this
  int* showpsd = nullptr;
  // The default vertical scale worked out again with reserve pixels of texts.
  std::function<void(int reserve)> rescale;
  // The section fonts made again after the font dialog, with hdc.
  std::function<void(plat::Dc hdc)> makefonts;
};

// What the resistivity-or-IP and pole-dipole-direction commands read. Both
// set the program-wide display settings (ipdisplay, pdreverse), which their
// dialogs change themselves.
struct IpOptionWindow {
  int* curcmd = nullptr;
  int iptype = 0;                 // 0: the file holds no IP data
  int nlayers = 0;                // model layers
  int earray = 0;                 // array code of the data set
  int ndatfwd = 0, ndatrev = 0;   // forward and reverse pole-dipole datum points
  bool borehole = false;          // cross-borehole data
};

// True when id is one of the option commands.
bool isdisplayoption(int id);
// Runs option command id in the window w describes. Result: 0.
int displayoption(const OptionWindow& w, plat::Window hwnd, int id);
// True when id is the resistivity-or-IP or the pole-dipole-direction command.
bool isipoption(int id);
// Runs one of those two commands in the window w describes. Result: 0.
int ipoption(const IpOptionWindow& w, plat::Window hwnd, int id);
// The same for the Display Sections Window's state.
int displayoption(DisplayWindowState& w, plat::Window hwnd, int id);

// The fonts of the sections made again for the client height and the font
// chosen (dispset.fontchoice, fontbold) with hdc; with the system font the
// window's line height and character width follow it.
void makedisplayfonts(DisplayWindowState& w, plat::Dc hdc);
