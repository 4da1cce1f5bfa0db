// The display commands: the Display Sections Window (519) or, for cylinder data, the cylindrical one, and the cylindrical window for any data set (2519).
#include <algorithm>
#include <string>

#include "data/survey.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"

namespace {

plat::Window g_displaywnd = nullptr;  // the last Display Sections Window opened
plat::Window g_cylinderwnd = nullptr;  // the last Display Cylindrical Sections Window opened

// The display window may change the colours: the main frame keeps a copy of
// its colour table, and the next paint after 519 rebuilds its palette, pens
// and brushes. A main window still at the size it had at the first paint
// gives a pop-up 8 pixels narrower and lower, so that the pop-up stays
// inside the screen.
void opendisplay(plat::Window w, bool cylinder) {
  MainFrame& mf = mainframe;
  std::copy(dispset.colourtable, dispset.colourtable + kToolCount, dispset.savedcolours);
  plat::Rect r;
  plat::getwindowrect(w, &r);
  int width = r.width(), height = r.height();
  if (width == mf.windowwidth) width -= 8;
  if (height == mf.windowheight) height -= 8;
  const std::string title =
      std::string(kProgramTitle) + (cylinder ? " - Display Cylindrical Sections Window" : " - Display Sections Window");
  const unsigned style = plat::kStylePopup | plat::kStyleVisible | plat::kStyleOverlappedWindow;
  plat::Window child =
      plat::createwindow(cylinder ? "ChildWind2" : "DisplayWindow", title.c_str(), style, r.left, r.top, width, height, w);
  (cylinder ? g_cylinderwnd : g_displaywnd) = child;
}

void showresults(plat::Window w) { opendisplay(w, survey.cylflag != 0); }

void showsipresults(plat::Window w) {
  tracelog("Start display sip\n", traceflag);
  opendisplay(w, true);
}

}  // namespace

plat::Window displaywindow() { return g_displaywnd; }
plat::Window cylinderwindow() { return g_cylinderwnd; }

void installdisplaycommands() {
  setcommandhandler(kCmdDisplay, &showresults);
  setcommandhandler(2519, &showsipresults);
}
