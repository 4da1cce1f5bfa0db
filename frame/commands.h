// The main window's commands: the command table with each command's rules, the handlers by id, the busy state and the deferred close.
//
// Sections: 1 the command table, 2 handlers by id, 3 the dispatch and the
// busy state, 4 the main menu, 5 outside programs and importers, 6 the
// commands of this folder.
//
// A command reaches MainWndProc as a command message; the dispatch looks its
// id up in MainMenuCommands, applies the rules of its row (refusal while a
// pop-up window owns the main window, clearing the client area, lastcmd) and
// calls the handler installed for the id. A family of commands installs its
// handlers with setcommandhandler from one installer, which
// installframecommands calls; a family that has not been built yet leaves
// its ids without a handler, and they do nothing beyond their rules.
#pragma once

#include <string>
#include <vector>

#include "dataedit/importcall.h"
#include "platform/platform.h"
#include "state/commandids.h"

// ---- 1. the command table ------------------------------------------------------------

// What a command does while modeactive is set.
enum class ModeRule : unsigned char {
  refuse,        // the box "Please press ESC or Q\nto exit the current mode"; nothing changes
  refusestored,  // the same box, but lastcmd is stored first
  silent,        // nothing at all, no box
  run,           // runs as usual
};

// lastcmd values of a row beside a command id of its own.
enum : int {
  kStoreOwnId = 0,  // lastcmd = the command's id
  kStoreNone = -1,  // lastcmd stays as it was
};

struct MainMenuCommand {
  int id;
  ModeRule mode = ModeRule::refuse;
  bool clear = true;        // the dispatch clears the client area before the handler runs
  int store = kStoreOwnId;  // kStoreOwnId, kStoreNone, or the id stored instead
  bool whilebusy = false;   // may run while another command runs (the exit commands)
};

// Every command id of the main window with its rules, in the order of the
// menu, then the ids without a menu item.
const std::vector<MainMenuCommand>& MainMenuCommands();
// The row of an id; nullptr for an id that is not a command.
const MainMenuCommand* findmaincommand(int id);

// ---- 2. handlers by id ------------------------------------------------------------------

using CommandHandler = void (*)(plat::Window w);

// Installs h as the handler of the command id (nullptr: none). False when the
// id is not in MainMenuCommands.
bool setcommandhandler(int id, CommandHandler h);
CommandHandler commandhandler(int id);
// Forgets every handler, then runs the installer of each command family.
// Called when the window classes are registered; calling it again installs
// the same handlers anew. A new family adds its installer's call to this
// routine (frame/dispatch.cpp) and changes nothing else here.
void installframecommands();

// The installers of the families of this folder.
void installprogramcommands();  // 207, 551, 710, 713, 718
void installimportcommands();   // 711, 714 to 717, 719, 720
void installfilecommands();     // 205, 552, 553, 601 to 603, 700, 901, 1040, 1380, 1420
void installreadcommands();     // 201, 712
void installinvertcommands();   // 501
void installbatchcommands();    // 508
void installsettingscommands();  // the settings dialogs of the menus, 411 and 414
void installparametercommands();  // 416, 417, 1240
void installcollatecommand();     // 2000
void installtopographycommands();  // 523, 541, 543
void installdisplaycommands();    // 519, 2519
void installeditcommands();       // 301, 302, 304, 307, 308
void installblockcommands();      // 503, 1320, 1462
void installsensitivitycommands();  // 509, 1350, 1460, 1461, 1670
void installtopotestcommand();    // 544
void installdiscretisationcommands();  // 409, 502, 505, 512, 513, 514

// ---- 3. the dispatch and the busy state ---------------------------------------------------

// The command message: the id is the low 16 bits of wp. A command that
// arrives while another one runs (through the message pumping of a long
// computation or of a dialog) is refused with a beep and starts nothing;
// only the exit commands run then, and they ask for a deferred close.
void maincommand(plat::Window w, plat::WParam wp);
// Runs a command by its rules as the program's own step inside a running
// command (the busy refusal does not apply). Unknown ids do nothing.
void runcommand(plat::Window w, int id);

// True while a command (or the first paint's start-up work) runs.
bool commandrunning();
// The id of the innermost command that runs (a handler shared by several ids
// tells them apart by it); 0 when none.
int runningcommand();
// Marks the main frame busy for its lifetime. When the outermost scope ends
// and a close was deferred meanwhile, the close message is posted again.
class CommandScope {
 public:
  CommandScope();
  ~CommandScope();
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
};

// The close message: destroys the window at once when nothing runs;
// otherwise the running work is asked to stop (quitflag) and the close waits
// for its end. Returns the message's result.
plat::LResult mainclose(plat::Window w, plat::WParam wp, plat::LParam lp);
// True while a close waits for the running command.
bool closedeferred();

// The window w has ended: no handle the frame keeps names it any longer
// (the pop-ups opened last, the main window whose close waits, the RMS
// statistics window of the display window). The frame's window classes
// call it at the end of each of their windows.
void forgetwindow(plat::Window w);
// The same for the handles of each file: the display windows, the edit and
// splice windows, the window whose close waits.
void forgetdisplaywindows(plat::Window w);
void forgeteditwindows(plat::Window w);
void forgetclosewindow(plat::Window w);

// ---- 4. the main menu -----------------------------------------------------------------------

// Its command ids are in state/commandids.h, which the menu tables share;
// its template is registered by registermainmenu (resources/mainmenu.h).

// ---- 5. outside programs and importers -------------------------------------------------------

// Every program the main frame starts goes through this seam: an argument
// vector, never a shell; the result is one of plat::startprogram's. Tests
// replace it to see the texts of each result.
using ProgramStarter = int (*)(const std::vector<std::string>& argv);
extern ProgramStarter framestartprogram;

// The instrument importers (ImportCall and Importer: dataedit/importcall.h).
// The importers install themselves here; while it is null an import command
// runs its dialogs and then ends.
extern Importer frameimporter;

// ---- 6. the commands of this folder -------------------------------------------------------------

// A pop-up window that takes over the main window (display, edit and splice
// windows): owned by w, at its place and of its size, 8 pixels smaller in
// each direction in which w still has the size measured at the first paint,
// so that the pop-up stays on the screen. nullptr when it cannot be created.
plat::Window openpopupwindow(plat::Window w, const char* cls, const std::string& title);
// After a size change of w: the pop-ups that have taken it over (display,
// cylinder display, edit and splice windows) take the place and size that
// openpopupwindow would give them now, each with its own size message.
void fitpopupwindows(plat::Window w);

// The display windows 519 and 2519 opened last while they are open (nullptr
// before the first, once it has closed, or when one could not be created).
plat::Window displaywindow();
plat::Window cylinderwindow();
// The print command of the pop-up windows: the paint program of
// kalvorin.ini started with the image file, else the default one, without
// the notice of command 551; a failure is reported by its code.
void printimage(plat::Window w, const std::string& image);

// The edit and splice windows 301 and 302 opened last while they are open
// (nullptr otherwise), and the datum points of the data set when the splice
// window opened.
plat::Window editwindow();
plat::Window splicewindow();
int splicestartmdata();

