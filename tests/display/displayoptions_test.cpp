// The display-option commands of the Display Sections Window, as tables of
// their cases: the scales typed, refusals with their texts, the default
// vertical scale worked out here, the IP choice, the model-display advice,
// the datum-dots box and the fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/displayoptions.h"
#include "display/sectionrecorder.h"
#include "draw/draw.h"
#include "draw/fontheights.h"
#include "settings/dialogs.h"

namespace displaytest {
namespace {

using readitest::WrittenRun;

// Each test sets the fields of w and dispset that a command depends on, queues the answer to its
// dialog or message box, runs displayoption and checks the fields, boxes and beeps that result.
// State carries over between the cases of a loop, so the loops set again whatever the previous
// case may have changed.
class WindowOptions : public DisplayFixture {
 protected:
  // Queues an answer that puts text into control id and presses OK. It must be called before the
  // command that opens the dialog.
  static void typein(const char* dialog, int id, const std::string& text) {
    plat::DialogAnswer a;
    a.texts = {{id, text}};
    a.press = plat::kIdOk;
    hl::answerdialog(dialog, a);
  }
  // Holds the boxes since the transcript was last cleared, so a test that counts them has to clear
  // it between commands.
  static std::vector<std::string> boxes() { return hl::texts(plat::EventKind::messagebox); }
};

TEST_F(WindowOptions, VerticalFactorTyped) {
  struct Case {
    const char* typed;
    float want;  // vscaleinv afterwards; the factor starts at 1/0.8 with a default of 1/4
  };
  // The typed factor is stored as its inverse, so 2 gives 0.5. For 0.15 the default of 0.25 is
  // taken and not 1/0.15, while 0.1, zero, empty text and letters leave 0.8 as it was.
  const Case cases[] = {{"2", 0.5f}, {"0.15", 0.25f}, {"0.1", 0.8f}, {"0", 0.8f}, {"", 0.8f}, {"abc", 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    w.vscaleinv = 0.8f;
    w.vscaledef = 0.25f;
    typein("VtsfDiaBox", 2846, c.typed);
    displayoption(w, main, kCmdVerticalScale);
    EXPECT_FLOAT_EQ(w.vscaleinv, c.want);
  }
}

TEST_F(WindowOptions, HorizontalScaleTyped) {
  // Without data the command is refused before its dialog, as the refusals test shows.
  w.mdata = 20;
  struct Case {
    const char* typed;
    float want;
  };
  // Both limits are exclusive: 0.5 and 200 leave the scale at 12, while 0.51 and 199.9 are
  // accepted.
  const Case cases[] = {{"0.5", 12}, {"200", 12}, {"0.51", 0.51f}, {"199.9", 199.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    w.xscale = 12;
    typein("HrpsDiaBox", 853, c.typed);
    displayoption(w, main, kCmdHorizontalScale);
    EXPECT_FLOAT_EQ(w.xscale, c.want);
  }
}

TEST_F(WindowOptions, RefusalsWithTheirTexts) {
  const std::string r1 = "Hello, there is option is not relevant to this data set!";
  const std::string r2 =
      "You can only display the observed apparent\nresistivity pseudosection since there\nis no inversion model data.";
  const std::string r3 = "You need to read in a data set\nbefore using this option.";
  const std::string r4 = "Hello, there is no IP data to display!";
  struct Case {
    const char* id;
    int command;
    // Makes the one change that causes the refusal. The lambdas capture nothing, so they convert
    // to plain function pointers.
    void (*setup)(DisplayWindowState&);
    std::string text;
    bool beep;
  };
  const Case cases[] = {
      {"529 cross-borehole", kCmdDatumDots, [](DisplayWindowState& s) { s.xborehole = 1; }, r1, false},
      {"532 cross-borehole", kCmdPseudodepth, [](DisplayWindowState& s) { s.xborehole = 1; }, r1, false},
      {"1524 not pole-dipole", kCmdPoleDipole, [](DisplayWindowState& s) { s.earray = 1; }, r1, false},
      {"526 data only", kCmdSectionCount, [](DisplayWindowState& s) { s.geom.nlayers = 0; }, r2, true},
      {"527 data only", kCmdDifference, [](DisplayWindowState& s) { s.geom.nlayers = 0; }, r2, true},
      {"531 no data", kCmdHorizontalScale, [](DisplayWindowState& s) { s.mdata = 0; }, r3, true},
      {"1523 no IP", kCmdIpDisplay, [](DisplayWindowState& s) { s.iptype = 0; }, r4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // These values are restored before setup runs, because the previous case may have changed
    // them. Starting from 2 and 1 also makes a reset to 0 visible.
    w.xborehole = 0;
    w.ndisp = 2;
    dispset.ipdisplay = 1;
    dispset.pdreverse = 1;
    c.setup(w);
    hl::cleartranscript();
    displayoption(w, main, c.command);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], c.text);
    EXPECT_EQ(hl::entries(plat::EventKind::messagebox)[0].caption, "Message");
    // firstindex gives -1 if there is no such event, so a result of 0 or more means that the beep
    // sounded.
    EXPECT_EQ(firstindex(plat::EventKind::beep) >= 0, c.beep);
    if (c.beep) { EXPECT_LT(firstindex(plat::EventKind::beep), firstindex(plat::EventKind::messagebox)); }
    EXPECT_EQ(firstindex(plat::EventKind::dialog), -1);
    EXPECT_EQ(w.ndisp, 2);
    // The command is recorded as the current one even though it was refused.
    EXPECT_EQ(w.curcmd, c.command);
    // The refusals of 1523 and 1524 also reset their setting.
    EXPECT_EQ(dispset.ipdisplay, c.command == kCmdIpDisplay ? 0 : 1);
    EXPECT_EQ(dispset.pdreverse, c.command == kCmdPoleDipole ? 0 : 1);
  }
}

TEST_F(WindowOptions, SectionCountSetsTheSections) {
  w.geom.nlayers = 3;
  // Row n - 1 holds the flags for n sections: one section shows only the third, two show the first
  // and third, and three show all.
  const int want[3][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
  for (int n = 1; n <= 3; ++n) {
    // The button ids run from 2837 for one section to 2839 for three.
    press("NsdlDiaBox", plat::kIdOk, {2836 + n});
    displayoption(w, main, kCmdSectionCount);
    EXPECT_EQ(w.ndisp, n);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.showsec[k], want[n - 1][k]) << n;
  }
}

TEST_F(WindowOptions, DifferenceScaleOn150ElectrodesNeverAboveFive) {
  // A line of 150 electrodes with its last datum 2 unit spacings deep.
  w.nelec = 150;
  w.mdata = 1;
  w.zdatum[0] = 2.0f;
  w.geom.nlayers = 1;
  w.geom.nblocks = 0;
  w.xscale = 5.0f;
  const int allowance = 16 * w.lineh + 48;  // the difference pseudosection
  // With a line height of 14 the allowance is 272: a client of 400 gives (400 - 272) / 30 = 4.27,
  // and one of 700 gives 14.3, which is cut to 5.
  for (const int clienth : {400, 700, 3000, 30000}) {
    SCOPED_TRACE(clienth);
    w.clienth = clienth;
    // Both are reset so that no height starts from the result of the one before.
    w.vscaleinv = w.vscaledef = 1.0f;
    press("ApdfDiaBox", plat::kIdOk, {2843});
    displayoption(w, main, kCmdDifference);
    EXPECT_EQ(w.difftype, 1);
    const float factor = std::min((clienth - allowance) / (3.0f * 2.0f * 5.0f), 5.0f);
    EXPECT_NEAR(w.vscaleinv, 1.0f / factor, 1e-6);
    // A factor of at most 5 means an inverse of at least 0.2; the small margin allows for float
    // rounding.
    EXPECT_GE(w.vscaleinv, 0.2f - 1e-7f);
    EXPECT_FLOAT_EQ(w.vscaledef, w.vscaleinv);
  }
  // A client lower than the allowance keeps the factor, after Cancel too.
  w.clienth = allowance - 10;
  w.vscaleinv = w.vscaledef = 0.7f;
  press("ApdfDiaBox", plat::kIdCancel);
  displayoption(w, main, kCmdDifference);
  EXPECT_FLOAT_EQ(w.vscaleinv, 0.7f);
  // The value is still the one chosen in the loop, since Cancel does not change it.
  EXPECT_EQ(w.difftype, 1);
}

TEST_F(WindowOptions, IpChoiceOfBothModelsNeedsLayers) {
  w.iptype = 1;
  for (const int layers : {1, 4}) {
    w.geom.nlayers = layers;
    press("IPChoiceBox", plat::kIdOk, {981});
    displayoption(w, main, kCmdIpDisplay);
    // The same button gives 2 with four layers but falls back to 0 with one.
    EXPECT_EQ(dispset.ipdisplay, layers == 1 ? 0 : 2) << layers;
  }
}

TEST_F(WindowOptions, ModelDisplayAdviceAlsoAfterCancel) {
  const std::string advice =
      "You have choosen the option to display\nthe model in the form of rectangular blocks.\nIf all the graphics do "
      "not fit into the\nscreen when you display all the three\nsections, reduce the vertical to horizontal\ndisplay "
      "scaling factor.";
  // With 1 already set, Cancel keeps the block display, and the advice still appears.
  dispset.modeldisplay = 1;
  press("DisplayModelBox", plat::kIdCancel);
  displayoption(w, main, kCmdModelDisplay);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], advice);
  hl::cleartranscript();
  press("DisplayModelBox", plat::kIdOk, {1032});
  displayoption(w, main, kCmdModelDisplay);
  // Button 1032 sets the other display, for which no advice is given.
  EXPECT_EQ(dispset.modeldisplay, 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(WindowOptions, DatumDotsBoxTextAndAnswers) {
  const std::string rest =
      "The location of the datum points in the\npseudosections are usually indicated by dots.\nIn the model section, "
      "the centre of the model\nblocks are similarly marked.\n\nClick Yes to display the dots.\nClick No not to display "
      "the dots.\n";
  struct Case {
    // The dots setting before the command, the button pressed, and the setting expected
    // afterwards.
    int before, answer, after;
    const char* present;
  };
  const Case cases[] = {{1, plat::kIdNo, 0, "Location of the datum points are displayed.\n"},
                        {0, plat::kIdYes, 1, "Location of the datum points are not displayed.\n"}};
  for (const Case& c : cases) {
    w.showdots = c.before;
    hl::cleartranscript();
    hl::answermessagebox(c.answer);
    displayoption(w, main, kCmdDatumDots);
    const auto box = hl::entries(plat::EventKind::messagebox);
    ASSERT_EQ(box.size(), 1u);
    // The box describes the setting as it was before the answer, so the text goes with before and
    // not with after.
    EXPECT_EQ(box[0].text, std::string("The present setting is :-\n") + c.present + rest);
    EXPECT_EQ(box[0].caption, "Display datum points location?");
    EXPECT_EQ(w.showdots, c.after);
  }
}

TEST_F(WindowOptions, FontHeightsFollowTheClientHeight) {
  plat::Dc dc = plat::getdc(main);
  // Leaves the measured font selected in dc, which matters to whoever deletes it next.
  auto height = [&](plat::Font f) {
    plat::selectobject(dc, f);
    plat::TextMetrics tm;
    plat::gettextmetrics(dc, &tm);
    return tm.height;
  };
  // What a font asked for at each height measures.
  auto measured = [&](const char* face, int h) {
    plat::Font f = plat::createfont(face, h, 500);
    const int t = height(f);
    // A font must not be deleted while it is selected in a device context, so the stock font takes
    // its place first.
    plat::selectobject(dc, plat::stockfont(plat::StockFont::systemfixed));
    plat::deleteobject(f);
    return t;
  };
  // Clients of 521 and 520 lie on either side of a step: one pixel less takes the height from 16
  // to 14.
  const std::pair<int, int> cases[] = {{1001, 20}, {781, 18}, {521, 16}, {520, 14}};
  for (const auto& [clienth, want] : cases) {
    w.clienth = clienth;
    makedisplayfonts(w, dc);
    // Compares with the measured height of a font made the same way, because the height asked for
    // need not be the height that the metrics report.
    EXPECT_EQ(height(dispset.textfont), measured("Arial", want)) << clienth;
    EXPECT_EQ(height(dispset.symbolfont), measured("Symbol", want)) << clienth;
    EXPECT_EQ(dispset.omegashift, 0);
  }
  // The system font: the Symbol height by the fixed font's height t.
  dispset.fontchoice = 1;
  const int t = height(plat::stockfont(plat::StockFont::systemfixed));
  // A fixed font of 17 gives 18, one of 18 or 19 gives 20, and one of 20 or more gives 22.
  const int symbol = t <= 16 ? 16 : t == 17 ? 18 : t < 20 ? 20 : 22;
  makedisplayfonts(w, dc);
  // The text font is the stock object itself, so the handles can be compared directly.
  EXPECT_EQ(dispset.textfont, plat::stockfont(plat::StockFont::systemfixed));
  EXPECT_EQ(height(dispset.symbolfont), measured("Symbol", symbol));
  EXPECT_EQ(w.lineh, t);
  EXPECT_EQ(dispset.omegashift, 1);
  // The fonts are deleted while dc is still valid, before it is released.
  deletefonts(dc, dispset);
  plat::releasedc(main, dc);
}

// Checks the steps without a window, with heights on both sides of each change: 16 and 17, 17 and
// 18, 19 and 20.
TEST(SystemSymbolHeight, FollowsTheFixedFontHeight) {
  const std::pair<int, int> cases[] = {{12, 16}, {16, 16}, {17, 18}, {18, 20}, {19, 20}, {20, 22}, {30, 22}};
  for (const auto& [t, want] : cases) EXPECT_EQ(systemsymbolheight(t), want) << t;
}

}  // namespace
}  // namespace displaytest
