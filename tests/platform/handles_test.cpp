// Handles of destroyed windows and drawing objects stay dead: no later window or object takes one over.
#include <functional>
#include <set>
#include <string>

#include "platform_fixture.h"

namespace {

using plattest::PlatformFixture;

class PlatHandles : public PlatformFixture {};

// How many later ones are made after each destruction. An allocator hands a
// freed block of a size back at the first request of that size (glibc) or
// after a quarantine (the sanitizers); either way every one of them must
// carry a handle never seen before.
constexpr int kLater = 64;

const plat::Colour kRed = plat::rgb(255, 0, 0);

TEST_F(PlatHandles, ADestroyedWindowAndItsDcStayDeadWhileLaterWindowsAreMade) {
  plat::Window old = plat::createwindow("PlatTestCanvas", "old", 0, 0, 0, 80, 60);
  ASSERT_NE(old, nullptr);
  plat::Dc olddc = plat::getdc(old);
  ASSERT_NE(olddc, nullptr);
  ASSERT_TRUE(plat::destroywindow(old));

  std::set<const void*> seen{old, olddc, win, dc};
  plat::Window latest = nullptr;
  int reused = -1;  // the first round whose window or dc had a handle seen before
  for (int i = 0; i < kLater; ++i) {
    // Each destroyed at once, so that its memory could come back to the next.
    if (latest) {
      ASSERT_TRUE(plat::destroywindow(latest));
    }
    latest = plat::createwindow("PlatTestCanvas", "later", 0, 0, 0, 80, 60);
    ASSERT_NE(latest, nullptr);
    const bool freshwindow = seen.insert(latest).second;
    const bool freshdc = seen.insert(plat::getdc(latest)).second;
    if ((!freshwindow || !freshdc) && reused < 0) reused = i;
  }
  EXPECT_EQ(reused, -1);

  // Every call with the old handles is refused and leaves the live window alone.
  EXPECT_FALSE(plat::iswindow(old));
  EXPECT_FALSE(plat::setwindowtext(old, "stale"));
  EXPECT_EQ(plat::windowtext(latest), "later");
  EXPECT_EQ(plat::getdc(old), nullptr);
  EXPECT_EQ(plat::setpixel(olddc, 5, 5, kRed), plat::kInvalidColour);
  EXPECT_EQ(plat::getpixel(plat::getdc(latest), 5, 5), plat::kWhite);
  EXPECT_FALSE(plat::postmessage(old, plat::kMsgClose, 0, 0));
  EXPECT_FALSE(plat::destroywindow(old));
  EXPECT_TRUE(plat::iswindow(latest));
}

// Every kind of drawing object: one is made and destroyed, then many of its
// kind; none takes the old handle, and the old handle is refused as an
// unknown one is.
TEST_F(PlatHandles, ADestroyedDrawingObjectStaysDeadWhileLaterOnesAreMade) {
  static const plat::MenuItemTemplate items[] = {{"&One", 1}};
  static const plat::MenuTemplate menu = {"PlatHandlesMenu", items, 1};
  plat::registermenutemplate(&menu);
  const uint16_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  const plat::Colour entries[2] = {kRed, plat::kBlack};

  // A scratch dc with only stock objects selected: selecting a live object
  // returns the stock one it replaces, a refused one returns nullptr; the
  // stock one goes back at once, so that a deleted object is not kept.
  plat::Surface scratch = plat::createsurface(8, 8);
  plat::Dc sdc = plat::surfacedc(scratch);
  auto selectable = [sdc](auto handle, auto stock) {
    const bool taken = plat::selectobject(sdc, handle) != nullptr;
    plat::selectobject(sdc, stock);
    return taken;
  };
  const plat::Pen blackpen = plat::stockpen(plat::StockPen::black);
  const plat::Brush whitebrush = plat::stockbrush(plat::StockBrush::white);
  const plat::Font systemfont = plat::stockfont(plat::StockFont::system);

  struct Kind {
    const char* name;
    std::function<void*()> make;
    std::function<void(void*)> destroy;
    std::function<bool(void*)> usable;  // true when a call with the handle is taken
  } const kinds[] = {
      {"pen", [] { return static_cast<void*>(plat::createpen(plat::PenStyle::solid, 1, kRed)); },
       [](void* p) { plat::deleteobject(static_cast<plat::Pen>(p)); },
       [&](void* p) { return selectable(static_cast<plat::Pen>(p), blackpen); }},
      {"solid brush", [] { return static_cast<void*>(plat::createsolidbrush(kRed)); },
       [](void* p) { plat::deleteobject(static_cast<plat::Brush>(p)); },
       [&](void* p) { return selectable(static_cast<plat::Brush>(p), whitebrush); }},
      {"pattern brush", [&rows] { return static_cast<void*>(plat::createpatternbrush(rows)); },
       [](void* p) { plat::deleteobject(static_cast<plat::Brush>(p)); },
       [&](void* p) { return selectable(static_cast<plat::Brush>(p), whitebrush); }},
      // Deleted while selected: it goes when the next brush takes its place.
      {"brush deleted while selected",
       [this] {
         plat::Brush b = plat::createsolidbrush(kRed);
         plat::selectobject(dc, b);
         return static_cast<void*>(b);
       },
       [this, whitebrush](void* p) {
         plat::deleteobject(static_cast<plat::Brush>(p));
         plat::selectobject(dc, whitebrush);
       },
       [&](void* p) { return selectable(static_cast<plat::Brush>(p), whitebrush); }},
      {"font", [] { return static_cast<void*>(plat::createfont("Arial", 14, 400)); },
       [](void* p) { plat::deleteobject(static_cast<plat::Font>(p)); },
       [&](void* p) { return selectable(static_cast<plat::Font>(p), systemfont); }},
      {"palette", [&entries] { return static_cast<void*>(plat::createpalette(entries, 2)); },
       [](void* p) { plat::deleteobject(static_cast<plat::Palette>(p)); },
       [sdc](void* p) {
         plat::Colour out[2] = {};
         const bool taken = plat::selectpalette(sdc, static_cast<plat::Palette>(p)) != nullptr;
         plat::selectpalette(sdc, plat::defaultpalette());
         return taken && plat::getpaletteentries(static_cast<plat::Palette>(p), 0, 2, out) == 2;
       }},
      {"surface", [] { return static_cast<void*>(plat::createsurface(32, 32)); },
       [](void* p) { plat::deletesurface(static_cast<plat::Surface>(p)); },
       [](void* p) { return plat::surfacedc(static_cast<plat::Surface>(p)) != nullptr; }},
      {"menu", [] { return static_cast<void*>(plat::loadmenu("PlatHandlesMenu")); },
       [](void* p) { plat::destroymenu(static_cast<plat::Menu>(p)); },
       [](void* p) { return plat::checkmenuitem(static_cast<plat::Menu>(p), 1, false) != -1; }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    void* old = k.make();
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(k.usable(old));  // the check tells a live handle from a dead one
    k.destroy(old);
    EXPECT_FALSE(k.usable(old));
    std::set<const void*> seen{old};
    int reused = -1;  // the first round that gave a handle seen before
    for (int i = 0; i < kLater; ++i) {
      void* later = k.make();
      ASSERT_NE(later, nullptr);
      if (!seen.insert(later).second && reused < 0) reused = i;
      k.destroy(later);
    }
    EXPECT_EQ(reused, -1);
    EXPECT_FALSE(k.usable(old));
  }
  plat::deletesurface(scratch);
}

// A surface's dc dies with it, and no later surface's dc takes its handle.
TEST_F(PlatHandles, TheDcOfADeletedSurfaceStaysDead) {
  plat::Surface s = plat::createsurface(16, 16);
  plat::Dc old = plat::surfacedc(s);
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(plat::deletesurface(s));
  for (int i = 0; i < kLater; ++i) {
    plat::Surface later = plat::createsurface(16, 16);
    EXPECT_NE(plat::surfacedc(later), old) << i;
    EXPECT_EQ(plat::setpixel(old, 1, 1, kRed), plat::kInvalidColour) << i;
    EXPECT_EQ(plat::getpixel(plat::surfacedc(later), 1, 1), plat::kWhite) << i;
    plat::deletesurface(later);
  }
}

}  // namespace
