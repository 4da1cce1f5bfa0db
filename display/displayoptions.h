// The display-option commands of the Display Sections Window: the number of
// sections, the difference pseudosection, the vertical and horizontal
// scales, datum dots, conductivity, the depth axis, the model display type,
// contour lines, fonts, the Omega sign, the fill method, resistivity or IP
// and the pole-dipole direction. None draws: the next display uses them.
#pragma once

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

// True when id is one of the option commands.
bool isdisplayoption(int id);
// Runs option command id. Result: 0.
int displayoption(DisplayWindowState& w, plat::Window hwnd, int id);

// The fonts of the sections made again for the client height and the font
// chosen (dispset.fontchoice, fontbold) with hdc; with the system font the
// window's line height and character width follow it.
void makedisplayfonts(DisplayWindowState& w, plat::Dc hdc);
