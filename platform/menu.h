// Menus of the core: menu objects built from registered templates, their states and the menu bar's look.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"

namespace plat {

struct MenuItem {
  std::string text;
  int id = 0;
  unsigned flags = 0;
  std::vector<MenuItem> items;  // a drop-down when not empty
};
struct MenuObj {
  std::vector<MenuItem> items;
};

// The window class of the drop-downs the layer opens for menus.
inline constexpr char kMenuPopupClass[] = "#menupopup";

MenuObj* livemenu(Menu m);
// The item with this command id (searching drop-downs), or nullptr.
MenuItem* finditem(MenuObj* m, int id);
// The place of a top-level item's title in a menu bar: its row (0 the top
// one) and its left and right ends from the bar's left edge.
struct BarPlace {
  int row = 0;
  int left = 0, right = 0;
};
// The places of the titles of a bar width pixels wide. As on the desktop, a
// bar too narrow for all of them wraps onto further rows.
std::vector<BarPlace> menubarplaces(const MenuObj* m, int width);
// Rows the bar takes at that width (1 with no item).
int menubarrows(const MenuObj* m, int width);
// The menu bar of a top-level window in screen coordinates, all its rows
// (empty without a menu).
Rect menubarrect(const WindowObj* w);
// A title's rectangle in a bar lying at bar.
Rect menubaritem(const Rect& bar, const BarPlace& p);
// Draws a window's menu bar (its top-level item names) into the screen.
void paintmenubar(Pixmap& screen, const Rect& bar, const MenuObj* m);
// Item text without the '&' marks.
std::string menulabel(const std::string& text);

// A drop-down open now, as the user sees it, in screen pixels: its
// rectangle, the rectangle of each of its items (an empty one for an item
// scrolled out of view), its scroll arrows (empty when all its items fit)
// and its highlighted item (-1: none).
struct MenuView {
  Rect window;
  std::vector<Rect> items;
  Rect up, down;
  int hot = -1;
};
// The drop-downs open now, the one below the bar first and each sub-menu
// after its parent; empty when no menu is open.
std::vector<MenuView> openmenuviews();

}  // namespace plat
