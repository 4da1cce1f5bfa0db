// The main frame: program entry and window classes, the main window's procedure, creation and shut-down, and the program settings file.
//
// Sections: 4 program entry and window classes, 5 the main window's
// procedure, creation and shut-down, 6 the program settings file
// kalvorin.ini. Sections 1-3 (the program-wide state the main frame keeps)
// are in state/mainframe.h, where the folders below the frame read them.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "resources/mainmenu.h"
#include "state/commandids.h"
#include "state/mainframe.h"

// ---- 4. program entry and window classes ------------------------------------------

inline constexpr const char* kMainClass = "2D Resistivity Inversion";  // class of the main window

// The program: registers the window classes, keeps the command line and the
// program folder, creates the main window maximised and runs the message loop
// until the quit message. Returns the quit message's exit code, or 0 when a
// window class cannot be registered.
int WinMain();

// Registers the nine window classes in their order: the main window, the
// display, cylinder display, edit, splice and error-statistics pop-ups, and
// the Status, Quit and Next windows. 0 when all are registered; 1 when one
// of the first six is not; 2 when one of the progress windows' is not.
int registerframeclasses();

// The command line of the first argument (the others are ignored): taken
// only when it has 1 to 254 characters; blanks and bytes 0xFF trimmed from
// both ends into mf.cmdline and mf.cmdlinelen; mf.cmdlinepath is that name
// made absolute against startdir (a folder ending with '/'). Without one all
// three are empty.
void takecommandline(const std::vector<std::string>& args, const std::string& startdir, MainFrame& mf);

// ---- 5. the main window's procedure, creation and shut-down -------------------------

// A stand-in for the batch routine of command 508 (frame/batchrun.h), which
// tests put here to see the run start; while it is null command 508 runs the
// batch routine itself.
using FrameCommand = void (*)(plat::Window w);
extern FrameCommand batchcommand;

plat::LResult MainWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);

// Creation of the main window: every program-wide setting and array of the
// run. 0 when done; 1 when the program-wide arrays cannot be had, after the
// "Insufficient memory" box and the close message, which has destroyed w.
int createmainframe(plat::Window w);
// The paint message: the start-up work of the first paint (lastcmd -1), the
// actions later commands leave for the next paint, nothing while a pop-up
// window has taken over the main window. After the first paint has ended,
// a batch file named on the command line is run (command 508), or, when it
// cannot be opened, reported and the program closed.
plat::LResult mainpaint(plat::Window w, plat::WParam wp, plat::LParam lp);
// Destruction of the main window: kalvorin.ini written (once it was read),
// the work files deleted, everything released, and the quit message posted.
void destroymainframe(plat::Window w);

// The figures the start notices of the first paint report.
struct StartFigures {
  double totalmb = 0;     // total physical memory, MB
  double limitmb = 0;     // the memory budget memlimit, MB
  double diskmb = 0;      // free space of the buffer folder, MB
  std::string bufferdir;  // the buffer folder
  int clientwidth = 0;    // client area of the main window, pixels
  int clientheight = 0;
  int maxdatamem = 0;     // largest data set, datum points
  int maxelec = 0;        // largest number of electrodes
  std::string winversion;
  int numcolours = 0;          // colours of the display
  std::string supportfile;     // full path of the support file looked for
  bool supportfound = true;    // whether it can be opened
  bool commandline = false;    // a batch file was named on the command line
};

// One notice: a message box (caption, text and icon), or, with a command
// line, the self-closing message dialog with three lines (caption empty).
struct StartNotice {
  std::string caption;
  std::string text;
  unsigned icon = 0;
  std::string lines[3];
};

// The notices of the first paint, in their order: the start message, the
// disk warning (below 16.0 MB), memory against disk, the colour warning
// (fewer than 255 colours, never with a command line) and the missing support
// file. With a command line each is a message dialog, so nothing waits for
// an answer.
std::vector<StartNotice> startnotices(const StartFigures& f);
// Shows the notices over w, one after the other.
void showstartnotices(plat::Window w, const std::vector<StartNotice>& notices);

// ---- 6. the program settings file kalvorin.ini ---------------------------------------

// The desktop's opener: it shows a file or folder in the program the desktop
// has for it.
inline constexpr const char* kOpener = "xdg-open";

// The editor and paint program when kalvorin.ini names none, or names the
// Windows program an earlier run wrote ("notepad.exe", "pbrush.exe"): the
// first desktop text editor (image editor) found on the search path, else
// the opener.
std::string defaulteditor();
std::string defaultpaintprog();
// A command that starts its program without a file still needs to give the
// opener something to open: argv alone when it is the opener gets target.
std::vector<std::string> withopenertarget(std::vector<std::string> argv, const std::string& target);

// Stores the defaults of the settings (programs, "*.dat", the start folder
// for both folders), sets mf.inifile, and reads kalvorin.ini when it exists:
// sections and keys in any case, a key that is missing or empty keeps its
// default, values cut to 254 characters, folders ending with '/'. Sets
// mf.iniread.
void readprogramsettings(MainFrame& mf);
// Writes mf.inifile anew as exactly seven lines ("[programs]", "paint=",
// "editor=", "[files]", "extension=", "input=", "output=", folders ending
// with '/'). The old file is replaced only once the new one is complete.
// False when it could not be written (the old file then stays as it was).
bool writeprogramsettings(const MainFrame& mf);
