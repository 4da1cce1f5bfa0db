// Section drawing: the display settings every drawing window shares, and what other folders may call.
//
// Sections: 1 display settings (DisplaySettings and its instance), 2 patterns,
// 3 tools of the windows, 4 drawing primitives, 5 colour-band fill of
// triangles, 6 the cell pass of the flood-fill method, 7 screen images,
// 8 contour levels and the contour value file, 9 section scale, 10 the
// contoured section, 11 the block model section, 12 the section set, 13
// topography: set-up, trend plot, elevation axis and the contoured section
// with topography, 14 the display cells of a block model, 15 iteration
// extraction, 16 sections of quadrilateral blocks, cylinder sections and
// Cole-Cole sections, 17 the contoured cross-borehole section, 18 the model
// section with topography.
//
// Drawing goes straight into a window's device context in client pixels,
// x to the right and y downward. Colours are 0x00BBGGRR; the tools address
// the 32-entry palette of the colour table by palette index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "data/colourtable.h"
#include "data/numeric.h"
#include "forward/modelgeometry.h"
#include "platform/platform.h"
#include "settings/displaysettings.h"

// ---- 1. display settings -------------------------------------------------------

// DisplaySettings and its instance dispset are in settings/displaysettings.h.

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
// The same with a height and weight of each font of its own (the font
// choice of the main window sizes the Symbol font apart).
struct FontSpec {
  int textheight;
  int symbolheight;
  int textweight;
  int symbolweight;
};
int makefontset(plat::Dc hdc, const FontSpec& spec, DisplaySettings& ds);
// The fonts of window w made anew from dispset.fontchoice and fontbold for
// its present client height (18 above 780 pixels, 16 above 520, else 14).
void remakefonts(plat::Window w, plat::Dc dc);
void deletefonts(plat::Dc hdc, DisplaySettings& ds);
// Colours of the screen device: the larger of its palette size and colour
// count, 4096 when both are 0.
int screencolours(plat::Dc hdc);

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
// retry (retrycap = cellcap - 50 entries, at least 0) holds the cells the cell
// pass tries again. Everything lives in one allocation, with extrabytes of
// storage for the caller at extra (8-byte aligned).
struct ContourLists {
  int* segx1 = nullptr;
  int* segx2 = nullptr;
  int* segy1 = nullptr;
  int* segy2 = nullptr;
  int* seglevel = nullptr;
  int nseg = 0;
  int segcap = 0;
  int* cellx = nullptr;
  int* celly = nullptr;
  int* cellclass = nullptr;
  int* cellcorners = nullptr;
  int ncells = 0;
  int cellcap = 0;
  int* retry = nullptr;
  int retrycap = 0;
  void* extra = nullptr;
  // Set when a segment or a cell found no room and was dropped; the section
  // treats it as an overflow of its lists.
  bool full = false;
  bool ready = false;  // true once allocate succeeded

  // Empties the lists and takes storage for the capacities (and extrabytes
  // for the caller); false when it cannot be had (the lists are then empty
  // with no room and no retry list).
  bool allocate(int segcapacity, int cellcapacity, size_t extrabytes = 0);

 private:
  plat::WorkBuffer<uint64_t> storage_;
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
// Returns 0, or 1 when the lists have no retry list because their storage
// could not be had (nothing is drawn then).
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
// The screen-image commands of the windows: the client area of w (drawn
// through dc) written by savebmp (bmp) or savepcx to the work file temp,
// then offered in the save dialog (opened in folder) and moved to the name
// chosen. The chosen file is replaced only once the image is complete
// there (renamefile), so a failed move leaves it as it was; the user is told
// either way, and temp is removed once the dialog has closed. Result: 0 the
// image was written (saved, cancelled or the move reported); 1 the image
// could not be written (nothing asked, the caller decides what is said).
int savescreen(plat::Window w, plat::Dc dc, bool bmp, const std::string& temp, const std::string& folder);
// The complete image in the work file temp moved to file (renamefile: an
// existing file is replaced only by the whole image), then the user told:
// saved (caption "Message", information icon) or "Error in writing file
// %s!" (caption "Error Message", warning icon). temp is removed either way.
// True when the image is in place. An empty saved text tells nothing on success.
bool placeimage(plat::Window w, const std::string& temp, const std::string& file, const std::string& saved);
// The image commands of the editing windows: the name asked first (save
// dialog in folder), then the window drawn afresh by drawimage, written to
// the work file temp and moved over the chosen name by placeimage, whose
// success box reads saved followed by the name and "." (none when saved is
// empty). An image that cannot be written says "Error in writing file %s!"
// with the work file's name; the chosen file is untouched either way.
void saveimageasked(plat::Window w, bool bmp, const std::string& folder, const std::string& temp,
                    const std::string& saved, const std::function<void(plat::Dc)>& drawimage);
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
// to save." when n is 0 or less; otherwise the save dialog (opened in folder;
// empty: the current folder) with the default name of the colour mode, the
// file written and the path reported. Result: 0 saved, 1 no levels, 2 no
// name chosen, 3 the file could not be written (reported; an existing file
// is left as it was). Without askname the default name is used as it is,
// without the dialog.
int savecontourvalues(plat::Window owner, const float* levels, int n, int colourmode, const std::string& folder,
                      bool askname = true);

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

// ---- 9. section scale and the section set ---------------------------------------------
// The sections of a display share one horizontal scale: pixels per unit
// electrode spacing.

// What calxspac measured of the window besides the scale.
struct SectionScale {
  float xspac = 0;        // pixels per unit electrode spacing before rounding the line length
  int xlength = 0;        // pixels the line of electrodes takes
  int charwidth = 0;      // average character width of the font selected, pixels
  int charheight = 0;     // its height, pixels
  int clientwidth = 0;    // client area of the window, pixels
  int clientheight = 0;
};

// The horizontal scale of a display: the client width less both margins and
// one character width, over the electrode intervals, or for a general array
// (arraytype 11 with general 0) over the span of xelec (nelectrodes entries,
// metres; in unit spacings when inspacings is positive). The line length is
// rounded to whole pixels and the scale taken from it. Below a client height
// of 550 pixels dispset.textfont is selected into hdc first and measured.
// Returns the scale; a line without length (fewer than two electrodes, or a
// span of 0) counts as one interval.
float calxspac(int inspacings, int arraytype, int general, const float* xelec, float spacing, int nelectrodes,
               int leftmargin, int rightmargin, SectionScale& out, plat::Window hwnd, plat::Dc hdc);

// ---- 10. the contoured section -------------------------------------------------------
// One section of datum points in rows (levels), triangulated row by row and
// coloured by the classes of the contour levels, in a frame with the distance
// axis along the top, the depth axis at the left, the section title under it
// and optionally the iteration title line and the colour legend.

// Kinds of a section (ContourSection::kind).
enum : int {
  kPseudoRows = 0,      // pseudosection with rows labelled by n (or n,a) or by number
  kPseudoDepth = 1,     // pseudosection with a pseudodepth axis
  kModelTitled = 2,     // model section with the iteration title line
  kModelPlain = 3,      // model section without it
};
// Results of the section drawers.
enum : int {
  kSectionDrawn = 0,
  kSectionNoStorage = 1,   // the work storage could not be had: nothing was drawn
  kSectionAbandoned = 9,   // the levels overflowed the segment list twice
};

// Everything contourxyz draws from. Arrays are 0-based and owned by the
// caller; none is changed except levels, which an overflow replaces.
struct ContourSection {
  // What is drawn.
  int kind = kPseudoRows;
  int contlines = 0;      // 1: contour lines stay black; 0: redrawn in the colours of their levels
  int legend = 0;         // 1: the colour legend bar, its labels, the unit text and the spacing note
  int markdata = 0;       // 1: datum positions marked by white pixels
  int conductivity = 0;   // 1: values shown as 1/value, legend labels times 1000 with " x 0.001"
  int model = 0;          // 1: a model section (irregular positions snap the points to the electrodes)
  int mode = 0;           // 0 pseudosections; 3 positions used unscaled; non-zero in colour mode 1:
                          // the top frame line in pen 3
  int iptype = 0;         // 0 resistivity; otherwise IP (plain misfit, no Omega sign)
  int abserr = 0;         // 1: the title line says "Abs. error"
  int labeln = 0;         // kind 0: 1 rows labelled by n (and a), 0 by row number
  const char* title = "";     // written under the section
  const char* unittext = "";  // legend unit text (" x 0.001" is appended for conductivity)
  float errvalue = 0;     // misfit of the title line (a fraction for resistivity)
  int iteration = 0;

  // The line of electrodes and the scale.
  const float* xelec = nullptr;  // nelectrodes positions, metres (read for arraytype 0)
  int nelectrodes = 0;
  float xfirst = 0;       // x of the first electrode, metres
  float spacing = 1;      // unit electrode spacing, metres
  int arraytype = 0;      // internal array type; 0 irregular positions from xelec; 5..7 "n,a" rows
  float xspac = 0;        // pixels per unit spacing
  float vexag = 1;        // vertical divisor: when positive and not 1 the vertical scale is xspac / vexag
  int left = 0, top = 0;  // top-left corner of the section frame, pixels
  int clientwidth = 0;

  // The points: ndata of them in nrows rows of rowcount[r] points, ordered by x in a row.
  int ndata = 0;
  const float* datx = nullptr;      // unit spacings from the first electrode
  const float* datdepth = nullptr;  // unit spacings below the surface
  const float* values = nullptr;
  int nrows = 0;
  const int* rowcount = nullptr;
  const int* nfactor = nullptr;     // n of each point (kind 0 row labels); may be null
  const float* afactor = nullptr;   // a of each point ("n,a" row labels); may be null

  // Levels: nlevels ascending (at most kMaxLevels).
  int nlevels = 0;
  float* levels = nullptr;
  int colourmode = kColourMode;

  // Polyline of model sections (kind 2), metres: nline points.
  const float* linex = nullptr;
  const float* linedepth = nullptr;
  int nline = 0;

  plat::Window hwnd = nullptr;  // cleared before a redraw after an overflow
  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;  // tool set, kToolCount each
  const plat::Pen* pens = nullptr;
};

// Draws one contoured section with the font selected in hdc. On an overflow
// of the segment list the levels are replaced by automatic ones (a ratio of
// sqrt 2, sqrt 3 in colour modes 2 and 3; linear from half the smallest to
// twice the largest value when that is 0 or below), the window is cleared
// and the section drawn again. Leaves dispset.linemode, linecolour and
// bordercol2 as set for the drawing; restores filltype and the polygon fill
// mode. *nexty (may be null) receives the first free y below the texts.
// Returns kSectionDrawn, kSectionNoStorage or kSectionAbandoned.
int contourxyz(const ContourSection& s, int* nexty);
// What contourxyz would leave in *nexty, found without drawing (with the
// font selected in s.hdc).
int contourxyzbottom(const ContourSection& s);

// ---- 11. the block model section ---------------------------------------------------------

// Everything plotlegend draws from; arrays 0-based and owned by the caller, unchanged.
struct BlockSection {
  int titleline = 0;      // 1: the iteration title line above the section
  int legend = 0;         // 1: legend bar, labels, unit text and spacing note
  int conductivity = 0;   // 1: values shown as 1/value, legend labels scaled by a power of ten
  int mode = 0;           // 1: the top frame line drawn again in pen 28
  int iptype = 0;         // 0: the misfit is a fraction shown in percent
  int iteration = 0;
  float rms = 0;
  const char* title = "";
  const char* unittext = "";

  const float* xelec = nullptr;  // nelectrodes positions, metres (read for arraytype 0)
  int nelectrodes = 0;
  float xfirst = 0;
  float spacing = 1;
  int arraytype = 0;      // 0 irregular positions from xelec
  float xspac = 0;
  float vexag = 1;
  int left = 0, top = 0;  // the section is drawn half a character height above top
  int clientwidth = 0;

  // Blocks layer by layer: block k has corners (cornerx[2k], cornerz[2k])
  // (top left) and (cornerx[2k+1], cornerz[2k+1]) (bottom right), unit spacings.
  int nlayers = 0;
  const int* blocksperlayer = nullptr;
  int nblocks = 0;
  const float* cornerx = nullptr;
  const float* cornerz = nullptr;
  const float* values = nullptr;  // nblocks

  int nlevels = 0;
  const float* levels = nullptr;
  int colourmode = kColourMode;

  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;
  const plat::Pen* pens = nullptr;
};

// Draws the blocks of a model section with the font selected in hdc.
// *nexty (may be null) receives the first free y below the legend texts.
// Returns kSectionDrawn or kSectionNoStorage (nothing drawn).
int plotlegend(const BlockSection& s, int* nexty);
// What plotlegend would leave in *nexty, found without drawing.
int plotlegendbottom(const BlockSection& s);

// ---- 12. the section set -----------------------------------------------------------------

// Display kinds of plotsections.
enum : int {
  kNormalDisplay = 0,
  kLapseChange = 2,        // time-lapse: percentage change of the model
  kLapseRatio = 3,         // time-lapse: model ratio
  kLapseDesaturation = 4,  // time-lapse: percentage desaturation
  kDifferenceDisplay = 5,  // any other value: the difference display
};

// Everything plotsections draws from. The sections share the line, the
// scale and the levels; arrays are 0-based and owned by the caller.
struct SectionSet {
  int kind = kNormalDisplay;
  int shown[3] = {0, 0, 0};  // 1 = shown: measured (first model), calculated (second), model (change)
  int ndisp = 1;             // sections shown, 1..3
  int top = 0, left = 0;
  int clientwidth = 0;
  int charwidth = 0, charheight = 0;  // of the text font
  float xspac = 0;           // from calxspac
  float vexag = 1;
  float depthextent = 0;     // depth extent of the sections, unit spacings
  const char* title = "";    // display title, centred at the top
  int contlines = 0;
  int mode = 0;              // passed to the model-section drawers
  int markdata = 0;
  int conductivity = 0;
  int pctchange = 0;         // 1: the model section shows the percentage change of the model
  int abserr = 0;
  int iptype = 0;
  const char* ipunit = "";
  float errvalue = 0;        // misfit of the iteration (second data set in time-lapse)
  float errvalue1 = 0;       // misfit of the first data set (time-lapse)
  int iteration = 0;
  int colourmode = kColourMode;
  int nlevels = 0;
  float* levels = nullptr;   // measured, calculated and model sections
  float* levels2 = nullptr;  // change and difference sections

  const float* xelec = nullptr;
  int nelectrodes = 0;
  float xfirst = 0;
  float spacing = 1;
  int arraytype = 0;

  // Pseudosections.
  int ndata = 0;
  const float* datx = nullptr;
  const float* datdepth = nullptr;
  int nrows = 0;
  const int* rowcount = nullptr;
  const float* measured = nullptr;    // first data set model in time-lapse displays
  const float* calculated = nullptr;  // second data set model in time-lapse displays
  const float* diffvalues = nullptr;  // difference display
  const int* nfactor = nullptr;
  const float* afactor = nullptr;
  int pseudokind = kPseudoRows;       // 0 or 1

  // Model: points (block corners for the block display) in nlayers layers.
  const float* modelx = nullptr;
  const float* modeldepth = nullptr;
  const int* blocksperlayer = nullptr;
  int nlayers = 0;
  int nmodel = 0;
  const float* model = nullptr;       // model change values in time-lapse displays
  const float* linex = nullptr;
  const float* linedepth = nullptr;
  int nline = 0;

  plat::Window hwnd = nullptr;
  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;
  const plat::Pen* pens = nullptr;
  plat::Font textfont = nullptr;  // selected at entry
  plat::Font exitfont = nullptr;  // selected at exit
};

// Draws the sections of one display, stacked from top, with the display
// title; returns the first free y below the last section's texts.
int plotsections(const SectionSet& s);
// What plotsections would return, found without drawing or tracing; it
// selects the fonts as plotsections does.
int sectionsetbottom(const SectionSet& s);

// ---- 13. topography: set-up, trend plot, sections with topography ---------------------------

struct ModelTopo;  // forward/topoprep.h

// Fills the topography tables mt (capacity at least ntopo and iss) from the
// topography list of the line: ntopo points xtopo, ztopo (file unit; x
// horizontal for tflag 1, along the ground for tflag 2), electrode 1 of the
// data set on point xtelec1 (1-based), firstelec the number of the data set's
// first electrode (1 when it begins at electrode 1), iss electrodes unitspac
// apart. wdres (ntopo entries, may be null) gives the water resistivity at
// each point. mt.sdist receives the coordinate the electrodes are placed
// along: the distances as read for tflag 2, the length along the polyline
// for floating electrodes (wkflag 3) otherwise, else x as read. mt.x and mt.z
// (and their copies) receive the points with horizontal x, last point first;
// mt.elecxwork the electrodes' horizontal x and mt.welecres their water
// resistivities, first electrode first; mt.elecx and mt.elecz (and their
// copies) the electrodes' x and elevation, last electrode first. Electrodes
// beyond either end of the list continue the end segment in x and keep the end
// point's elevation and water resistivity. The distances must increase
// strictly. Returns ntopo; -1 with nothing changed when the list has fewer than
// 2 points, xtelec1 lies outside it, iss is negative or mt is too small.
int setopo(int wkflag, const float* wdres, float unitspac, int xtelec1, int firstelec, int iss, int ntopo, int tflag,
           const float* xtopo, const float* ztopo, ModelTopo& mt);
// The coordinate setopo places electrodes along, for the n points of a
// topography list: d = xtopo for tflag 2 (distances as read), the length
// along the polyline for floating electrodes (wkflag 3) otherwise, else
// xtopo. d gets n entries.
void topoplacement(int tflag, int wkflag, int n, const float* xtopo, const float* ztopo, float* d);
// Horizontal x, elevation and water resistivity of the point at p on the
// placement coordinate d (n >= 2 entries, strictly increasing) of the list x,
// z, w, as setopo places an electrode there: interpolated inside the list;
// beyond either end x continues the end segment while the elevation and the
// water resistivity are the end point's. w may be null (resistivity 0).
void topoplace(float p, int n, const float* d, const float* x, const float* z, const float* w, float* px, float* pz,
               float* pw);

// The topography before (n1 points x1, z1) and after the removal of its trend
// (n2 points x2, z2), one profile above the other, at the scale of the second
// list's x range and the larger elevation range with the largest vertical
// exaggeration of 5, 2, 1, 0.5 and 0.25 that keeps a profile within a third
// of the client height (0.25 when none does); titled, with the unit spacing,
// the exaggeration and the trend removed (toptrend: 0 average, 1 least-squares
// line, other values end-to-end line). Draws into hdc with its selected pen
// and font; the caller clears the window first. Returns 0, or 1 when its work
// storage cannot be had (nothing is drawn).
int plottrend(const char* title, int n1, const float* x1, const float* z1, int n2, const float* x2, const float* z2,
              float unitspac, int trendtype, plat::Window w, plat::Dc hdc);

// Tick interval of an elevation axis over a and b: 2000, 1000, 500, 200, ...,
// 0.05 for ranges of at least 10000, 5000, 2000, 1000, ..., 0.2; 0.02 below.
float tickstep(float a, float b);

// Ticks of an elevation axis from etop down to ebottom: the interval is
// tickstep; the lowest tick (to *lowest) and the highest are the multiples of
// it just beyond the range (beyond the top by a whole interval when etop is a
// positive multiple). Returns the number of ticks.
int elevticks(float etop, float ebottom, float* lowest);

// An elevation axis on both sides of a section with topography.
struct ElevAxis {
  float etop = 0, ebottom = 0;  // elevations of the highest and the lowest point
  int bottom = 0;               // pixel y of ebottom
  float sz = 1;                 // pixels per unit of elevation
  int xleft = 0, xright = 0;    // x of the left and the right axis line
  int left = 0;                 // left edge of the section
  int charwidth = 0;            // of the text font
};
// Draws the ticks of elevticks at y = bottom - iround((value - ebottom) x sz):
// 3 pixels outwards on both axes, 4 where labelled, a 2-pixel minor tick
// half-way between; labels (1 decimal below 100 in magnitude, else 0)
// right-aligned 8 pixels left of the left axis, centred on their tick, each a
// character height above the last one written; the axis lines from the
// lowest to the highest tick; "Elevation" two character heights above the
// lowest tick at left - 9 character widths (at least 1). Uses the selected
// pen and font.
void elevaxis(const ElevAxis& a, plat::Dc hdc);

// Triangles between neighbouring rows of section points. Row r (0-based,
// nrows rows) holds rowcount[r] points from the 1-based index rowstart[r];
// fx (0-based) gives the x of each point by which nearness is judged. For
// each pair of rows, the row with more points (the upper on a tie) is the
// long row: each of its segments is joined to the point of the other row
// nearest its mid-point (searched forward, the earlier of two equally near
// points kept), and the points of the other row passed between two matches,
// before the first and after the last hang from the long row's shared, first
// and last point. tri receives the three 0-based point indices and returns
// false to stop; the result is false when it stopped.
bool rowtriangles(const float* fx, const int* rowstart, const int* rowcount, int nrows,
                  const std::function<bool(int, int, int)>& tri);

// The outline of a section with topography around its points in rows
// (pixel x and y, npoints entries, 0-based; rowstart as for outlinesec): a
// band of lines from the ground up to 4 pixels above it, from 1 pixel above
// the bottom to 4 below, and from 1 pixel inside either end to 4 outside, the
// ground and bottom reaching 5 pixels beyond their ends. Mode 1 in pen 24
// (before the fill), any other mode in pen 25 (erasing). Draws with drawline.
void outlinet(const int* x, const int* y, const int* rowstart, int nrows, int npoints, int mode, int colourmode,
              plat::Dc hdc, const plat::Pen* pens);

// A model section whose points are already in true x and elevation, with the
// ground surface through the electrodes, an optional water body, electrode
// labels, an elevation axis on both sides, legend, titles and information
// lines. Lengths are in the file unit; the section is worked in depth.
struct TopoSection {
  // Texts.
  const char* maintitle = "";     // at most 70 characters shown
  const char* sectiontitle = "";  // "Model resistivity", "Model conductivity", "Model IP"
  const char* legendtitle = "";   // unit text; " x 0.001" is appended for conductivity
  int abserr = 0;                 // 0 "RMS error", else "Abs. error"
  float errvalue = 0;             // the error of the title line
  int iteration = 0;
  int iptype = 0;                 // 0 resistivity or conductivity
  int conductivity = 0;           // 1: values shown as 1/value, legend in thousandths
  int nsections = 1;              // above 1: no section title line, no height warning, error line lower
  int info = 0;                   // 1: scale, exaggeration and electrode lines
  int legend = 1;                 // 1: the legend of the classes
  int contlines = 0;              // 1: contour lines stay drawn
  int markpoints = 0;             // 1: model points marked by white pixels
  // Water layer.
  int wkflag = 0;                 // water-layer type, 0 none
  int wsurface = 0;               // 1: the water lies between a known water surface and the ground
  float rwater = 0;               // water resistivity, ohm.m
  float wlevel = 0;               // water-surface elevation in unit spacings
  // Electrodes (nelec entries each, 0-based, first electrode first).
  int nelec = 0;
  const float* xelec = nullptr;   // true x
  float* zelec = nullptr;         // elevation: negated on entry and LEFT NEGATED
  const float* xlabel = nullptr;  // x written at each electrode when scalefit is 0
  int scalefit = 1;               // 0: horizontal scale fitted to the electrodes' true span
  float xfirst = 0;               // x of the first electrode
  float unitspac = 1;             // unit electrode spacing
  // Model points: nlayers rows of rowcount[r] points one after the other (npoints, 0-based).
  int npoints = 0;
  const float* xpt = nullptr;     // true x
  float* zpt = nullptr;           // elevation: negated on entry, restored before return
  const float* flatpos = nullptr;    // position number in the flat model (electrode intervals)
  const float* flatdepth = nullptr;  // depth in the flat model
  const float* values = nullptr;     // model value (resistivity, or IP)
  int nlayers = 0;
  const int* rowcount = nullptr;
  // Classes.
  int nlevels = 0;
  float* levels = nullptr;        // ascending; replaced after an overflow of the cell list
  int colourmode = 1;
  // Layout.
  int left = 0, top = 0;          // margins, pixels
  float vexag = 0;                // inverted vertical factor: above 0 and not 1, vertical scale = horizontal / vexag
  float* xscale = nullptr;        // in/out: pixels per unit spacing (refitted when scalefit is 0)
  int charheight = 0, charwidth = 0;
  int clientwidth = 0, clientheight = 0;
  int* nexty = nullptr;           // out: y below the information lines
  int* drawcount = nullptr;       // in/out: incremented by 1 after drawing
  plat::Window w = nullptr;
  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;  // tool set (kToolCount)
  const plat::Pen* pens = nullptr;
  plat::Font textfont = nullptr;  // selected back after the Omega sign
};
// Draws the section by the fill method of dispset.filltype. When the cell
// list of the flood-fill methods overflows, the levels are replaced by
// automatic ones, the window cleared and the section drawn again once; a
// second overflow leaves the window cleared. The width and height warnings
// are message boxes. Returns 0 drawn, 9 given up after a second overflow, 1
// no work storage (nothing drawn, nothing changed).
int contourxyzt(TopoSection& s);

// ---- 14. the display cells of a block model ----------------------------------------------

// Every layer of the model g is cut into one cell per electrode interval
// (columns 0 .. iss - 2, x in electrode intervals from the first electrode,
// z the depths of zd). Blocks and cells run layer by layer from the top,
// block by block and column by column from the left. A general-array model
// (earray 11) takes its boundaries from g.xblockf, any other from g.xblock.
//
// Checks the geometry as a results file left it: in every layer the block
// boundaries (rounded, for the general array) lie within 1 .. iss and never
// fall. Result 0 with the table sizes, 64-bit: ncells = nlayers x (iss - 1)
// cells, nrects blocks (sum of nblay); 1 when the geometry is refused.
int checkblockgeometry(const ModelGeometry& g, int iss, int earray, int64_t* ncells, int64_t* nrects);

// Fills the corner tables of the cells (xcell, zcell: 4 x ncells, corners
// top-left, bottom-left, bottom-right, top-right) and the rectangles of the
// blocks (xbrect: left, right; zbrect: top, bottom; 2 x nrects). A geometry
// that checkblockgeometry refuses writes nothing and returns 1; else 0.
int setblockxz(float* xcell, float* zcell, float* xbrect, float* zbrect, const ModelGeometry& g, int iss,
               int earray);

// Writes the value of each block (blockval, one per block in block order)
// into every cell of the block (cellval, ncells entries). A refused
// geometry writes nothing and returns 1; else 0.
int resblocks(int earray, float* cellval, const float* blockval, const ModelGeometry& g, int iss);

// ---- 15. iteration extraction ------------------------------------------------------------

// The column stores of a display window: one column per stored iteration,
// element (i, k) (1-based) at cmidx(i, k, ld); time series t (from 0) keeps
// its iteration k in column t x iterstride + k.
struct IterStores {
  const float* model = nullptr;       // model values, nblocks rows used
  const float* calculated = nullptr;  // calculated data, ndata rows used
  int ld = 0;
  int nblocks = 0;
  int ndata = 0;
  int niter = 0;                      // iterations of the first time series
  const float* measured = nullptr;    // ndata values per time series, the first first
  const float* itermisfit = nullptr;  // one per column: element t x iterstride + k - 1
};

// What readiter writes. Arrays hold one block per time series, the first
// first (nblocks model values, ndata data values); the change arrays are
// written for the later time series only.
struct IterOutputs {
  float* desaturation = nullptr;  // percentage desaturation (Archie), not written in difference mode
  float* ratio = nullptr;         // 100 x ratio to the first series, or the difference
  float* change = nullptr;        // percentage change, or the difference
  float* model = nullptr;
  float* calculated = nullptr;
  float* misfit = nullptr;        // data misfits, percent (differences in difference mode)
  float* itermisfit = nullptr;    // out: misfit of the chosen iteration and series
  float* refmisfit = nullptr;     // out: misfit of the first series' reference iteration
  int* cancelled = nullptr;       // out (may be null): 1 when the user cancelled the iteration dialog, else 0
};

// Picks the iteration to show (iteration 0: asks in ChooseIterBox, or
// ChooseIterTimeBox for nseries > 1, and records lastiter, lastseries),
// brings it into range and copies that iteration's model, calculated data
// and misfits (resvalues selects the resistance misfit of one series). For
// several series each series is held to the iterations it holds (the first
// to st.niter, the later ones to nit2; a later series asked for when nit2
// is 0 gives the first), the series shown is shown at the iteration named
// with it, and the later series are compared with the first at its last
// iteration when reflast is set, else at the iteration shown. Difference
// mode (IP) gives differences instead of ratios and logarithmic misfits.
// Returns the iteration shown; the series shown goes to chosenseries (from
// 0). A cancelled dialog still gives the iteration it offered, and
// out.cancelled says so, for the caller to end its command.
int readiter(int nit2, int reflast, float archieexp, int iterstride, int currentseries, int nseries,
             int* chosenseries, int diffmode, int iteration, const IterStores& st, IterOutputs& out,
             plat::Window window);

// ---- 16. sections of quadrilateral blocks, cylinder and Cole-Cole sections -------------------
// Models whose blocks are not a grid under a line of surface electrodes (the
// cross-borehole and cylinder models) are drawn block by block from their
// corners. Corners and electrodes are in unit electrode spacings unless a
// field says otherwise; arrays are 0-based and owned by the caller.

// What secscale measured besides the scale.
struct SecScale {
  int top = 0;           // top margin: 4.5 character heights
  int left = 0;          // left x of the section, centred in the window
  int width = 0;         // section width, pixels
  int charwidth = 0, charheight = 0;      // of the font selected in hdc
  int clientwidth = 0, clientheight = 0;  // absolute client size
};
// Pixels per unit for a section over xmin..xmax and zmin..zmax: half the
// client width less both margins and a character width, or less when the
// depth range would not fit the client height less 15 character heights
// (plus 16 pixels). A range of 0 counts as 1.
float secscale(float zmin, float zmax, float xmin, float xmax, int leftmargin, int rightmargin, SecScale& out,
               plat::Window hwnd, plat::Dc hdc);

// Points of one kind (electrodes): n of them at (x[i], z[i]).
struct PointSet {
  int n = 0;
  const float* x = nullptr;
  const float* z = nullptr;
};

// Centring types of the colour bar (QuadSection::centring).
enum : int { kBarCentred = 1, kBarTwoRows = 2 };

// A section of quadrilateral blocks.
struct QuadSection {
  int outline = 0;       // non-zero: block outlines only, no colour bar and no iteration line
  int abserr = 0;        // 1: the iteration line says "Abs. error"
  int centring = 0;      // 1 section and colour bar centred; 2 bar from the section's left edge in two
                         // rows; other values bar from x = 24
  PointSet electrodes[3];  // surface electrodes (at least one), then two more sets (may be empty)
  int corners = 4;       // per block: 2 a rectangle by two opposite corners (top left, bottom right);
                         // 3 or 4 a polygon (4: top left, bottom left, bottom right, top right)
  const char* title = "";    // centred at the top of the window
  int topline = 0;       // 1: the top edge drawn again with pen 28
  int plainerror = 0;    // 1: the error without " %", and the caller's unit text always
  int iteration = 0;
  float rms = 0;
  const char* caption = "";   // under the section
  const char* unittext = "";  // unit text of the colour bar
  int colourbar = 1;     // 1: the colour bar, its labels, unit text and spacing note
  int conductivity = 0;  // 1: coloured by 1/value, bar labels of the levels times 1000
  int nlevels = 0;       // at most kMaxLevels
  const float* levels = nullptr;
  const float* values = nullptr;  // nblocks
  float xfirst = 0;      // x of the first electrode, metres
  float spacing = 1;     // unit electrode spacing, metres
  int nlayers = 0;
  const int* blocksperlayer = nullptr;  // nlayers
  int nblocks = 0;
  const float* cornerx = nullptr;  // corners per block, nblocks x corners, z downward
  const float* cornerz = nullptr;
  int left = 0, top = 0;  // the section is drawn half a character height above top
  float scale = 1;       // pixels per unit across; downward scale / vexag when vexag > 0 and not 1
  float vexag = 1;
  plat::Window hwnd = nullptr;
  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;  // tool set (kToolCount)
  const plat::Pen* pens = nullptr;
};
// Draws the section with the title, blocks (class brushes; in colour mode 2
// outlined by pen 24 and without electrodes), electrode circles, frame,
// colour bar, distance axis along the top, iteration line and the depth axis
// on both sides. *nexty (may be null) receives the first free y below the
// texts. Nothing is drawn without surface electrodes or blocks. Returns
// kSectionDrawn, or kSectionNoStorage (nothing drawn).
int plotbhsec(const QuadSection& s, int* nexty);

// A cross-borehole section: the quadrilateral section (electrodes[0] the
// surface electrodes; the other sets are not drawn) with fixed regions,
// borehole electrodes and surface topography.
struct BoreholeSection {
  QuadSection section;
  int nregions = 0;
  const int* regioncorners = nullptr;  // nregions: corners of each region
  const float* regionx = nullptr;      // region corners one region after the other, metres
  const float* regionz = nullptr;
  int topography = 0;                  // 1: the ground through the surface electrodes is the top edge
  float zref = 0;                      // z of depth 0 for the depth labels
  const float* labelx = nullptr;       // per surface electrode: the x its label shows
  int nboreholes = 0;
  const int* headelectrode = nullptr;  // per borehole: 1-based number of the surface electrode at its top
  const int* perborehole = nullptr;    // per borehole: its electrodes
  const float* boreholex = nullptr;    // borehole electrodes one borehole after the other
  const float* boreholextopo = nullptr;  // the same x corrected for topography
  const float* boreholez = nullptr;    // downward, in the frame of the head electrode
};
// As plotbhsec; surface electrodes stand at their z upward, the depth axis
// reads "Elevation" with topography, and while abserror is set the
// iteration line reads "Abs. error". Writes its stages to the trace log.
int plotsectionsbor4(const BoreholeSection& s, int* nexty);

// A cylinder section: rings of annular-sector blocks (the outer ring first,
// 2 ne blocks a ring) around the axis at (0, 0), z upward.
struct CylSection {
  const char* maintitle = "";
  int fillstyle = 1;       // 1: each block filled; other values contoured by triangles between block centres
  const char* caption = "";  // under the colour bar
  int abserr = 0;
  int iteration = 0;       // above 0: the section label and the iteration line
  float error = 0;
  const char* label = "";  // section label above the section
  int nelectrodes = 0;     // ne
  int nrings = 0;          // nr
  const float* markx = nullptr;  // electrode marks: ne pairs of points (x0, x1), (z0, z1)
  const float* markz = nullptr;
  int nblocks = 0;
  const float* cornerx = nullptr;  // 8 slots per block
  const float* cornerz = nullptr;
  const int* ncorners = nullptr;   // corners used of each block's 8
  const float* values = nullptr;   // nblocks
  int nlevels = 0;                 // at most kMaxLevels
  const float* levels = nullptr;
  int clientwidth = 0;
  int height = 0;          // height available below top
  int charwidth = 0, charheight = 0;
  int penflag = 0;         // 1: fill style 1 outlines each block in its class pen
  int top = 0;
  plat::Window hwnd = nullptr;
  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;
  const plat::Pen* pens = nullptr;
};
// Where plotcyl put things, for the caller to answer clicks (may be null each).
struct CylPixels {
  float* interval = nullptr;  // pixels per electrode interval along the circumference
  int* cornerx = nullptr;     // 8 slots per block
  int* cornery = nullptr;
  int* boxx = nullptr;        // 4 corners per colour box (top left, top right, bottom right, bottom left)
  int* boxy = nullptr;
};
// Draws the section (dispset.filltype is 2 while contoured and restored
// afterwards), the electrode marks, the iteration line and a colour bar of
// one box per level. Returns the y below the drawing: top + section height
// + 2 character heights; top when nothing could be drawn (no height range,
// too few blocks for the rings, no work storage).
int plotcyl(const CylSection& s, const CylPixels& out);

// Three Cole-Cole sections of a line one below the other under one title.
struct SipSections {
  const char* maintitle = "";
  const char* titles[3] = {"", "", ""};
  const char* units[3] = {"", "", ""};
  float* levels[3] = {nullptr, nullptr, nullptr};  // replaced after an overflow, as contourxyz does
  const float* values[3] = {nullptr, nullptr, nullptr};
  int top = 0;
  int halfgap = 0;         // sections stand 2 x halfgap below the texts of the one above
  ContourSection line;     // everything else the three sections share (kind, texts and values are set here)
  plat::Font startfont = nullptr;  // selected first
  plat::Font endfont = nullptr;    // selected at the end
};
// Draws the three sections with contourxyz: the first two without, the
// third with the iteration line; the third as IP. *nexty (may be null)
// receives the first free y below the third. Returns the first result of
// contourxyz that is not kSectionDrawn (the sections below are not drawn).
int plotsip(const SipSections& s, int* nexty);

// ---- 17. the contoured cross-borehole section ----------------------------------------------

// A model of quadrilateral blocks in nrows layers of ncols columns, contoured
// through the block centres, with the surface electrodes (ticks and
// distance labels along the top), the borehole electrodes, a depth (or
// elevation) scale on both sides, the title line and the colour scale.
// Positions are in unit electrode spacings, z positive downwards. Arrays are
// 0-based and owned by the caller; none is changed except levels, which an
// overflow replaces.
struct ContourBoreholeSection {
  const char* title = "";      // centred at the top of the window
  const char* caption = "";    // under the colour scale
  int contlines = 0;           // 1: contour lines stay in the picture
  int layout = 1;              // 1 the only section (centred); 2 one of two (at left)
  int iteration = 0;
  float misfit = 0;            // shown as it is
  int percent = 0;             // 0: " %" follows the misfit
  int conductivity = 0;        // 1: values shown as 1/value, levels are conductivities

  // Surface electrodes, nsurface entries each.
  int nsurface = 0;
  const float* sx = nullptr;     // x
  const float* sz = nullptr;     // z (with topography: the height term of the ground line)
  const float* sdist = nullptr;  // distance written at the labelled electrodes (plotmodsec)
  // Boreholes: borehole b has nbelec[b] electrodes and stands at the surface
  // electrode heads[b] (1-based); the electrodes of all boreholes follow one
  // another in bx, bxtopo and bz. plotmodsec2 draws two boreholes: nbelec[0]
  // electrodes in bx, bz and nbelec[1] in bx2, bz2.
  int nboreholes = 0;
  const int* heads = nullptr;
  const int* nbelec = nullptr;
  const float* bx = nullptr;       // x for a flat surface
  const float* bxtopo = nullptr;   // x with topography
  const float* bz = nullptr;
  const float* bx2 = nullptr;
  const float* bz2 = nullptr;
  int topography = 0;              // above 0: ground line, elevation scale, "Elevation"
  float refelev = 0;               // elevation labels are (refelev - z) x spacing

  // Scale and placing.
  float hscale = 1, vscale = 1;    // pixels per unit spacing
  float xmax = 0, xmin = 0, zmax = 0, zmin = 0;  // extent; the largest values are widened to the points
  int top = 0;                     // K: pixel row of the section top
  int left = 0;                    // X0 in layout 2

  // The grid: centre (r, c) at r x ncols + c.
  int nrows = 0, ncols = 0;
  const float* cx = nullptr;
  const float* cz = nullptr;
  const float* values = nullptr;
  int nlevels = 0;
  float* levels = nullptr;         // ascending, at most kMaxLevels
  int colourmode = kColourMode;
  float xfirst = 0;                // x of the first electrode, metres
  float spacing = 1;               // unit electrode spacing, metres

  plat::Window hwnd = nullptr;     // client width; cleared before a redraw after an overflow
  plat::Dc hdc = nullptr;          // the text font selected
  const plat::Brush* brushes = nullptr;  // tool set, kToolCount each
  const plat::Pen* pens = nullptr;
};

// Draws the section in the display window by dispset.filltype. Sets
// dispset.linemode (and bordercol2 in the black-and-white modes); restores
// filltype and the polygon fill mode. On an overflow of the segment list the
// levels are replaced by automatic ones, the window is cleared and the
// section drawn again once. Returns kSectionDrawn, kSectionNoStorage (nothing
// drawn) or kSectionAbandoned (a second overflow).
int plotmodsec(const ContourBoreholeSection& s);
// The same for the cylinder window: two boreholes, a flat surface, distance
// labels from the surface electrode x, always "RMS error", and a segment
// capacity of 10,000.
int plotmodsec2(const ContourBoreholeSection& s);

// ---- 18. the model section with topography ---------------------------------------------------

// Rotates the n points (x, z) about the origin by angle radians (x' = x cos
// - z sin, z' = x sin + z cos) when angle is not exactly 0, then adds shiftx
// to every x and shiftz to every z.
void rotxy(float shiftx, float shiftz, float angle, float* x, float* z, int n);

// The maps plotst carries the flat model with; a null member stands for the
// forward modelling's invsc or interplin (forward/scmap.h, forward/fwdmesh.h).
struct TopoMaps {
  float (*invsc)(float u, float v, const float* x, const float* wx, const float* wy, const float* ang, float ax,
                 float ay, int n, float& zout) = nullptr;
  float (*interplin)(int m, const float* t, int j, float x, const float* values) = nullptr;
};

// A model section with topography drawn as cells (blocksxyzt): cells whose
// corners are already in true x and elevation, in the colours of their
// classes, with titles, legend, ground, information lines and elevation axis.
struct BlockTopoSection {
  const char* maintitle = "";     // at most 70 characters shown
  const char* sectiontitle = "";  // " with topography" is appended
  const char* legendtitle = "";   // a conductivity section's gets " x0.01" and the like
  int abserr = 0;                 // 0 "RMS error", else "Abs. error"
  float errvalue = 0;
  int iteration = 0;
  int iptype = 0;                 // 0 resistivity: " %" after the error
  int conductivity = 0;           // 1: the levels are conductivities; the cells are classed by 1/value
  int nsections = 1;
  int info = 0;                   // 1: scale, exaggeration and electrode lines
  int legend = 1;
  int wkflag = 0, wsurface = 0;   // water layer, as for TopoSection
  float wlevel = 0;
  // Electrodes (nelec, first electrode first).
  int nelec = 0;
  const float* xelec = nullptr;   // true x
  float* zelec = nullptr;         // elevation: negated on entry, restored before return
  const float* xlabel = nullptr;  // x written at each electrode when scalefit is 0
  int scalefit = 1;
  float xfirst = 0, unitspac = 1;
  // Cells, four corners each in the order of setblockxz.
  int nlayers = 0;
  int ncells = 0;
  const float* values = nullptr;  // ncells: resistivity (or IP) of each cell
  const float* cornx = nullptr;   // 4 x ncells true x
  float* cornz = nullptr;         // 4 x ncells elevation: negated on entry, restored before return
  int nlevels = 0;
  float* levels = nullptr;        // ascending; read only
  int colourmode = kColourMode;
  int left = 0, top = 0;          // margins; the section is drawn half a character height lower
  float* xscale = nullptr;        // in/out: pixels per unit spacing
  float vexag = 0;                // inverted vertical factor: above 0 and not 1, vertical scale = horizontal / vexag
  int clientwidth = 0, clientheight = 0;
  int* nexty = nullptr;           // out: y below the information lines (the legend title line without them)
  plat::Window w = nullptr;
  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;
  const plat::Pen* pens = nullptr;
  plat::Font textfont = nullptr;
};
// Returns 0 drawn, 1 nothing drawn (no work storage or nothing to draw).
int blocksxyzt(BlockTopoSection& b);

// Everything plotst reads and writes. Arrays are 0-based.
struct TopoModel {
  // What is drawn.
  const char* maintitle = "";
  int abserr = 0;
  float errvalue = 0;
  int iteration = 0;
  int contlines = 0;
  int iptype = 0;                 // 0 resistivity; 2 metal factor; 3 percent frequency effect; else chargeability
  const char* ipunit = "";        // appended to an IP section's legend title
  int conductivity = 0;
  int info = 0;
  int markpoints = 0;
  int earray = 0;                 // 11: the electrode working tables are reversed (unless tcal is 3)
  // Water layer.
  int wkflag = 0, wsurface = 0;
  float rwater = 0, wlevel = 0;
  // Electrodes, iss of them, first electrode first.
  int iss = 0;
  const float* xelec = nullptr;   // true x
  const float* zelec = nullptr;   // elevation
  float* xwork = nullptr;         // iss + 1: copied, extrapolated, rotated on every call
  float* zwork = nullptr;         // iss + 1: afterwards the elevations (contoured) or their negatives (blocks)
  const float* topox = nullptr;   // iss: topography x at the electrodes (labels the electrodes)
  const float* topoz = nullptr;   // iss: topography elevation at the electrodes (traced only)
  float xfirst = 0;
  float unitspac = 1;             // R: depths in unit spacings times R are taken from elevations
  int scalefit = 1;
  // The topographic modelling of the inversion.
  int tcal = 0;                   // 1 Schwarz-Christoffel, 2 uniform and 4 damped distorted grid, 5 both
  const float* prevertex = nullptr;  // map of the topography (ScMap): nvert entries each
  const float* vertx = nullptr;
  const float* verty = nullptr;
  const float* ang = nullptr;
  float ax = 0, ay = 0;
  int nvert = 0;
  const float* flatelec = nullptr;   // iss: half-plane x of every electrode
  float depthdiv = 1;                // depths are divided by it in the half-plane
  const float* distortion = nullptr; // iss rows of nlayers + 1 offsets (electrode by electrode), then the nlayers + 1 depths
  float shiftx = 0, shiftz = 0, angle = 0;  // rotxy of the transformed model
  const TopoMaps* maps = nullptr;
  // The flat model: layer points (nlayers runs of rowcount[l] points, npoints
  // in all) and cells (nlayers x (iss - 1), corners as setblockxz makes them).
  int nlayers = 0;
  const int* rowcount = nullptr;
  int npoints = 0;
  const float* pos = nullptr;        // position number: electrode intervals from the first electrode
  const float* depth = nullptr;      // unit spacings
  const float* ptvalues = nullptr;
  float* ptx = nullptr;              // out: true x and elevation of every layer point
  float* ptz = nullptr;
  const float* xcell = nullptr;      // 4 per cell
  const float* zcell = nullptr;
  const float* cellval = nullptr;
  float* cornx = nullptr;            // out: true x and elevation of every cell corner
  float* cornz = nullptr;
  int* transformed = nullptr;        // in/out: 1 while ptx .. cornz hold this model
  // Classes and layout.
  int nlevels = 0;
  float* levels = nullptr;
  int colourmode = kColourMode;
  int top = 0;                       // raised to at least 5 character heights
  float* xscale = nullptr;           // in/out
  float vexag = 0;                   // inverted vertical factor
  int charwidth = 0, charheight = 0;
  int clientwidth = 0, clientheight = 0;
  int* nexty = nullptr;              // out
  plat::Window hwnd = nullptr;
  plat::Dc hdc = nullptr;
  const plat::Brush* brushes = nullptr;
  const plat::Pen* pens = nullptr;
  plat::Font exitfont = nullptr;     // selected back at the end
  plat::Font textfont = nullptr;     // selected for drawing
};

// Carries the flat model into true x and elevation once while *transformed
// is 0 (by Schwarz-Christoffel for tcal 1, by the electrodes and the
// distortion table for 2, 4 and 5, by the electrodes otherwise), turns it by
// rotxy, and draws it contoured (dispset.modeldisplay 0, contourxyzt) or as
// cells (blocksxyzt). Returns *transformed; without work storage nothing is
// drawn or changed.
int plotst(TopoModel& m);
