// DisplaySettings: the colour table, palette, tools, fonts and contour options every window that draws shares, with its one instance.
#pragma once

#include <cstdint>

#include "data/colourtable.h"
#include "platform/types.h"

constexpr int kToolCount = 32;    // brushes and pens of a tool set, by palette index 0..31
constexpr int kMaxPatterns = 12;  // patterns of the black-and-white modes

// Colour modes (colourmode).
enum : int { kColourMode = 1, kBlackWhiteMode = 2, kHalftoneMode = 3, kGreyMode = 4 };

// Fixed palette indices of the colour table (entries 17..31).
enum : int {
  kNearWhiteIndex = 23,  // near-white brush that paints the area outside a section before cell fills
  kBlackPenIndex = 24,   // black pen: frames, outlines, lines
  kWhitePenIndex = 25,   // white pen: erasing outlines
};

// The settings and tools of every window that draws sections; one
// program-wide instance (dispset) that lives for the whole run. Handles are
// null until the windows make their tools.
struct DisplaySettings {
  DisplaySettings();

  // Colour table: 0..16 the colour classes, 17..32 fixed drawing colours
  // (0x00BBGGRR, kColourTableSize entries, 0-based); entry 32 is not part of
  // the palette. Filled by setcoltab or setgreytab.
  uint32_t colourtable[kColourTableSize];
  // Copy of colour-table entries 0..31 (kToolCount entries, 0-based), taken
  // when a display window opens and again when the main window has rebuilt
  // its colours after it.
  uint32_t savedcolours[kToolCount] = {};
  int colourmode = kColourMode;  // 1 colour, 2 black and white (hatch), 3 halftone, 4 grey scale

  // The palette selected in the main window's device context before the
  // program selected its own; every window selects it back before deleting its palette.
  plat::Palette hpalette = nullptr;

  // The main window's tool set, made at its first paint: palette of the colour
  // table, 32 solid brushes and 32 solid pens of width 1 in palette colours 0..31
  // (kToolCount entries, 0-based), and the dashed pen in palette colour 24.
  plat::Palette framepalette = nullptr;
  plat::Brush framebrushes[kToolCount] = {};
  plat::Pen framepens[kToolCount] = {};
  plat::Pen dashpen = nullptr;

  // The display windows' tool set: as the main window's, with brushes 0..npatterns-1
  // replaced by pattern brushes in colour modes 2 and 3. fillbrushes replace the
  // class brushes in the cell flood fill while fillprobe is 1.
  plat::Brush brushes[kToolCount] = {};
  plat::Pen pens[kToolCount] = {};
  plat::Brush fillbrushes[kToolCount] = {};

  // 8x8 monochrome patterns of the black-and-white modes (kMaxPatterns x 8 rows,
  // top row first): the low byte of a row holds its 8 pixels, leftmost pixel in
  // the highest bit; a 1 bit paints the background colour, a 0 bit the text colour.
  uint16_t patterns[kMaxPatterns][8] = {};
  int npatterns = 0;  // patterns in use: 11 (mode 2) or 12 (mode 3)
  int fillprobe = 0;  // 1 when a display window's flood-fill probe failed

  // Fonts of section texts.
  int fontchoice = 0;                // 0 Arial, 1 the system font, 2 Courier New, 3 Times New Roman
  int fontbold = 0;                  // 0 weight 500, 1 weight 700
  plat::Font textfont = nullptr;     // the family of fontchoice
  plat::Font symbolfont = nullptr;   // Symbol font of the same height (the Omega sign)
  plat::Font fixedfont = nullptr;    // the stock system fixed-pitch font
  char omegachar = 'W';              // drawn in symbolfont for the Omega sign
  int omegashift = 0;                // pixels the Omega sign is raised above the text line
  int charheight = 0;                // text font height, pixels
  int charwidth = 0;                 // text font average character width, pixels
  int numcolours = 0;                // colours of the screen device (set at the first paint)
  int showohm = 0;                   // non-zero: resistivity units written with the Omega sign

  // Fill and line options.
  int filltype = 2;                  // 0 cell flood fill of a surface, 1 cell flood fill up to
                                     // bordercol1, 2 and above band polygons
  uint32_t bordercol1 = 0x000000;    // boundary colour of the border flood fill
  uint32_t bordercol2 = 0x000000;    // target colour of the cell flood fill in colour modes 2 and 3
  uint32_t blankcolour = 0xFFFFFF;   // unfilled section area; set bits of a dash pattern
  uint32_t linecolour = 0x000000;    // lines drawn pixel by pixel
  int linemode = 0;                  // 2: drawline draws pixel by pixel; otherwise ordinary lines

  // Display and contour options.
  int modeldisplay = 0;              // model sections contoured (0) or as blocks (1)
  int pdreverse = 0;                 // pole-dipole direction shown: 0 forward, 1 reverse
  int contlines = 0;                 // 1: contour lines stay in the display
  int contourtype = 0;               // quantity whose levels are chosen (0 resistivity, 1 IP, ...)
  int contourtype2 = 0;              // interval type: 1 linear, 2 log, 3 user linear, 4 user log,
                                     // 5 user-entered values, 6 contour value file
  float contmin = 0;                 // smallest value of the quantity being contoured
  float contmax = 0;                 // largest value of the quantity being contoured
  int logfactor = 0;                 // factor choice of the logarithmic contour dialog
  float udfvalues[16] = {};          // values typed into the user-defined contour dialogs
  int ipdisplay = 0;                 // 0 resistivity data, 1 IP data, 2 resistivity and IP models
};

// The one instance; constructed with the defaults.
extern DisplaySettings dispset;

// Stores the display defaults of the main window's creation: colour mode 1,
// blank colour white, border colour black, contoured model sections, plain
// unit texts, Arial of weight 500, contour type 0, flood-fill probe 0, Omega
// as "W" not raised, and the default colour table. Handles and the other
// fields keep their values.
void setdisplaydefaults(DisplaySettings& ds);

// A logical palette of colour-table entries 0..31 (kToolCount entries).
plat::Palette makepalette(const uint32_t* colourtable);
