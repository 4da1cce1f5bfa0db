// Window classes and windows: creation, destruction, showing, moving, text, extra data, focus and foreground.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core.h"
#include "platform/menu.h"
#include "platform/utf8.h"

namespace plat {
namespace {

// Client area inside the window rectangle (window coordinates): border,
// caption, menu bar (one or more rows, see menubarrows) and own scroll bar
// taken off.
void layout(WindowObj* w) {
  int l = 0, t = 0, r = 0, b = 0;
  // The display draws the border and title bar of a main window it shows as its own.
  bool ownframe = !w->nativeframe;
  if (ownframe && (w->style & kStyleBorder)) l = t = r = b = 1;
  if (ownframe && w->istoplevel() && (w->style & kStyleCaption)) t += kCaptionHeight;
  int ww = w->rect.width(), wh = w->rect.height();
  if (w->istoplevel() && w->menu) t += kMenuBarHeight * menubarrows(w->menu, ww - l - r);
  if (w->style & kStyleVScroll) r += kScrollBarWidth;
  w->client = Rect{std::min(l, ww), std::min(t, wh), std::max(ww - r, std::min(l, ww)), std::max(wh - b, std::min(t, wh))};
}

void sendsize(WindowObj* w) {
  unsigned type = w->maximized ? kSizeMaximized : kSizeRestored;
  callproc(w, kMsgSize, type, makelparam(w->client.width(), w->client.height()));
}

// Applies a new window rectangle; true when the client size changed. The
// surface keeps the pixels drawn so far where they still fit, and what a
// larger client area adds is the class background (white without one):
// nothing drawn is lost with the old size.
bool setrect(WindowObj* w, const Rect& r) {
  int oldw = w->client.width(), oldh = w->client.height();
  w->rect = r;
  layout(w);
  int neww = w->client.width(), newh = w->client.height();
  w->surface.resize(neww, newh, kWhite);
  Brush bg = w->cls.background;
  if (bg && liveobject(bg)) {
    if (neww > oldw) fillrect(&w->dc, Rect{oldw, 0, neww, std::min(oldh, newh)}, bg);
    if (newh > oldh) fillrect(&w->dc, Rect{0, oldh, neww, newh}, bg);
  }
  touchscreen();
  return oldw != neww || oldh != newh;
}

// After a change of the client size: the size message, then (for a class
// that redraws on a size change) the whole client area invalid without an
// erase, so that a paint sees the pixels kept. Windows whose every paint
// draws their whole picture anew ask for the erase themselves.
void sizechanged(WindowObj* w, bool repaint) {
  sendsize(w);
  if (livewindow(w) && repaint && w->cls.redrawonsize) invalidaterect(w, nullptr, false);
}

void bringtotop(WindowObj* w) {
  auto& z = core().toplevels;
  auto it = std::find(z.begin(), z.end(), w);
  if (it == z.end()) return;
  z.erase(it);
  z.push_back(w);
  // Pop-ups owned by this window stay above it.
  std::vector<WindowObj*> owned;
  for (WindowObj* o : z)
    if (o != w && o->parent == w) owned.push_back(o);
  for (WindowObj* o : owned) {
    z.erase(std::find(z.begin(), z.end(), o));
    z.push_back(o);
  }
  touchscreen();
}

// The rectangle a window shown maximised takes: the screen, or for a pop-up
// over a main window that is the display's own window, that window's client
// area (the display's window is all of the screen the program has).
Rect maximizedrect(const WindowObj* w) {
  Core& c = core();
  WindowObj* m = livewindow(nativemainwindow());
  if (m && m != w && (w->style & kStylePopup) && m->visible) {
    Point o = clientorigin(m);
    return Rect{o.x, o.y, o.x + m->client.width(), o.y + m->client.height()};
  }
  return Rect{0, 0, c.screenw, c.screenh};
}

// After the main window's size changed: pop-ups shown maximised cover its
// new client area (a size message and a repaint each, as for any resize).
void fitmaximizedpopups() {
  std::vector<WindowObj*> tops = core().toplevels;
  for (WindowObj* p : tops) {
    if (!livewindow(p) || !p->maximized || p->nativeframe || !(p->style & kStylePopup)) continue;
    if (setrect(p, maximizedrect(p))) sizechanged(p, true);
  }
}

WindowObj* toplevelof(WindowObj* w) {
  while (w && !w->istoplevel()) w = w->parent;
  return w;
}

// After a top-level window went away or was hidden: the next visible one on
// top becomes the foreground window.
void pickforeground() {
  Core& c = core();
  c.foreground = nullptr;
  for (auto it = c.toplevels.rbegin(); it != c.toplevels.rend(); ++it)
    if ((*it)->visible && !(*it)->dead) {
      c.foreground = *it;
      break;
    }
}

void activate(WindowObj* w) {
  Core& c = core();
  bringtotop(w);
  c.foreground = w;
  c.foregroundoverride = false;
  if (!c.focus || !within(c.focus, w)) setfocus(w);
}

}  // namespace

bool within(WindowObj* w, WindowObj* ancestor) {
  for (; w; w = w->istoplevel() ? nullptr : w->parent)
    if (w == ancestor) return true;
  return false;
}

bool registerclass(const WindowClass& wc) {
  if (!wc.name || !*wc.name || !wc.proc) return false;
  ClassInfo ci;
  ci.name = wc.name;
  ci.proc = wc.proc;
  ci.background = wc.background;
  ci.cursor = wc.cursor;
  ci.menuname = wc.menuname ? wc.menuname : "";
  ci.extrabytes = std::max(wc.extrabytes, 0);
  ci.redrawonsize = wc.redrawonsize;
  core().classes[lowercase(wc.name)] = ci;
  return true;
}

Window createwindow(const char* cls, const char* title, unsigned style, int x, int y, int width,
                    int height, Window parent, int id, Menu menu, void* param) {
  Core& c = core();
  auto ci = c.classes.find(lowercase(cls));
  if (ci == c.classes.end()) return nullptr;
  WindowObj* p = livewindow(parent);
  bool child = style & kStyleChild;
  if (child && !p) return nullptr;
  if (!child && (style & kStylePopup) == 0) p = nullptr;  // an overlapped window has no owner here
  if (!child && parent && p == nullptr && (style & kStylePopup)) return nullptr;

  WindowObj* w = new WindowObj;
  w->cls = ci->second;
  w->title = title ? title : "";
  w->style = style & ~kStyleVisible;
  w->id = id;
  w->parent = p;
  w->enabled = (style & kStyleDisabled) == 0;
  // The first overlapped window is the main window; a display that gives it
  // a window of its own places it on the desktop, and in the layer it stays
  // at the origin of the screen.
  w->nativeframe = !child && (style & kStylePopup) == 0 && c.backend && c.backend->nativeframe() &&
                   !nativemainwindow();
  int deskx = x, desky = y;
  // Default places: top-level windows three quarters of the screen at the
  // top left, children 100 x 100 at the parent's origin.
  int defw = child ? 100 : c.screenw * 3 / 4, defh = child ? 100 : c.screenh * 3 / 4;
  if (x == kUseDefault || w->nativeframe) x = 0;
  if (y == kUseDefault || w->nativeframe) y = 0;
  if (width == kUseDefault) width = defw;
  if (height == kUseDefault) height = defh;
  w->rect = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (!child) {
    MenuObj* m = livemenu(menu);
    if (!m && !w->cls.menuname.empty()) m = loadmenu(w->cls.menuname.c_str());
    w->menu = m;
  }
  layout(w);
  w->surface.resize(w->client.width(), w->client.height(), kWhite);
  initdc(w->dc, &w->surface, w);

  c.windows.push_back(w);
  c.live.insert(w);
  if (child)
    p->children.push_back(w);
  else
    c.toplevels.push_back(w);

  if (!child) syncdisplaytitle();
  if (w->nativeframe) {
    c.backend->movemainwindow(deskx, desky);
    sendminimumsize(w);
  }

  if (w->nativeframe) {
    // The create message carries the place the program gave, on the desktop.
    x = deskx == kUseDefault ? 0 : deskx;
    y = desky == kUseDefault ? 0 : desky;
  }
  CreateInfo info{w->cls.name.c_str(), w->title.c_str(), style, x, y, width, height, parent, id, param};
  if (callproc(w, kMsgCreate, 0, reinterpret_cast<LParam>(&info)) == -1) {
    destroywindow(w);
    return nullptr;
  }
  if (!livewindow(w)) return nullptr;
  sendsize(w);
  if (!livewindow(w)) return nullptr;
  if (style & kStyleVisible) showwindow(w, child ? kShowNoActivate : kShowNormal);
  return livewindow(w);
}

bool iswindow(Window w) { return livewindow(w) != nullptr; }

bool destroywindow(Window win) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  Core& c = core();
  if (w->visible) {
    w->visible = false;
    touchscreen();
  }
  callproc(w, kMsgDestroy, 0, 0);
  if (!livewindow(w)) return true;  // destroyed again from inside its destroy message
  std::vector<WindowObj*> kids = w->children;
  for (WindowObj* k : kids) destroywindow(k);
  // Pop-ups it owns go with it.
  std::vector<WindowObj*> owned;
  for (WindowObj* t : c.toplevels)
    if (t->parent == w) owned.push_back(t);
  for (WindowObj* o : owned) destroywindow(o);
  if (!livewindow(w)) return true;

  w->dead = true;
  c.live.erase(w);
  c.windows.erase(std::remove(c.windows.begin(), c.windows.end(), w), c.windows.end());
  c.toplevels.erase(std::remove(c.toplevels.begin(), c.toplevels.end(), w), c.toplevels.end());
  if (w->parent && !w->istoplevel()) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  }
  if (w->invalid) --c.paintpending;
  w->invalid = false;
  // Messages still queued for it must not reach a later window at the same address.
  c.queue.erase(std::remove_if(c.queue.begin(), c.queue.end(), [w](const Msg& m) { return m.window == w; }),
                c.queue.end());
  c.timers.erase(std::remove_if(c.timers.begin(), c.timers.end(), [w](const Timer& t) { return t.window == w; }),
                 c.timers.end());
  if (c.focus == w) c.focus = nullptr;
  if (c.foreground == w) {
    pickforeground();
    if (c.foreground) setfocus(c.foreground);
  }
  if (w->menu) destroymenu(w->menu);
  w->menu = nullptr;
  releasedcobjects(w->dc);
  touchscreen();
  if (w->istoplevel()) syncdisplaytitle();
  c.graveyard.push_back(w);
  freegraveyard();
  return true;
}

bool showwindow(Window win, int cmd) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  bool was = w->visible;
  Core& c = core();
  if (cmd == kShowHide) {
    if (!was) return false;
    w->visible = false;
    touchscreen();
    if (c.focus && within(c.focus, w)) c.focus = nullptr;
    if (c.foreground == w) pickforeground();
    callproc(w, kMsgShowWindow, 0, 0);
    return true;
  }
  // The first showing asks for a whole paint; later ones show the pixels kept.
  bool firstshow = !w->shown;
  w->shown = true;
  w->visible = true;
  if (cmd == kShowMaximized && w->istoplevel()) {
    w->maximized = true;
    bool resized = setrect(w, maximizedrect(w));
    sizechanged(w, resized);
    if (!livewindow(w)) return was;
    if (resized && w->nativeframe) fitmaximizedpopups();
    // The desktop may then give the display's window a size of its own (nativeresized).
    if (w->nativeframe && c.backend) c.backend->maximizemainwindow(true);
    if (!livewindow(w)) return was;
  }
  if (firstshow) invalidaterect(w, nullptr, true);
  touchscreen();
  if (!was) callproc(w, kMsgShowWindow, 1, 0);
  if (!livewindow(w)) return was;
  if (w->istoplevel() && cmd != kShowNoActivate) activate(w);
  return was;
}

bool iswindowvisible(Window win) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  for (; w; w = w->istoplevel() ? nullptr : w->parent)
    if (!w->visible) return false;
  return true;
}

bool movewindow(Window win, int x, int y, int width, int height, bool repaint) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  bool wasmaximized = std::exchange(w->maximized, false);
  Backend* b = core().backend.get();
  if (w->nativeframe && b) {
    // The display's window goes to that place; in the layer the main window stays at the origin.
    if (wasmaximized) b->maximizemainwindow(false);
    b->movemainwindow(x, y);
    x = y = 0;
  }
  bool resized = setrect(w, Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)});
  if (resized) {
    sizechanged(w, repaint);
    if (!livewindow(w)) return true;
    if (w->nativeframe) fitmaximizedpopups();
  }
  return true;
}

bool setminclientsize(Window win, int width, int height) {
  WindowObj* w = livewindow(win);
  if (!w || !w->istoplevel()) return false;
  w->minclientw = std::max(width, 0);
  w->minclienth = std::max(height, 0);
  sendminimumsize(w);
  return true;
}

void sendminimumsize(WindowObj* w) {
  Backend* b = core().backend.get();
  if (!w->nativeframe || !b) return;
  // Every title whole on a row of its own at the least, and the program's
  // client area below the rows the bar then takes.
  int width = w->minclientw;
  for (const BarPlace& p : menubarplaces(w->menu, 0)) width = std::max(width, p.right - p.left);
  int bar = w->menu ? kMenuBarHeight * menubarrows(w->menu, width) : 0;
  b->minimumsize(std::max(width, 1), std::max(bar + w->minclienth, 1));
}

void relayoutwindow(WindowObj* w) {
  if (setrect(w, w->rect)) {
    sizechanged(w, true);
    if (livewindow(w) && w->nativeframe) fitmaximizedpopups();
  }
}

bool getclientrect(Window win, Rect* r) {
  WindowObj* w = livewindow(win);
  if (!w || !r) return false;
  *r = Rect{0, 0, w->client.width(), w->client.height()};
  return true;
}

Rect screenrect(const WindowObj* w) {
  if (w->istoplevel()) return w->rect;
  Point o = clientorigin(w->parent);
  return Rect{o.x + w->rect.left, o.y + w->rect.top, o.x + w->rect.right, o.y + w->rect.bottom};
}

Point clientorigin(const WindowObj* w) {
  Rect r = screenrect(w);
  return Point{r.left + w->client.left, r.top + w->client.top};
}

bool getwindowrect(Window win, Rect* r) {
  WindowObj* w = livewindow(win);
  if (!w || !r) return false;
  *r = screenrect(w);
  return true;
}

Point clienttoscreen(Window win, Point p) {
  WindowObj* w = livewindow(win);
  if (!w) return p;
  Point o = clientorigin(w);
  return Point{p.x + o.x, p.y + o.y};
}

Point screentoclient(Window win, Point p) {
  WindowObj* w = livewindow(win);
  if (!w) return p;
  Point o = clientorigin(w);
  return Point{p.x - o.x, p.y - o.y};
}

bool setwindowtext(Window win, const char* text) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  w->title = text ? text : "";
  touchscreen();
  if (w->istoplevel()) syncdisplaytitle();
  return true;
}

int getwindowtext(Window win, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  WindowObj* w = livewindow(win);
  // A text cut to the buffer ends on a whole character.
  int n = w ? utf8::fit(w->title, size - 1) : 0;
  if (n > 0) std::memcpy(buf, w->title.data(), static_cast<size_t>(n));
  buf[n] = 0;
  return n;
}

std::string windowtext(Window win) {
  WindowObj* w = livewindow(win);
  return w ? w->title : std::string();
}

LResult setwindowlong(Window win, int offset, LResult value) {
  WindowObj* w = livewindow(win);
  if (!w || offset < 0 || offset >= w->cls.extrabytes) return 0;
  LResult& slot = w->extra[offset];
  return std::exchange(slot, value);
}

LResult getwindowlong(Window win, int offset) {
  WindowObj* w = livewindow(win);
  if (!w || offset < 0 || offset >= w->cls.extrabytes) return 0;
  auto it = w->extra.find(offset);
  return it == w->extra.end() ? 0 : it->second;
}

Window getparent(Window win) {
  WindowObj* w = livewindow(win);
  return w ? w->parent : nullptr;
}

Window getdlgitem(Window parent, int id) {
  WindowObj* p = livewindow(parent);
  if (!p) return nullptr;
  for (WindowObj* k : p->children)
    if (k->id == id) return k;
  return nullptr;
}

int getdlgctrlid(Window win) {
  WindowObj* w = livewindow(win);
  return w ? w->id : 0;
}

bool enablewindow(Window win, bool enable) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  bool wasdisabled = !w->enabled;
  w->enabled = enable;
  if (!enable && core().focus && within(core().focus, w)) core().focus = nullptr;
  touchscreen();
  return wasdisabled;
}

bool iswindowenabled(Window win) {
  WindowObj* w = livewindow(win);
  return w && w->enabled;
}

Window findwindow(const char* cls, const char* title) {
  std::string want = lowercase(cls);
  for (WindowObj* w : core().windows) {
    if (!w->istoplevel()) continue;
    if (cls && lowercase(w->cls.name.c_str()) != want) continue;
    if (title && w->title != title) continue;
    return w;
  }
  return nullptr;
}

std::string classname(Window win) {
  WindowObj* w = livewindow(win);
  return w ? w->cls.name : std::string();
}

Window setfocus(Window win) {
  Core& c = core();
  WindowObj* w = livewindow(win);
  if (win && !w) return nullptr;
  WindowObj* old = c.focus;
  if (old == w) return old;
  c.focus = w;
  if (old && livewindow(old)) callproc(old, kMsgKillFocus, reinterpret_cast<WParam>(w), 0);
  if (w && livewindow(w) && c.focus == w) callproc(w, kMsgSetFocus, reinterpret_cast<WParam>(old), 0);
  return old;
}

Window getfocus() { return core().focus; }

Window getforegroundwindow() {
  Core& c = core();
  return c.foregroundoverride ? nullptr : c.foreground;
}

bool setforegroundwindow(Window win) {
  WindowObj* w = toplevelof(livewindow(win));
  if (!w) return false;
  activate(w);
  return true;
}

Cursor setcursor(Cursor cur) {
  Core& c = core();
  Cursor old = c.cursor;
  c.cursor = cur;
  if (c.backend && old != cur) c.backend->cursorchanged(cur);
  return old;
}

Cursor getcursor() { return core().cursor; }

int screenwidth() { return core().screenw; }
int screenheight() { return core().screenh; }
int displaycolours() { return 16777216; }

void setscreensize(int width, int height) {
  Core& c = core();
  c.screenw = std::clamp(width, 64, 8192);
  c.screenh = std::clamp(height, 64, 8192);
  touchscreen();
}

void purgewindows() {
  Core& c = core();
  std::vector<WindowObj*> all = c.windows;
  for (WindowObj* w : all) {
    if (w->menu) destroymenu(w->menu);
    w->menu = nullptr;
    releasedcobjects(w->dc);
    w->dead = true;
    c.graveyard.push_back(w);
  }
  c.windows.clear();
  c.live.clear();
  c.toplevels.clear();
  c.paintpending = 0;
  c.focus = nullptr;
  c.foreground = nullptr;
  c.foregroundoverride = false;
  c.queue.clear();
  c.timers.clear();
  touchscreen();
  freegraveyard();
  syncdisplaytitle();
}

void syncdisplaytitle() {
  Core& c = core();
  if (!c.backend) return;
  WindowObj* m = livewindow(mainwindow());
  std::string title = m && !m->title.empty() ? m->title : "kalvorin";
  if (title == c.displaytitle) return;
  c.displaytitle = title;
  c.backend->titlechanged(title.c_str());
}

Window nativemainwindow() {
  for (WindowObj* w : core().toplevels)
    if (w->nativeframe) return w;
  return nullptr;
}

void nativeresized(int width, int height, bool maximized) {
  WindowObj* w = livewindow(nativemainwindow());
  if (!w) return;
  bool statechanged = w->maximized != maximized;
  w->maximized = maximized;
  bool resized = setrect(w, Rect{0, 0, std::max(width, 0), std::max(height, 0)});
  if (!resized && !statechanged) return;
  sizechanged(w, resized);
  if (!livewindow(w)) return;
  if (resized) fitmaximizedpopups();
}

Window mainwindow() {
  for (WindowObj* w : core().windows)
    if (w->istoplevel() && (w->style & kStylePopup) == 0) return w;
  for (WindowObj* w : core().windows)
    if (w->istoplevel()) return w;
  return nullptr;
}

}  // namespace plat
