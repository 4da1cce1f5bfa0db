// Drop-down menus: opened from the menu bar by a click, Alt+letter or F10, drawn by the layer and run in their own loop until a choice or a cancel.
//
// Sections: 1 geometry, 2 the drop-down window, 3 the tracking loop,
// 4 entry points from the core.
//
// A drop-down is a pop-up window of its own; while it is open the loop here
// takes the keys (wherever the focus is) and the mouse, dispatches everything
// else, and on a choice posts the command to the menu's window as a click
// would (choosemenuitem).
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

bool separator(const MenuItem& it) { return (it.flags & kMenuSeparator) != 0; }
bool selectable(const MenuItem& it) { return !separator(it); }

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
  std::vector<int> tops;        // top of each item in client pixels
};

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
  const TextMetrics& tm = ui::dialogmetrics();
  for (size_t i = 0; i < p->items->size(); ++i) {
    const MenuItem& it = (*p->items)[i];
    int top = p->tops[i];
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

void sethot(Popup& p, int hot) {
  if (p.hot == hot) return;
  p.hot = hot;
  invalidaterect(p.window, nullptr, false);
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
  PopupLayout l = measurepopup(bar.items);
  openpopup(&bar.items, l, dropdownplace(menuarea(t.owner), title, l.w, l.h));
  if (highlightfirst && !popups().empty()) sethot(popups().back(), step(popups().back(), -1, 1));
}

// Opens the sub-menu of the hot item of the innermost drop-down.
bool opensub(Tracker& t, bool highlightfirst) {
  Popup& p = popups().back();
  if (p.hot < 0) return false;
  MenuItem& it = (*p.items)[static_cast<size_t>(p.hot)];
  if (it.items.empty() || (it.flags & kMenuGrayed)) return false;
  Rect r;
  getwindowrect(p.window, &r);
  PopupLayout l = measurepopup(it.items);
  int itemtop = r.top + p.tops[static_cast<size_t>(p.hot)];
  openpopup(&it.items, l, submenuplace(menuarea(t.owner), r, itemtop, l.w, l.h));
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

// The drop-down under a screen point and its item, or nullptr.
Popup* hit(int sx, int sy, int* item) {
  for (auto it = popups().rbegin(); it != popups().rend(); ++it) {
    Rect r;
    getwindowrect(it->window, &r);
    if (sx < r.left || sx >= r.right || sy < r.top || sy >= r.bottom) continue;
    *item = -1;
    int y = sy - r.top;
    for (size_t i = 0; i < it->items->size(); ++i) {
      int h = separator((*it->items)[i]) ? kSeparatorHeight : kItemHeight;
      if (y >= it->tops[i] && y < it->tops[i] + h) *item = static_cast<int>(i);
    }
    return &*it;
  }
  return nullptr;
}

void trackmouse(Tracker& t, const Msg& m) {
  WindowObj* w = livewindow(m.window);
  if (!w) return;
  Point s = clienttoscreen(w, Point{lparamx(m.lparam), lparamy(m.lparam)});
  int item = -1;
  Popup* p = hit(s.x, s.y, &item);
  if (m.message == kMsgMouseMove) {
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
