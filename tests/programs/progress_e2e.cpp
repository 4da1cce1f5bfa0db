// Program driven by the end-to-end test of the progress windows in the real window: kalvorin's own main window, whose command 508 runs a long computation that shows its progress until the Quit window is clicked.
//
// Usage: progress_e2e (no arguments: no batch file on the command line).
// Creates, shows maximised and paints the main window as kalvorin does (the
// start notices of the first paint wait for Return), then prints "ready
// <backend> <width> <height>" and runs command 508. Its stand-in shows the
// Status, Quit and Next windows as an inversion does, prints "running" and
// calls showstatus every 20 ms until quitflag is set or 60 s have passed,
// then prints "stopped <steps>" or "finished", hides the windows and asks
// for command 519, the Display Sections Window, printing "display" once it
// is open. Every size message of the main window is printed as "size
// <width> <height>" after the main window's procedure handled it; during
// the computation it arrives through showstatus's pump.
#include <string>

#include "data/progress.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "programs/e2emain.h"
#include "state/commandids.h"

namespace {

bool g_ready = false;

using e2e::say;

// The long computation: a status line between steps, then a look at
// quitflag, as the numerical routines are written.
void longrun(plat::Window w) {
  showprogresswindows(true);
  quitflag = 0;
  nextflag = 0;
  say("running");
  const uint32_t start = plat::tickcount();
  int steps = 0;
  bool stopped = false;
  while (plat::tickcount() - start < 60000) {
    showstatus(("Iteration step " + std::to_string(steps + 1)).c_str());
    if (quitflag == 1) {
      stopped = true;
      break;
    }
    ++steps;
    plat::sleepms(20);
  }
  say(stopped ? "stopped " + std::to_string(steps) : std::string("finished"));
  hideprogresswindows();
  quitflag = 0;
  plat::postmessage(w, plat::kMsgCommand, kCmdDisplay, 0);
}

// The program's main window procedure, with the size messages reported.
plat::LResult e2eproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  const plat::LResult r = MainWndProc(w, msg, wp, lp);
  if (msg == plat::kMsgSize && g_ready) {
    plat::Rect c;
    plat::getclientrect(w, &c);
    say("size " + std::to_string(c.width()) + " " + std::to_string(c.height()));
  }
  if (msg == plat::kMsgCommand && plat::loword(wp) == kCmdDisplay && plat::iswindow(displaywindow())) say("display");
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (!plat::startup(argc, argv)) return 1;
  batchcommand = &longrun;
  // The size messages of the main window's first showing are not reported.
  if (!e2e::openmainwindow(&e2eproc)) return 1;
  g_ready = true;
  plat::postmessage(mainframe.mainwnd, plat::kMsgCommand, kCmdBatch, 0);
  return e2e::messageloop();
}
