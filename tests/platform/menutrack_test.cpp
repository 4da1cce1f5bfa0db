// Drop-down menus through the headless backend: Alt+letter, item letters, arrows, grayed items, sub-menus, Esc, the mouse, and where drop-downs open in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/menu.h"
#include "uitest_fixture.h"

namespace {

using namespace plat;

enum : int { kOpen = 101, kSave = 102, kPrint = 103, kExit = 104, kName = 201, kDeep = 211, kAbout = 301 };

const MenuItemTemplate kMoreItems[] = {{"&Deep", kDeep}};
const MenuItemTemplate kFileItems[] = {
    {"&Open...", kOpen},
    {"&Save\tCtrl+S", kSave},
    {"", 0, kMenuSeparator},
    {"&Print", kPrint, kMenuGrayed},
    {"E&xit", kExit},
};
const MenuItemTemplate kEditItems[] = {
    {"&Name...", kName},
    {"&More", 0, 0, kMoreItems, 1},
};
const MenuItemTemplate kHelpItems[] = {{"&About", kAbout}};
const MenuItemTemplate kBar[] = {
    {"&File", 0, 0, kFileItems, 5},
    {"&Edit", 0, 0, kEditItems, 2},
    {"&Help", 0, 0, kHelpItems, 1},
};
const MenuTemplate kMenu = {"UiTestMenu", kBar, 3};

std::vector<int>& received() {
  static std::vector<int> r;
  return r;
}

bool& popupseen() {
  static bool seen = false;
  return seen;
}
Rect& popuprect() {
  static Rect r;
  return r;
}
std::vector<Rect>& openseen() {
  static std::vector<Rect> r;
  return r;
}

LResult menumainproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgUser) {
    popupseen() = getwindowrect(findwindow("#menupopup"), &popuprect());
    openseen() = headless::openmenus();
  }
  if (msg == kMsgCommand) received().push_back(static_cast<int>(loword(wp)));
  if (msg == kMsgLButtonDown) received().push_back(-1);
  return defwindowproc(w, msg, wp, lp);
}

class PlatUiMenu : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    received().clear();
    popupseen() = false;
    registermenutemplate(&kMenu);
    WindowClass wc;
    wc.name = "UiMenuMain";
    wc.proc = &menumainproc;
    wc.background = stockbrush(StockBrush::white);
    ASSERT_TRUE(registerclass(wc));
    destroywindow(main);
    main = createwindow("UiMenuMain", "menus", kStyleOverlappedWindow | kStyleVisible, 0, 0, 640, 480, nullptr, 0,
                        loadmenu("UiTestMenu"));
    ASSERT_NE(main, nullptr);
    setfocus(main);
    headless::dispatchpending();
  }
  // The program's loop until the end of the script closes the window.
  static void runloop() {
    Msg m;
    while (getmessage(&m)) {
      translatemessage(&m);
      dispatchmessage(&m);
    }
  }
  // Screen point in the middle of a bar item.
  Point baritem(int index) {
    Rect r;
    EXPECT_TRUE(getmenubaritemrect(main, index, &r));
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(PlatUiMenu, KeyboardChoosesByLettersArrowsAndSubMenus) {
  struct Row {
    const char* name;
    const char* keys;
    std::vector<int> want;
  };
  const Row rows[] = {
      {"alt letter then item letter", "key alt+f\nkey s\n", {kSave}},
      {"arrows skip the separator; a grayed item does nothing",
       "key alt+f\nkey Down\nkey Down\nkey Enter\nkey Down\nkey Enter\n", {kExit}},
      {"up from the top wraps to the bottom", "key alt+f\nkey Up\nkey Enter\n", {kExit}},
      {"esc cancels, the next menu still works", "key alt+f\nkey Esc\nkey alt+e\nkey n\n", {kName}},
      {"right to the next menu and into a sub-menu", "key alt+f\nkey Right\nkey Down\nkey Right\nkey Enter\n", {kDeep}},
      {"left from the first menu wraps to the last", "key alt+f\nkey Left\nkey Enter\n", {kAbout}},
      {"F10 opens the first menu", "key F10\nkey o\n", {kOpen}},
      {"a letter no item has keeps the menu open", "key alt+e\nkey q\nkey m\nkey d\n", {kDeep}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    script(r.keys);
    runloop();
    EXPECT_EQ(received(), r.want) << headless::transcripttext();
    EXPECT_EQ(findwindow("#menupopup"), nullptr);
  }
}

TEST_F(PlatUiMenu, MouseOpensTheBarItemAndChoosesAnItem) {
  Point edit = baritem(1);
  headless::clickscreen(edit.x, edit.y);
  script("mouse #menupopup 30 13\n");  // the first item, "Name..."
  runloop();
  EXPECT_EQ(received(), std::vector<int>{kName});
}

TEST_F(PlatUiMenu, APressOutsideCancelsWithoutReachingTheWindow) {
  Point file = baritem(0);
  headless::clickscreen(file.x, file.y);
  script("mouse UiMenuMain 300 300\nkey Enter\n");
  runloop();
  EXPECT_TRUE(received().empty());
}

TEST_F(PlatUiMenu, TheDropDownOpensRightBelowItsBarItem) {
  Point edit = baritem(1);
  Point o = clienttoscreen(main, Point{0, 0});
  Rect title;
  ASSERT_TRUE(getmenubaritemrect(main, 1, &title));
  headless::clickscreen(edit.x, edit.y);
  // Dispatched by the menu's own loop while the drop-down is open.
  postmessage(main, kMsgUser, 0, 0);
  script("key Esc\n");
  runloop();
  ASSERT_TRUE(popupseen());
  EXPECT_EQ(popuprect().left, title.left);
  EXPECT_EQ(popuprect().top, o.y);
  EXPECT_TRUE(received().empty());
}

// A bar too narrow for its titles wraps onto further rows, as desktop menu
// bars do: the titles keep their order and widths, a title that would pass
// the right edge starts the next row, the client area starts below the last
// row, and a click on a title opens its own menu right below it (moved left
// where it would pass the window's edge).
TEST_F(PlatUiMenu, ANarrowBarWrapsOntoRowsAndEveryTitleStillOpensItsMenu) {
  // The titles' widths where all stand on one row.
  int widths[3];
  for (int i = 0; i < 3; ++i) {
    Rect r;
    ASSERT_TRUE(getmenubaritemrect(main, i, &r));
    EXPECT_EQ(r.top, 20) << i;  // below the caption, on the first row
    widths[i] = r.width();
  }
  ASSERT_EQ(widths[0], widths[2]);  // "File" and "Help": as many letters
  const int fe = widths[0] + widths[1];
  const struct {
    int width;
    int rows[3];
  } cases[] = {
      {640, {0, 0, 0}},
      {fe + widths[2], {0, 0, 0}},  // exactly wide enough
      {fe, {0, 0, 1}},              // Help wraps
      {fe - 1, {0, 1, 2}},          // Edit wraps, and Help no longer fits beside it
      {widths[0] - 5, {0, 1, 2}},   // narrower than a title: each on its own row
  };
  const int keys[3] = {'O', 'N', 'A'};  // an item of each menu
  const int ids[3] = {kOpen, kName, kAbout};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    ASSERT_TRUE(movewindow(main, 0, 0, c.width, 300));
    headless::dispatchpending();
    Rect wr;
    getwindowrect(main, &wr);
    int x = 0, row = 0;
    for (int i = 0; i < 3; ++i) {
      Rect r;
      ASSERT_TRUE(getmenubaritemrect(main, i, &r));
      if (c.rows[i] != row) x = 0;
      row = c.rows[i];
      EXPECT_EQ(r.top, 20 + 20 * row) << i;
      EXPECT_EQ(r.bottom, r.top + 20) << i;
      EXPECT_EQ(r.left, x) << i;
      EXPECT_EQ(r.right, std::min(x + widths[i], wr.right)) << i;
      x += widths[i];
      // The title's letters are drawn there (black on the bar's face).
      int ink = 0;
      for (int sy = r.top; sy < r.bottom; ++sy)
        for (int sx = r.left; sx < r.right; ++sx) ink += headless::screenpixel(sx, sy) == kBlack;
      EXPECT_GT(ink, 20) << i;
    }
    EXPECT_EQ(clienttoscreen(main, Point{0, 0}).y, 20 + 20 * (row + 1));
    Rect cr;
    getclientrect(main, &cr);
    EXPECT_EQ(cr.height(), 300 - 20 - 20 * (row + 1));
    for (int i = 0; i < 3; ++i) {
      received().clear();
      popupseen() = false;
      Point p = baritem(i);
      Rect title;
      getmenubaritemrect(main, i, &title);
      headless::clickscreen(p.x, p.y);
      postmessage(main, kMsgUser, 0, 0);
      headless::presskey(static_cast<unsigned>(keys[i]));
      headless::dispatchpending();
      EXPECT_EQ(received(), std::vector<int>{ids[i]}) << i;
      EXPECT_TRUE(popupseen()) << i;
      // Right below it, moved left where it would pass the window's edge.
      EXPECT_EQ(popuprect().left, std::max(wr.left, std::min(title.left, wr.right - popuprect().width()))) << i;
      EXPECT_EQ(popuprect().top, title.bottom) << i;
    }
  }
}

// A menu whose Help drop-down is wider than its bar and has a sub-menu of
// three items as its second item.
enum : int { kOne = 401, kTwo = 402, kThree = 403 };
const MenuItemTemplate kCountItems[] = {{"&One", kOne}, {"&Two", kTwo}, {"T&hree", kThree}};
const MenuItemTemplate kWideHelpItems[] = {
    {"&About this small test program", kAbout},
    {"&Counts", 0, 0, kCountItems, 3},
};
const MenuItemTemplate kPlaceBar[] = {
    {"&File", 0, 0, kFileItems, 5},
    {"&Edit", 0, 0, kEditItems, 2},
    {"&Help", 0, 0, kWideHelpItems, 2},
};
const MenuTemplate kPlaceMenu = {"UiPlaceMenu", kPlaceBar, 3};

// Where a drop-down opens, as desktop menus place it: below its title and a
// sub-menu right of its parent where they fit; moved left and up where they
// would pass the window's edge; a sub-menu left of its parent where the
// right has no room; at the window's left edge where neither fits or the
// window is narrower than the menu; at its top where it is shorter.
TEST_F(PlatUiMenu, DropDownsAndSubMenusOpenInsideTheWindow) {
  registermenutemplate(&kPlaceMenu);
  const Menu first = getmenu(main);
  ASSERT_TRUE(setmenu(main, loadmenu("UiPlaceMenu")));
  destroymenu(first);
  const int left = 100, top = 50;  // the window's edges are not the screen's
  // Opens a bar item's drop-down (and the sub-menu of its item letter) with
  // the keys and returns what was open.
  auto open = [&](int width, int height, unsigned bar, unsigned sub) {
    EXPECT_TRUE(movewindow(main, left, top, width, height));
    headless::dispatchpending();
    openseen().clear();
    headless::presskey(bar, kKeyModAlt);
    if (sub) headless::presskey(sub);
    postmessage(main, kMsgUser, 0, 0);
    headless::presskey(kKeyEscape);
    headless::presskey(kKeyEscape);
    headless::dispatchpending();
    EXPECT_EQ(openseen().size(), sub ? 2u : 1u);
    return openseen();
  };
  // The sizes of the menus, and the widths of the titles, where all fit.
  const std::vector<Rect> wide = open(640, 480, 'H', 'C');
  ASSERT_EQ(wide.size(), 2u);
  const Rect file = open(640, 480, 'F', 0).at(0);
  int titles = 0;  // all three side by side
  for (int i = 0; i < 3; ++i) {
    Rect r;
    ASSERT_TRUE(getmenubaritemrect(main, i, &r));
    titles += r.width();
  }
  Rect helptitle;
  ASSERT_TRUE(getmenubaritemrect(main, 2, &helptitle));
  const int fileh = file.height(), helpw = wide[0].width(), countw = wide[1].width(), counth = wide[1].height();
  ASSERT_GT(helpw, titles);  // the Help drop-down is wider than the bar
  ASSERT_GE(helptitle.left - left + 3, countw);  // room left of the Help drop-down for its sub-menu

  struct Geometry {
    Rect window, title, parent;  // parent: the drop-down a sub-menu opens from
    int w, h;                    // the size of the menu placed
  };
  const struct {
    const char* name;
    int width, height;
    unsigned bar, sub;
    Point (*want)(const Geometry&);
  } rows[] = {
      {"a drop-down that fits opens below its title", 640, 480, 'H', 0,
       [](const Geometry& g) { return Point{g.title.left, g.title.bottom}; }},
      {"near the right edge it moves left", helpw + 20, 480, 'H', 0,
       [](const Geometry& g) { return Point{g.window.right - g.w, g.title.bottom}; }},
      {"in a window narrower than it, at the window's left edge", titles, 480, 'H', 0,
       [](const Geometry& g) { return Point{g.window.left, g.title.bottom}; }},
      {"at the bottom edge it moves up", 640, 120, 'F', 0,
       [](const Geometry& g) { return Point{g.title.left, g.window.bottom - g.h}; }},
      {"in a window shorter than it, at the window's top", 640, fileh - 10, 'F', 0,
       [](const Geometry& g) { return Point{g.title.left, g.window.top}; }},
      {"a sub-menu that fits opens right of its parent, level with its item", 640, 480, 'H', 'C',
       [](const Geometry& g) { return Point{g.parent.right - 3, g.parent.top + 20}; }},
      {"with no room on the right, left of its parent", titles + helpw + 10, 480, 'H', 'C',
       [](const Geometry& g) { return Point{g.parent.left + 3 - g.w, g.parent.top + 20}; }},
      {"with room on neither side, at the window's left edge", titles, 480, 'H', 'C',
       [](const Geometry& g) { return Point{g.window.left, g.parent.top + 20}; }},
      {"at the bottom edge a sub-menu moves up", 640, 110, 'H', 'C',
       [](const Geometry& g) { return Point{g.parent.right - 3, g.window.bottom - g.h}; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Rect> seen = open(row.width, row.height, row.bar, row.sub);
    if (seen.empty()) continue;
    Geometry g;
    getwindowrect(main, &g.window);
    getmenubaritemrect(main, row.bar == 'F' ? 0 : 2, &g.title);
    g.parent = seen.front();
    g.w = row.sub ? countw : row.bar == 'F' ? file.width() : helpw;
    g.h = row.sub ? counth : row.bar == 'F' ? fileh : wide[0].height();
    const Point at = row.want(g);
    const Rect& got = seen.back();
    EXPECT_TRUE(got.left == at.x && got.top == at.y && got.width() == g.w && got.height() == g.h)
        << "at " << got.left << "," << got.top << " " << got.width() << " x " << got.height() << ", not " << at.x
        << "," << at.y << " " << g.w << " x " << g.h << " in the window " << g.window.left << "," << g.window.top
        << "-" << g.window.right << "," << g.window.bottom;
  }
}

}  // namespace
