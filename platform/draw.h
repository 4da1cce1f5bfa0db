// Device contexts and drawing: pens, brushes, fonts, palettes, primitives, text and off-screen surfaces.
//
// Sections: 1 device contexts, 2 drawing objects, 3 selection and state,
// 4 primitives, 5 text, 6 palettes, 7 off-screen surfaces.
//
// Drawing goes into the pixel surface of a window (or an off-screen surface)
// at once. Coordinates are client pixels, x to the right and y downward.
// Colours are 0x00BBGGRR; palette-index colours (paletteindex(i)) resolve
// through the palette selected in the device context when the drawing is done.
// A pixel read returns exactly the RGB that was drawn.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat {

// ---- 1. device contexts -------------------------------------------------------------
// Every window has its own device context, the same one each time; objects
// selected into it stay selected between uses. releasedc does nothing but is
// kept so that code reads as a pair.
Dc getdc(Window w);
bool releasedc(Window w, Dc dc);
Window windowfromdc(Dc dc);  // nullptr for an off-screen surface

// What the device behind a device context can show. Every surface holds 24-bit
// colour, so both backends report 2^24 colours, no hardware palette (0
// entries) and 24 bits per pixel; 0 for a device context that is not alive.
enum class DeviceCap { colours, palettesize, bitsperpixel };
int getdevicecaps(Dc dc, DeviceCap what);

// ---- 2. drawing objects ----------------------------------------------------------------
enum class PenStyle { solid, dash, null, insideframe };
// width 0 or 1 draws one pixel wide; wider pens stamp a square of that size.
Pen createpen(PenStyle style, int width, Colour colour);
Brush createsolidbrush(Colour colour);
// An 8x8 monochrome pattern: the low byte of rows[y] holds the pixels of row y,
// leftmost pixel in the highest bit. A 1 bit paints the background colour of
// the device context, a 0 bit its text colour; the pattern is aligned to the
// origin of the window (pixel (x, y) takes row y mod 8, bit 0x80 >> (x mod 8)).
Brush createpatternbrush(const uint16_t rows[8]);

struct FontSpec {
  int height = 0;        // > 0: cell height in pixels; < 0: character height; 0: 16
  int width = 0;         // ignored: the face decides the widths
  int weight = 400;      // 600 and above: bold face
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  const char* face = nullptr;  // "Arial", "Courier New", "Times New Roman", "Symbol", ... (nullptr: "Arial")
};
// Faces map to free fonts: Arial to Liberation Sans, Courier New to
// Liberation Mono, Times New Roman to Liberation Serif, the system fonts to
// DejaVu Sans Mono; Symbol draws the Greek letter of its character code
// ('W' is capital Omega) from DejaVu Sans. Rendering is monochrome.
Font createfont(const FontSpec& spec);
Font createfont(const char* face, int height, int weight = 400);

enum class StockPen { black, white, null };
enum class StockBrush { white, black, lightgray, gray, null };
enum class StockFont { system, systemfixed };
Pen stockpen(StockPen which);
Brush stockbrush(StockBrush which);
Font stockfont(StockFont which);
// The default palette selected into every new device context (16 colours).
Palette defaultpalette();

// Deletes an object. An object still selected somewhere stays usable there
// until it is deselected; stock objects are never deleted.
bool deleteobject(Pen p);
bool deleteobject(Brush b);
bool deleteobject(Font f);
bool deleteobject(Palette p);

// ---- 3. selection and state ----------------------------------------------------------------
// Selecting returns the previously selected object (nullptr on failure).
Pen selectobject(Dc dc, Pen p);
Brush selectobject(Dc dc, Brush b);
Font selectobject(Dc dc, Font f);
Palette selectpalette(Dc dc, Palette p);
// Realising maps the palette to the display; returns the number of entries.
int realizepalette(Dc dc);

enum : int { kTransparent = 1, kOpaque = 2 };   // background modes
enum : int { kAlternate = 1, kWinding = 2 };    // polygon fill modes
enum class FloodType { border, surface };

Colour settextcolor(Dc dc, Colour c);  // return the previous value
Colour setbkcolor(Dc dc, Colour c);
int setbkmode(Dc dc, int mode);
int setpolyfillmode(Dc dc, int mode);
Colour gettextcolor(Dc dc);
Colour getbkcolor(Dc dc);
int getbkmode(Dc dc);
// The RGB a colour (possibly a palette index) gives in this device context.
Colour resolvecolour(Dc dc, Colour c);

// ---- 4. primitives -----------------------------------------------------------------------------
// Moves the current position; the old one goes to *old when given.
bool moveto(Dc dc, int x, int y, Point* old = nullptr);
// Draws with the pen from the current position to (x, y), the end pixel
// excluded, and makes (x, y) the current position.
bool lineto(Dc dc, int x, int y);
// Joined lines through the points (each end pixel excluded, so the last point
// is not drawn); the current position is unchanged.
bool polyline(Dc dc, const Point* pts, int n);
// Pen outline and brush interior of [left, right) x [top, bottom).
bool rectangle(Dc dc, int left, int top, int right, int bottom);
// Fills [left, right) x [top, bottom) with the brush; no outline.
bool fillrect(Dc dc, const Rect& r, Brush b);
// Closed polygon: interior by the fill mode (pixel centres inside), outline with the pen.
bool polygon(Dc dc, const Point* pts, int n);
// Ellipse inscribed in [left, right) x [top, bottom): pixels whose centres lie
// inside; those with a side neighbour outside form the pen outline.
bool ellipse(Dc dc, int left, int top, int right, int bottom);
// Returns the colour set, or kInvalidColour outside the surface.
Colour setpixel(Dc dc, int x, int y, Colour c);
Colour getpixel(Dc dc, int x, int y);
// Fills with the brush, 4-connected from (x, y): surface fills the area of
// colour c, border fills everything up to colour c. False when the start
// point is outside or does not qualify.
bool floodfill(Dc dc, int x, int y, Colour c, FloodType type);

// ---- 5. text -------------------------------------------------------------------------------------
// Draws n characters (n < 0: up to the zero) with the top left of the first
// cell at (x, y), in the text colour; in opaque mode the cells are first
// filled with the background colour.
bool textout(Dc dc, int x, int y, const char* text, int n = -1);
// Width and height of the text in the selected font.
Size gettextextent(Dc dc, const char* text, int n = -1);
struct TextMetrics {
  int height = 0;            // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalleading = 0;
  int externalleading = 0;
  int avecharwidth = 0;
  int maxcharwidth = 0;
  int weight = 0;
};
bool gettextmetrics(Dc dc, TextMetrics* tm);

// ---- 6. palettes -----------------------------------------------------------------------------------
// A logical palette of n entries (0x00BBGGRR each); up to 256.
Palette createpalette(const Colour* entries, int n);
// Changes entries; drawing done afterwards with palette-index colours uses them.
int setpaletteentries(Palette p, int start, int n, const Colour* entries);
int getpaletteentries(Palette p, int start, int n, Colour* out);

// ---- 7. off-screen surfaces ---------------------------------------------------------------------------
// An off-screen pixel surface (white at creation) with its own device context.
Surface createsurface(int width, int height);
bool deletesurface(Surface s);
Dc surfacedc(Surface s);
// Copies a width x height block from (sx, sy) of src to (x, y) of dst.
bool bitblt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy);

}  // namespace plat
