// The Display Sections Window's commands that write what it shows: the contour levels in use, screen images and printing.
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

enum : int {
  kCmdSaveContours = 208,
  kCmdPrintScreen = 535,
  kCmdScreenBmp = 536,
  kCmdScreenPcx = 537,
};

// The contour levels the window holds: ncontour once a read laid levels
// out or a display chose them, else 0 (ncontour counts the colour classes
// from the window's creation on, before any level exists).
int heldlevels(const DisplayWindowState& w);

// Runs one of the commands above in the window. 208 saves the levels held
// (asking in the window's working folder) and clears the window; 536 and
// 537 save the client area as an image, clear the window and send it the
// key R, which draws the display again; 535 saves it as "temp.bmp" in the
// buffer folder, hands it to the paint program and has the next paint
// rebuild the window's tools, the display left on the screen. Result: 0.
int screencommand(DisplayWindowState& w, plat::Window hwnd, int cmd);
