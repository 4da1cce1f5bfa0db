// The display commands: the Display Sections Window (519) or, for cylinder and spectral-IP data, the cylindrical one, and the cylindrical window for any data set (2519); the place of the pop-ups that take over the main window.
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

// The place and size of a pop-up that takes over w: w's window rectangle,
// 8 pixels narrower (lower) while w has the width (height) measured at the
// first paint.
plat::Rect popuprect(plat::Window w) {
  const MainFrame& mf = mainframe;
  plat::Rect r;
  plat::getwindowrect(w, &r);
  int width = r.width(), height = r.height();
  if (width == mf.windowwidth) width -= 8;
  if (height == mf.windowheight) height -= 8;
  return plat::Rect{r.left, r.top, r.left + width, r.top + height};
}

}  // namespace

plat::Window openpopupwindow(plat::Window w, const char* cls, const std::string& title) {
  const plat::Rect r = popuprect(w);
  const unsigned style = plat::kStylePopup | plat::kStyleVisible | plat::kStyleOverlappedWindow;
  return plat::createwindow(cls, title.c_str(), style, r.left, r.top, r.width(), r.height(), w);
}

void fitpopupwindows(plat::Window w) {
  const struct {
    plat::Window wnd;
    const char* cls;
  } popups[] = {{g_displaywnd, "DisplayWindow"},
                {g_cylinderwnd, "ChildWind2"},
                {editwindow(), "EditWindow"},
                {splicewindow(), "SpliceWindow"}};
  for (const auto& p : popups) {
    // Only an open pop-up of its own class, owned by w, moves.
    if (!p.wnd || !plat::iswindow(p.wnd) || plat::getparent(p.wnd) != w || plat::classname(p.wnd) != p.cls) continue;
    const plat::Rect r = popuprect(w);
    plat::Rect now;
    plat::getwindowrect(p.wnd, &now);
    if (now.left == r.left && now.top == r.top && now.width() == r.width() && now.height() == r.height()) continue;
    plat::movewindow(p.wnd, r.left, r.top, r.width(), r.height(), true);
  }
}

namespace {

// The display window may change the colours: the main frame keeps a copy of
// its colour table, and the next paint after 519 rebuilds its palette, pens
// and brushes.
void opendisplay(plat::Window w, bool cylinder) {
  std::copy(dispset.colourtable, dispset.colourtable + kToolCount, dispset.savedcolours);
  const std::string title =
      std::string(kProgramTitle) + (cylinder ? " - Display Cylindrical Sections Window" : " - Display Sections Window");
  (cylinder ? g_cylinderwnd : g_displaywnd) = openpopupwindow(w, cylinder ? "ChildWind2" : "DisplayWindow", title);
}

// Spectral-IP results files carry the components of every frequency, which
// only the cylindrical window reads.
void showresults(plat::Window w) { opendisplay(w, survey.cylflag != 0 || survey.sipform > 0); }

void showsipresults(plat::Window w) {
  tracelog("Start display sip\n", traceflag);
  opendisplay(w, true);
}

}  // namespace

plat::Window displaywindow() { return g_displaywnd; }
plat::Window cylinderwindow() { return g_cylinderwnd; }

void forgetdisplaywindows(plat::Window w) {
  if (g_displaywnd == w) g_displaywnd = nullptr;
  if (g_cylinderwnd == w) g_cylinderwnd = nullptr;
}

void installdisplaycommands() {
  setcommandhandler(kCmdDisplay, &showresults);
  setcommandhandler(2519, &showsipresults);
}
