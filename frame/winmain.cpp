// Program entry: the nine window classes, the command line, the main window and the message loop.
//
// Sections: 1 window classes, 2 the command line, 3 the program.
#include "cyldisplay/cylwindow.h"
#include "data/paths.h"
#include "data/progress.h"
#include "dataedit/editwindow.h"
#include "dataedit/splicewindow.h"
#include "dataedit/statrmswindow.h"
#include "display/displaystate.h"
#include "display/displaywindow.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "resources/displaymenu.h"
#include "resources/editmenus.h"
#include "resources/mainmenu.h"

// ---- 1. window classes -------------------------------------------------------------

void forgetwindow(plat::Window w) {
  forgetdisplaywindows(w);
  forgeteditwindows(w);
  forgetclosewindow(w);
  if (displaywin.hstat == w) displaywin.hstat = nullptr;
}

namespace {

// The procedure of a frame class: the window's own, and at its end the
// handles kept of it are cleared.
template <plat::WndProc Proc>
plat::LResult frameproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  const plat::LResult r = Proc(w, msg, wp, lp);
  if (msg == plat::kMsgDestroy) forgetwindow(w);
  return r;
}

struct FrameClass {
  const char* name;
  plat::WndProc proc;
  const char* menu;
  plat::Cursor cursor;
  int extrabytes;
};

// The main window and the five pop-ups, in the order of registration. The
// cylinder display shares the display window's menu.
const FrameClass kFrameClasses[] = {
    {kMainClass, &frameproc<&MainWndProc>, kMainMenu, plat::Cursor::arrow, 0},
    {"ChildWind2", &frameproc<&ChildWndProc2>, "DisplayWindow", plat::Cursor::arrow, 4},
    {"DisplayWindow", &frameproc<&ChildWndProc>, "DisplayWindow", plat::Cursor::arrow, 4},
    {"EditWindow", &frameproc<&EditWndProc>, "EditWindow", plat::Cursor::cross, 4},
    {"SpliceWindow", &frameproc<&SpliceWndProc>, "SpliceWindow", plat::Cursor::arrow, 4},
    {"StatRmsWindow", &frameproc<&StatRmsWndProc>, "StatRmsWind", plat::Cursor::arrow, 4},
};

}  // namespace

int registerframeclasses() {
  // The main window's class names its menu, and its commands need their handlers.
  registermainmenu();
  registereditmenus();
  registerdisplaymenu();
  installframecommands();
  screenprinter = &printimage;
  for (const FrameClass& c : kFrameClasses) {
    plat::WindowClass wc;
    wc.name = c.name;
    wc.proc = c.proc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    wc.cursor = c.cursor;
    wc.menuname = c.menu;
    wc.extrabytes = c.extrabytes;
    wc.redrawonsize = true;
    if (!plat::registerclass(wc)) return 1;
  }
  // "Status Windows", "Quit Window" and "Next Window".
  return registerprogressclasses() ? 0 : 2;
}

// ---- 2. the command line -------------------------------------------------------------

namespace {

bool trimmed(char c) { return c == ' ' || static_cast<unsigned char>(c) == 0xFF; }

}  // namespace

void takecommandline(const std::vector<std::string>& args, const std::string& startdir, MainFrame& mf) {
  mf.cmdline.clear();
  mf.cmdlinelen = 0;
  mf.cmdlinepath.clear();
  // One argument, taken whole: a name with blanks arrives as one argument.
  if (args.empty()) return;
  const std::string& a = args.front();
  if (a.empty() || a.size() > 254) return;
  size_t end = a.size();
  while (end > 0 && trimmed(a[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && trimmed(a[begin])) ++begin;
  mf.cmdline = a.substr(begin, end - begin);
  mf.cmdlinelen = static_cast<int>(mf.cmdline.size());
  if (mf.cmdlinelen == 0) return;
  // The batch file is opened later from other current folders: fix the
  // folder the user meant now.
  mf.cmdlinepath = mf.cmdline.front() == '/' ? mf.cmdline : joinpath(startdir, mf.cmdline);
}

// ---- 3. the program --------------------------------------------------------------------

int WinMain() {
  switch (registerframeclasses()) {
    case 0:
      break;
    case 2:
      plat::messagebeep(plat::kMbOk);
      return 0;
    default:
      return 0;
  }
  mainframe.startdir = plat::currentfolder();
  takecommandline(plat::arguments(), mainframe.startdir, mainframe);
  mainframe.progdir = plat::programfolder();

  // The creation message runs inside this call; when it fails the window is
  // gone already and its destruction has posted the quit message.
  mainframe.mainwnd = plat::createwindow(kMainClass, kProgramTitle, plat::kStyleOverlappedWindow, plat::kUseDefault,
                                         plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
  if (mainframe.mainwnd) {
    plat::showwindow(mainframe.mainwnd, plat::kShowMaximized);
    plat::updatewindow(mainframe.mainwnd);
  }

  plat::Msg m;
  while (plat::getmessage(&m)) {
    plat::translatemessage(&m);
    plat::dispatchmessage(&m);
  }
  return static_cast<int>(m.wparam);
}
