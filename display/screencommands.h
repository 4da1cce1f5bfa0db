// The Display Sections Window's commands that write what it shows: the contour levels in use, screen images and
// printing; the last two serve the Cylindrical Sections Window too.
#pragma once

#include <string>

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

// 536 and 537 in a section window: the client area of hwnd written as a BMP
// (bmp) or PCX image to the temporary image of the buffer folder, offered
// in the save dialog opened in folder and moved to the name chosen
// (savescreen); once the image was written the current folder becomes
// after (unless empty). Then the window is cleared and sent the key R,
// which draws its display again.
void saveclientimage(plat::Window hwnd, bool bmp, const std::string& folder, const std::string& after = {});

// 535 in a section window: the client area of hwnd saved as "temp.bmp" in
// the buffer folder, which becomes the temporary image, and handed to the
// paint program; an image that cannot be written is reported and nothing
// is started. The display stays on the screen; the caller has its tools
// rebuilt by the next paint.
void printclientarea(plat::Window hwnd);
