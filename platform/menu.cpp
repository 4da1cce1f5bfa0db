// Menus and the template registries: menus built from tables, item states, menu bars, dialog template lookup.
#include "platform/menu.h"

#include <algorithm>
#include <unordered_map>

#include "platform/fonts.h"

namespace plat {
namespace {

// Builds menu objects from registered templates, attaches them to windows, changes item states,
// and lays out and paints the menu bar. The registries hold pointers under lower-cased names, so a
// template must be registered before it is loaded and must stay alive. Menu and window handles are
// checked for being live before use, and state changes ask for a redraw through touchscreen()
// instead of painting. Row count, item rectangles and painting all rest on menubarplaces(), which
// keeps them in agreement.
std::unordered_map<std::string, const MenuTemplate*>& menutemplates() {
  static std::unordered_map<std::string, const MenuTemplate*> t;
  return t;
}
std::unordered_map<std::string, const DialogTemplate*>& dialogtemplates() {
  static std::unordered_map<std::string, const DialogTemplate*> t;
  return t;
}

// Copies the template tree recursively. A null items table yields an empty list, which marks the
// item as a command without a drop-down.
void build(std::vector<MenuItem>& out, const MenuItemTemplate* items, int n) {
  for (int i = 0; items && i < n; ++i) {
    MenuItem m;
    m.text = items[i].text ? items[i].text : "";
    m.id = items[i].id;
    m.flags = items[i].flags;
    build(m.items, items[i].items, items[i].nitems);
    out.push_back(std::move(m));
  }
}

// Searches depth first, so of duplicate ids the first in menu order wins. Separators and items
// that open a drop-down are never returned, even if their id matches. The pointer stays valid only
// while the item vectors are unchanged.
MenuItem* search(std::vector<MenuItem>& items, int id) {
  for (MenuItem& m : items) {
    if (m.items.empty() && !(m.flags & kMenuSeparator) && m.id == id) return &m;
    if (MenuItem* f = search(m.items, id)) return f;
  }
  return nullptr;
}

void redrawmenuof(MenuObj* m) {
  for (WindowObj* w : core().windows)
    if (w->menu == m) touchscreen();
}

}  // namespace

// A later template with the same name, in any case, replaces the earlier one; menus already loaded
// keep their copies.
void registermenutemplate(const MenuTemplate* t) {
  if (t && t->name) menutemplates()[lowercase(t->name)] = t;
}

void registerdialogtemplate(const DialogTemplate* t) {
  if (t && t->name) dialogtemplates()[lowercase(t->name)] = t;
}

const DialogTemplate* finddialogtemplate(const char* name) {
  auto it = dialogtemplates().find(lowercase(name));
  return it == dialogtemplates().end() ? nullptr : it->second;
}

MenuObj* livemenu(Menu m) { return liveobject(m) ? m : nullptr; }

MenuItem* finditem(MenuObj* m, int id) { return m ? search(m->items, id) : nullptr; }

// Each call builds a separate menu, so checking an item in one does not show in another. It lives
// until destroymenu(); setmenu() does not destroy the menu it replaces.
Menu loadmenu(const char* name) {
  auto it = menutemplates().find(lowercase(name));
  if (it == menutemplates().end()) return nullptr;
  MenuObj* m = new MenuObj;
  registerobject(m);
  build(m->items, it->second->items, it->second->nitems);
  return m;
}

bool destroymenu(Menu menu) {
  MenuObj* m = livemenu(menu);
  if (!m) return false;
  // Several windows may share the menu, so each must drop its pointer before the object is
  // retired.
  for (WindowObj* w : core().windows)
    if (w->menu == m) {
      w->menu = nullptr;
      touchscreen();
    }
  unregisterobject(m);
  retire(m);
  return true;
}

bool setmenu(Window win, Menu menu) {
  WindowObj* w = livewindow(win);
  if (!w || !w->istoplevel() || (menu && !livemenu(menu))) return false;
  w->menu = menu;
  // The bar may take another number of rows (none without a menu).
  relayoutwindow(w);
  // The window may be gone after the relayout, hence the second check.
  if (livewindow(w)) sendminimumsize(w);
  touchscreen();
  return true;
}

Menu getmenu(Window win) {
  WindowObj* w = livewindow(win);
  return w ? w->menu : nullptr;
}

bool drawmenubar(Window win) {
  if (!livewindow(win)) return false;
  touchscreen();
  return true;
}

// Returns the former kMenuChecked bit (not 1) or 0, and -1 when the menu or item is not found.
int checkmenuitem(Menu menu, int id, bool checked) {
  MenuItem* it = finditem(livemenu(menu), id);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & kMenuChecked);
  it->flags = checked ? (it->flags | kMenuChecked) : (it->flags & ~kMenuChecked);
  redrawmenuof(menu);
  return old;
}

int enablemenuitem(Menu menu, int id, bool enabled) {
  MenuItem* it = finditem(livemenu(menu), id);
  if (!it) return -1;
  int old = (it->flags & kMenuGrayed) ? 0 : 1;
  it->flags = enabled ? (it->flags & ~kMenuGrayed) : (it->flags | kMenuGrayed);
  redrawmenuof(menu);
  return old;
}

bool choosemenuitem(Window win, int id) {
  WindowObj* w = livewindow(win);
  if (!w || !w->enabled) return false;
  MenuItem* it = finditem(w->menu, id);
  if (!it || (it->flags & kMenuGrayed)) return false;
  // Posted, not sent: the command is handled later by the message loop, not inside this call.
  return postmessage(w, kMsgCommand, makewparam(static_cast<unsigned>(id), kNotifyClicked), 0);
}

// Drops the shortcut after the tab and takes the character after '&' literally: "Sa&ve\tCtrl+S"
// gives "Save", "A && B" gives "A & B". A '&' at the very end is kept.
std::string menulabel(const std::string& text) {
  std::string r;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
    }
    if (text[i] == '\t') break;
    r += text[i];
  }
  return r;
}

// Returns one place per item, in item order. With width 100, titles 60 and 50 wide take 0 to 60 on
// row 0 and 0 to 50 on row 1, as 60 + 50 passes 100.
std::vector<BarPlace> menubarplaces(const MenuObj* m, int width) {
  std::vector<BarPlace> places;
  if (!m) return places;
  FontObj* f = stockfont(StockFont::system);
  int row = 0, x = 0;
  for (const MenuItem& it : m->items) {
    std::string label = menulabel(it.text);
    // The 16 is 8 pixels on either side of the label; paintmenubar() starts the text at 8.
    int iw = textwidth(f, label.c_str(), static_cast<int>(label.size())) + 16;
    // A title that would pass the right edge starts the next row, unless it
    // is the first of its row (it then stays, cut, on a row of its own).
    if (x > 0 && x + iw > width) {
      ++row;
      x = 0;
    }
    places.push_back(BarPlace{row, x, x + iw});
    x += iw;
  }
  return places;
}

int menubarrows(const MenuObj* m, int width) {
  std::vector<BarPlace> places = menubarplaces(m, width);
  return places.empty() ? 1 : places.back().row + 1;
}

Rect menubarrect(const WindowObj* w) {
  Rect wr = screenrect(w);
  bool ownframe = !w->nativeframe;
  int b = ownframe && (w->style & kStyleBorder) ? 1 : 0;
  int top = wr.top + b + (ownframe && w->istoplevel() && (w->style & kStyleCaption) ? kCaptionHeight : 0);
  // Starts with no height because the row count depends on the bar's width; without a menu it
  // stays empty.
  Rect bar{wr.left + b, top, wr.right - b, top};
  if (w->istoplevel() && w->menu) bar.bottom = top + kMenuBarHeight * menubarrows(w->menu, bar.width());
  return bar;
}

Rect menubaritem(const Rect& bar, const BarPlace& p) {
  int top = bar.top + p.row * kMenuBarHeight;
  return Rect{bar.left + p.left, top, bar.left + p.right, top + kMenuBarHeight};
}

void paintmenubar(Pixmap& screen, const Rect& bar, const MenuObj* m) {
  const uint32_t kFace = rgb(212, 208, 200);
  // Clamped to the pixmap, so a window partly off the screen does not write outside it.
  for (int y = std::max(bar.top, 0); y < std::min(bar.bottom, screen.h); ++y)
    for (int x = std::max(bar.left, 0); x < std::min(bar.right, screen.w); ++x) screen.row(y)[x] = kFace;
  if (!m) return;
  FontObj* f = stockfont(StockFont::system);
  std::vector<BarPlace> places = menubarplaces(m, bar.width());
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    std::string label = menulabel(it.text);
    uint32_t colour = (it.flags & kMenuGrayed) ? rgb(128, 128, 128) : kBlack;
    Rect r = menubaritem(bar, places[i]);
    int ty = r.top + (r.height() - f->tm.height) / 2;
    // A title wider than the bar keeps its full width in its place, so the text is cut here at the
    // bar's edge.
    Rect clip{r.left, r.top, std::min(r.right, bar.right), r.bottom};
    rendertext(screen, clip, r.left + 8, ty, label.c_str(), static_cast<int>(label.size()), f, colour, false, 0);
  }
}

// A null r only asks whether the item exists. The rectangle is cut at the bar's right edge, as in
// painting.
bool getmenubaritemrect(Window win, int index, Rect* r) {
  WindowObj* w = livewindow(win);
  if (!w || !w->istoplevel() || !w->menu || index < 0 || static_cast<size_t>(index) >= w->menu->items.size())
    return false;
  Rect bar = menubarrect(w);
  Rect item = menubaritem(bar, menubarplaces(w->menu, bar.width())[static_cast<size_t>(index)]);
  if (r) *r = Rect{item.left, item.top, std::min(item.right, bar.right), item.bottom};
  return true;
}

}  // namespace plat
