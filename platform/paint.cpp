// Painting: invalid regions (kept as a bounding rectangle), update, begin and end of a paint.
#include <algorithm>

#include "platform/core.h"

namespace plat {
namespace {

// Tracks which part of a window's client area needs repainting and runs the paint cycle.
// invalidaterect grows one bounding rectangle per window; beginpaint reports it, has the
// background erased if that was requested, and clears it. The shared paintpending count rises when
// a window turns invalid here and falls in clearinvalid, so the flag and the count must change
// together.
Rect clientrect(const WindowObj* w) { return Rect{0, 0, w->client.width(), w->client.height()}; }

Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool contains(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

void clearinvalid(WindowObj* w) {
  if (!w->invalid) return;
  w->invalid = false;
  w->erase = false;
  w->invalidrect = Rect{};
  --core().paintpending;
}

}  // namespace

bool invalidaterect(Window win, const Rect* r, bool erase) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  Rect cr = clientrect(w);
  Rect add = r ? intersect(*r, cr) : cr;
  // Counted even when the clipped rectangle is empty: dispatchmessage compares this number to tell
  // whether a paint procedure asked for another paint.
  ++w->invalidserial;
  if (add.empty()) return true;
  if (!w->invalid) {
    w->invalid = true;
    w->invalidrect = add;
    ++core().paintpending;
  } else {
    Rect& u = w->invalidrect;
    // Invalidating {0,0,10,10} and then {50,50,60,60} leaves {0,0,60,60}.
    u = Rect{std::min(u.left, add.left), std::min(u.top, add.top), std::max(u.right, add.right),
             std::max(u.bottom, add.bottom)};
  }
  w->erase = w->erase || erase;
  return true;
}

bool validaterect(Window win, const Rect* r) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  // The region is one rectangle: it is cleared when the rectangle covers it
  // and kept whole otherwise (a later paint then paints a little more).
  if (!r || contains(*r, w->invalidrect)) clearinvalid(w);
  return true;
}

bool updatewindow(Window win) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  // Paints at once instead of waiting for the queue; a hidden window stays invalid.
  if (w->invalid && iswindowvisible(w)) {
    Msg m{w, kMsgPaint, 0, 0, 0};
    dispatchmessage(&m);
  }
  return true;
}

bool erasependingbackground(WindowObj* w) {
  if (!w->invalid || !w->erase) return false;
  // Cleared before the call, so a beginpaint inside the handler does not send the erase message
  // again.
  w->erase = false;
  return callproc(w, kMsgEraseBkgnd, reinterpret_cast<WParam>(&w->dc), 0) != 0;
}

Dc beginpaint(Window win, PaintInfo* pi) {
  WindowObj* w = livewindow(win);
  if (!w) return nullptr;
  PaintInfo info;
  info.dc = &w->dc;
  info.paint = w->invalid ? w->invalidrect : Rect{};
  if (w->invalid && w->erase) {
    info.erase = !erasependingbackground(w);
    // The erase handler may have destroyed the window.
    if (!livewindow(w)) return nullptr;
  }
  // Comes after the erase because defwindowproc fills w->invalidrect while handling it.
  clearinvalid(w);
  if (pi) *pi = info;
  return &w->dc;
}

bool endpaint(Window win, const PaintInfo*) { return livewindow(win) != nullptr; }

bool getupdaterect(Window win, Rect* r) {
  WindowObj* w = livewindow(win);
  if (!w || !w->invalid) {
    if (r) *r = Rect{};
    return false;
  }
  if (r) *r = w->invalidrect;
  return true;
}

bool haspaintpending(Window win) {
  WindowObj* w = livewindow(win);
  return w && w->invalid;
}

}  // namespace plat
