// The vorandel program: its windows, menu and dialogs, the run over the eight support files, progress and stop.
//
// Sections: 1 resource ids and the electrode choices, 2 program-wide state,
// 3 start-up and the message loop, 4 window and dialog procedures,
// 5 progress, pump and drawing of the run, 6 test hooks.
//
// vorandel shares no code with kalvorin but the platform layer, so its
// program routines live in their own namespace: some carry the same names as
// kalvorin's (the status child's procedure, the about box) and both programs
// are linked into the one test binary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "supportgen/supportgen.h"

namespace vorandel {

// ---- 1. resource ids and the electrode choices ------------------------------------
// Menu commands of the main window.
enum : int {
  kCmdSelectElectrodes = 200,  // "&Select number of electrodes"
  kCmdCalculate = 201,         // "&Calculate Jacobian"
  kCmdAbout = 300,             // "&About"
  kCmdQuit = 400,              // "&Quit"
};
// Radio buttons of SelectElecDiaBox: kRadioFirst + choice index.
constexpr int kRadioFirst = 500;
// Number of electrode choices.
constexpr int kChoices = 7;
// Maximum electrodes of each choice (size kChoices, 0-based by choice index).
extern const int electrodechoices[kChoices];
// Memory in MB that each choice is said to need in the dialog (size kChoices, 0-based).
extern const int choicememorymb[kChoices];

// Names of the window classes, the menu and the dialog templates.
inline constexpr const char* kMainClass = "Jacob Matrix Calculation";
inline constexpr const char* kStatusClass = "Status Windows";
inline constexpr const char* kMenuName = "Alteration";
inline constexpr const char* kSelectElecBox = "SelectElecDiaBox";
inline constexpr const char* kAboutBox = "AboutDiaBox";
// Title of the main window: the program's name and version, the version
// kalvorin shows as well (KAL_VERSION, from the build).
inline constexpr const char* kTitle = "VORANDEL " KAL_VERSION;

// Registers the menu and the two dialog templates with the platform layer.
void registerresources();

// Default electrode choice (index 0..6) for the usable memory and the free
// disk space, both in whole MB: each row of the table whose memory and disk
// figures are both exceeded overrides the rows before it.
int defaultchoice(int64_t rammb, int64_t diskmb);

// ---- 2. program-wide state -----------------------------------------------------------
struct ProgramState {
  std::string progdir;      // folder the support files are written to, ending with '/'
  int busy = 0;             // 1 while the run is in progress
  int lastcmd = -1;         // -1 before the first paint, then 0, 200, 201 or 300
  int choice = 0;           // electrode choice, 0..kChoices-1
  int maxelec = 150;        // electrodechoices[choice]
  plat::Window mainwnd = nullptr;
  plat::Window statuswnd = nullptr;
  plat::Surface surface = nullptr;  // off-screen copy of the main window's drawing, screen-sized
  plat::Brush barbrush = nullptr;   // the green progress bar
  plat::Pen barpen = nullptr;
  int lineheight = 0;       // text height of the main window's font, pixels
  int charwidth = 0;        // its average character width, pixels
  int barwidth = 0;         // width of the status child and of a full bar, pixels
  int statusheight = 0;     // height of the status child, pixels
  std::string statustext;   // text of the status child
  int barlength = 0;        // progress-bar length, pixels
  plat::WorkBuffer<double> nodes;    // Gauss-Legendre abscissas, size kGaussTableSize
  plat::WorkBuffer<double> weights;  // Gauss-Legendre weights, size kGaussTableSize
  int closeasked = 0;       // the window was closed (or destroyed) during the run
  int quitseen = 0;         // the run's pump took a quit message; it is posted again at the end
  int quitcode = 0;         // its exit code
};
// The one instance; window creation fills it.
extern ProgramState pdgen;

// ---- 3. start-up and the message loop ----------------------------------------------------
// Registers both window classes and the resources; false when a class cannot be registered.
bool registerclasses();
// Makes the main window (the data folder becomes the folder of the support
// files) and shows it; nullptr when its creation failed.
plat::Window createmainwindow();
// Frees what the main window's creation made (tables, tools, off-screen copy).
void releaseprogram();
// Runs the message loop until the quit message; returns its exit code.
int messageloop();
// The program: registers, creates the main window and runs the loop. A
// failed registration beeps and returns 0; a main window that cannot be
// created returns 1.
int WinMain();

// ---- 4. window and dialog procedures ------------------------------------------------------
plat::LResult pdgenwndproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult StatusChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);
intptr_t SelectElecDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
intptr_t AboutDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);

// ---- 5. progress, pump and drawing of the run ----------------------------------------------
// Command 201: computes the eight support files into pdgen.progdir for
// pdgen.maxelec electrodes, with progress, stop and restart, and reports the
// end in a message box.
void pdgenrun(plat::Window w);
// Sets the status text and bar length, repaints the status child and gives
// the focus back to the main window.
void pdgenstatus(const std::string& text, int barlength, plat::Window mainwnd);
// Handles every waiting message without waiting, until none is left or a
// timer message comes. 1 when this call saw a stop request (Esc, 'Q' or 'q',
// a quit message, or a close of the main window during the run), else 0.
int pdgenpump();
// The progress line "Calculating <label> partial derivative file." at (10, y).
void pdgenline(const char* label, int y, plat::Dc dc);
// The introduction banner at (x, y); returns the y below it.
int pdgenbanner(int x, int y, plat::Dc dc);
// Free bytes of the file system that holds the support files; 0 when the query fails.
int64_t freedisk();

// ---- 6. test hooks ----------------------------------------------------------------------------
// Called at the start of every pdgenpump, before messages are taken, so that
// a test can deliver input at a chosen point of the run. Empty: none.
void setpumphook(std::function<void()> hook);

}  // namespace vorandel
