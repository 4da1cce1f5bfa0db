// An open message box holds the input of the whole program: a box owned by a pop-up takes every key wherever the focus went; clicks, menus and closes of the other windows are dropped while they keep painting and sizing; answered, it gives the input back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/backend.h"
#include "platform/headless/headless.h"
#include "platform/modalui.h"
#include "platform/platform.h"
#include "platform/steppedbackend.h"

namespace {

using namespace plat;

std::vector<std::string> g_log;  // what the main window and the pop-up received

LResult loggingproc(Window w, unsigned msg, WParam wp, LParam lp) {
  const std::string who = windowtext(w);
  switch (msg) {
    case kMsgKeyDown: g_log.push_back(who + " key " + std::to_string(wp)); break;
    case kMsgChar: g_log.push_back(who + " char " + std::to_string(wp)); break;
    case kMsgLButtonDown:
    case kMsgRButtonDown: g_log.push_back(who + " click"); break;
    case kMsgCommand: g_log.push_back(who + " command " + std::to_string(loword(wp))); break;
    case kMsgClose: g_log.push_back(who + " close"); break;
    case kMsgSize: g_log.push_back(who + " size"); break;
    case kMsgPaint: g_log.push_back(who + " paint"); break;
    default: break;
  }
  return defwindowproc(w, msg, wp, lp);
}

constexpr int kRead = 201;
const MenuItemTemplate kFileItems[] = {{"&Read data file", kRead}};
const MenuItemTemplate kBar[] = {{"&File", 0, 0, kFileItems, 1}};
const MenuTemplate kMenu = {"HOLDTESTMENU", kBar, 1};

class ModalHold : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    display = new SteppedBackend;
    installbackend(display);
    setscreensize(1000, 700);
    g_log.clear();
    registermenutemplate(&kMenu);
    WindowClass wc;
    wc.name = "HoldMain";
    wc.proc = &loggingproc;
    wc.background = stockbrush(StockBrush::white);
    wc.menuname = "HOLDTESTMENU";
    ASSERT_TRUE(registerclass(wc));
    wc.name = "HoldPopup";
    wc.menuname = nullptr;
    ASSERT_TRUE(registerclass(wc));
    main = createwindow("HoldMain", "main", kStyleOverlappedWindow, 0, 0, 600, 400);
    ASSERT_NE(main, nullptr);
    showwindow(main, kShowNormal);
    // The pop-up leaves part of the main window's client area in sight.
    const Point o = clienttoscreen(main, Point{0, 0});
    popup = createwindow("HoldPopup", "popup", kStylePopup | kStyleCaption | kStyleBorder, o.x + 300, o.y + 100, 250,
                         200, main);
    ASSERT_NE(popup, nullptr);
    showwindow(popup, kShowNormal);
    headless::dispatchpending();
    g_log.clear();
  }
  void TearDown() override { headless::reset(); }

  // The log entries of the main window and the pop-up that are input.
  static std::vector<std::string> inputlog() {
    std::vector<std::string> out;
    for (const std::string& e : g_log)
      if (e.find(" size") == std::string::npos && e.find(" paint") == std::string::npos) out.push_back(e);
    return out;
  }
  static bool logged(const std::string& entry) {
    for (const std::string& e : g_log)
      if (e == entry) return true;
    return false;
  }
  // The centre of the main menu bar's "&File" on the screen.
  Point filetitle() const {
    Rect r;
    EXPECT_TRUE(getmenubaritemrect(main, 0, &r));
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  SteppedBackend* display = nullptr;
  Window main = nullptr;
  Window popup = nullptr;
};

// The question of a pop-up, as the Display Sections Window asks it while it
// closes. Every way a user reaches the program's other windows is tried
// while the box is up (the focus moved to the main window, as program code
// may do): nothing arrives, no menu opens and the box stays; the windows
// still paint and follow a resize; the box's own letter answers it. After
// that the same input reaches the main window again.
TEST_F(ModalHold, ABoxOwnedByAPopupHoldsTheInputOfEveryWindowUntilAnswered) {
  struct Act {
    const char* name;
    std::function<void()> act;
  };
  const Point file = filetitle();
  const std::vector<Act> acts = {
      {"click on the main menu bar", [&] { headless::clickscreen(file.x, file.y); }},
      {"click in the main window", [&] { headless::click(main, 50, 50); }},
      {"right click in the main window", [&] { headless::click(main, 60, 60, true); }},
      {"click in the pop-up", [&] { headless::click(popup, 20, 20); }},
      {"Alt+F", [] { headless::presskey('F', kKeyModAlt); }},
      {"F10", [] { headless::presskey(kKeyF1 + 9); }},
      {"Esc", [] { headless::presskey(kKeyEscape); }},
      {"q", [] { headless::presskey('Q'); }},
      {"Q", [] { headless::presskey('Q', kKeyModShift); }},
      {"a typed r", [] { headless::typechar('r'); }},
      {"a script's menu command", [&] { inputmenu(main, kRead); }},
      {"the display's close button", [] { inputclose(); }},
  };
  std::vector<std::string> heldback;  // what broke the hold, by act
  bool stillup = true, menuopened = false;
  for (const Act& a : acts) {
    display->steps.push_back([&, a] {
      setfocus(main);
      const size_t before = inputlog().size();
      a.act();
      // What the act queued is handled by the box's loop before the next step.
      display->steps.insert(display->steps.begin(), [&, a, before] {
        if (inputlog().size() != before) heldback.push_back(a.name);
        menuopened |= findwindow("#menupopup") != nullptr;
        stillup &= iswindowvisible(findwindow("#dialog"));
      });
    });
  }
  display->steps.push_back([&] {
    invalidaterect(main, nullptr, false);
    nativeresized(640, 480, false);
  });
  display->steps.push_back([] { headless::presskey('N'); });
  const int answer = messagebox(popup, "Would you like to change the\ndefault output directory?",
                                "Default output directory", kMbYesNo | kMbIconWarning);
  EXPECT_EQ(heldback, std::vector<std::string>{}) << ::testing::PrintToString(g_log);
  EXPECT_FALSE(menuopened);
  EXPECT_TRUE(stillup);
  EXPECT_EQ(answer, kIdNo);
  EXPECT_TRUE(logged("main size"));
  EXPECT_TRUE(logged("main paint"));
  ASSERT_TRUE(iswindow(main));
  ASSERT_TRUE(iswindow(popup));

  // Answered, the box gives the input back.
  g_log.clear();
  headless::click(main, 50, 50);
  inputmenu(main, kRead);
  inputclose();
  headless::dispatchpending();
  EXPECT_EQ(inputlog(), (std::vector<std::string>{"main click", "main command 201", "main close"}));
}

// Input the desktop handed over before the box opened (in the same batch as
// the click that made the program ask) is still queued when the box's loop
// starts: it does not reach the other windows under the box either.
TEST_F(ModalHold, InputQueuedBeforeTheBoxOpenedIsDroppedUnderIt) {
  const Point file = filetitle();
  setfocus(main);
  headless::clickscreen(file.x, file.y);
  headless::click(main, 50, 50);
  headless::presskey('F', kKeyModAlt);
  bool menuopened = true;
  display->steps.push_back([&] {
    menuopened = findwindow("#menupopup") != nullptr;
    headless::presskey('N');
  });
  EXPECT_EQ(messagebox(popup, "Question", "Message", kMbYesNo), kIdNo);
  EXPECT_FALSE(menuopened);
  EXPECT_EQ(inputlog(), std::vector<std::string>{});
}

// A computation that runs while a box is up and pumps the queue as the
// progress routine does: a stop key typed then, with the focus on the main
// window, still reaches its pump (keys are the box's, not dropped).
TEST_F(ModalHold, AStopKeyTypedUnderABoxReachesAPumpRunningUnderIt) {
  std::vector<unsigned> pumped;  // characters the pump read
  display->steps.push_back([&] {
    setfocus(main);
    headless::presskey('Q');
    Msg m;
    while (peekmessage(&m, true)) {
      if (m.message == kMsgChar) pumped.push_back(static_cast<unsigned>(m.wparam));
      translatemessage(&m);
      dispatchmessage(&m);
    }
  });
  display->steps.push_back([] { headless::presskey(kKeyReturn); });
  EXPECT_EQ(messagebox(popup, "Working", "Message", kMbOk), kIdOk);
  EXPECT_EQ(pumped, std::vector<unsigned>{'q'});
}

}  // namespace
