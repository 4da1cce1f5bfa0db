// Message boxes: scripted and default answers with their transcript, and the drawn box driven by keys.
#include <gtest/gtest.h>

#include "platform/dialogui.h"
#include "platform/modalui.h"
#include "uitest_fixture.h"

namespace {

using namespace plat;

class PlatUiMsgBox : public uitest::UiFixture {};

TEST_F(PlatUiMsgBox, ScriptedAnswersAndDefaultsWithoutScript) {
  struct Row {
    const char* name;
    unsigned flags;
    int scripted;  // 0: no script entry
    int want;
  };
  const Row rows[] = {
      {"ok box, no script", kMbOk | kMbIconInformation, 0, kIdOk},
      {"yes/no, no script", kMbYesNo | kMbIconQuestion, 0, kIdYes},
      {"yes/no with the second default, no script", kMbYesNo | kMbIconWarning | kMbDefButton2, 0, kIdNo},
      {"ok/cancel, no script", kMbOkCancel, 0, kIdOk},
      {"yes/no answered no", kMbYesNo | kMbIconQuestion, kIdNo, kIdNo},
      {"ok/cancel answered cancel", kMbOkCancel | kMbIconWarning, kIdCancel, kIdCancel},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    headless::cleartranscript();
    if (r.scripted) headless::answermessagebox(r.scripted);
    EXPECT_EQ(messagebox(main, "Replace the file?", "Save", r.flags), r.want);
    auto boxes = headless::entries(EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Replace the file?");
    EXPECT_EQ(boxes[0].caption, "Save");
    EXPECT_EQ(boxes[0].flags, r.flags);
    EXPECT_EQ(boxes[0].answer, r.want);
  }
  EXPECT_EQ(headless::pendinganswers(), 0);
}

TEST_F(PlatUiMsgBox, DrawnBoxAnswersKeysAsAUserExpects) {
  struct Row {
    const char* name;
    unsigned flags;
    const char* keys;
    int want;
  };
  const Row rows[] = {
      {"Enter takes the default, first button", kMbYesNo, "key Enter\n", kIdYes},
      {"Enter takes the default, second button", kMbYesNo | kMbDefButton2, "key Enter\n", kIdNo},
      {"letter of a button", kMbYesNo | kMbIconQuestion, "key n\n", kIdNo},
      {"Tab then Space presses the next button", kMbYesNo, "key Tab\nkey Space\n", kIdNo},
      {"Esc closes a box with only OK", kMbOk | kMbIconWarning, "key Esc\n", kIdOk},
      {"Esc is Cancel where there is one", kMbYesNoCancel, "key Esc\n", kIdCancel},
      {"Esc does nothing in a yes/no box", kMbYesNo, "key Esc\nkey y\n", kIdYes},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    script(r.keys);
    EXPECT_EQ(modalmessagebox(main, "Line one\nand a longer second line that wraps", "Question", r.flags), r.want);
    EXPECT_EQ(headless::pendinganswers(), 0);
    EXPECT_TRUE(iswindowenabled(main));
  }
}

TEST_F(PlatUiMsgBox, DrawnBoxFitsItsTextAndIsCentredOnTheOwner) {
  // Read the box while it is open: a message posted before it opens is
  // dispatched by the box's own loop.
  static Rect box, text;
  static int lines = 0;
  struct Probe {
    static LResult proc(Window w, unsigned msg, WParam wp, LParam lp) {
      if (msg == kMsgUser) {
        Window dlg = findwindow("#dialog");
        getwindowrect(dlg, &box);
        getwindowrect(getdlgitem(dlg, 21), &text);
        lines = 1;
      }
      return defwindowproc(w, msg, wp, lp);
    }
  };
  WindowClass wc;
  wc.name = "UiBoxProbe";
  wc.proc = &Probe::proc;
  registerclass(wc);
  Window probe = createwindow("UiBoxProbe", "probe", kStyleVisible, 0, 0, 10, 10);
  postmessage(probe, kMsgUser, 0, 0);
  script("key Enter\n");
  std::string longtext(300, 'w');
  for (size_t i = 9; i < longtext.size(); i += 10) longtext[i] = ' ';
  modalmessagebox(main, longtext.c_str(), "Long", kMbOk);
  ASSERT_EQ(lines, 1);
  // The text wraps inside the screen and inside the box.
  EXPECT_LE(box.width(), screenwidth());
  EXPECT_GE(text.left, box.left);
  EXPECT_LE(text.right, box.right);
  EXPECT_GT(text.height(), 2 * 15);
  Rect owner;
  getwindowrect(main, &owner);
  EXPECT_NEAR((box.left + box.right) / 2, (owner.left + owner.right) / 2, 1);
}

// A path too long for a line (a message naming a file) is cut between
// characters: every piece is whole UTF-8 and together they are the text.
TEST_F(PlatUiMsgBox, ALongWordIsCutBetweenUtf8Characters) {
  std::string word = "/Messungen/";
  for (int i = 0; i < 40; ++i) word += "Süd北";
  Dc dc = getdc(main);
  const std::vector<std::string> lines = ui::wraptext(dc, word, 120);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const std::string& l : lines) {
    joined += l;
    // No piece ends inside a character: its last byte is ASCII or the last of "ü" or "北".
    const unsigned char last = static_cast<unsigned char>(l.back());
    EXPECT_TRUE(last < 0x80 || last == 0xBC || last == 0x97) << l;
  }
  EXPECT_EQ(joined, word);
}

}  // namespace
