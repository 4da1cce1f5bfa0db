// Export commands of the Cylindrical Sections Window: the model of a chosen iteration saved as an XYZ file (202) or in the LUND format (203).
#pragma once

#include "cyldisplay/cylwindowstate.h"
#include "platform/types.h"

enum : int { kCmdCylSaveXyz = 202, kCmdCylLundOutput = 203 };

// 202: asks for the iteration (and the IP iteration when the file has IP
// values) and hands the window's results to the XYZ writer of the surface
// or cross-borehole model, which asks for the file name itself.
void cylsavexyz(CylWindowState& w, plat::Window hwnd);

// 203: asks for the iteration and writes its resistivity model with
// lundout; refused for cross-borehole files.
void cyllundoutput(CylWindowState& w, plat::Window hwnd);
