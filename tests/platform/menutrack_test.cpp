// Drop-down menus through the headless backend: Alt+letter, item letters, arrows, grayed items, sub-menus, Esc, the mouse, and where drop-downs open in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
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
// window is narrower than the menu; at its top, as high as the window (its
// items scrolling), where the window is shorter.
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
    g.h = std::min(row.sub ? counth : row.bar == 'F' ? fileh : wide[0].height(), g.window.height());
    const Point at = row.want(g);
    const Rect& got = seen.back();
    EXPECT_TRUE(got.left == at.x && got.top == at.y && got.width() == g.w && got.height() == g.h)
        << "at " << got.left << "," << got.top << " " << got.width() << " x " << got.height() << ", not " << at.x
        << "," << at.y << " " << g.w << " x " << g.h << " in the window " << g.window.left << "," << g.window.top
        << "-" << g.window.right << "," << g.window.bottom;
  }
}

// A menu whose drop-down, and the sub-menu of its last item, are taller than
// a window 200 pixels high: sixteen items each, a separator after the
// eighth of the drop-down.
enum : int { kTallFirst = 700, kSubFirst = 800 };
std::vector<std::string>& talllabels() {
  static std::vector<std::string> l;
  return l;
}
const std::vector<MenuItemTemplate>& tallitems(int first, bool withsub) {
  static std::vector<MenuItemTemplate> drop, sub;
  static const MenuItemTemplate separator = {"", 0, kMenuSeparator};
  std::vector<MenuItemTemplate>& t = withsub ? drop : sub;
  if (!t.empty()) return t;
  talllabels().reserve(40);
  for (int k = 0; k < (withsub ? 15 : 16); ++k) {
    talllabels().push_back(std::string("Item &") + static_cast<char>('A' + k));
    t.push_back({talllabels().back().c_str(), first + k});
    if (withsub && k == 7) t.push_back(separator);
  }
  if (withsub) t.push_back({"&Sub", 0, 0, tallitems(kSubFirst, false).data(), 16});
  return t;
}

// Steps run by the menu's own loop, each once everything queued before it
// (input, paints, due timers) is handled: a timer of a window of the test's
// own, due a millisecond later on the test's clock.
std::vector<std::function<void()>>& steps() {
  static std::vector<std::function<void()>> s;
  return s;
}
void nextstep(Window w) {
  settimer(w, 1, 1);
  headless::advanceclock(1);
}
LResult stepproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgTimer) {
    killtimer(w, 1);
    if (!steps().empty()) {
      const std::function<void()> step = steps().front();
      steps().erase(steps().begin());
      if (!steps().empty()) nextstep(w);
      step();
    }
    return 0;
  }
  return defwindowproc(w, msg, wp, lp);
}

class PlatUiTallMenu : public PlatUiMenu {
 protected:
  void SetUp() override {
    PlatUiMenu::SetUp();
    headless::usefakeclock(1000);
    static const MenuItemTemplate bar[] = {{"&Long", 0, 0, nullptr, 0}};
    static MenuItemTemplate tallbar[1] = {bar[0]};
    tallbar[0].items = tallitems(kTallFirst, true).data();
    tallbar[0].nitems = static_cast<int>(tallitems(kTallFirst, true).size());
    static const MenuTemplate tall = {"UiTallMenu", tallbar, 1};
    registermenutemplate(&tall);
    const Menu old = getmenu(main);
    ASSERT_TRUE(setmenu(main, loadmenu("UiTallMenu")));
    destroymenu(old);
    ASSERT_TRUE(movewindow(main, 0, 0, 300, 200));
    WindowClass wc;
    wc.name = "UiMenuSteps";
    wc.proc = &stepproc;
    ASSERT_TRUE(registerclass(wc));
    stepper = createwindow("UiMenuSteps", "", kStylePopup, 0, 0, 1, 1, nullptr);
    ASSERT_NE(stepper, nullptr);
    setfocus(main);
    headless::dispatchpending();
  }
  void TearDown() override {
    steps().clear();
    PlatUiMenu::TearDown();
  }
  // Opens the drop-down with Alt+L and runs the steps in its loop.
  void run(std::vector<std::function<void()>> s) {
    steps() = std::move(s);
    headless::presskey('L', kKeyModAlt);
    nextstep(stepper);
    headless::dispatchpending();
    EXPECT_TRUE(steps().empty()) << steps().size() << " steps did not run";
  }
  static MenuView view(size_t level = 0) {
    const std::vector<MenuView> v = openmenuviews();
    EXPECT_GT(v.size(), level);
    return v.size() > level ? v[level] : MenuView{};
  }
  // The first item in view, -1 for none.
  static int firstshown(const MenuView& v) {
    for (size_t i = 0; i < v.items.size(); ++i)
      if (v.items[i].right > v.items[i].left) return static_cast<int>(i);
    return -1;
  }
  static bool shown(const MenuView& v, size_t i) { return i < v.items.size() && v.items[i].bottom > v.items[i].top; }
  // Item i is the last one in view, at the bottom: no further item would
  // fit below it.
  static bool atend(const MenuView& v, size_t i) {
    return shown(v, i) && v.items[i].bottom <= v.down.top && v.items[i].bottom + 20 > v.down.top;
  }
  // The colour of the middle of a scroll arrow's triangle.
  static Colour arrowink(const Rect& arrow) {
    return headless::screenpixel((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2);
  }
  Window stepper = nullptr;
};

// The drop-down takes the window's height and shows what fits between two
// arrows, the one that cannot scroll grayed. Resting the pointer on the
// lower arrow scrolls one item at once and one more each tick; leaving the
// arrow stops it; resting there again scrolls on until the last item is in
// view (the arrow then grayed). A click on the upper arrow scrolls back one
// item; a click on an item in view chooses it (one scrolled into view).
TEST_F(PlatUiTallMenu, RestingOnAnArrowOrClickingItScrollsTheItemsIntoView) {
  const Colour black = rgb(0, 0, 0), gray = rgb(128, 128, 128);
  const auto pointat = [](int sx, int sy) {
    const Window popup = findwindow("#menupopup");
    const Point at = screentoclient(popup, Point{sx, sy});
    headless::mousemove(popup, at.x, at.y);
  };
  const auto ondown = [&] {
    const MenuView v = view();
    pointat((v.down.left + v.down.right) / 2, v.down.top + 8);
  };
  int ticks = 0, end = 0;
  std::function<void()> tick = [&] {
    const MenuView v = view();
    if (!shown(v, v.items.size() - 1) && ticks < 40) {
      EXPECT_EQ(firstshown(v), 3 + ticks);
      ++ticks;
      headless::advanceclock(80);
      steps().insert(steps().begin(), tick);
      return;
    }
    end = firstshown(v);
  };
  run({
      [&] {
        const MenuView v = view();
        Rect wr;
        getwindowrect(main, &wr);
        EXPECT_TRUE(v.window.top == wr.top && v.window.bottom == wr.bottom) << v.window.top << "-" << v.window.bottom;
        ASSERT_FALSE(v.up.bottom <= v.up.top || v.down.bottom <= v.down.top);
        EXPECT_EQ(firstshown(v), 0);
        EXPECT_EQ(v.items[0].top, v.up.bottom);
        EXPECT_FALSE(shown(v, 16));
        EXPECT_EQ(arrowink(v.up), gray);
        EXPECT_EQ(arrowink(v.down), black);
        ondown();
      },
      [&] {
        EXPECT_EQ(firstshown(view()), 1);
        headless::advanceclock(80);
      },
      [&] {
        // Off the arrow onto an item: it is highlighted, and the clock
        // moving on scrolls nothing.
        const MenuView v = view();
        EXPECT_EQ(firstshown(v), 2);
        pointat(v.items[5].left + 30, v.items[5].top + 5);
        headless::advanceclock(400);
      },
      [&] {
        const MenuView v = view();
        EXPECT_EQ(firstshown(v), 2);
        EXPECT_EQ(v.hot, 5);
        ondown();
      },
      tick,
      [&] {
        // The end: the last item in view at the bottom, the lower arrow
        // grayed; another tick moves nothing.
        const MenuView v = view();
        EXPECT_TRUE(atend(v, 16)) << v.items[16].bottom << " " << v.down.top;
        EXPECT_EQ(arrowink(v.down), gray);
        EXPECT_EQ(arrowink(v.up), black);
        headless::advanceclock(80);
      },
      [&] {
        const MenuView v = view();
        EXPECT_EQ(firstshown(v), end);
        headless::clickscreen((v.up.left + v.up.right) / 2, v.up.top + 8);
      },
      [&] {
        const MenuView v = view();
        EXPECT_EQ(firstshown(v), end - 1);
        headless::clickscreen(v.items[12].left + 30, v.items[12].top + 5);
      },
  });
  EXPECT_EQ(ticks, end - 3);
  EXPECT_GT(end, 3);
  EXPECT_EQ(received(), std::vector<int>{kTallFirst + 11});  // "Item L", after the separator
}

// The keys: Up from the top goes round to the last item (the sub-menu),
// scrolled into view; Right opens the sub-menu, as high as the window and
// scrolling too, and Up there brings its last item into view; Enter chooses
// it. Down from the last item goes round to the first, back in view.
TEST_F(PlatUiTallMenu, TheKeyboardSelectionScrollsTheDropDownAndItsSubMenu) {
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "Enter in the sub-menu" : "Down from the last item");
    received().clear();
    run({
        [] { headless::presskey(kKeyUp); },
        [&] {
          const MenuView v = view();
          EXPECT_EQ(v.hot, 16);
          EXPECT_TRUE(atend(v, 16)) << v.items[16].bottom << " " << v.down.top;
          headless::presskey(choose ? kKeyRight : kKeyDown);
        },
        [&] {
          if (!choose) {
            const MenuView v = view();
            EXPECT_EQ(v.hot, 0);
            EXPECT_EQ(v.items[0].top, v.up.bottom);
            headless::presskey(kKeyEscape);
            return;
          }
          ASSERT_EQ(openmenuviews().size(), 2u);
          const MenuView parent = view(0), sub = view(1);
          Rect wr;
          getwindowrect(main, &wr);
          EXPECT_TRUE(sub.window.top == wr.top && sub.window.bottom == wr.bottom);
          EXPECT_EQ(sub.window.left, parent.window.right - 3);
          EXPECT_EQ(sub.hot, 0);
          EXPECT_EQ(sub.items[0].top, sub.up.bottom);
          headless::presskey(kKeyUp);
        },
        [&] {
          if (!choose) return;
          const MenuView sub = view(1);
          EXPECT_EQ(sub.hot, 15);
          EXPECT_TRUE(atend(sub, 15)) << sub.items[15].bottom << " " << sub.down.top;
          headless::presskey(kKeyReturn);
        },
    });
    EXPECT_EQ(received(), choose ? std::vector<int>{kSubFirst + 15} : std::vector<int>{});
    EXPECT_EQ(findwindow("#menupopup"), nullptr);
  }
}

}  // namespace
