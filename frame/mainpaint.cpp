// The main window's paint: the start-up work of the first paint and the actions left for later paints.
#include "frame/mainframe.h"
#include "platform/platform.h"

namespace {

// The start-up work that waits for the window to be on the screen.
void firstpaint(plat::Window) {
  mainframe.lastcmd = 0;
  readprogramsettings(mainframe);
}

}  // namespace

plat::LResult mainpaint(plat::Window w, plat::WParam wp, plat::LParam lp) {
  plat::PaintInfo pi;
  mainframe.maindc = plat::beginpaint(w, &pi);
  // Sections are drawn by the commands that compute them, never here; while
  // a pop-up has taken over the main window, the paint does nothing at all.
  if (!mainframe.modeactive && mainframe.lastcmd == -1) firstpaint(w);
  plat::validaterect(w, nullptr);
  plat::endpaint(w, &pi);
  return plat::defwindowproc(w, plat::kMsgPaint, wp, lp);
}
