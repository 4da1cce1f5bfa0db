// vorandel's progress during the run: the status child, the status routine and the message pump.
#include <utility>

#include "supportgen/pdgenprogram.h"

namespace vorandel {

namespace {
std::function<void()> pumphook;
}  // namespace

void setpumphook(std::function<void()> hook) { pumphook = std::move(hook); }

plat::LResult StatusChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg != plat::kMsgPaint) return plat::defwindowproc(w, msg, wp, lp);
  plat::PaintInfo pi;
  plat::Dc dc = plat::beginpaint(w, &pi);
  if (pdgen.busy) {
    if (pdgen.barlength > 0) {
      plat::Pen oldpen = plat::selectobject(dc, pdgen.barpen);
      plat::Brush oldbrush = plat::selectobject(dc, pdgen.barbrush);
      plat::rectangle(dc, 0, 0, pdgen.barlength, pdgen.statusheight);
      plat::selectobject(dc, oldpen);
      plat::selectobject(dc, oldbrush);
    }
    plat::setbkmode(dc, plat::kTransparent);
    plat::textout(dc, 2, 0, pdgen.statustext.c_str());
  }
  plat::endpaint(w, &pi);
  return 0;
}

void pdgenstatus(const std::string& text, int barlength, plat::Window mainwnd) {
  pdgen.statustext = text;
  pdgen.barlength = barlength;
  plat::notestatus(text.c_str());
  if (pdgen.statuswnd) {
    plat::invalidaterect(pdgen.statuswnd, nullptr, true);
    plat::updatewindow(pdgen.statuswnd);
  }
  plat::setfocus(mainwnd);
}

int pdgenpump() {
  if (pumphook) pumphook();
  int stop = 0;
  plat::Msg m;
  while (plat::peekmessage(&m, true)) {
    if (m.message == plat::kMsgTimer) break;
    if (m.message == plat::kMsgQuit) {
      // The quit is taken here to stop the run; the run posts it again when
      // it has cleaned up, so that the program still ends.
      pdgen.quitseen = 1;
      pdgen.quitcode = static_cast<int>(m.wparam);
      stop = 1;
      break;
    }
    if (m.message == plat::kMsgChar && (m.wparam == plat::kKeyEscape || m.wparam == 'Q' || m.wparam == 'q')) {
      stop = 1;
      break;
    }
    plat::translatemessage(&m);
    plat::dispatchmessage(&m);
  }
  // A close of the main window during the run asks for a stop at every pump
  // until the run has ended.
  if (pdgen.closeasked) stop = 1;
  return stop;
}

}  // namespace vorandel
