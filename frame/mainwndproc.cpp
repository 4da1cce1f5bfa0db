// The main window's procedure: which handler each message reaches.
#include "frame/mainframe.h"
#include "platform/platform.h"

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

    case plat::kMsgCommand:
      // Menu commands are handled by their id alone; an id without a handler
      // does nothing and never reaches the default procedure.
      return 0;

    default:
      // The close message included: closing the window destroys it.
      return plat::defwindowproc(w, msg, wp, lp);
  }
}
