// Progress text and cancellation: the one way long computations report what
// they do and learn that the user wants them to stop or go on; the Status,
// Quit and Next windows; and the small timing and sound routines used around
// messages.
//
// Sections: 1 flags and the status text, 2 the pump, 3 the progress windows,
// 4 timing, sound and clearing.
#pragma once

#include <cstdint>

#include "platform/types.h"

// ---- 1. flags and the status text -------------------------------------------
extern int quitflag;        // 1 once the user asked to stop (Esc, Q, the Quit window, a quit message)
extern int nextflag;        // 1 once the user asked for the next stage (N, the Next window)
extern int statusbarwidth;  // width in pixels of the Status window's bar; 0 = the whole window

constexpr int kStatusTextBytes = 252;  // the status text holds at most 251 characters

// The text the Status window shows.
const char* currentstatustext();
// Replaces the status text (cut to 251 characters) without pumping.
void setstatustext(const char* text);
// Puts the Status window back to the text it has when nothing runs
// ("Inversion status window"), without pumping, so that a new computation
// does not start under the last one's final line.
void resetstatus();

// ---- 2. the pump -------------------------------------------------------------
// Shows text in the Status window and pumps pending messages; 1 when the user
// pressed Esc or Q (or a quit message arrived) during this pump, else 0.
int showstatus(const char* text);
// As showstatus, with the width in pixels of the coloured bar (0 = whole window).
int setstatus(const char* text, int barwidth);
// Handles every pending message without waiting. Esc, "Q" or "q" set quitflag
// and end the pump with 1; "N" or "n" set nextflag and end it with 0; a quit
// message sets quitflag, is posted again for the message loop and ends the
// pump with 1; a timer message ends it; everything else is dispatched. Shows
// the wait cursor at the end. A click on the Quit window sets quitflag
// through the window, not through this result.
int pumpmsg();
// For a loop that worker threads share with the message-loop thread (the
// `between` of plat::WorkerTeam::run): pumps while that thread waits for
// the workers (item < 0); kStopped once quitflag is set, else 0.
int pumpbetweenitems(int64_t item);

// ---- 3. the progress windows ---------------------------------------------------
// One progress window: handle, the solid brush of its colour, and its size.
struct ProgressWindow {
  plat::Window wnd = nullptr;
  plat::Brush brush = nullptr;
  int width = 0;   // pixels, the whole window as made for its text (Status may stand narrower)
  int height = 0;  // pixels, the whole window
};
extern ProgressWindow statuswnd;  // "Status Windows", green, bottom left
extern ProgressWindow quitwnd;    // "Quit Window", red, bottom right
extern ProgressWindow nextwnd;    // "Next Window", yellow, left of the Quit window

// Window procedures of the three classes.
plat::LResult StatusChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult QuitChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult NextChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);

// Registers the classes "Status Windows", "Quit Window" and "Next Window";
// false when one of them cannot be registered.
bool registerprogressclasses();
// Creates the three windows hidden along the bottom of the main window's
// client area, sized by the font selected in the main window's device
// context (Status no wider than the room left of Next), with their brushes;
// sets the status text to "Inversion status window" and keeps the main
// window at least as wide as Next and Quit and as high as the three. False
// when a window cannot be created. Called again, it replaces the windows it
// made before.
bool createprogresswindows(plat::Window mainwnd);
// Puts the three windows back along the bottom of the main window's client
// area as it is now, in the order and with the sizes they were created with
// (Status narrower where the room left of Next is smaller than its width);
// the main window's size message calls it after every size change. Does
// nothing for windows not yet created (or made for another main window).
void moveprogresswindows(plat::Window mainwnd);
// The client y of the top of the three windows' row in w: what a drawing in
// w must end above to be seen while a computation shows them. The client
// height when they belong to another window (or none was created).
int progressrowtop(plat::Window w);
// Shows the windows of a computation that runs now: the Status window, and
// with buttons the Quit and Next windows too, which then take clicks;
// without buttons the Status window alone (Quit and Next hidden, should an
// earlier run have left them showing).
void showprogresswindows(bool buttons);
// At the end of a computation whose last status line the user is to read:
// the three windows stay showing that line, but Quit and Next take no clicks
// (nothing runs that they could stop or move on) until a computation shows
// them again. The main frame drops them when the next command starts.
void keepprogresswindows();
// Hides the windows a computation's end left showing (keepprogresswindows);
// windows shown for a running computation stay.
void dropkeptprogresswindows();
// Hides the three windows.
void hideprogresswindows();
// Destroys the three windows and their brushes.
void destroyprogresswindows();

// ---- 4. timing, sound and clearing -----------------------------------------------
// The pauses that let a person read the window; both return at once where
// plat::readingpauses() says no (without a screen, unless KALVORIN_PAUSES=1).
// Sleeps 5000 ms (the pause after each message drawn in batch mode).
void wait5s();
// Waits until the tick count has moved on by ms milliseconds; returns at once
// for 0 or less. Pumps nothing.
void delayms(int ms);
// The system's default message beep; the two names are one operation.
void msgbeep();
void msgbeep2();
// Invalidates the whole client area with erasing, then begins and ends a
// paint, so the background is erased and no paint stays pending.
void clearpaint(plat::Window w);
