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

MenuObj* livemenu(Menu m);
// The item with this command id (searching drop-downs), or nullptr.
MenuItem* finditem(MenuObj* m, int id);
// Draws a window's menu bar (its top-level item names) into the screen.
void paintmenubar(Pixmap& screen, const Rect& bar, const MenuObj* m);
// Left edges of the top-level items of a menu bar starting at x (one more
// entry for the right end of the last item).
std::vector<int> menubarstops(const MenuObj* m, int x);
// Item text without the '&' marks.
std::string menulabel(const std::string& text);

}  // namespace plat
