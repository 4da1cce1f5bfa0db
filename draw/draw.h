// Section drawing: the display settings every drawing window shares, and what other folders may call.
//
// Sections: 1 display settings (DisplaySettings and its instance), 2 patterns,
// 3 tools of the windows, 4 drawing primitives, 5 colour-band fill of
// triangles, 6 the cell pass of the flood-fill method, 7 screen images,
// 8 contour levels and the contour value file.
//
// Drawing goes straight into a window's device context in client pixels,
// x to the right and y downward. Colours are 0x00BBGGRR; the tools address
// the 32-entry palette of the colour table by palette index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/colourtable.h"
#include "data/numeric.h"
#include "platform/platform.h"

// ---- 1. display settings -------------------------------------------------------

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

// ---- 2. patterns ----------------------------------------------------------------------

// Fill the pattern table and return the number of patterns: bwpatterns the 11
// hatch patterns from white (class 0) to black (class 10), bwpatterns2 the 12
// halftone patterns, bwpatterns3 the complements of the hatch patterns (black
// to white, for reversed colours).
int bwpatterns(uint16_t patterns[][8]);
int bwpatterns2(uint16_t patterns[][8]);
int bwpatterns3(uint16_t patterns[][8]);

// ---- 3. tools of the windows ------------------------------------------------------------
// The main window makes its set at its first paint (makeframetools) and
// rebuilds the colours after the colour table changed (makeframecolours); a
// display window makes its set when it opens and after every colour change
// (makedisplaytools). Results: 0 success, 1 an object could not be made (the
// tools made are kept, the missing ones are null).

// textfont in the family of fontchoice (the stock system fixed font for
// choice 1) and symbolfont ("Symbol"), both height pixels high and of weight
// 500 (700 when fontbold); measures charheight and charwidth with the text
// font and selects fixedfont back. The fonts made before are deleted.
int makefonts(plat::Dc hdc, int height, DisplaySettings& ds);
void deletefonts(plat::Dc hdc, DisplaySettings& ds);
// Colours of the screen device: the larger of its palette size and colour
// count, 4096 when both are 0.
int screencolours(plat::Dc hdc);

// A logical palette of colour-table entries 0..31 (kToolCount entries).
plat::Palette makepalette(const uint32_t* colourtable);
// Selects and realises the palette; the palette it replaces is kept in
// ds.hpalette the first time.
void selectownpalette(plat::Dc hdc, plat::Palette palette, DisplaySettings& ds);
// brushes[i] and pens[i] (kToolCount each): solid, width 1, in palette colour i.
int makesolidtools(plat::Brush* brushes, plat::Pen* pens);
// Selects the stock black pen, the stock white brush and ds.hpalette, then
// deletes the brushes, pens (kToolCount each, either may be null) and the
// palette (may be null) and sets them to null.
void deletetools(plat::Dc hdc, const DisplaySettings& ds, plat::Brush* brushes, plat::Pen* pens,
                 plat::Palette* palette);
// Replaces brushes 0..n-1 by pattern brushes of patterns 0..n-1.
int setpatternbrushes(const uint16_t (*patterns)[8], int n, plat::Brush* brushes);
// Colour modes 2 and 3: fills ds.patterns with bwpatterns (mode 2) or
// bwpatterns2 (mode 3), sets ds.npatterns and makes brushes 0..npatterns-1
// pattern brushes of them. Other modes change nothing.
int usepatterns(int colourmode, DisplaySettings& ds, plat::Brush* brushes);
// The flood-fill probe of the black-and-white modes: a rectangle
// (10,10)-(20,20) with the selected pen and brush, a surface flood fill from
// (15,15) with the brush of the last pattern (solid black); returns 1 when
// (15,15) is then not black, else 0 (always 0 in colour and grey modes). The
// window is cleared afterwards.
int fillprobetest(plat::Window w, plat::Dc hdc, const plat::Brush* brushes, int npatterns, int colourmode);

// The main window's first paint: fonts of fontheight pixels (16 above a
// client height of 520, else 14), numcolours, and makeframecolours.
int makeframetools(plat::Dc hdc, int fontheight, DisplaySettings& ds);
// framepalette from the colour table (selected and realised), framebrushes,
// framepens and dashpen (dashed, width 1, palette colour 24), replacing the
// ones made before.
int makeframecolours(plat::Dc hdc, DisplaySettings& ds);
void deleteframetools(plat::Dc hdc, DisplaySettings& ds);

// A display window's tools: its own palette (in *palette, replacing the one
// there), brushes and pens, the pattern brushes of colour modes 2 and 3 and
// the flood-fill probe into ds.fillprobe (which clears the window).
int makedisplaytools(plat::Window w, plat::Dc hdc, DisplaySettings& ds, plat::Palette* palette);
// Deletes the display tools, the fill brushes and *palette.
void deletedisplaytools(plat::Dc hdc, DisplaySettings& ds, plat::Palette* palette);

// ---- 4. drawing primitives ----------------------------------------------------------------
// Each draws into hdc with what is selected there unless it says otherwise.

// linemode 2: pixelline. Otherwise a pen line from (x1, y1) to (x2, y2) and
// back, and (x2, y2) set to the colour read at (x1, y1); returns that pixel
// write's colour, or -1 when an end lies off the surface.
int drawline(int x1, int y1, int x2, int y2, plat::Dc hdc);
// A line in linecolour, one pixel per step of the major axis, both ends
// included (major + 1 pixels); returns the number of pixels set.
int pixelline(int x1, int y1, int x2, int y2, plat::Dc hdc);
// As pixelline; pixel (x, y) is blankcolour when bit 0x80 >> (x mod 8) of
// pattern row y mod 8 is 1 and black otherwise, so dashes keep to the screen grid.
int dashline(int x1, int y1, int x2, int y2, const uint16_t pattern[8], plat::Dc hdc);
// A datum mark: a cross of drawline strokes 3 (markdatum2: 1) pixels long each way.
void markdatum(int x, int y, plat::Dc hdc);
void markdatum2(int x, int y, plat::Dc hdc);
// Writes value with ndec decimals into buf (size bytes): 1 "%3.1f" .. 5 "%7.5f",
// 6 or more "%8.6f", 0 or less the nearest integer (halves away from zero).
// Returns the length of the text written (cut to size - 1).
int numlabel(char* buf, size_t size, float value, int ndec);
template <size_t N>
int numlabel(char (&buf)[N], float value, int ndec) {
  return numlabel(buf, N, value, ndec);
}
// The outline of a section whose datum points (pixel arrays x and y, npoints
// entries, 0-based) lie in nrows rows; rowstart[r] (nrows entries, 0-based)
// is the 1-based index of the first point of row r. A band of six one-pixel
// lines from one pixel inside the boundary to four outside, the top and
// bottom rows stretched 15 pixels beyond their ends: mode 1 in pen 24
// (black), mode 2 in pen 25 (white, erasing), and then in colour modes 2 to 4
// a thin black line just inside. pens: a tool set (kToolCount). Leaves pen
// 24 selected.
void outlinesec(const int* x, const int* y, const int* rowstart, int nrows, int npoints, int mode, int colourmode,
                plat::Dc hdc, const plat::Pen* pens);
// Exchanges two integers.
inline void swap(int& a, int& b) {
  const int t = a;
  a = b;
  b = t;
}
// Reverses the first n values in place (the results-file readers use it).
inline void reversef2(int n, float* values) { reversef(n, values); }

// ---- 5. colour-band fill of triangles ---------------------------------------------------
// A contoured section is a mesh of triangles with a value at each corner. The
// n contour levels (ascending) make n+1 classes; class k is drawn with brush
// k (and pen k) of the tool set. filltype 2 and above: each triangle is cut
// into band polygons. filltype 0 and 1: each triangle draws its contour
// segments and records the cells between them; the cell pass then floods
// every cell with its class.

// The contour segments and cells of one section, in checked work storage.
// Segment s (0-based, nseg of segcap): (segx1, segy1) on the edge from the
// lowest to the highest corner, (segx2, segy2) on the other side, pixels;
// seglevel the 1-based level while the triangles are drawn. Cell k (1-based,
// ncells of cellcap): corner j (1..4) at cmidx(j, k, 4) of cellx and celly, a
// corner (0, 0) meaning absent; cellclass[k-1] its class (1-based while
// recorded); cellcorners[k-1] its corners (after the cell pass: after cleaning).
struct ContourLists {
  plat::WorkBuffer<int> segx1, segx2, segy1, segy2, seglevel;
  int nseg = 0;
  int segcap = 0;
  plat::WorkBuffer<int> cellx, celly, cellclass, cellcorners;
  int ncells = 0;
  int cellcap = 0;
  // Set when a segment or a cell found no room and was dropped; the section
  // treats it as an overflow of its lists.
  bool full = false;

  // Empties the lists and takes storage for the capacities; false when it
  // cannot be had (the lists are then empty with no room).
  bool allocate(int segcapacity, int cellcapacity);
};

// Colours one triangle (corners in pixels, a value each) by dispset.filltype
// and returns the segment count. The caller selects the pen of the contour
// segments (pen 24) before the first triangle of the flood-fill method.
// colourmode is not read.
int filltriangle(int nlevels, int colourmode, int x1, int x2, int x3, int y1, int y2, int y3, float val1,
                 float val2, float val3, const float* levels, ContourLists& lists, plat::Dc hdc,
                 const plat::Brush* brushes, const plat::Pen* pens);
// The class of a value: the number of the n levels strictly below it (a value
// equal to a level belongs to the lower class).
int colourclass(int n, const float* levels, float v);

// Cell geometry. Corners are pixel arrays of n entries, 0-based.
// 1 when (px, py) lies inside or on the convex polygon whose corners run in
// the order ccwcorners gives, else 0.
int inpolygon(int n, const int* x, const int* y, int px, int py);
// Area of the polygon (shoelace), pixels squared.
float cellarea(int n, const int* x, const int* y);
// Drops corners equal to an earlier one (the others keep their order, the
// freed places become 0); returns the corners left.
int uniqcorners(int n, int* x, int* y);
// Reverses corners 1..n-1 when the first three (or, when those lie on a line
// and n > 3, corners 1 to 3) turn against the sense inpolygon accepts.
void ccwcorners(int n, int* x, int* y);
// Thickness of a cell: area over its longest edge (5 when that edge is 0 or
// very short for the area), halved for a triangle; 0 when area <= 0.
float cellthick(int n, float area, const int* x, const int* y);
// An inner point of a triangle (corners x[3], y[3]): the crossing of the angle
// bisectors at corners 0 and 1 (corner 0 when they are parallel). Returns its
// x and writes its y to *yout; -1 when it lies outside [xmin, xmax] x [ymin, ymax].
float incentre(const float x[3], const float y[3], float* yout, float xmin, float xmax, float ymin, float ymax);

// ---- 6. the cell pass of the flood-fill method -------------------------------------------

// The section frame of the fills: only points strictly inside are filled.
struct FillFrame {
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};
// The datum points of a section in rows: pixel positions x, y and values
// (npoints each, 0-based); rowstart[r] (nrows entries) the 1-based index of
// the first point of row r.
struct SectionPoints {
  const int* x = nullptr;
  const int* y = nullptr;
  const float* values = nullptr;
  const int* rowstart = nullptr;
  int nrows = 0;
  int npoints = 0;
};

// The fills read dispset: the target colour is blankcolour (bordercol2 in
// colour modes 2 and 3); filltype 0 fills the surface of that colour,
// filltype 1 up to bordercol1; while fillprobe is 1 the fill brush of the
// class is used. Nothing happens at a pixel without the target colour or
// outside the frame.

// One fill of class cls at (x, y); returns the colour read there before.
plat::Colour floodcell(int x, int y, int cls, plat::Dc hdc, const plat::Brush* brushes, const FillFrame& f);
// Fills every pixel inside the cell (n > 2 corners in ccwcorners order),
// row by row over its bounding box.
void floodscan(int n, const int* x, const int* y, int cls, plat::Dc hdc, const plat::Brush* brushes,
               const FillFrame& f);
// Fills the pixels next to each corner that lie on or inside every edge of
// the cell (n >= 2 corners): it serves cells reduced to a line.
void floodcorner(int n, const int* x, const int* y, int cls, plat::Dc hdc, const plat::Brush* brushes,
                 const FillFrame& f);
// Fills the 3x3 pixels around (x, y) with the class of value.
void flooddatum(int nlevels, int x, int y, float value, const float* levels, plat::Dc hdc,
                const plat::Brush* brushes, const FillFrame& f);
// After all triangles, with 0-based cell classes: cleans the corners of every
// cell, fills each from an inner point, tries thin and missed cells again by
// scanning and around their corners, and fills around every datum point.
// Returns 0, or 1 when its work storage cannot be had (nothing is drawn then).
int cellpass(ContourLists& lists, int nlevels, const float* levels, const SectionPoints& pts, plat::Dc hdc,
             const plat::Brush* brushes, const FillFrame& f);

// ---- 7. screen images -------------------------------------------------------------------------
// The client area of a window (everything already drawn into hdc, read pixel
// by pixel) written as an image file. The palette holds the colours found on
// the screen in the order they first appear (the first pixel read is entry
// 0), and the 216-colour cube (42 r, 42 g, 42 b) at entries 36..251. Results:
// 1 the file was written completely; 0 otherwise: no client area, no storage
// (no file is made), a file that cannot be created, or a write or the close
// that failed (the incomplete file is removed). The wait cursor shows while
// they work and the arrow cursor afterwards.

// An uncompressed 8-bit BMP: rows bottom-up, padded to a multiple of 4 bytes;
// entries 0..31 of its palette start as the colour table. Pixels of a colour
// not in the palette get index 0.
int writebmp(plat::Window w, plat::Dc hdc, const char* filename);
int savebmp(const char* filename, plat::Window w, plat::Dc hdc);
// A 256-colour PCX (version 5, one plane, run-length encoded rows top first,
// the palette after the marker byte 12). Pixels of a colour not in the
// palette get index 5. Also 0 for a name shorter than 2 characters or a
// client area wider or taller than 65535 pixels.
int savepcx(plat::Window w, plat::Dc hdc, const char* filename);
// Writes the 128-byte PCX header of a width x height image; returns the bytes written.
int pcxheader(std::FILE* f, int width, int height);
// Writes one run-length encoded row of n index bytes: a run of k + 1 equal
// bytes (k up to 63) as 0xC0 + k and the byte, its last byte left for the next
// step; a single byte of 192 or more as 0xC1 and the byte; any other single
// byte as itself. Returns the bytes written, -1 when a write failed.
int pcxrle(const uint8_t* row, std::FILE* f, int n);

// ---- 8. contour levels and the contour value file ------------------------------------
// A section is divided into classes by an ascending list of contour levels
// (float, 0-based, at most kMaxLevels). The counts in use are nclasses of the
// colour mode: 16 in colour and grey modes, 10 black and white, 11 halftone.

constexpr int kMaxLevels = 32;

// Rules of colorlim (and the interval types 1 to 4 of contourtype2).
enum : int {
  kLinearLevels = 1,       // centres of n equal intervals of the range
  kLogLevels = 2,          // centres of n + 1 equal ratios of the range
  kUserLinearLevels = 3,   // first level and step from ContourLinearBox
  kUserLogLevels = 4,      // first level and factor from ContourLogBox
  kTypedLevels = 5,        // every level typed into UdfDiaBox (choosecontour only)
  kFileLevels = 6,         // levels read from a contour value file (choosecontour only)
};

// Makes n levels (levels holds at least n) between bound1 and bound2, given in
// either order (equal bounds b stand for b to b + 100). type: 1 linear, 2
// logarithmic (linear when the smaller bound is 0 or below, where no ratio
// exists), 4 the user's first level and factor (ContourLogBox), any other
// value the user's first level and step (ContourLinearBox). The dialog rules
// list the levels for the user to accept ("Retain Contour Values"); on No the
// user may open the dialog again. owner owns the dialogs and boxes. Result: 1
// when the levels stand, 2 when a dialog was cancelled or the user declined to
// choose again (the levels are then filled from what the dialog left in
// msgline1 and msgline2).
int colorlim(int n, float* levels, int type, float bound1, float bound2, plat::Window owner);

// Lets the user choose how the levels of one section are made: the interval
// type (ContourChoiceBox, or ContourNegBox without the logarithmic rules when
// vmin is 0 or below), then colorlim, the typed values of UdfDiaBox (or
// UdfBWDiaBox in colour mode 2) or a contour value file. The caller sets
// dispset.contourtype (the heading), contmin and contmax first. levels holds
// kMaxLevels. Result: the number of levels placed, 0 when the user cancelled
// or an error was reported.
int choosecontour(float vmin, float vmax, float* levels, int colourmode, plat::Window owner);

// The contour value file: the count n on its first line ("%d"), then one level
// a line ("%.2f"), each line ending in CR LF. The reader takes the first
// integer as n and the next n numbers as the levels, whatever the lines.
// Default names: "contour.val" in colour modes 1 and 4, "contour.vbw" in
// modes 2 and 3, in the data folder.
constexpr int kContourFileMinBytes = 51;    // smaller files are refused
constexpr int kContourFileMaxBytes = 1999;  // larger files are refused
std::string contourfilename(int colourmode);
// Writes the n levels to path as a whole new file (an existing file is
// replaced only once the new one is complete). False when it could not be
// written; the old file then stays as it was.
bool writecontourfile(const std::string& path, const float* levels, int n);
// Reads the levels of a contour value file into levels (capacity entries),
// sorted ascending, with the file-error messages of choosecontour shown over
// owner: a file that cannot be read, one of fewer than 51 or more than 1999
// bytes, a count above capacity, two equal levels. Returns the count, 0 after
// an error or for a count of 0 or less.
int readcontourfile(const std::string& path, float* levels, int capacity, plat::Window owner);
// The "Save contour values" command of the display windows: "No contour values
// to save." when n is 0 or less; otherwise the save dialog with the default
// name of the colour mode, the file written and the path reported. Result: 0
// saved, 1 no levels, 2 no name chosen, 3 the file could not be written
// (reported; an existing file is left as it was).
int savecontourvalues(plat::Window owner, const float* levels, int n, int colourmode);

// The contour dialogs. Each is modal, opened with no parameter, and ends with
// 1 for OK and 0 for Cancel.
// ContourChoiceBox: the interval type into contourtype2 (logarithmic offered
// first); Cancel leaves 1. dlgresult 1 on OK, 2 on Cancel.
intptr_t ContourChoiceProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// ContourNegBox: linear, user linear, typed values or a file (linear first);
// Cancel leaves 1. dlgresult is left as it was.
intptr_t ContourNegProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// ContourLogBox: the factor choice into logfactor (10: the typed factor); OK
// leaves the first level in msgline1 and the typed factor in msgline2.
intptr_t ContourLogProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// ContourLinearBox: OK leaves the first level in msgline1 and the step in msgline2.
intptr_t ContourLinearProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// UdfDiaBox and UdfBWDiaBox: nclasses(colourmode) typed levels into udfvalues
// with its button 187; 188 cancels. Enter and Esc move between the boxes.
intptr_t UdfDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);

// Template names and the control ids the procedures use.
inline constexpr const char* kContourChoiceBox = "ContourChoiceBox";
inline constexpr const char* kContourNegBox = "ContourNegBox";
inline constexpr const char* kContourLogBox = "ContourLogBox";
inline constexpr const char* kContourLinearBox = "ContourLinearBox";
inline constexpr const char* kUdfDiaBox = "UdfDiaBox";
inline constexpr const char* kUdfBWDiaBox = "UdfBWDiaBox";
enum : int {
  kContourChoiceHeading = 984, kContourNegHeading = 985,
  kContourTypeFirst = 160,       // 160..165: interval types 1..6
  kLogMaxLine = 140, kLogMinLine = 141,
  kLogFactorFirst = 142,         // 142..148: logfactor 0..6
  kLogFactorUser = 149,          // logfactor 10: the typed factor
  kLogFirstEdit = 150, kLogFactorEdit = 151,
  kLinearMinLine = 155, kLinearMaxLine = 156,
  kLinearFirstEdit = 157, kLinearStepEdit = 158,
  kUdfFirstEdit = 171,           // 171..186: the typed levels 1..16
  kUdfOk = 187, kUdfCancel = 188,
  kUdfMinLine = 189, kUdfMaxLine = 190,
};
// Registers the templates of the contour dialogs (resources/contourdialogs.cpp);
// calling it again does nothing.
void registercontourtemplates();
