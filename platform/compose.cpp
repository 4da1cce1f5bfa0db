// Composition of the screen: windows in z-order with their frames, client surfaces and children.
#include <algorithm>
#include <cstring>

#include "platform/core.h"
#include "platform/menu.h"

namespace plat {
namespace {

const uint32_t kDesktop = rgb(0, 128, 128);
const uint32_t kCaption = rgb(0, 0, 128);
const uint32_t kInactiveCaption = rgb(128, 128, 128);
const uint32_t kFrame = rgb(64, 64, 64);
const uint32_t kFace = rgb(212, 208, 200);  // scroll bars, and around windows in the display's own window

Rect clip(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void fill(Pixmap& pm, const Rect& r, uint32_t c) {
  Rect k = clip(r, Rect{0, 0, pm.w, pm.h});
  for (int y = k.top; y < k.bottom; ++y) std::fill(pm.row(y) + k.left, pm.row(y) + k.right, c);
}

// Draws a window (frame, client pixels, children) clipped to area.
void composewindow(Pixmap& screen, const WindowObj* w, const Rect& area) {
  Rect wr = screenrect(w);
  Rect vis = clip(wr, area);
  if (vis.empty()) return;
  drawframe(screen, w, wr);
  Point o = clientorigin(w);
  Rect cr = clip(Rect{o.x, o.y, o.x + w->surface.w, o.y + w->surface.h}, vis);
  for (int y = cr.top; y < cr.bottom; ++y)
    std::memcpy(screen.row(y) + cr.left, w->surface.row(y - o.y) + (cr.left - o.x),
                sizeof(uint32_t) * static_cast<size_t>(cr.right - cr.left));
  for (const WindowObj* k : w->children)
    if (k->visible) composewindow(screen, k, cr);
}

}  // namespace

void drawframe(Pixmap& screen, const WindowObj* w, const Rect& wr) {
  Rect inner = wr;
  // A main window that is the display's own window has its border and title bar from the desktop.
  bool ownframe = !w->nativeframe;
  if (ownframe && (w->style & kStyleBorder)) {
    fill(screen, Rect{wr.left, wr.top, wr.right, wr.top + 1}, kFrame);
    fill(screen, Rect{wr.left, wr.bottom - 1, wr.right, wr.bottom}, kFrame);
    fill(screen, Rect{wr.left, wr.top, wr.left + 1, wr.bottom}, kFrame);
    fill(screen, Rect{wr.right - 1, wr.top, wr.right, wr.bottom}, kFrame);
    inner = Rect{wr.left + 1, wr.top + 1, wr.right - 1, wr.bottom - 1};
  }
  if (ownframe && w->istoplevel() && (w->style & kStyleCaption)) {
    Rect cap{inner.left, inner.top, inner.right, inner.top + kCaptionHeight};
    bool active = core().foreground == w && !core().foregroundoverride;
    fill(screen, cap, active ? kCaption : kInactiveCaption);
    FontObj* f = stockfont(StockFont::system);
    rendertext(screen, cap, cap.left + 4, cap.top + (kCaptionHeight - f->tm.height) / 2, w->title.c_str(),
               static_cast<int>(w->title.size()), f, kWhite, false, 0);
    inner.top += kCaptionHeight;
  }
  if (w->istoplevel() && w->menu) {
    int barh = kMenuBarHeight * menubarrows(w->menu, inner.width());
    paintmenubar(screen, Rect{inner.left, inner.top, inner.right, inner.top + barh}, w->menu);
    inner.top += barh;
  }
  if (w->style & kStyleVScroll) {
    Rect bar{inner.right - kScrollBarWidth, inner.top, inner.right, inner.bottom};
    fill(screen, bar, kFace);
    // The thumb at the scroll position within the range.
    int range = std::max(w->scrollmax - w->scrollmin, 1);
    int track = std::max(bar.height() - 2 * kScrollBarWidth, 0);
    int pos = std::clamp(w->scrollpos - w->scrollmin, 0, range);
    int ty = bar.top + kScrollBarWidth + static_cast<int>(static_cast<long long>(track) * pos / range);
    fill(screen, Rect{bar.left + 2, ty, bar.right - 2, std::min(ty + kScrollBarWidth, bar.bottom)}, kFrame);
  }
}

bool visibleonscreen(const WindowObj* w) { return iswindowvisible(const_cast<WindowObj*>(w)); }

namespace {

// The picture of a display that shows the main window as its own window:
// from the origin to the right and bottom edges of the windows shown, and
// no further than the screen unless the main window itself is larger.
Rect nativecanvas() {
  Core& c = core();
  const WindowObj* m = nativemainwindow();
  Rect area{0, 0, 0, 0};
  for (const WindowObj* w : c.toplevels) {
    if (!w->visible) continue;
    area.right = std::max(area.right, w->rect.right);
    area.bottom = std::max(area.bottom, w->rect.bottom);
  }
  int maxw = std::max(c.screenw, m ? m->rect.right : 0), maxh = std::max(c.screenh, m ? m->rect.bottom : 0);
  return Rect{0, 0, std::clamp(area.right, 0, maxw), std::clamp(area.bottom, 0, maxh)};
}

}  // namespace

const uint32_t* composescreen(int* width, int* height) {
  Core& c = core();
  bool native = nativemainwindow() != nullptr;
  // Around the windows: the desktop on the layer's own screen; the dialog
  // face where a dialog or menu widens the display's window past the main one.
  uint32_t around = native ? kFace : kDesktop;
  Rect canvas = native ? nativecanvas() : Rect{0, 0, c.screenw, c.screenh};
  if (c.screen.w != canvas.width() || c.screen.h != canvas.height()) {
    c.screen.resize(canvas.width(), canvas.height(), around);
    c.screendirty = true;
  }
  if (c.screendirty) {
    fill(c.screen, canvas, around);
    for (const WindowObj* w : c.toplevels)
      if (w->visible) composewindow(c.screen, w, canvas);
    c.screendirty = false;
  }
  if (width) *width = c.screen.w;
  if (height) *height = c.screen.h;
  return c.screen.px.data();
}

const uint32_t* windowpixels(Window win, int* width, int* height) {
  WindowObj* w = livewindow(win);
  if (width) *width = w ? w->surface.w : 0;
  if (height) *height = w ? w->surface.h : 0;
  return w ? w->surface.px.data() : nullptr;
}

}  // namespace plat
