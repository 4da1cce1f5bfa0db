// The SURFER export of the display window: the section choice, the writers for surface and cross-borehole results, the dialog and command 1620.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int { kCmdSaveSurfer = 1620 };
constexpr int kSurferSections = 10;
inline constexpr const char* kSurferDiaBox = "SurferDiaBox";

// Control ids of SurferDiaBox.
enum : int {
  kSurferIteration = 1621,  // edit field of the iteration
  kSurferFirstSection = 1622,  // check box of section i at 1622 + i
  kSurferValues = 1640, kSurferLogs = 1641,  // radio pair of surferlog
  kSurferBlankMethod = 1642, kSurferBaseMapMethod = 1643,  // radio pair of surfermethod
  kSurferFirstMark = 1650,  // availability mark of section i at 1650 + i
};

// The choice, for the whole run. Sections: 0 measured and 1 calculated
// apparent resistivity, 2 model resistivity, 3 model conductivity, 4 and 5
// the same with topography, 6 measured and 7 calculated apparent IP, 8 model
// IP, 9 model IP with topography.
extern int surfersel[kSurferSections];    // chosen in the dialog
extern int surferavail[kSurferSections];  // offered for the results in the window
extern int surferlog;                     // 1: logarithms of resistivities and conductivities (1 at start)
extern int surfermethod;                  // outline: 0 BLANK function, 1 base map overlay (1 at start)

// Procedure of SurferDiaBox. dlgvalue: in, the largest iteration, offered;
// out after OK, the iteration chosen.
intptr_t SurferDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// Registers the template of SurferDiaBox (resources/).
void registersurfertemplate();

// The section files of the iteration extracted into the window, for the
// chosen sections: surface results, and cross-borehole models. Return 0.
int surferprint(DisplayWindowState& w, plat::Window hwnd);
int surferprintbor(DisplayWindowState& w, plat::Window hwnd);

// Command 1620: availability, the dialog, the iteration chosen and the
// writer of the results' kind. Returns 0.
int surfercommand(DisplayWindowState& w, plat::Window hwnd);
