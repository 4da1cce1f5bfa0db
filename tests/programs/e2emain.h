// The start and the message loop of the end-to-end programs that drive kalvorin's own main window: its classes, a test procedure in front of the main window's, and the window opened as the program opens it.
#pragma once

#include <cstdio>
#include <string>

#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "resources/mainmenu.h"

namespace e2e {

// One line of the program's report on standard output, at once.
inline void say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

// Registers the program's window classes, the main window's again with proc
// in front of MainWndProc (proc calls it), then creates the main window,
// shows it maximised and paints it (its first paint); nullptr when a step
// fails. Then says "ready <backend> <width> <height>" with the size of the
// whole window. Called after plat::startup.
inline plat::Window openmainwindow(plat::WndProc proc) {
  plat::removestalebufferfolders();
  if (registerframeclasses() != 0) return nullptr;
  plat::WindowClass wc;
  wc.name = kMainClass;
  wc.proc = proc;
  wc.background = plat::stockbrush(plat::StockBrush::white);
  wc.cursor = plat::Cursor::arrow;
  wc.menuname = kMainMenu;
  wc.redrawonsize = true;
  if (!plat::registerclass(wc)) return nullptr;
  mainframe.startdir = plat::currentfolder();
  takecommandline({}, mainframe.startdir, mainframe);
  mainframe.progdir = plat::programfolder();
  mainframe.mainwnd = plat::createwindow(kMainClass, kProgramTitle, plat::kStyleOverlappedWindow, plat::kUseDefault,
                                         plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
  if (!mainframe.mainwnd) return nullptr;
  plat::showwindow(mainframe.mainwnd, plat::kShowMaximized);
  plat::updatewindow(mainframe.mainwnd);
  plat::Rect r;
  plat::getwindowrect(mainframe.mainwnd, &r);
  say(std::string("ready ") + plat::backendname() + " " + std::to_string(r.width()) + " " +
      std::to_string(r.height()));
  return mainframe.mainwnd;
}

// The program's message loop until its quit message, then the end of the
// run; returns the exit code.
inline int messageloop() {
  plat::Msg m;
  while (plat::getmessage(&m)) {
    plat::translatemessage(&m);
    plat::dispatchmessage(&m);
  }
  const int code = static_cast<int>(m.wparam);
  plat::shutdown();
  return code;
}

}  // namespace e2e
