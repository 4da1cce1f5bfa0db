// The colour editor: swatches and preview drawn in the table's colours, the scroll requests, the edited colour kept while another is chosen, and what OK and Cancel write back.
#include <algorithm>
#include <functional>

#include "data/colourtable.h"
#include "draw/draw.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"

namespace {

// Lets a test body run inside the modal dialog. open stores the body, queues the closing button
// and starts the dialog with withactions as its procedure; withactions runs the body after the
// first paint, when the controls can be read and scrolled. The display tools are made from default
// settings for each test, and both are put back afterwards.
class ColourDialog : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dispset = DisplaySettings();
    registercolourtemplate();
    dc = plat::getdc(main);
    ASSERT_EQ(makedisplaytools(main, dc, dispset, &palette), 0);
  }
  void TearDown() override {
    // The tools are deleted with the settings they were made from, so this comes before the
    // settings are reset.
    deletedisplaytools(dc, dispset, &palette);
    dispset = DisplaySettings();
    dlgresult = 0;
    // Drops a body that never ran, which would otherwise start in the next test's dialog.
    actions() = nullptr;
    UiFixture::TearDown();
  }

  // What the test does once the dialog's first paint is done.
  static std::function<void(plat::Window)>& actions() {
    // Static because the dialog procedure is a plain function, with no place to carry the test's
    // own data.
    static std::function<void(plat::Window)> f;
    return f;
  }
  static intptr_t withactions(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
    // The real procedure handles the message first, so the body finds the paint already done.
    intptr_t r = ColDiaProc(dlg, msg, wp, lp);
    if (msg == plat::kMsgPaint && actions()) {
      // The body is moved out and the store cleared before the call: its scrolls and clicks can
      // cause another paint, which would come back here and start it again.
      auto f = std::move(actions());
      actions() = nullptr;
      f(dlg);
    }
    return r;
  }
  // Returns only after the dialog has closed, so a body may safely hold references to the test's
  // local variables.
  intptr_t open(std::function<void(plat::Window)> f, int press) {
    actions() = std::move(f);
    plat::DialogAnswer a;
    a.press = press;
    plat::headless::answerdialog(kColDiaBox, a);
    return plat::dialogbox(kColDiaBox, main, &withactions);
  }

  // Sends what a scroll bar itself would: the request code in the low word, the position in the
  // high word and the bar's window as the last parameter. The position counts only for the thumb
  // requests.
  static void scroll(plat::Window dlg, int bar, unsigned code, unsigned position = 0) {
    plat::sendmessage(dlg, plat::kMsgVScroll, plat::makewparam(code, position),
                      reinterpret_cast<plat::LParam>(plat::getdlgitem(dlg, bar)));
  }
  // The coordinates are relative to the control, not to the dialog.
  static plat::Colour pixelof(plat::Window dlg, int id, int x, int y) {
    plat::Window c = plat::getdlgitem(dlg, id);
    return plat::getpixel(plat::getdc(c), x, y);
  }
  static std::string textof(plat::Window dlg, int id) { return plat::windowtext(plat::getdlgitem(dlg, id)); }

  plat::Dc dc = nullptr;
  plat::Palette palette = nullptr;
};

TEST_F(ColourDialog, SwatchesAndPreviewShowTheTableColours) {
  open(
      [](plat::Window dlg) {
        // Swatch s is control 920 + s and shows table entry s, so the last one is 936.
        for (int s = 0; s < 17; ++s) {
          SCOPED_TRACE(s);
          EXPECT_EQ(pixelof(dlg, 920 + s, 10, 7), dispset.colourtable[s]);
          // Outlined with pen 19, 20 x 14 pixels.
          EXPECT_EQ(pixelof(dlg, 920 + s, 0, 0), dispset.colourtable[19]);
          // The last pixel of a 20 x 14 swatch. With the fill colour one pixel further in, this
          // fixes both the size and an outline one pixel thick.
          EXPECT_EQ(pixelof(dlg, 920 + s, 19, 13), dispset.colourtable[19]);
          EXPECT_EQ(pixelof(dlg, 920 + s, 18, 12), dispset.colourtable[s]);
        }
        EXPECT_EQ(pixelof(dlg, 943, 15, 7), dispset.colourtable[0]);
        EXPECT_EQ(textof(dlg, 944), "Colour 1");
        EXPECT_EQ(plat::isdlgbuttonchecked(dlg, 900), plat::kChecked);
        // The first component is in the lowest byte: 0xFF8010 would show as 16, 128 and 255 in
        // fields 940, 941 and 942, with bars 10, 11 and 12 at the same values.
        const uint32_t c0 = dispset.colourtable[0];
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(textof(dlg, 940 + c), std::to_string((c0 >> (8 * c)) & 0xFF));
          EXPECT_EQ(plat::getscrollpos(plat::getdlgitem(dlg, 10 + c), plat::kBarControl),
                    static_cast<int>((c0 >> (8 * c)) & 0xFF));
        }
      },
      plat::kIdCancel);
}

TEST_F(ColourDialog, ScrollRequestsMoveTheComponentWithinItsRange) {
  struct Case {
    const char* id;
    int start;
    unsigned code, position;
    int value;
  };
  const Case cases[] = {
      {"page down at 250", 250, plat::kScrollPageDown, 0, 255}, {"page up at 10", 10, plat::kScrollPageUp, 0, 0},
      {"page down", 100, plat::kScrollPageDown, 0, 116},        {"page up", 100, plat::kScrollPageUp, 0, 84},
      {"line up at 0", 0, plat::kScrollLineUp, 0, 0},           {"line down", 100, plat::kScrollLineDown, 0, 101},
      {"top", 100, plat::kScrollTop, 0, 0},                     {"bottom", 100, plat::kScrollBottom, 0, 255},
      {"thumb track", 100, plat::kScrollThumbTrack, 77, 77},    {"thumb position", 100, plat::kScrollThumbPosition, 3, 3},
      {"end of scroll", 100, plat::kScrollEndScroll, 9, 100},
  };
  for (int bar = 0; bar < 3; ++bar)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.id) + " bar " + std::to_string(bar));
      // Entry 0 with the start value in the component of the bar, 40 in the others.
      int rgb[3] = {40, 40, 40};
      rgb[bar] = c.start;
      dispset.colourtable[0] = plat::rgb(rgb[0], rgb[1], rgb[2]);
      rgb[bar] = c.value;
      // No case ends at 40, so a request that reached the wrong component cannot give the expected
      // colour.
      const plat::Colour expected = plat::rgb(rgb[0], rgb[1], rgb[2]);
      open(
          [&](plat::Window dlg) {
            scroll(dlg, 10 + bar, c.code, c.position);
            EXPECT_EQ(textof(dlg, 940 + bar), std::to_string(c.value));
            EXPECT_EQ(plat::getscrollpos(plat::getdlgitem(dlg, 10 + bar), plat::kBarControl), c.value);
            EXPECT_EQ(pixelof(dlg, 943, 15, 7), expected);
            EXPECT_EQ(pixelof(dlg, 920, 10, 7), expected);
          },
          plat::kIdOk);
      // The checks inside the dialog see its controls; this one sees what OK wrote to the table.
      EXPECT_EQ(dispset.colourtable[0], expected);
    }
}

TEST_F(ColourDialog, EditedColourStaysWhileAnotherIsChosen) {
  const plat::Colour third = dispset.colourtable[2], fifth = dispset.colourtable[4];
  plat::Colour edited = 0;
  open(
      [&](plat::Window dlg) {
        // Button 900 + i chooses entry i while the captions count from 1, so 902 is entry 2,
        // "Colour 3".
        plat::sendmessage(dlg, plat::kMsgCommand, plat::makewparam(902, plat::kNotifyClicked), 0);
        EXPECT_EQ(textof(dlg, 944), "Colour 3");
        EXPECT_EQ(pixelof(dlg, 943, 15, 7), third);
        scroll(dlg, 10, plat::kScrollThumbTrack, 7);
        scroll(dlg, 12, plat::kScrollThumbTrack, 201);
        // Bar 11 was not moved, so the middle component must still be that of the table.
        edited = plat::rgb(7, (third >> 8) & 0xFF, 201);
        EXPECT_EQ(pixelof(dlg, 922, 10, 7), edited);
        // Colour 5 unedited: its palette colour, no beep.
        plat::sendmessage(dlg, plat::kMsgCommand, plat::makewparam(904, plat::kNotifyClicked), 0);
        EXPECT_EQ(pixelof(dlg, 943, 15, 7), fifth);
        EXPECT_EQ(textof(dlg, 940), std::to_string(fifth & 0xFF));
        EXPECT_TRUE(plat::headless::entries(plat::EventKind::beep).empty());
        // Back to colour 3: the edit, with a beep, and its numbers.
        plat::sendmessage(dlg, plat::kMsgCommand, plat::makewparam(902, plat::kNotifyClicked), 0);
        EXPECT_EQ(pixelof(dlg, 943, 15, 7), edited);
        // The transcript is not cleared in between, so this single beep belongs to the return to
        // the edited colour.
        EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);
        EXPECT_EQ(textof(dlg, 940), "7");
        EXPECT_EQ(textof(dlg, 942), "201");
        EXPECT_EQ(plat::getscrollpos(plat::getdlgitem(dlg, 12), plat::kBarControl), 201);
      },
      plat::kIdOk);
  EXPECT_EQ(dispset.colourtable[2], edited);
}

TEST_F(ColourDialog, OkWritesTheWorkCopyAndCancelNothing) {
  uint32_t before[kColourTableSize];
  std::copy(dispset.colourtable, dispset.colourtable + kColourTableSize, before);
  // Edits two entries in one session: the second component of entry 0 goes to 255, then the first
  // component of entry 16 goes to 0.
  auto edits = [](plat::Window dlg) {
    scroll(dlg, 11, plat::kScrollBottom);
    plat::sendmessage(dlg, plat::kMsgCommand, plat::makewparam(916, plat::kNotifyClicked), 0);
    scroll(dlg, 10, plat::kScrollTop);
  };
  // Cancel is tried first, so the OK run below starts from the same unchanged table.
  EXPECT_EQ(open(edits, plat::kIdCancel), 0);
  EXPECT_EQ(dlgresult, 2);
  EXPECT_TRUE(std::equal(before, before + kColourTableSize, dispset.colourtable));

  EXPECT_EQ(open(edits, plat::kIdOk), 1);
  EXPECT_EQ(dlgresult, 1);
  // The mask keeps the first and third bytes, and the middle one becomes 255: 0x123456 would give
  // 0x12FF56.
  EXPECT_EQ(dispset.colourtable[0], (before[0] & 0xFF00FF) | 0x00FF00);
  EXPECT_EQ(dispset.colourtable[16], before[16] & 0xFFFF00);
  // Goes over the whole table, so the entries without a swatch, such as the outline's entry 19,
  // must be unchanged too.
  for (int i = 1; i < kColourTableSize; ++i) {
    if (i == 16) continue;
    EXPECT_EQ(dispset.colourtable[i], before[i]) << i;
  }
}

}  // namespace
