// Internal state of the platform core: pixel surfaces, drawing objects, device contexts, windows and the queue.
//
// Sections: 1 pixel surfaces, 2 drawing objects, 3 device contexts,
// 4 windows and classes, 5 the program-wide core state, 6 helpers shared by
// the core's files. Only the core's own files include this header.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/types.h"
#include "platform/window.h"

namespace plat {

// ---- 1. pixel surfaces ----------------------------------------------------------------
// Pixels 0x00BBGGRR, row by row, size w * h.
struct Pixmap {
  int w = 0;
  int h = 0;
  std::vector<uint32_t> px;
  // New size; the overlapping part keeps its pixels, the rest becomes fill.
  void resize(int nw, int nh, uint32_t fill);
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint32_t* row(int y) { return px.data() + static_cast<size_t>(y) * static_cast<size_t>(w); }
  const uint32_t* row(int y) const { return px.data() + static_cast<size_t>(y) * static_cast<size_t>(w); }
};

// ---- 2. drawing objects ------------------------------------------------------------------
// Common part: stock objects are never freed; a deleted object that is still
// selected somewhere is retired when its last selection ends.
struct GdiObject {
  bool stock = false;
  bool deleted = false;
  int selections = 0;
};
struct PenObj : GdiObject {
  PenStyle style = PenStyle::solid;
  int width = 1;
  Colour colour = 0;
};
struct BrushObj : GdiObject {
  enum class Kind { solid, pattern, null } kind = Kind::solid;
  Colour colour = 0;
  uint8_t rows[8] = {};  // pattern rows, leftmost pixel in bit 0x80
};
struct FaceSize;  // a font file at one pixel size (fonts.h)
struct FontObj : GdiObject {
  FontSpec spec;
  std::string face;
  FaceSize* fs = nullptr;  // nullptr when no font file could be found
  bool symbol = false;     // Symbol face: letters map to Greek
  TextMetrics tm;
};
struct PaletteObj : GdiObject {
  std::vector<Colour> entries;  // 0x00BBGGRR
};

// ---- 3. device contexts --------------------------------------------------------------------
struct DcObj {
  Pixmap* target = nullptr;
  WindowObj* window = nullptr;  // owner window, or nullptr for an off-screen surface
  PenObj* pen = nullptr;
  BrushObj* brush = nullptr;
  FontObj* font = nullptr;
  PaletteObj* palette = nullptr;
  Colour textcolour = kBlack;
  Colour bkcolour = kWhite;
  int bkmode = kOpaque;
  int fillmode = kAlternate;
  Point pos;
};
struct SurfaceObj {
  Pixmap pix;
  DcObj dc;
};

// ---- 4. windows and classes -------------------------------------------------------------------
struct ClassInfo {
  std::string name;
  WndProc proc = nullptr;
  Brush background = nullptr;
  Cursor cursor = Cursor::arrow;
  std::string menuname;
  int extrabytes = 0;
  bool redrawonsize = true;
};

struct WindowObj {
  ClassInfo cls;
  std::string title;
  unsigned style = 0;
  int id = 0;
  WindowObj* parent = nullptr;          // parent of a child, owner of a pop-up
  std::vector<WindowObj*> children;     // z-order, last on top
  Rect rect;                            // whole window: parent client coords (child) or screen
  Rect client;                          // client area within the window rect (window coordinates)
  Pixmap surface;                       // client pixels
  DcObj dc;
  bool visible = false;
  bool shown = false;                   // has been shown once
  bool enabled = true;
  bool maximized = false;
  bool nativeframe = false;             // the main window shown as the display's own window
  bool invalid = false;                 // invalid region not empty
  bool erase = false;                   // background to erase at beginpaint
  Rect invalidrect;                     // bounding box of the invalid region (client)
  unsigned invalidserial = 0;           // counts invalidations (to tell a repaint request apart)
  std::map<int, LResult> extra;         // window extra data by offset
  MenuObj* menu = nullptr;
  // Control values kept for the layer's controls and scroll bars.
  unsigned checkstate = 0;
  int scrollmin = 0, scrollmax = 100, scrollpos = 0;
  int minclientw = 0, minclienth = 0;   // smallest client area the user may give (native frame)
  int calldepth = 0;                    // procedure calls in progress
  bool dead = false;                    // destroyed; freed when calldepth is 0
  bool istoplevel() const { return (style & kStyleChild) == 0; }
};

// ---- 5. the program-wide core state ---------------------------------------------------------------
struct Timer {
  WindowObj* window;
  unsigned id;
  unsigned interval;
  uint32_t due;
};

struct Core {
  std::unordered_map<std::string, ClassInfo> classes;  // key: lower-case name
  std::vector<WindowObj*> windows;       // live windows in creation order
  std::unordered_set<WindowObj*> live;
  std::vector<WindowObj*> toplevels;     // z-order, last on top
  std::vector<WindowObj*> graveyard;     // destroyed windows, retired when no procedure runs
  int calldepth = 0;                     // window procedures running (nested)
  std::deque<Msg> queue;
  int paintpending = 0;                  // windows with an invalid region
  std::vector<Timer> timers;
  WindowObj* focus = nullptr;
  WindowObj* foreground = nullptr;
  bool foregroundoverride = false;       // a test put another program in front
  Cursor cursor = Cursor::arrow;
  std::unordered_map<unsigned, bool> keysdown;
  int screenw = 1280;
  int screenh = 1024;
  bool screendirty = true;
  Pixmap screen;
  std::unique_ptr<Backend> backend;
  std::string displaytitle;              // title last given to the backend
  std::unordered_set<const void*> objects;  // live pens, brushes, fonts, palettes, surfaces, dcs
  std::vector<const void*> retired;      // records of destroyed windows and objects (see retire)
};
Core& core();

// A handle is the address of its record, so a record is never handed back
// to the allocator while the program runs: a destroyed window or object
// frees what it holds (pixels, children, texts, entries) and leaves an empty
// record behind, whose address no later window or object can take. A stale
// handle therefore stays unknown to the live sets and is refused, never
// mistaken for its successor (as a desktop does not reuse handles at once).
template <class T>
void retire(T* record) {
  record->~T();
  ::new (static_cast<void*>(record)) T();
  core().retired.push_back(record);
}

// ---- 6. helpers shared by the core's files ---------------------------------------------------------
WindowObj* livewindow(Window w);  // w when it is a live window, else nullptr
// True when w is ancestor or lies inside it (a child at any depth).
bool within(WindowObj* w, WindowObj* ancestor);
DcObj* livedc(Dc dc);
bool liveobject(const void* p);
void registerobject(const void* p);
void unregisterobject(const void* p);
void initdc(DcObj& dc, Pixmap* target, WindowObj* w);
void releasedcobjects(DcObj& dc);
// Calls the window procedure with the call depth kept (for destruction inside it).
LResult callproc(WindowObj* w, unsigned msg, WParam wp, LParam lp);
// Sends the erase message now when an erase is pending and clears the
// request; the region stays invalid for the paint that follows. True when the
// procedure erased.
bool erasependingbackground(WindowObj* w);
// Lays a window's client area out again in its window rectangle (after its
// menu bar changed): the size message and a repaint when the client size changed.
void relayoutwindow(WindowObj* w);
// Tells the display the smallest size of its window for the main window it
// shows as its own (after the menu or the program's minimum changed).
void sendminimumsize(WindowObj* w);
// Removes every window at once without calling their procedures (a test's fresh start).
void purgewindows();
// Empties the queue and the timers and forgets key states and the end of input.
void resetqueue();
// Retires destroyed windows once no window procedure is running.
void freegraveyard();
// Colour resolution through the palette of a device context.
Colour resolve(const DcObj& dc, Colour c);
// A wait that pumps nothing (sleep, busy wait) is about to run: gives a
// display what was drawn since its last frame, within its throttle. True
// while that frame is still held back (the wait then runs in short slices
// and asks again); false when it was shown or nothing waits for a display.
bool presentbeforewait();
// Gives the backend the main window's text as its title when it changed.
void syncdisplaytitle();
// Marks the screen as changed (a window's pixels or layout).
inline void touchscreen() { core().screendirty = true; }
// Window rect of w in screen coordinates and its client origin on the screen.
Rect screenrect(const WindowObj* w);
Point clientorigin(const WindowObj* w);
bool visibleonscreen(const WindowObj* w);
// Non-client drawing of a top-level window (caption and menu bar) onto the screen.
void drawframe(Pixmap& screen, const WindowObj* w, const Rect& wr);
// Draws text into a pixel surface, clipped to clip: glyph pixels in fg,
// the cells first filled with bg when opaque. Returns the width drawn.
int rendertext(Pixmap& pm, const Rect& clip, int x, int y, const char* text, int n, FontObj* font,
               uint32_t fg, bool opaque, uint32_t bg);
int textwidth(FontObj* font, const char* text, int n);
// Heights of the caption and menu bars and the width of a window's own scroll bar.
constexpr int kCaptionHeight = 20;
constexpr int kMenuBarHeight = 20;
constexpr int kScrollBarWidth = 16;
// Lower-case copy (class, template and face names compare case-insensitively).
std::string lowercase(const char* s);

}  // namespace plat
