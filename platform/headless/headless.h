// The headless backend's test interface: scripted input and answers, the transcript, hooks, pixel reads and the drop-down menus open.
//
// Sections: 1 setting up, 2 input, 3 scripted answers, 4 the transcript,
// 5 clock, memory and disk hooks, 6 programs, 7 pixels and screen images,
// 8 menus.
//
// A test calls reset() first; it installs the headless backend when needed and
// returns the layer to its start state (no windows, empty queue, no script,
// real clock, disk and memory).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/echo.h"
#include "platform/platform.h"

namespace plat::headless {

// ---- 1. setting up ------------------------------------------------------------------
// Installs the headless backend when another (or none) is installed.
void install();
// install(), then destroys every window, empties the queue, the script and
// the transcript, and restores the hooks, the screen size (1280 x 1024), the
// cursor and the key states.
void reset();
// Dispatches pending messages (paints included) until none is left or max
// were handled; returns the number handled.
int dispatchpending(int max = 100000);
// Makes the window the foreground window; nullptr: another program is in front.
void setforeground(Window w);

// ---- 2. input -------------------------------------------------------------------------
// Key presses go to the focus window (else the foreground window): key down
// and key up, which translatemessage turns into characters.
void presskey(unsigned key, unsigned mods = 0);
void keydown(unsigned key, unsigned mods = 0);
void keyup(unsigned key, unsigned mods = 0);
// A character message to the focus window (else the foreground window): a
// code point, or one per character of UTF-8 text.
void typechar(unsigned ch);
void typetext(const char* text);
// Mouse at client coordinates of w; reaches the visible child under the point.
void click(Window w, int x, int y, bool right = false);
void doubleclick(Window w, int x, int y);
void mousemove(Window w, int x, int y);
// Mouse at screen coordinates: the window on top at that point.
void clickscreen(int sx, int sy);

// ---- 3. scripted answers -----------------------------------------------------------------
// Answers are taken in the order queued. Without one a message box gives its
// default answer (OK; Yes, or No with kMbDefButton2), a file dialog is
// cancelled and a dialog presses its default button.
void answermessagebox(int answer);
void answerfiledialog(const std::string& path);  // relative paths start in the dialog's folder
void cancelfiledialog();
// The next file dialog is drawn, as a user sees it, and runs on the scripted
// keys, characters and clicks.
void drawfiledialog();
void answerdialog(const std::string& templatename, const DialogAnswer& a);
int pendinganswers();  // answers not yet taken (all kinds)

// ---- 4. the transcript ---------------------------------------------------------------------
const std::deque<TranscriptEntry>& transcript();
void cleartranscript();
std::vector<TranscriptEntry> entries(EventKind kind);
// The texts of the entries of a kind, in order.
std::vector<std::string> texts(EventKind kind);
// The whole transcript as readable lines (for failure messages).
std::string transcripttext();
// The echo of what the window would show: written to fd as on a terminal or
// as a log from now on (EchoMode::off stops it; reset() leaves it off, the
// programs' own runs set it from KALVORIN_ECHO and stderr). echofinish() is
// what the program's next wait for input does: it ends the status line.
void echoto(int fd, EchoMode mode, int columns = 80);
void echofinish();

// ---- 5. clock, memory and disk hooks -------------------------------------------------------------
// A clock that stands still until sleeps, busy waits or advanceclock move it.
void usefakeclock(uint32_t start = 0);
void advanceclock(uint32_t ms);
void userealclock();
// Total physical memory (0: the real value) and failing work buffers
// (n allocations succeed, then all fail; -1: none fails).
void settotalmemory(uint64_t bytes);
void failallocsafter(long n);
// Writes of files by handle: n more bytes go through, then the disk is full
// (-1: no limit).
void failwritesafter(int64_t n);
// Free disk space every folder reports; -1: the real value.
void setdiskfree(int64_t bytes);

// ---- 6. programs ---------------------------------------------------------------------------------
// Programs started are recorded; they are run only after runprograms(true).
void runprograms(bool run);

// ---- 7. pixels and screen images -------------------------------------------------------------------
// A pixel of the window's client surface (kInvalidColour outside).
Colour pixel(Window w, int x, int y);
// A pixel of the composed screen.
Colour screenpixel(int sx, int sy);
void setscreensize(int width, int height);
// Saves the window's client surface, or the composed screen, as a 24-bit BMP file.
bool savebmp(Window w, const char* path);
bool savescreenbmp(const char* path);
Cursor currentcursor();

// ---- 8. menus ------------------------------------------------------------------------------------------
// Screen rectangles of the drop-down menus open now, the one below the bar
// first and each sub-menu after its parent; empty when no menu is open. A
// menu runs its own loop, so a test reads them in a message it posts to a
// window of its own, which that loop dispatches.
std::vector<Rect> openmenus();

}  // namespace plat::headless
