// Colour schemes of the Display Sections Window: the five colour commands of
// its "Change display settings" menu and the colour scheme file (".col").
//
// The colour scheme file is little-endian binary: an int32 n, the class
// count of the colour mode it was written in (16, 10 or 11), then colour-table
// entries 0..n as uint32 0x00BBGGRR. A reader takes files of 16 to 132 bytes
// whose n lies in 5..31.
#pragma once

#include <cstdint>
#include <string>

#include "display/displaystate.h"
#include "platform/types.h"

// Command numbers of the window's colour commands.
enum : int {
  kCmdDefaultColours = 538,
  kCmdReverseColours = 524,
  kCmdCustomColours = 525,
  kCmdReadColours = 539,
  kCmdColourMode = 1010,
};

// Writes entries 0..n of table (the whole new file, or no file). Result:
// true when it was written.
bool writecolourscheme(const std::string& path, const uint32_t* table, int n);
// Reads a colour scheme file into entries 0..n of table. Result: 0 read; 1
// the file cannot be opened; 2 not a colour scheme file (size or count out
// of range; table unchanged).
int readcolourscheme(const std::string& path, uint32_t* table);

// The tools of a display window made again after printing: the default
// colours (colour mode) or the grey ramp (grey mode) back into the colour
// table, then the window's palette (*palette), brushes and pens, the pattern
// brushes of the black-and-white modes and the flood-fill probe (which
// clears the window). Result: that of makedisplaytools.
int rebuilddisplaytools(plat::Window hwnd, plat::Dc hdc, plat::Palette* palette);

// What the colour commands change in the display window that runs them.
struct ColourWindow {
  int* curcmd = nullptr;            // the window's last command
  int* nclass = nullptr;            // its number of contour levels (the reverse command sets it)
  plat::Palette* palette = nullptr; // its own palette, replaced when the colours change
};

// A display window closing: its tools and palette deleted, and the shared
// model display (contoured) and flood-fill probe back to their defaults.
void releasedisplaytools(plat::Window hwnd, plat::Palette* palette);

// Runs one of the commands above in the window (w: its state, with its
// palette). Each records itself in w.curcmd, clears the window and draws no
// sections; the next display command draws them again. Result: 0.
int colourcommand(const ColourWindow& w, plat::Window hwnd, int cmd);
// The same for the Display Sections Window's state.
int colourcommand(DisplayWindowState& w, plat::Window hwnd, int cmd);
