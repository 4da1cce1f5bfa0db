// Modal dialogs through the headless backend: message order, scripted answers, each control kind, keyboard, scroll codes and nesting.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dialogui.h"
#include "uitest_fixture.h"

namespace {

using namespace plat;
using uitest::Seen;

enum : int {
  kEditId = 101,
  kCheckId = 102,
  kRadioA = 103,
  kRadioB = 104,
  kRadioC = 105,
  kGroupId = 106,
  kScrollId = 107,
  kFrameId = 108,
  kLabelId = 109,
  kApplyId = 110,
  kOtherDefault = 7,
};

const ControlTemplate kFormControls[] = {
    {ControlKind::statictext, kLabelId, "&Name:", 8, 8, 40, 10},
    {ControlKind::edit, kEditId, "", 50, 6, 80, 12, kCtlTabStop},
    {ControlKind::checkbox, kCheckId, "&Verbose", 8, 24, 80, 10, kCtlTabStop},
    {ControlKind::groupbox, kGroupId, "Mode", 4, 38, 130, 50},
    {ControlKind::radiobutton, kRadioA, "&Alpha", 10, 48, 60, 10, kCtlGroup | kCtlTabStop},
    {ControlKind::radiobutton, kRadioB, "&Beta", 10, 60, 60, 10},
    {ControlKind::radiobutton, kRadioC, "&Gamma", 10, 72, 60, 10},
    {ControlKind::vscrollbar, kScrollId, "", 140, 6, 10, 80, kCtlTabStop},
    {ControlKind::staticframe, kFrameId, "", 160, 6, 40, 40},
    {ControlKind::defpushbutton, kIdOk, "OK", 40, 96, 50, 14, kCtlTabStop},
    {ControlKind::pushbutton, kIdCancel, "Cancel", 100, 96, 50, 14, kCtlTabStop},
    {ControlKind::pushbutton, kApplyId, "A&pply", 160, 96, 50, 14, kCtlTabStop},
};
const DialogTemplate kForm = {"TESTFORMBOX", "Test form", 10, 10, 220, 116, kFormControls,
                              static_cast<int>(std::size(kFormControls))};

// No control with id 1 or 2, and a default button of another id.
const ControlTemplate kBareControls[] = {
    {ControlKind::statictext, kLabelId, "Nothing to see", 8, 8, 100, 10},
    {ControlKind::defpushbutton, kOtherDefault, "Go", 8, 24, 50, 14, kCtlTabStop},
    {ControlKind::pushbutton, kApplyId, "A&pply", 70, 24, 50, 14, kCtlTabStop},
};
const DialogTemplate kBare = {"TESTBAREBOX", "Bare", 10, 10, 130, 44, kBareControls,
                              static_cast<int>(std::size(kBareControls))};

const ControlTemplate kInnerControls[] = {
    {ControlKind::edit, kEditId, "", 8, 8, 80, 12, kCtlTabStop},
    {ControlKind::defpushbutton, kIdOk, "OK", 8, 24, 50, 14, kCtlTabStop},
};
const DialogTemplate kInner = {"TESTINNERBOX", "Inner", 30, 30, 100, 44, kInnerControls,
                               static_cast<int>(std::size(kInnerControls))};

class PlatUiDialog : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    registerdialogtemplate(&kForm);
    registerdialogtemplate(&kBare);
    registerdialogtemplate(&kInner);
  }
  // Ends the dialog on the given command ids with the id as result.
  void endon(std::vector<int> ids) {
    rec.handler = [ids](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
      if (msg == kMsgCommand && std::find(ids.begin(), ids.end(), static_cast<int>(loword(wp))) != ids.end())
        enddialog(dlg, loword(wp));
      return 0;
    };
  }
};

TEST_F(PlatUiDialog, ScriptedAnswerComesAfterInitAndFirstPaintAndSetsEveryControlKind) {
  DialogAnswer a;
  a.texts = {{kEditId, "abc"}};
  a.clicks = {kCheckId, kRadioC, kRadioB};
  a.press = kIdOk;
  headless::answerdialog("testformbox", a);
  std::string edit;
  unsigned check = 9, ra = 9, rb = 9, rc = 9;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
    if (msg == kMsgCommand && loword(wp) == kIdOk) {
      char buf[64];
      getdlgitemtext(dlg, kEditId, buf, sizeof buf);
      edit = buf;
      check = isdlgbuttonchecked(dlg, kCheckId);
      ra = isdlgbuttonchecked(dlg, kRadioA);
      rb = isdlgbuttonchecked(dlg, kRadioB);
      rc = isdlgbuttonchecked(dlg, kRadioC);
      enddialog(dlg, 55);
    }
    return 0;
  };
  EXPECT_EQ(dialogbox("TestFormBox", main, uitest::recordingproc, 0), 55);
  ASSERT_GE(rec.seen.size(), 3u);
  EXPECT_EQ(rec.seen[0].msg, kMsgInitDialog);
  EXPECT_EQ(rec.seen[1].msg, kMsgPaint);
  EXPECT_EQ(edit, "abc");
  EXPECT_EQ(check, kChecked);
  EXPECT_EQ(ra, kUnchecked);
  EXPECT_EQ(rb, kChecked);
  EXPECT_EQ(rc, kUnchecked);
  // Typing notified the procedure; the clicks reported themselves.
  bool changed = false;
  for (const Seen& s : rec.seen)
    if (s.msg == kMsgCommand && s.id == kEditId && s.code == kNotifyChange) changed = true;
  EXPECT_TRUE(changed);
  EXPECT_EQ(commands().back(), kIdOk);
  auto dialogs = headless::entries(EventKind::dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "TESTFORMBOX");
  EXPECT_EQ(dialogs[0].answer, 55);
  // The owner is usable again and the dialog is gone.
  EXPECT_TRUE(iswindowenabled(main));
  EXPECT_EQ(findwindow("#dialog"), nullptr);
}

TEST_F(PlatUiDialog, EnterAndEscSendOneAndTwoWithoutClosing) {
  DialogAnswer interactive;
  interactive.press = kPressNone;
  headless::answerdialog("TESTBAREBOX", interactive);
  // Focus starts on "Go" (the default button): Enter gives its id; Esc gives
  // 2 although no control has that id, twice, and the dialog stays open
  // until the procedure ends it on Apply (mnemonic P).
  script("key Enter\nkey Esc\nkey Esc\nkey p\n");
  endon({kApplyId});
  EXPECT_EQ(dialogbox("TESTBAREBOX", main, uitest::recordingproc, 0), kApplyId);
  EXPECT_EQ(commands(), (std::vector<int>{kOtherDefault, kIdCancel, kIdCancel, kApplyId}));
}

TEST_F(PlatUiDialog, EnterGivesOneWhenNoButtonHasTheFocusAndNoDefaultExists) {
  static const ControlTemplate controls[] = {
      {ControlKind::edit, kEditId, "", 8, 8, 80, 12, kCtlTabStop},
      {ControlKind::pushbutton, kApplyId, "A&pply", 8, 24, 50, 14, kCtlTabStop},
  };
  static const DialogTemplate t = {"TESTNODEFBOX", "No default", 0, 0, 100, 44, controls, 2};
  registerdialogtemplate(&t);
  DialogAnswer interactive;
  interactive.press = kPressNone;
  headless::answerdialog("TESTNODEFBOX", interactive);
  script("type 12\nkey Enter\n");
  endon({kIdOk});
  EXPECT_EQ(dialogbox("TESTNODEFBOX", main, uitest::recordingproc, 0), kIdOk);
}

// Labels as the program's templates place them: left of their fields but
// listed after them, listed before their fields, above a field, and on a
// row that goes on with a check box; a field whose own text holds a '&'.
enum : int { kFirstField = 121, kSecondField = 122, kBelowField = 123, kUnitsField = 124, kKeepBox = 125 };
const ControlTemplate kLabelControls[] = {
    {ControlKind::edit, kFirstField, "", 120, 8, 50, 12, kCtlTabStop},
    {ControlKind::edit, kSecondField, "", 120, 24, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "&First value :", 8, 10, 108, 10},
    {ControlKind::statictext, -1, "&Second value :", 8, 26, 108, 10},
    {ControlKind::statictext, -1, "&Comment", 8, 42, 60, 10},
    {ControlKind::edit, kBelowField, "", 8, 54, 162, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "&Units :", 8, 72, 40, 10},
    {ControlKind::edit, kUnitsField, "", 50, 70, 40, 12, kCtlTabStop},
    {ControlKind::checkbox, kKeepBox, "&Keep", 100, 72, 60, 10, kCtlTabStop},
    {ControlKind::defpushbutton, kIdOk, "OK", 40, 90, 50, 14, kCtlTabStop},
    {ControlKind::pushbutton, kIdCancel, "Cancel", 100, 90, 50, 14, kCtlTabStop},
};
const DialogTemplate kLabels = {"TESTLABELBOX", "Labels", 10, 10, 180, 110, kLabelControls,
                                static_cast<int>(std::size(kLabelControls))};

// Alt with a letter as a desktop sends it: the key with Alt down, then the
// letter as text input (X11 sends it), then the key up.
void altchord(unsigned key, const char* text) {
  headless::keydown(key, kKeyModAlt);
  headless::typetext(text);
  headless::keyup(key, kKeyModAlt);
}

// Alt with a letter moves the focus to the control its label names: the
// field right of the label on its row, wherever the template lists it, else
// the field after the label; a check box's own letter ticks it. No letter of
// a chord is typed, a letter no label has does nothing, and a field's own
// text is no label. AltGr, which a desktop may send with Alt, still types
// its character.
TEST_F(PlatUiDialog, AltWithALetterMovesToTheControlItsLabelNamesAndTypesNothing) {
  registerdialogtemplate(&kLabels);
  struct Case {
    const char* id;
    std::function<void()> keys;
    int focus;         // the control with the focus after the keys
    const char* first;   // the first field's text (empty before)
    bool kept;           // the box ticked
  };
  const Case cases[] = {
      {"label after its field", [] { altchord('S', "s"); }, kSecondField, "", false},
      {"back to the first field",
       [] {
         headless::presskey(kKeyTab);
         altchord('F', "f");
       },
       kFirstField, "", false},
      {"label above its field", [] { altchord('C', "c"); }, kBelowField, "", false},
      {"label before its field, a box further on", [] { altchord('U', "U"); }, kUnitsField, "", false},
      {"a box's own letter", [] { altchord('K', "k"); }, kKeepBox, "", true},
      {"a letter in a field's text", [] { altchord('D', "d"); }, kFirstField, "", false},
      {"a letter no label has", [] { altchord('Z', "z"); }, kFirstField, "", false},
      {"AltGr", [] { altchord('Q', "@"); }, kFirstField, "@", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    DialogAnswer interactive;
    interactive.press = kPressNone;
    headless::answerdialog("TESTLABELBOX", interactive);
    int focus = 0;
    bool kept = false;
    std::string texts[4];
    const int ids[4] = {kFirstField, kSecondField, kBelowField, kUnitsField};
    bool painted = false;
    rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
      if (msg == kMsgInitDialog) {
        setdlgitemtext(dlg, kSecondField, "0.160");
        setdlgitemtext(dlg, kBelowField, "R&D notes");
        setdlgitemtext(dlg, kUnitsField, "m");
      } else if (msg == kMsgPaint && !painted) {
        painted = true;
        c.keys();
        headless::presskey(kKeyReturn);
      } else if (msg == kMsgCommand && loword(wp) == kIdOk) {
        Window f = getfocus();
        focus = f ? getdlgctrlid(f) : 0;
        kept = isdlgbuttonchecked(dlg, kKeepBox) == kChecked;
        for (int k = 0; k < 4; ++k) {
          char buf[64];
          getdlgitemtext(dlg, ids[k], buf, sizeof buf);
          texts[k] = buf;
        }
        enddialog(dlg, 1);
      }
      return 0;
    };
    EXPECT_EQ(dialogbox("TESTLABELBOX", main, uitest::recordingproc, 0), 1);
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(texts[0], c.first);
    EXPECT_EQ(texts[1], "0.160");
    EXPECT_EQ(texts[2], "R&D notes");
    EXPECT_EQ(texts[3], "m");
  }
}

TEST_F(PlatUiDialog, WithoutScriptTheDefaultButtonIsPressed) {
  endon({kOtherDefault, kIdOk});
  EXPECT_EQ(dialogbox("TESTBAREBOX", main, uitest::recordingproc, 0), kOtherDefault);
}

TEST_F(PlatUiDialog, EndDialogFromInsideTheFirstPaint) {
  headless::answerdialog("TESTFORMBOX", DialogAnswer{});
  rec.handler = [](Window dlg, unsigned msg, WParam, LParam) -> intptr_t {
    if (msg == kMsgPaint) {
      PaintInfo pi;
      beginpaint(dlg, &pi);
      enddialog(dlg, 42);
      endpaint(dlg, &pi);
      return 1;
    }
    return 0;
  };
  EXPECT_EQ(dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0), 42);
  EXPECT_TRUE(commands().empty());
  // The scripted answer was not needed and stays for a later dialog.
  EXPECT_EQ(headless::pendinganswers(), 1);
}

TEST_F(PlatUiDialog, KeyboardAloneFillsTheForm) {
  DialogAnswer interactive;
  interactive.press = kPressNone;
  headless::answerdialog("TESTFORMBOX", interactive);
  // Edit has the focus first; Tab to the check box, Space ticks it; Tab to
  // the radio group, Down moves to Beta and checks it; Alt-less mnemonic G
  // does nothing inside an edit but works elsewhere; Enter presses OK.
  script("type xy\nkey Back\ntype z\nkey Tab\nkey Space\nkey Tab\nkey Down\nkey Down\nkey Up\nkey Enter\n");
  std::string edit;
  unsigned check = 0, rb = 0, rc = 1;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
    if (msg == kMsgCommand && loword(wp) == kIdOk) {
      char buf[64];
      getdlgitemtext(dlg, kEditId, buf, sizeof buf);
      edit = buf;
      check = isdlgbuttonchecked(dlg, kCheckId);
      rb = isdlgbuttonchecked(dlg, kRadioB);
      rc = isdlgbuttonchecked(dlg, kRadioC);
      enddialog(dlg, 1);
    }
    return 0;
  };
  EXPECT_EQ(dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0), 1);
  EXPECT_EQ(edit, "xz");
  EXPECT_EQ(check, kChecked);
  EXPECT_EQ(rb, kChecked);
  EXPECT_EQ(rc, kUnchecked);
}

// Typed characters are UTF-8 in the field; Back, Del and the arrows take
// whole characters, however many bytes they are.
TEST_F(PlatUiDialog, EditFieldKeepsTypedTextAsWholeUtf8Characters) {
  DialogAnswer interactive;
  interactive.press = kPressNone;
  headless::answerdialog("TESTFORMBOX", interactive);
  script("type Höhe ü 北\nkey Back\nkey Left\nkey Left\nkey Back\ntype ö\n"
         "key Home\nkey Right\nkey Del\nkey Enter\n");
  std::string edit;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
    if (msg == kMsgCommand && loword(wp) == kIdOk) {
      char buf[64];
      getdlgitemtext(dlg, kEditId, buf, sizeof buf);
      edit = buf;
      enddialog(dlg, 1);
    }
    return 0;
  };
  EXPECT_EQ(dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0), 1);
  // "Höhe ü 北", Back: "Höhe ü ", two Lefts and Back: "Höheü ", "ö" typed
  // before "ü", then the "ö" after "H" deleted.
  EXPECT_EQ(edit, "Hheöü ");
}

TEST_F(PlatUiDialog, ItemTextIsCutToTheCallersBuffer) {
  DialogAnswer a;
  a.texts = {{kEditId, "abcdefgh"}};
  headless::answerdialog("TESTFORMBOX", a);
  std::string got;
  int n = -1;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
    if (msg == kMsgCommand && loword(wp) == kIdOk) {
      char buf[5] = {'x', 'x', 'x', 'x', 'x'};
      n = getdlgitemtext(dlg, kEditId, buf, sizeof buf);
      got.assign(buf, 5);
      enddialog(dlg, 1);
    }
    return 0;
  };
  dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(got, std::string("abcd\0", 5));

  // A cut never splits a character: "aü北" in four bytes is "aü".
  a.texts = {{kEditId, "aü北"}};
  headless::answerdialog("TESTFORMBOX", a);
  dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(got.substr(0, 4), std::string("aü\0", 4));
}

TEST_F(PlatUiDialog, ItemIntegerReadsUnsignedNumbersOnly) {
  struct Row {
    const char* text;
    bool issigned;
    unsigned value;
    bool ok;
  };
  const Row rows[] = {
      {"42", false, 42, true},   {"-3", false, 0, false}, {"", false, 0, false},
      {"x7", false, 0, false},   {"  17", false, 17, true}, {"12ab", false, 0, false},
      {"-3", true, static_cast<unsigned>(-3), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("text \"") + r.text + "\" signed " + std::to_string(r.issigned));
    DialogAnswer a;
    a.texts = {{kEditId, r.text}};
    headless::answerdialog("TESTFORMBOX", a);
    unsigned v = 99;
    bool ok = !r.ok;
    rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
      if (msg == kMsgCommand && loword(wp) == kIdOk) {
        v = getdlgitemint(dlg, kEditId, &ok, r.issigned);
        enddialog(dlg, 1);
      }
      return 0;
    };
    dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0);
    EXPECT_EQ(v, r.value);
    EXPECT_EQ(ok, r.ok);
  }
}

TEST_F(PlatUiDialog, ScrollBarSendsLinePageTopBottomAndThumbCodes) {
  DialogAnswer interactive;
  interactive.press = kPressNone;
  headless::answerdialog("TESTFORMBOX", interactive);
  Window bar = nullptr;
  bool queued = false;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam lp) -> intptr_t {
    if (msg == kMsgInitDialog) {
      setscrollrange(getdlgitem(dlg, kScrollId), kBarControl, 0, 100, false);
      setscrollpos(getdlgitem(dlg, kScrollId), kBarControl, 50, false);
    }
    if (msg == kMsgVScroll) {
      EXPECT_EQ(reinterpret_cast<Window>(lp), getdlgitem(dlg, kScrollId));
    }
    if (msg == kMsgPaint && !queued) {
      queued = true;
      bar = getdlgitem(dlg, kScrollId);
      Rect r;
      getclientrect(bar, &r);
      int mid = r.height() / 2;  // the thumb at position 50 of 0..100
      // Arrows, the track above and below the thumb.
      for (int y : {2, r.height() - 2, r.top + r.width() + 2, r.height() - r.width() - 2}) {
        inputmouseat(bar, kMsgLButtonDown, r.width() / 2, y, kMouseLeft);
        inputmouseat(bar, kMsgLButtonUp, r.width() / 2, y, 0);
      }
      // The thumb dragged past the bottom, then past the top.
      inputmouseat(bar, kMsgLButtonDown, r.width() / 2, mid, kMouseLeft);
      inputmouseat(bar, kMsgMouseMove, r.width() / 2, r.height() + 50, kMouseLeft);
      inputmouseat(bar, kMsgLButtonUp, r.width() / 2, r.height() + 50, 0);
      inputmouseat(bar, kMsgLButtonDown, r.width() / 2, mid, kMouseLeft);
      inputmouseat(bar, kMsgMouseMove, r.width() / 2, -50, kMouseLeft);
      inputmouseat(bar, kMsgLButtonUp, r.width() / 2, -50, 0);
      // Keys reach the window that has the focus when they are typed.
      setfocus(bar);
      for (unsigned k : {kKeyHome, kKeyEnd, kKeyUp, kKeyDown, kKeyPageUp, kKeyPageDown}) {
        inputkey(k, true, 0);
        inputkey(k, false, 0);
      }
      inputkey(kKeyEscape, true, 0);
    }
    if (msg == kMsgCommand && loword(wp) == kIdCancel) enddialog(dlg, 2);
    return 0;
  };
  ASSERT_EQ(dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0), 2);
  std::vector<std::pair<unsigned, unsigned>> got;  // code, position
  for (const Seen& s : rec.seen)
    if (s.msg == kMsgVScroll && s.id != kScrollEndScroll) got.push_back({static_cast<unsigned>(s.id), s.code});
  std::vector<std::pair<unsigned, unsigned>> want = {
      {kScrollLineUp, 50},        {kScrollLineDown, 50},    {kScrollPageUp, 50},  {kScrollPageDown, 50},
      {kScrollThumbTrack, 100},   {kScrollThumbPosition, 100}, {kScrollThumbTrack, 0}, {kScrollThumbPosition, 0},
      {kScrollTop, 50},           {kScrollBottom, 50},      {kScrollLineUp, 50},  {kScrollLineDown, 50},
      {kScrollPageUp, 50},        {kScrollPageDown, 50},
  };
  EXPECT_EQ(got, want);
  // Every request is followed by an end-of-scroll.
  int ends = 0;
  for (const Seen& s : rec.seen)
    if (s.msg == kMsgVScroll && s.id == kScrollEndScroll) ++ends;
  EXPECT_EQ(ends, 12);
}

TEST_F(PlatUiDialog, DrawingIntoAStaticFrameOnTheFirstPaintStays) {
  headless::answerdialog("TESTFORMBOX", DialogAnswer{});
  const Colour red = rgb(255, 0, 0);
  Colour before = 0, after = 0, button = 0;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
    Window frame = getdlgitem(dlg, kFrameId);
    if (msg == kMsgPaint) {
      // The controls are already drawn when the procedure's first paint comes.
      button = headless::pixel(getdlgitem(dlg, kIdOk), 10, 10);
      Brush b = createsolidbrush(red);
      fillrect(getdc(frame), Rect{0, 0, 20, 20}, b);
      deleteobject(b);
    }
    if (msg == kMsgCommand && loword(wp) == kIdOk) {
      before = headless::pixel(frame, 5, 5);
      invalidaterect(frame, nullptr, true);
      headless::dispatchpending();
      after = headless::pixel(frame, 5, 5);
      enddialog(dlg, 1);
    }
    return 0;
  };
  dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0);
  EXPECT_EQ(button, ui::kFace);
  EXPECT_EQ(before, red);
  EXPECT_EQ(after, red);
}

// A procedure that reads (or shows) its face inside its paint, before any
// beginpaint, sees it already erased: on the first paint and on a repaint
// asked with erase over a face drawn red.
TEST_F(PlatUiDialog, FaceIsErasedBeforeTheProcedurePaints) {
  headless::answerdialog("TESTBAREBOX", DialogAnswer{});
  const Colour red = rgb(255, 0, 0);
  std::vector<Colour> atpaint;
  Colour painted = 0;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
    if (msg == kMsgPaint) atpaint.push_back(headless::pixel(dlg, 125, 2));
    if (msg == kMsgCommand && loword(wp) == kOtherDefault) {
      Brush b = createsolidbrush(red);
      fillrect(getdc(dlg), Rect{120, 0, 130, 6}, b);
      deleteobject(b);
      painted = headless::pixel(dlg, 125, 2);
      invalidaterect(dlg, nullptr, true);
      updatewindow(dlg);
      enddialog(dlg, 1);
    }
    return 0;
  };
  EXPECT_EQ(dialogbox("TESTBAREBOX", main, uitest::recordingproc, 0), 1);
  EXPECT_EQ(painted, red);
  EXPECT_EQ(atpaint, (std::vector<Colour>{ui::kFace, ui::kFace}));
}

TEST_F(PlatUiDialog, NestedDialogsInsideAPumpingComputation) {
  DialogAnswer outer;
  outer.clicks = {kApplyId};
  outer.press = kIdOk;
  headless::answerdialog("TESTFORMBOX", outer);
  DialogAnswer inner;
  inner.texts = {{kEditId, "inner text"}};
  headless::answerdialog("TESTINNERBOX", inner);

  std::string innertext;
  intptr_t innerresult = 0;
  uitest::Recorder* outerrec = &rec;
  rec.handler = [&](Window dlg, unsigned msg, WParam wp, LParam) -> intptr_t {
    if (msg != kMsgCommand) return 0;
    if (loword(wp) == kApplyId) {
      // The inner dialog's own procedure, while the outer one waits.
      static std::string* sink;
      sink = &innertext;
      uitest::current() = nullptr;
      innerresult = dialogbox("TESTINNERBOX", dlg, [](Window d, unsigned m, WParam w, LParam) -> intptr_t {
        if (m == kMsgCommand && loword(w) == kIdOk) {
          char buf[64];
          getdlgitemtext(d, kEditId, buf, sizeof buf);
          *sink = buf;
          enddialog(d, 77);
        }
        return 0;
      });
      uitest::current() = outerrec;
    }
    if (loword(wp) == kIdOk) enddialog(dlg, 5);
    return 0;
  };
  // A computation that pumps messages between its steps and asks the user
  // in the middle.
  int steps = 0;
  intptr_t outerresult = 0;
  for (int step = 0; step < 20; ++step) {
    Msg m;
    while (peekmessage(&m, true)) {
      translatemessage(&m);
      dispatchmessage(&m);
    }
    if (step == 7) outerresult = dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0);
    ++steps;
  }
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(outerresult, 5);
  EXPECT_EQ(innerresult, 77);
  EXPECT_EQ(innertext, "inner text");
  auto dialogs = headless::entries(EventKind::dialog);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].caption, "TESTINNERBOX");
  EXPECT_EQ(dialogs[1].caption, "TESTFORMBOX");
  EXPECT_TRUE(iswindowenabled(main));
}

TEST_F(PlatUiDialog, QuitWhileOpenEndsTheDialogAndReachesTheOuterLoop) {
  DialogAnswer interactive;
  interactive.press = kPressNone;
  headless::answerdialog("TESTFORMBOX", interactive);
  rec.handler = [](Window, unsigned msg, WParam, LParam) -> intptr_t {
    if (msg == kMsgPaint) postquitmessage(3);
    return 0;
  };
  EXPECT_EQ(dialogbox("TESTFORMBOX", main, uitest::recordingproc, 0), kIdCancel);
  Msg m;
  ASSERT_TRUE(peekmessage(&m, true));
  EXPECT_EQ(m.message, kMsgQuit);
  EXPECT_EQ(m.wparam, 3u);
}

TEST_F(PlatUiDialog, UnknownTemplateFails) {
  EXPECT_EQ(dialogbox("NOSUCHBOX", main, uitest::recordingproc, 0), -1);
  EXPECT_TRUE(rec.seen.empty());
}

TEST_F(PlatUiDialog, DialogUnitsFollowTheDialogFont) {
  // A control 40 units wide is ten average characters; 8 units high is one line.
  const TextMetrics& tm = ui::dialogmetrics();
  EXPECT_EQ(ui::dlux(40), tm.avecharwidth * 10);
  EXPECT_EQ(ui::dluy(8), tm.height);
  ui::DialogSpec s = ui::spectemplate(kForm);
  EXPECT_EQ(s.cx, ui::dlux(220));
  EXPECT_EQ(s.controls[1].r.left, ui::dlux(50));
  EXPECT_EQ(s.controls[1].r.bottom, ui::dluy(18));
}

}  // namespace
