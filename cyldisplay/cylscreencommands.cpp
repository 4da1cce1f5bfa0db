// Screen images and printing of the Cylindrical Sections Window, through the section windows' shared routines.
#include "cyldisplay/cylscreencommands.h"

#include "display/screencommands.h"
#include "platform/system.h"

void cylprintscreen(CylWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdPrintScreen;
  printclientarea(hwnd);
  w.repaintpend = 1;
}

void cylsavescreen(CylWindowState& w, plat::Window hwnd, bool bmp) {
  saveclientimage(hwnd, bmp, w.startoutdir, plat::datafolder());
}
