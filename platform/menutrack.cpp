// Drop-down menus: opened from the menu bar by a click, Alt+letter or F10, drawn by the layer and run in their own loop until a choice or a cancel.
//
// Sections: 1 geometry, 2 the drop-down window, 3 the tracking loop,
// 4 entry points from the core.
//
// A drop-down is a pop-up window of its own; while it is open the loop here
// takes the keys (wherever the focus is) and the mouse, dispatches everything
// else, and on a choice posts the command to the menu's window as a click
// would (choosemenuitem). A drop-down taller than the window shows the part
// of its items that fits between two scroll arrows, as desktop menus do: the
// pointer resting on an arrow (or a click on it) scrolls the items, and the
// keyboard's selection scrolls them so that the selected item stays in view.
#include <algorithm>
#include <cctype>

#include "platform/core.h"
#include "platform/dialogui.h"
#include "platform/menu.h"
#include "platform/modalui.h"

namespace plat {
namespace {

// ---- 1. geometry ------------------------------------------------------------------------
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 8;
constexpr int kMarkWidth = 20;   // left column for the check mark
constexpr int kArrowWidth = 18;  // right column for the sub-menu arrow
constexpr int kOverlap = 3;      // a sub-menu covers its parent's frame by this much
constexpr int kFrame = 3;        // the raised frame round the items
constexpr int kScrollHeight = 16;  // each scroll arrow's band, of a drop-down that scrolls
constexpr unsigned kScrollTimer = 1;
constexpr unsigned kScrollMs = 80;  // one item per tick while the pointer rests on an arrow

bool separator(const MenuItem& it) { return (it.flags & kMenuSeparator) != 0; }
bool selectable(const MenuItem& it) { return !separator(it); }
int itemheight(const MenuItem& it) { return separator(it) ? kSeparatorHeight : kItemHeight; }

std::string labelpart(const std::string& text) { return text.substr(0, text.find('\t')); }
std::string shortcutpart(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The title of the window's menu bar under a screen point, -1 for none.
int baritemat(WindowObj* w, int sx, int sy) {
  Rect bar = menubarrect(w);
  std::vector<BarPlace> places = menubarplaces(w->menu, bar.width());
  for (size_t i = 0; i < places.size(); ++i) {
    Rect r = menubaritem(bar, places[i]);
    if (sx >= r.left && sx < r.right && sx < bar.right && sy >= r.top && sy < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

WindowObj* toplevel(WindowObj* w) {
  while (w && !w->istoplevel()) w = w->parent;
  return w;
}

// The part of the screen a menu of the window may take: the window itself,
// as far as it lies on the screen, so that no drop-down passes its edges (on
// a display of its own the window is all the program has).
Rect menuarea(const WindowObj* owner) {
  Rect r = screenrect(owner);
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, screenwidth()),
              std::min(r.bottom, screenheight())};
}

// A start for a length len at pos inside [lo, hi): moved back where it would
// pass hi, and at lo where the room is shorter than len.
int fitspan(int pos, int len, int lo, int hi) { return std::max(lo, std::min(pos, hi - len)); }

// Where a drop-down of size w x h opens below a bar title: at the title's
// left end, moved left and up where it would pass the area's edges.
Point dropdownplace(const Rect& area, const Rect& title, int w, int h) {
  return Point{fitspan(title.left, w, area.left, area.right), fitspan(title.bottom, h, area.top, area.bottom)};
}

// Where a sub-menu of size w x h opens beside its parent's drop-down, level
// with its item at itemtop: to the right of the parent, to its left where the
// right does not fit, and at the area's left edge where neither does; moved
// up where it would pass the bottom.
Point submenuplace(const Rect& area, const Rect& parent, int itemtop, int w, int h) {
  int x = parent.right - kOverlap;
  if (x + w > area.right) x = parent.left + kOverlap - w;
  if (x < area.left) x = area.left;
  return Point{x, fitspan(itemtop - kOverlap, h, area.top, area.bottom)};
}

// ---- 2. the drop-down window ----------------------------------------------------------------
struct Popup {
  Window window = nullptr;
  std::vector<MenuItem>* items = nullptr;
  int hot = -1;                 // highlighted item, -1: none
  std::vector<int> tops;        // top of each item in client pixels, unscrolled
  int height = 0;               // client height
  bool scrolls = false;         // shows a part of its items between two arrows
  int first = 0;                // the first item shown when it scrolls
  int autoscroll = 0;           // -1 up, 1 down while the pointer rests on an arrow
};

// The band of the client area the items take: inside the frame, and between
// the arrows of a drop-down that scrolls.
int viewtop(const Popup& p) { return kFrame + (p.scrolls ? kScrollHeight : 0); }
int viewbottom(const Popup& p) { return p.height - kFrame - (p.scrolls ? kScrollHeight : 0); }

// Where item i stands in the client area, or -1 when it is scrolled out of
// view (an item is shown whole or not at all).
int itemtop(const Popup& p, size_t i) {
  if (!p.scrolls) return p.tops[i];
  const size_t first = static_cast<size_t>(p.first);
  if (i < first) return -1;
  const int y = viewtop(p) + p.tops[i] - p.tops[first];
  return y + itemheight((*p.items)[i]) <= viewbottom(p) ? y : -1;
}

// The largest first item: the one from which the last item is in view.
int lastfirst(const Popup& p) {
  const int n = static_cast<int>(p.items->size()), room = viewbottom(p) - viewtop(p);
  int f = n, used = 0;
  while (f > 0 && used + itemheight((*p.items)[static_cast<size_t>(f - 1)]) <= room)
    used += itemheight((*p.items)[static_cast<size_t>(--f)]);
  return std::max(0, std::min(f, n - 1));
}

bool canscroll(const Popup& p, int dir) { return p.scrolls && (dir < 0 ? p.first > 0 : p.first < lastfirst(p)); }

std::vector<Popup>& popups() {
  static std::vector<Popup> p;
  return p;
}

Popup* popupof(Window w) {
  for (Popup& p : popups())
    if (p.window == w) return &p;
  return nullptr;
}

void paintpopup(Window w, Dc dc) {
  Popup* p = popupof(w);
  Rect r;
  getclientrect(w, &r);
  ui::fillcolour(dc, r, ui::kFace);
  ui::raisededge(dc, r, false);
  if (!p) return;
  if (p->scrolls) {
    // A triangle in each arrow band, grayed where the items end.
    const int x = r.width() / 2;
    for (const int dir : {-1, 1}) {
      const int mid = dir < 0 ? kFrame + kScrollHeight / 2 : p->height - kFrame - kScrollHeight / 2;
      const Colour c = canscroll(*p, dir) ? ui::kText : ui::kShadow;
      for (int k = 0; k < 4; ++k) {
        const int y = mid + dir * (2 - k);  // from the point back
        ui::line(dc, x - k, y, x + k + 1, y, c);
      }
    }
  }
  const TextMetrics& tm = ui::dialogmetrics();
  for (size_t i = 0; i < p->items->size(); ++i) {
    const MenuItem& it = (*p->items)[i];
    const int top = itemtop(*p, i);
    if (top < 0) continue;
    if (separator(it)) {
      int y = top + kSeparatorHeight / 2 - 1;
      ui::line(dc, r.left + 3, y, r.right - 4, y, ui::kShadow);
      ui::line(dc, r.left + 3, y + 1, r.right - 4, y + 1, ui::kLight);
      continue;
    }
    bool hot = static_cast<int>(i) == p->hot;
    bool grayed = (it.flags & kMenuGrayed) != 0;
    Rect row{r.left + 3, top, r.right - 3, top + kItemHeight};
    if (hot) ui::fillcolour(dc, row, ui::kSelectBg);
    Colour c = hot ? ui::kSelectText : grayed ? ui::kShadow : ui::kText;
    int ty = top + (kItemHeight - tm.height) / 2;
    if (grayed && !hot) ui::drawlabel(dc, row.left + kMarkWidth + 1, ty + 1, labelpart(it.text), ui::kLight);
    ui::drawlabel(dc, row.left + kMarkWidth, ty, labelpart(it.text), c);
    std::string sc = shortcutpart(it.text);
    if (!sc.empty()) {
      int sw = ui::labelwidth(dc, sc);
      ui::drawlabel(dc, row.right - kArrowWidth - sw, ty, sc, c);
    }
    if (it.flags & kMenuChecked) {
      // A tick in the left column.
      int x = row.left + 5, y = top + kItemHeight / 2 - 1;
      for (int k = 0; k < 2; ++k) {
        ui::line(dc, x, y + k, x + 2, y + 2 + k, c);
        ui::line(dc, x + 2, y + 2 + k, x + 7, y - 3 + k, c);
      }
    }
    if (!it.items.empty()) {
      int x = row.right - 10, y = top + kItemHeight / 2;
      for (int k = 0; k < 4; ++k) ui::line(dc, x + k, y - 3 + k, x + k, y + 3 - k, c);
    }
  }
}

LResult popupproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgPaint) {
    PaintInfo pi;
    Dc dc = beginpaint(w, &pi);
    if (dc) paintpopup(w, dc);
    endpaint(w, &pi);
    return 0;
  }
  if (msg == kMsgEraseBkgnd) return 1;
  return defwindowproc(w, msg, wp, lp);
}

// The size of a drop-down of items and the top of each item in it.
struct PopupLayout {
  int w = 0, h = 0;
  std::vector<int> tops;  // client pixels, one per item
  bool scrolls = false;
};
PopupLayout measurepopup(const std::vector<MenuItem>& items) {
  Surface s = createsurface(8, 8);
  Dc dc = surfacedc(s);
  int labelw = 0, shortw = 0;
  PopupLayout l;
  l.h = 3;
  for (const MenuItem& it : items) {
    l.tops.push_back(l.h);
    l.h += separator(it) ? kSeparatorHeight : kItemHeight;
    labelw = std::max(labelw, ui::labelwidth(dc, labelpart(it.text)));
    std::string sc = shortcutpart(it.text);
    if (!sc.empty()) shortw = std::max(shortw, ui::labelwidth(dc, sc) + 16);
  }
  deletesurface(s);
  l.w = 3 + kMarkWidth + labelw + shortw + kArrowWidth + 3;
  l.h += 3;
  return l;
}

// A drop-down taller than the area takes the area's height and scrolls.
PopupLayout fitpopup(PopupLayout l, const Rect& area) {
  if (l.h > area.height()) {
    l.h = std::max(area.height(), 0);
    l.scrolls = true;
  }
  return l;
}

// Opens a drop-down of items laid out as l with its top left at screen at.
void openpopup(std::vector<MenuItem>* items, const PopupLayout& l, Point at) {
  static bool registered = false;
  if (!registered) {
    WindowClass wc;
    wc.name = kMenuPopupClass;
    wc.proc = popupproc;
    registerclass(wc);
    registered = true;
  }
  Popup p;
  p.items = items;
  p.tops = l.tops;
  p.height = l.h;
  p.scrolls = l.scrolls;
  p.window = createwindow(kMenuPopupClass, "", kStylePopup, at.x, at.y, l.w, l.h, nullptr);
  if (!p.window) return;
  popups().push_back(p);
  showwindow(p.window, kShowNoActivate);
  invalidaterect(p.window, nullptr, false);
}

void closepopups(size_t keep) {
  while (popups().size() > keep) {
    Window w = popups().back().window;
    popups().pop_back();
    destroywindow(w);
  }
}

// Scrolls a drop-down to show items from first on; the sub-menus open
// beside it close, since their items moved. False when it did not move.
bool scrollto(Popup& p, int first) {
  first = std::clamp(first, 0, lastfirst(p));
  if (!p.scrolls || first == p.first) return false;
  p.first = first;
  // Closing pops only the drop-downs after p, so p stays where it is.
  closepopups(static_cast<size_t>(&p - popups().data()) + 1);
  invalidaterect(p.window, nullptr, false);
  return true;
}

// Scrolls as little as brings item i whole into view.
void showitem(Popup& p, int i) {
  if (!p.scrolls || i < 0) return;
  const size_t at = static_cast<size_t>(i);
  int first = std::min(p.first, i);
  const int room = viewbottom(p) - viewtop(p), bottom = p.tops[at] + itemheight((*p.items)[at]);
  while (first < i && bottom - p.tops[static_cast<size_t>(first)] > room) ++first;
  scrollto(p, first);
}

void sethot(Popup& p, int hot) {
  showitem(p, hot);
  if (p.hot == hot) return;
  p.hot = hot;
  invalidaterect(p.window, nullptr, false);
}

void stopautoscroll(Popup& p) {
  if (p.autoscroll == 0) return;
  p.autoscroll = 0;
  killtimer(p.window, kScrollTimer);
}

// One step of the arrow the pointer rests on; the scrolling stops at the end.
void autoscrollstep(Popup& p) {
  if (p.autoscroll == 0) return;
  if (!scrollto(p, p.first + p.autoscroll)) stopautoscroll(p);
}

// The next selectable item after `from` in the direction (wrapping; from -1
// the first or last), or -1 when there is none.
int step(const Popup& p, int from, int dir) {
  int n = static_cast<int>(p.items->size());
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = (from < 0 && k == 0) ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (selectable((*p.items)[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// ---- 3. the tracking loop -------------------------------------------------------------------
struct Tracker {
  WindowObj* owner = nullptr;
  int baritem = -1;
  bool done = false;
  int chosen = 0;  // command id chosen, 0: none
  int switchto = -1;  // another bar item to open next
};

void openbaritem(Tracker& t, int index, bool highlightfirst) {
  closepopups(0);
  t.baritem = index;
  MenuItem& bar = t.owner->menu->items[static_cast<size_t>(index)];
  Rect br = menubarrect(t.owner);
  Rect title = menubaritem(br, menubarplaces(t.owner->menu, br.width())[static_cast<size_t>(index)]);
  if (bar.items.empty()) {
    // A bar item without a drop-down is a command itself.
    if (!(bar.flags & kMenuGrayed)) t.chosen = bar.id;
    t.done = true;
    return;
  }
  // Below the title, on whichever row of the bar it stands.
  const Rect area = menuarea(t.owner);
  const PopupLayout l = fitpopup(measurepopup(bar.items), area);
  openpopup(&bar.items, l, dropdownplace(area, title, l.w, l.h));
  if (highlightfirst && !popups().empty()) sethot(popups().back(), step(popups().back(), -1, 1));
}

// Opens the sub-menu of the hot item of the innermost drop-down.
bool opensub(Tracker& t, bool highlightfirst) {
  Popup& p = popups().back();
  if (p.hot < 0) return false;
  MenuItem& it = (*p.items)[static_cast<size_t>(p.hot)];
  if (it.items.empty() || (it.flags & kMenuGrayed)) return false;
  showitem(p, p.hot);
  Rect r;
  getwindowrect(p.window, &r);
  const Rect area = menuarea(t.owner);
  const PopupLayout l = fitpopup(measurepopup(it.items), area);
  const int top = r.top + itemtop(p, static_cast<size_t>(p.hot));
  // openpopup may move the drop-downs in memory: p is not used after it.
  openpopup(&it.items, l, submenuplace(area, r, top, l.w, l.h));
  if (highlightfirst) sethot(popups().back(), step(popups().back(), -1, 1));
  return true;
}

void choose(Tracker& t, const MenuItem& it) {
  if (separator(it) || (it.flags & kMenuGrayed)) return;
  if (!it.items.empty()) return;
  t.chosen = it.id;
  t.done = true;
}

void trackkey(Tracker& t, unsigned key) {
  if (popups().empty()) {
    t.done = true;
    return;
  }
  Popup& p = popups().back();
  int nbar = static_cast<int>(t.owner->menu->items.size());
  switch (key) {
    case kKeyEscape:
      if (popups().size() > 1) closepopups(popups().size() - 1);
      else t.done = true;
      return;
    case kKeyUp: sethot(p, step(p, p.hot, -1)); return;
    case kKeyDown: sethot(p, step(p, p.hot, 1)); return;
    case kKeyRight:
      if (!opensub(t, true)) t.switchto = (t.baritem + 1) % nbar;
      return;
    case kKeyLeft:
      if (popups().size() > 1) closepopups(popups().size() - 1);
      else t.switchto = (t.baritem + nbar - 1) % nbar;
      return;
    case kKeyReturn:
    case kKeySpace:
      if (p.hot >= 0 && !opensub(t, true)) choose(t, (*p.items)[static_cast<size_t>(p.hot)]);
      return;
    default:
      break;
  }
  // The item whose mnemonic is the letter. When several items share it, the
  // letter only moves the highlight to the next of them (after the hot
  // one, wrapping) and Enter chooses, so that each of them can be reached.
  const int n = static_cast<int>(p.items->size());
  std::vector<int> matches;
  for (int i = 0; i < n; ++i) {
    const MenuItem& it = (*p.items)[static_cast<size_t>(i)];
    if (!separator(it) && ui::mnemonicof(it.text) == key) matches.push_back(i);
  }
  if (matches.empty()) return;
  if (matches.size() > 1) {
    int next = matches.front();
    for (int i : matches)
      if (i > p.hot) {
        next = i;
        break;
      }
    sethot(p, next);
    return;
  }
  sethot(p, matches.front());
  if (!opensub(t, true)) choose(t, (*p.items)[static_cast<size_t>(matches.front())]);
}

// What a point of a drop-down shows besides its items.
constexpr int kHitNone = -1, kHitUp = -2, kHitDown = -3;

// The drop-down under a screen point and its item there (or an arrow, or
// kHitNone), or nullptr.
Popup* hit(int sx, int sy, int* item) {
  for (auto it = popups().rbegin(); it != popups().rend(); ++it) {
    Rect r;
    getwindowrect(it->window, &r);
    if (sx < r.left || sx >= r.right || sy < r.top || sy >= r.bottom) continue;
    *item = kHitNone;
    const int y = sy - r.top;
    if (it->scrolls && y < viewtop(*it)) *item = kHitUp;
    if (it->scrolls && y >= viewbottom(*it)) *item = kHitDown;
    for (size_t i = 0; i < it->items->size() && *item == kHitNone; ++i) {
      const int top = itemtop(*it, i);
      if (top >= 0 && y >= top && y < top + itemheight((*it->items)[i])) *item = static_cast<int>(i);
    }
    return &*it;
  }
  return nullptr;
}

void trackmouse(Tracker& t, const Msg& m) {
  WindowObj* w = livewindow(m.window);
  if (!w) return;
  Point s = clienttoscreen(w, Point{lparamx(m.lparam), lparamy(m.lparam)});
  int item = kHitNone;
  Popup* p = hit(s.x, s.y, &item);
  const bool arrow = p && (item == kHitUp || item == kHitDown);
  const int dir = item == kHitUp ? -1 : 1;
  if (m.message == kMsgMouseMove) {
    // Resting on an arrow scrolls one item at once and then one per tick;
    // leaving it stops.
    for (Popup& q : popups())
      if (&q != p || !arrow || q.autoscroll != dir) stopautoscroll(q);
    if (arrow) {
      if (p->autoscroll == dir) return;
      sethot(*p, -1);
      scrollto(*p, p->first + dir);
      p->autoscroll = dir;
      settimer(p->window, kScrollTimer, kScrollMs);
      return;
    }
    if (!p) return;
    sethot(*p, item >= 0 && selectable((*p->items)[static_cast<size_t>(item)]) ? item : -1);
    // Pointing at another item closes deeper drop-downs; at a sub-menu opens it.
    size_t depth = static_cast<size_t>(p - popups().data()) + 1;
    if (popups().size() > depth && item >= 0) {
      Popup& child = popups()[depth];
      if (child.items != &(*p->items)[static_cast<size_t>(item)].items) closepopups(depth);
    }
    if (popups().size() == depth && item >= 0) opensub(t, false);
    return;
  }
  if (m.message == kMsgLButtonUp) {
    if (p && item >= 0) choose(t, (*p->items)[static_cast<size_t>(item)]);
    return;
  }
  if (m.message == kMsgLButtonDown && arrow) {
    scrollto(*p, p->first + dir);
    return;
  }
  if (m.message == kMsgLButtonDown || m.message == kMsgRButtonDown || m.message == kMsgLButtonDblClk) {
    // A press outside every drop-down cancels the menu.
    if (!p) t.done = true;
  }
}

bool ismouse(unsigned msg) { return msg >= kMsgMouseMove && msg <= kMsgRButtonDblClk; }

// Runs the menu of the owner's bar item until a choice or a cancel.
void track(WindowObj* owner, int index, bool bykeyboard) {
  Tracker t;
  t.owner = owner;
  openbaritem(t, index, bykeyboard);
  while (!t.done) {
    if (t.switchto >= 0) {
      int next = t.switchto;
      t.switchto = -1;
      openbaritem(t, next, true);
      continue;
    }
    Msg m;
    if (!peekmessage(&m, true)) {
      if (!ui::inputcancome()) break;
      if (getmessage(&m) == 0) {
        postquitmessage(static_cast<int>(m.wparam));
        break;
      }
    } else if (m.message == kMsgQuit) {
      postquitmessage(static_cast<int>(m.wparam));
      break;
    }
    if (!livewindow(owner) || !owner->menu) break;
    if (m.message == kMsgKeyDown) {
      trackkey(t, static_cast<unsigned>(m.wparam));
      continue;
    }
    if (m.message == kMsgKeyUp || m.message == kMsgChar) continue;
    if (m.message == kMsgTimer && m.wparam == kScrollTimer) {
      if (Popup* p = popupof(m.window)) {
        autoscrollstep(*p);
        continue;
      }
    }
    if (m.message == kMsgMenuBarClick) {
      WindowObj* w = livewindow(m.window);
      int i = static_cast<int>(m.wparam);
      if (w == owner && i != t.baritem) t.switchto = i;
      else t.done = true;
      continue;
    }
    if (ismouse(m.message)) {
      trackmouse(t, m);
      continue;
    }
    dispatchmessage(&m);
  }
  closepopups(0);
  if (t.chosen && livewindow(owner)) choosemenuitem(owner, t.chosen);
}

}  // namespace

// ---- 4. entry points from the core ------------------------------------------------------------
std::vector<MenuView> openmenuviews() {
  std::vector<MenuView> views;
  for (const Popup& p : popups()) {
    MenuView v;
    getwindowrect(p.window, &v.window);
    const Rect& r = v.window;
    for (size_t i = 0; i < p.items->size(); ++i) {
      const int top = itemtop(p, i);
      v.items.push_back(top < 0 ? Rect{} : Rect{r.left, r.top + top, r.right, r.top + top + itemheight((*p.items)[i])});
    }
    if (p.scrolls) {
      v.up = Rect{r.left, r.top, r.right, r.top + viewtop(p)};
      v.down = Rect{r.left, r.top + viewbottom(p), r.right, r.bottom};
    }
    v.hot = p.hot;
    views.push_back(std::move(v));
  }
  return views;
}

bool menubarclick(Window win, int sx, int sy) {
  WindowObj* w = livewindow(win);
  if (!w || !w->istoplevel() || !w->menu || !w->enabled) return false;
  Rect bar = menubarrect(w);
  if (sx < bar.left || sx >= bar.right || sy < bar.top || sy >= bar.bottom) return false;
  int i = baritemat(w, sx, sy);
  if (i >= 0) postmessage(w, kMsgMenuBarClick, static_cast<WParam>(i), 0);
  return true;
}

bool menumessage(const Msg& m) {
  WindowObj* w = livewindow(m.window);
  if (!w) return false;
  if (m.message == kMsgMenuBarClick) {
    if (w->menu && static_cast<size_t>(m.wparam) < w->menu->items.size()) track(w, static_cast<int>(m.wparam), false);
    return true;
  }
  if (m.message != kMsgKeyDown) return false;
  unsigned key = static_cast<unsigned>(m.wparam);
  unsigned mods = static_cast<unsigned>(m.lparam);
  WindowObj* top = toplevel(w);
  if (!top || !top->menu || top->menu->items.empty() || !top->enabled) return false;
  if (key == kKeyF1 + 9 && !(mods & (kKeyModAlt | kKeyModControl))) {  // F10
    track(top, 0, true);
    return true;
  }
  if (!(mods & kKeyModAlt) || (mods & kKeyModControl)) return false;
  for (size_t i = 0; i < top->menu->items.size(); ++i) {
    if (ui::mnemonicof(top->menu->items[i].text) == key) {
      track(top, static_cast<int>(i), true);
      return true;
    }
  }
  return false;
}

}  // namespace plat
