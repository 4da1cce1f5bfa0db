// Drawing objects and device contexts: pens, brushes, fonts, palettes, stock objects, selection, surfaces.
#include <algorithm>
#include <cstring>

#include "platform/core.h"
#include "platform/fonts.h"

namespace plat {
namespace {

// Makes drawing objects and lends them to device contexts, with a registry of live objects and a
// selection count deciding when each is freed. Creation registers an object, selecting it into a
// context raises its count, and replacing it or releasing the context lowers it. Deletion frees an
// unselected object at once and otherwise only marks it, leaving the free to the last drop. Stock
// objects are built on first use, kept in static slots and exempt from deletion. Windows and
// surfaces embed their context, which goes through initdc before use and releasedcobjects at the
// end.
template <class T>
T* newobject() {
  T* o = new T;
  registerobject(o);
  return o;
}

// The caller's static slot holds the one shared instance. Only the first call finds it empty, so
// callers that fill in fields must test the slot beforehand.
template <class T>
T* stockobject(T*& slot) {
  if (!slot) {
    slot = newobject<T>();
    slot->stock = true;
  }
  return slot;
}

// The object leaves the registry before it is retired, so its handle stops counting as live first.
template <class T>
void freeobject(T* o) {
  unregisterobject(o);
  retire(o);
}

// Selection counting: an object deleted while selected is freed when its
// last selection ends.
template <class T>
void acquire(T* o) {
  if (o) ++o->selections;
}
template <class T>
void drop(T* o) {
  if (!o) return;
  --o->selections;
  if (o->deleted && o->selections <= 0 && !o->stock) freeobject(o);
}

// A pen selected in one context has count 1, so deleting it returns true but only sets the mark;
// selecting another pen there drops the count to 0 and frees it. Deleting a marked object again
// returns false, and a stock object reports success with nothing done.
template <class T>
bool deletegdi(T* o) {
  if (!liveobject(o) || o->deleted) return false;
  if (o->stock) return true;
  if (o->selections > 0)
    o->deleted = true;
  else
    freeobject(o);
  return true;
}

// Stricter than liveobject: an object marked for deletion stays live while selected, but cannot be
// newly selected.
template <class T>
T* usable(T* o) {
  return liveobject(o) && !o->deleted ? o : nullptr;
}

Font makefont(const FontSpec& spec) {
  FontObj* f = newobject<FontObj>();
  f->spec = spec;
  f->face = spec.face ? spec.face : "Arial";
  f->spec.face = nullptr;  // the name lives in f->face
  // The spec is rebuilt around f->face because f->spec.face has just been cleared; a null name
  // therefore resolves as Arial.
  ResolvedFont r = resolvefont(FontSpec{spec.height, spec.width, spec.weight, spec.italic, spec.underline,
                                        spec.strikeout, f->face.c_str()});
  f->fs = r.fs;
  f->symbol = r.symbol;
  f->tm = r.tm;
  return f;
}

}  // namespace

// ---- objects --------------------------------------------------------------------------
Pen createpen(PenStyle style, int width, Colour colour) {
  PenObj* p = newobject<PenObj>();
  p->style = style;
  // A width of 0 becomes 1, and 100 becomes 64.
  p->width = std::clamp(width, 1, 64);
  p->colour = colour;
  return p;
}

Brush createsolidbrush(Colour colour) {
  BrushObj* b = newobject<BrushObj>();
  b->kind = BrushObj::Kind::solid;
  b->colour = colour;
  return b;
}

Brush createpatternbrush(const uint16_t rows[8]) {
  if (!rows) return nullptr;
  BrushObj* b = newobject<BrushObj>();
  b->kind = BrushObj::Kind::pattern;
  // Only the low byte of each row is kept: 0x1AA is stored as 0xAA.
  for (int i = 0; i < 8; ++i) b->rows[i] = static_cast<uint8_t>(rows[i] & 0xFF);
  return b;
}

Font createfont(const FontSpec& spec) { return makefont(spec); }

Font createfont(const char* face, int height, int weight) {
  FontSpec s;
  s.face = face;
  s.height = height;
  s.weight = weight;
  return makefont(s);
}

Pen stockpen(StockPen which) {
  static PenObj* pens[3] = {};
  PenObj*& slot = pens[static_cast<int>(which)];
  // Must be read before stockobject fills the slot, else the style and colour would never be set.
  bool fresh = !slot;
  PenObj* p = stockobject(slot);
  if (fresh) {
    p->style = which == StockPen::null ? PenStyle::null : PenStyle::solid;
    p->colour = which == StockPen::white ? kWhite : kBlack;
  }
  return p;
}

Brush stockbrush(StockBrush which) {
  static BrushObj* brushes[5] = {};
  BrushObj*& slot = brushes[static_cast<int>(which)];
  bool fresh = !slot;
  BrushObj* b = stockobject(slot);
  if (fresh) {
    static const Colour kColours[5] = {kWhite, kBlack, rgb(192, 192, 192), rgb(128, 128, 128), 0};
    b->kind = which == StockBrush::null ? BrushObj::Kind::null : BrushObj::Kind::solid;
    b->colour = kColours[static_cast<int>(which)];
  }
  return b;
}

Font stockfont(StockFont which) {
  // Both system fonts are DejaVu Sans Mono with a 16-pixel cell.
  static FontObj* fonts[2] = {};
  FontObj*& slot = fonts[static_cast<int>(which)];
  if (!slot) {
    // Goes through makefont rather than stockobject because the face has to be resolved too, so
    // the stock flag is set by hand.
    slot = makefont(FontSpec{16, 0, 400, false, false, false, "System"});
    slot->stock = true;
  }
  return slot;
}

Palette defaultpalette() {
  static PaletteObj* pal = nullptr;
  if (!pal) {
    // stockobject writes the slot itself, so the entries are filled on this first pass only.
    pal = stockobject(pal);
    pal->entries = {rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
                    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
                    rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
                    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};
  }
  return pal;
}

bool deleteobject(Pen p) { return deletegdi(p); }
bool deleteobject(Brush b) { return deletegdi(b); }
bool deleteobject(Font f) { return deletegdi(f); }
bool deleteobject(Palette p) { return deletegdi(p); }

// ---- palettes -----------------------------------------------------------------------------
Palette createpalette(const Colour* entries, int n) {
  if (!entries || n < 1 || n > 256) return nullptr;
  PaletteObj* p = newobject<PaletteObj>();
  p->entries.assign(entries, entries + n);
  for (Colour& c : p->entries) c &= 0xFFFFFF;
  return p;
}

int setpaletteentries(Palette p, int start, int n, const Colour* entries) {
  if (!usable(p) || p->stock || !entries || start < 0 || n < 0) return 0;
  // Clips to the palette's end: with 16 entries, start 14 and n 5 give 2. A start beyond the end
  // makes count negative, so nothing is copied and 0 is returned.
  int count = std::min<int>(n, static_cast<int>(p->entries.size()) - start);
  for (int i = 0; i < count; ++i) p->entries[start + i] = entries[i] & 0xFFFFFF;
  if (count > 0) touchscreen();
  return std::max(count, 0);
}

int getpaletteentries(Palette p, int start, int n, Colour* out) {
  if (!usable(p) || !out || start < 0 || n < 0) return 0;
  int count = std::min<int>(n, static_cast<int>(p->entries.size()) - start);
  for (int i = 0; i < count; ++i) out[i] = p->entries[start + i];
  return std::max(count, 0);
}

// ---- device contexts ------------------------------------------------------------------------
void initdc(DcObj& dc, Pixmap* target, WindowObj* w) {
  // Overwrites the whole context without dropping old selections, so one already in use must pass
  // through releasedcobjects first.
  dc = DcObj{};
  dc.target = target;
  dc.window = w;
  dc.pen = stockpen(StockPen::black);
  dc.brush = stockbrush(StockBrush::white);
  dc.font = stockfont(StockFont::system);
  dc.palette = defaultpalette();
  // The defaults are counted like any other selection, so that later drops balance.
  acquire(dc.pen);
  acquire(dc.brush);
  acquire(dc.font);
  acquire(dc.palette);
  registerobject(&dc);
}

// Ends the context's four selections, which frees objects that were deleted while selected here
// and nowhere else.
void releasedcobjects(DcObj& dc) {
  unregisterobject(&dc);
  drop(dc.pen);
  drop(dc.brush);
  drop(dc.font);
  drop(dc.palette);
  dc.pen = nullptr;
  dc.brush = nullptr;
  dc.font = nullptr;
  dc.palette = nullptr;
}

// Hands out the window's own context, not a fresh one, so selected objects and colours persist
// from one call to the next.
Dc getdc(Window w) {
  WindowObj* win = livewindow(w);
  return win ? &win->dc : nullptr;
}

// Nothing is given back or reset; the result only says whether both handles are live.
bool releasedc(Window w, Dc dc) { return livewindow(w) && livedc(dc); }

Window windowfromdc(Dc dc) {
  DcObj* d = livedc(dc);
  return d ? d->window : nullptr;
}

int getdevicecaps(Dc dc, DeviceCap what) {
  if (!livedc(dc)) return 0;
  switch (what) {
    case DeviceCap::colours: return 1 << 24;
    case DeviceCap::palettesize: return 0;
    case DeviceCap::bitsperpixel: return 24;
  }
  return 0;
}

// Returns the previous pen so that the caller can select it again later. If that pen was marked
// for deletion and this was its last selection, drop frees it and nullptr comes back instead of a
// stale handle. A dead context or unusable pen also gives nullptr, with the selection unchanged.
Pen selectobject(Dc dc, Pen p) {
  DcObj* d = livedc(dc);
  if (!d || !usable(p)) return nullptr;
  PenObj* old = d->pen;
  acquire(p);
  d->pen = p;
  drop(old);
  return liveobject(old) ? old : nullptr;
}

Brush selectobject(Dc dc, Brush b) {
  DcObj* d = livedc(dc);
  if (!d || !usable(b)) return nullptr;
  BrushObj* old = d->brush;
  acquire(b);
  d->brush = b;
  drop(old);
  return liveobject(old) ? old : nullptr;
}

Font selectobject(Dc dc, Font f) {
  DcObj* d = livedc(dc);
  if (!d || !usable(f)) return nullptr;
  FontObj* old = d->font;
  acquire(f);
  d->font = f;
  drop(old);
  return liveobject(old) ? old : nullptr;
}

Palette selectpalette(Dc dc, Palette p) {
  DcObj* d = livedc(dc);
  if (!d || !usable(p)) return nullptr;
  PaletteObj* old = d->palette;
  acquire(p);
  d->palette = p;
  drop(old);
  return liveobject(old) ? old : nullptr;
}

// Changes nothing in the context; it only reports the size of the selected palette.
int realizepalette(Dc dc) {
  DcObj* d = livedc(dc);
  return d && d->palette ? static_cast<int>(d->palette->entries.size()) : 0;
}

Colour settextcolor(Dc dc, Colour c) {
  DcObj* d = livedc(dc);
  if (!d) return kInvalidColour;
  return std::exchange(d->textcolour, c);
}

Colour setbkcolor(Dc dc, Colour c) {
  DcObj* d = livedc(dc);
  if (!d) return kInvalidColour;
  return std::exchange(d->bkcolour, c);
}

// A result of 0 means a dead context or an unknown mode, and the old setting then stays.
int setbkmode(Dc dc, int mode) {
  DcObj* d = livedc(dc);
  if (!d || (mode != kTransparent && mode != kOpaque)) return 0;
  return std::exchange(d->bkmode, mode);
}

int setpolyfillmode(Dc dc, int mode) {
  DcObj* d = livedc(dc);
  if (!d || (mode != kAlternate && mode != kWinding)) return 0;
  return std::exchange(d->fillmode, mode);
}

Colour gettextcolor(Dc dc) {
  DcObj* d = livedc(dc);
  return d ? d->textcolour : kInvalidColour;
}
Colour getbkcolor(Dc dc) {
  DcObj* d = livedc(dc);
  return d ? d->bkcolour : kInvalidColour;
}
int getbkmode(Dc dc) {
  DcObj* d = livedc(dc);
  return d ? d->bkmode : 0;
}

// Without a live context there is nothing to resolve against, so the low 24 bits are returned as
// they are.
Colour resolvecolour(Dc dc, Colour c) {
  DcObj* d = livedc(dc);
  return d ? resolve(*d, c) : (c & 0xFFFFFF);
}

// ---- off-screen surfaces --------------------------------------------------------------------
Surface createsurface(int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  SurfaceObj* s = new SurfaceObj;
  registerobject(s);
  s->pix.resize(width, height, kWhite);
  // The context points at s->pix, so it is usable only as long as the surface. With no window set,
  // windowfromdc gives nullptr for it.
  initdc(s->dc, &s->pix, nullptr);
  return s;
}

bool deletesurface(Surface s) {
  if (!liveobject(s)) return false;
  // The context lives inside the surface, so its selections must end before the surface is
  // retired.
  releasedcobjects(s->dc);
  unregisterobject(s);
  retire(s);
  return true;
}

Dc surfacedc(Surface s) { return liveobject(s) ? &s->dc : nullptr; }

}  // namespace plat
