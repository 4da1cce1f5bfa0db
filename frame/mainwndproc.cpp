// The main window's procedure: which handler each message reaches, and the size and character messages.
#include "data/progress.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"

namespace {

// The screen may have changed size with the window; the first paint reads
// it itself. Whatever lies along the client area's edges follows it at once,
// also when the size comes through the pump of a running computation: the
// progress windows go to the new bottom edge (so Quit stays where it can be
// clicked), and a pop-up that has taken over the window takes its new size.
void mainsize(plat::Window w) {
  moveprogresswindows(w);
  fitpopupwindows(w);
  if (mainframe.lastcmd == -1) return;
  mainframe.screenwidth = plat::screenwidth();
  mainframe.screenheight = plat::screenheight();
}

// Only the old consumer family of the system offered its card game on "s";
// this platform never reports that family, so no character does anything.
void mainchar(plat::WParam wp) {
  if (mainframe.osclass == 1 && (wp == 's' || wp == 'S')) plat::startcommand("sol.exe");
}

}  // namespace

FrameCommand batchcommand = nullptr;

plat::LResult MainWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgCreate:
      // A creation that failed has closed, and so destroyed, the window.
      if (createmainframe(w) != 0) return 0;
      return plat::defwindowproc(w, msg, wp, lp);

    case plat::kMsgDestroy:
      destroymainframe(w);
      return 0;

    case plat::kMsgPaint:
      return mainpaint(w, wp, lp);

    case plat::kMsgSize:
      mainsize(w);
      return 0;

    case plat::kMsgChar:
      mainchar(wp);
      return 0;

    case plat::kMsgCommand:
      // Menu commands are handled by their id alone; an id without a handler
      // does nothing and never reaches the default procedure.
      maincommand(w, wp);
      return 0;

    case plat::kMsgClose:
      // Closing destroys the window, but never under a running command.
      return mainclose(w, wp, lp);

    default:
      return plat::defwindowproc(w, msg, wp, lp);
  }
}
