// The main menu "Alteration" driven by its keys through the headless backend: every item reaches its own handler, the section titles are inactive, and the texts stand as the program has them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "frame/commandfixture.h"
#include "platform/menu.h"

namespace frametest {
namespace {

using MainMenu = CommandFixture;

// The letter after the single '&' of a text, lower case; 0 without one.
char letterof(const std::string& text) {
  size_t amp = text.find('&');
  return amp == std::string::npos || amp + 1 >= text.size()
             ? 0
             : static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
}

bool active(const plat::MenuItem& it) { return !(it.flags & (plat::kMenuGrayed | plat::kMenuSeparator)); }
// Items the highlight can rest on: a grayed title too, as on the desktop.
bool highlightable(const plat::MenuItem& it) { return !(it.flags & plat::kMenuSeparator); }

// Keys that choose item i of a drop-down opened from the keyboard (its
// first item highlighted): its letter, pressed again for each earlier item
// of the same letter when several share it, then Enter; an item without a
// letter is reached with Down.
std::string keysfor(const std::vector<plat::MenuItem>& items, size_t i) {
  size_t first = 0;
  while (!highlightable(items[first])) ++first;
  const char letter = letterof(items[i].text);
  std::string keys;
  if (letter) {
    std::vector<size_t> same;
    for (size_t k = 0; k < items.size(); ++k)
      if (letterof(items[k].text) == letter) same.push_back(k);
    if (same.size() == 1) return std::string("key ") + letter + "\n";
    // From the highlighted item the letter moves to the next item with it.
    size_t hot = first;
    do {
      size_t next = same.front();
      for (size_t k : same)
        if (k > hot) {
          next = k;
          break;
        }
      hot = next;
      keys += std::string("key ") + letter + "\n";
    } while (hot != i);
  } else {
    for (size_t k = first; k < i; ++k)
      if (highlightable(items[k])) keys += "key Down\n";
  }
  return keys + "key Enter\n";
}

TEST_F(MainMenu, EveryItemReachesItsHandlerByItsKeys) {
  recordall();
  plat::MenuObj* menu = plat::livemenu(plat::getmenu(w));
  ASSERT_NE(menu, nullptr);
  std::string keys;
  std::vector<int> want;
  for (const plat::MenuItem& bar : menu->items) {
    ASSERT_NE(letterof(bar.text), 0) << bar.text;
    for (size_t i = 0; i < bar.items.size(); ++i) {
      const plat::MenuItem& it = bar.items[i];
      if (!active(it)) continue;
      EXPECT_NE(findmaincommand(it.id), nullptr) << it.text;
      keys += std::string("key alt+") + letterof(bar.text) + "\n" + keysfor(bar.items, i);
      want.push_back(it.id);
    }
  }
  script(keys);
  plat::Msg m;
  while (plat::getmessage(&m)) {
    plat::translatemessage(&m);
    plat::dispatchmessage(&m);
  }
  // The first item that went astray names itself.
  const std::vector<int>& got = handlerrecord().ids;
  for (size_t k = 0; k < want.size(); ++k) {
    ASSERT_LT(k, got.size()) << "item " << want[k] << " was never chosen";
    ASSERT_EQ(got[k], want[k]) << "item " << k;
  }
  EXPECT_EQ(got.size(), want.size());
}

TEST_F(MainMenu, SectionTitlesAreShownButInactive) {
  recordall();
  plat::Menu menu = plat::getmenu(w);
  struct Title {
    int id;
    const char* text;
  } const titles[] = {
      {kTitleDamping, "INVERSION DAMPING PARAMETERS"}, {kTitleMesh, "MESH PARAMETERS"},
      {kTitleProgress, "INVERSION PROGRESS"},          {kTitleDataDisplay, "DATA/DISPLAY SELECTION"},
      {kTitleInversionMethods, "INVERSION METHODS"},   {kTitleDiscretization, "MODEL DISCRETIZATION"},
      {kTitleSensitivity, "MODEL SENSITIVITY OPTIONS"}, {kTitleIP, "IP OPTIONS"},
  };
  for (const Title& t : titles) {
    SCOPED_TRACE(t.text);
    const plat::MenuItem* it = plat::finditem(plat::livemenu(menu), t.id);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->text, t.text);
    EXPECT_TRUE(it->flags & plat::kMenuGrayed);
    EXPECT_FALSE(plat::choosemenuitem(w, t.id));
    EXPECT_EQ(findmaincommand(t.id), nullptr);  // nor would a command of that id do anything
  }
  hl::dispatchpending();
  EXPECT_TRUE(handlerrecord().ids.empty());
}

TEST_F(MainMenu, TextsStandAsTheProgramHasThem) {
  plat::MenuObj* menu = plat::livemenu(plat::getmenu(w));
  struct Text {
    int id;
    const char* text;
  } const texts[] = {
      {710, "Import  data in &AGI format"},  // two blanks
      {405, "&Precentage change for line search"},
      {716, "Import data in OYO &McOhm format"},
      {207, "Run &vorandel"},
      {1910, "RMS Convergence limit"},
      {1300, "Use Assembl&y Language Subroutines"},
  };
  for (const Text& t : texts) {
    const plat::MenuItem* it = plat::finditem(menu, t.id);
    ASSERT_NE(it, nullptr) << t.id;
    EXPECT_EQ(it->text, t.text);
  }
  std::vector<std::string> bar;
  for (const plat::MenuItem& b : menu->items) bar.push_back(b.text);
  EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Edit", "&Change Settings", "&Inversion", "&Display",
                                           "&Topography Options", "&Print", "&Help", "&Quit"}));
}

}  // namespace
}  // namespace frametest
