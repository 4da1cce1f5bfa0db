// Saving the contour levels, screen images and printing in the Display Sections Window.
#include "display/screencommands.h"

#include <string>

#include "data/paths.h"
#include "data/progress.h"
#include "dataedit/editwindow.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

namespace {

void savecontours(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdSaveContours;
  savecontourvalues(hwnd, w.levels, heldlevels(w), dispset.colourmode, w.workdir);
  clearpaint(hwnd);
}

// An image that cannot be written ends the command quietly; the display
// comes back either way.
void saveimage(DisplayWindowState& w, plat::Window hwnd, bool bmp) {
  plat::Dc dc = plat::getdc(hwnd);
  savescreen(hwnd, dc, bmp, mainframe.workfiles.pcxfile, w.workdir);
  plat::releasedc(hwnd, dc);
  clearpaint(hwnd);
  plat::sendmessage(hwnd, plat::kMsgKeyDown, 'R', 0);
}

// The temporary image stays in the buffer folder for the paint program;
// the next screen image of any window is written there too.
void printdisplay(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdPrintScreen;
  std::string& image = mainframe.workfiles.pcxfile;
  image = joinpath(mainframe.bufferdir, "temp.bmp");
  plat::Dc dc = plat::getdc(hwnd);
  const bool printed = printscreen(hwnd, dc, image);
  plat::releasedc(hwnd, dc);
  if (!printed) {
    const std::string text = "Error in writing file " + image + "!";
    plat::messagebox(hwnd, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  w.rebuildgdi = 1;
}

}  // namespace

int heldlevels(const DisplayWindowState& w) {
  const bool held = w.mdata > 0 || (w.geom.nblocks > 0 && w.niter > 0);
  return held ? w.ncontour : 0;
}

int screencommand(DisplayWindowState& w, plat::Window hwnd, int cmd) {
  switch (cmd) {
    case kCmdSaveContours:
      savecontours(w, hwnd);
      break;
    case kCmdScreenBmp:
    case kCmdScreenPcx:
      saveimage(w, hwnd, cmd == kCmdScreenBmp);
      break;
    case kCmdPrintScreen:
      printdisplay(w, hwnd);
      break;
    default:
      break;
  }
  return 0;
}
