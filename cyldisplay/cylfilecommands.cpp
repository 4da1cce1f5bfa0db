// File commands of the Cylindrical Sections Window.
#include "cyldisplay/cylfilecommands.h"

#include <cstdio>
#include <string>

#include "cyldisplay/cylsetup.h"
#include "cyldisplay/readifilesip.h"
#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/progress.h"
#include "draw/draw.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

// Loads a newly chosen results file into the window, or stores the current contour levels. Loading
// goes in a fixed order: readifilesip fills w.res, cylresultssetup then prepares the window from
// it, and the display mode is reset before the window is invalidated.
void cylreadresults(CylWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdCylReadResults;
  clearpaint(hwnd);
  const plat::Dc outer = w.hdc;
  w.hdc = plat::getdc(hwnd);
  CylDisplayState& r = w.res;
  // Done before the dialog, because resfile is overwritten once a file is chosen; after Cancel
  // recentfile names the file still shown.
  if (r.mdata > 0) std::snprintf(w.recentfile, sizeof w.recentfile, "%s", r.resfile);
  if (w.startoutdir[0]) plat::setcurrentfolder(w.startoutdir);
  std::string file = "*.inv", title = "Input file with inversion results";
  if (openfiledlg(hwnd, file, title, 1)) {
    r.nlayers = 0;
    std::snprintf(r.resfile, sizeof r.resfile, "%s", getfilename().c_str());
    w.texty = 8;
    plat::textout(w.hdc, 8, w.texty, (std::string("Reading file ") + r.resfile).c_str());
    w.texty += 2 * w.lineh;
    r.sensflag = 0;
    CylReadContext ctx;
    ctx.window = hwnd;
    ctx.hdc = w.hdc;
    ctx.resistflag = &resvalues;
    // The text position is lent to the reader and taken back afterwards, so that its messages
    // continue below the line just written.
    r.texty = w.texty;
    r.lineh = w.lineh;
    w.status = readifilesip(r, ctx);
    w.texty = r.texty;
    cylresultssetup(w, hwnd);
    const PathParts parts = splitpath(r.resfile);
    std::snprintf(w.startoutdir, sizeof w.startoutdir, "%s%s", parts.drive.c_str(), parts.folder.c_str());
    w.dispmode = kCylNoDisplay;
  }
  plat::releasedc(hwnd, w.hdc);
  // Puts back the device context the caller had in w.hdc.
  w.hdc = outer;
  plat::invalidaterect(hwnd, nullptr, false);
}

void cylsavecontours(CylWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdCylSaveContours;
  savecontourvalues(hwnd, w.contsec, w.nclass, dispset.colourmode, std::string(), false);
  clearpaint(hwnd);
}
