// Saving the contour levels, screen images and printing in the Display Sections Window, and the screen-image and print
// routines that the Cylindrical Sections Window shares.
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

void printdisplay(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdPrintScreen;
  printclientarea(hwnd);
  w.rebuildgdi = 1;
}

}  // namespace

// An image that cannot be written ends the command quietly; the display
// comes back either way.
void saveclientimage(plat::Window hwnd, bool bmp, const std::string& folder, const std::string& after) {
  plat::Dc dc = plat::getdc(hwnd);
  const int written = savescreen(hwnd, dc, bmp, mainframe.workfiles.pcxfile, folder);
  plat::releasedc(hwnd, dc);
  if (written == 0 && !after.empty()) plat::setcurrentfolder(after.c_str());
  clearpaint(hwnd);
  plat::sendmessage(hwnd, plat::kMsgKeyDown, 'R', 0);
}

// The temporary image stays in the buffer folder for the paint program;
// the next screen image of any window is written there too.
void printclientarea(plat::Window hwnd) {
  std::string& image = mainframe.workfiles.pcxfile;
  image = joinpath(mainframe.bufferdir, "temp.bmp");
  plat::Dc dc = plat::getdc(hwnd);
  const bool printed = printscreen(hwnd, dc, image);
  plat::releasedc(hwnd, dc);
  if (!printed) {
    const std::string text = "Error in writing file " + image + "!";
    plat::messagebox(hwnd, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
}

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
      saveclientimage(hwnd, cmd == kCmdScreenBmp, w.workdir);
      break;
    case kCmdPrintScreen:
      printdisplay(w, hwnd);
      break;
    default:
      break;
  }
  return 0;
}
