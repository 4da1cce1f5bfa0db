// Program driven by the end-to-end test of the input hold in the real window: kalvorin's own main window with the Display Sections Window open, whose closing question is asked over the main menu.
//
// Usage: modalhold_e2e (no arguments).
// Creates, shows maximised and paints the main window as kalvorin does (the
// start notices of the first paint wait for Return), prints "ready <backend>
// <width> <height>" and opens the Display Sections Window (command 519),
// whose first paint waits for Return on its welcome box. Its working folder
// then becomes the folder "results" of the current folder, as after reading
// a results file from there, so that closing it asks whether that folder
// becomes the default output folder; it prints "display <x> <y>" with the screen point at the
// middle of the main menu bar's "&File".
// What the test watches, printed as it happens (a timer of the main window
// looks ten times a second): "box <caption> <x> <y>" when a dialog or
// message box is up (x, y: the middle of its "&No" button, 0 0 when it has
// none), "nobox" when it is gone, "menu" while a drop-down menu is open,
// "closed mode <modeactive>" once the Display Sections Window is gone, and
// "command <id> mode <modeactive>" for every command the main window gets.
#include <cstdio>
#include <string>

#include "display/displaystate.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "programs/e2emain.h"
#include "state/commandids.h"

namespace {

using e2e::say;

constexpr unsigned kWatchTimer = 7;

bool g_boxup = false;
bool g_menuup = false;
bool g_displayseen = false;

std::string centre(plat::Window w) {
  plat::Rect r;
  if (!w || !plat::getwindowrect(w, &r)) return "0 0";
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// Reports the boxes and menus that come and go, and the end of the window.
void watch() {
  const plat::Window box = plat::findwindow("#dialog");
  const bool boxup = box && plat::iswindowvisible(box);
  if (boxup && !g_boxup) say("box " + plat::windowtext(box) + " " + centre(plat::getdlgitem(box, plat::kIdNo)));
  if (!boxup && g_boxup) say("nobox");
  g_boxup = boxup;
  const bool menuup = plat::findwindow("#menupopup") != nullptr;
  if (menuup && !g_menuup) say("menu");
  g_menuup = menuup;
  if (g_displayseen && !plat::iswindow(displaywindow())) {
    g_displayseen = false;
    say("closed mode " + std::to_string(mainframe.modeactive));
  }
}

// The first paint of the Display Sections Window, then the folder that
// makes its closing ask the question.
void opendisplay(plat::Window w) {
  const plat::Window d = displaywindow();
  if (!plat::iswindow(d)) return;
  plat::updatewindow(d);
  std::string results = plat::currentfolder();
  if (results.empty() || results.back() != '/') results += '/';
  results += "results/";
  std::snprintf(displaywin.workdir, sizeof displaywin.workdir, "%s", results.c_str());
  g_displayseen = true;
  plat::Rect file;
  plat::getmenubaritemrect(w, 0, &file);
  say("display " + std::to_string((file.left + file.right) / 2) + " " + std::to_string((file.top + file.bottom) / 2));
}

plat::LResult e2eproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgTimer && wp == kWatchTimer) {
    watch();
    return 0;
  }
  if (msg == plat::kMsgCommand)
    say("command " + std::to_string(plat::loword(wp)) + " mode " + std::to_string(mainframe.modeactive));
  const plat::LResult r = MainWndProc(w, msg, wp, lp);
  if (msg == plat::kMsgCommand && plat::loword(wp) == kCmdDisplay) opendisplay(w);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (!plat::startup(argc, argv)) return 1;
  if (!e2e::openmainwindow(&e2eproc)) return 1;
  plat::settimer(mainframe.mainwnd, kWatchTimer, 100);
  plat::postmessage(mainframe.mainwnd, plat::kMsgCommand, kCmdDisplay, 0);
  return e2e::messageloop();
}
