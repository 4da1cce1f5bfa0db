// Contour levels: the linear and logarithmic rules against their closed forms, the user rules through their dialogs and the confirmation, and choosecontour's paths.
#include <cmath>
#include <functional>
#include <map>

#include "contour_fixture.h"

namespace {

using contourtest::ContourFixture;
using plat::EventKind;

// Checks how contour levels are made, from the rule in colorlim up to choosecontour, which first
// asks for the type of interval. Types 1 and 2 are computed without a dialog; types 3 and 4 open
// one, then ask for confirmation and may start over. The dialogs work on shared state: they read
// the range and settings in dispset, leave texts in msgline1 and msgline2 and the outcome in
// dlgresult. A test queues its answers in the order in which the dialogs and boxes will appear,
// runs the rule, then looks at the levels and the transcript.
class ContourLevels : public ContourFixture {};

// ---- the two computed rules --------------------------------------------------------------

TEST_F(ContourLevels, ComputedRulesMatchTheirClosedFormsInEitherOrder) {
  struct Case {
    const char* id;
    int type;
    float lo, hi;
    std::function<double(int)> level;  // level i of 16
  };
  const Case cases[] = {
      // Centres of 16 intervals of 10.
      {"linear 10..170", 1, 10, 170, [](int i) { return 15.0 + 10.0 * i; }},
      // Centres of 17 equal ratios: 1000^((i + 0.5) / 17); 1.2253 first, 543.6 last.
      {"log 1..1000", 2, 1, 1000, [](int i) { return std::pow(1000.0, (i + 0.5) / 17.0); }},
      // Equal bounds stand for 50..150.
      {"linear equal bounds", 1, 50, 50, [](int i) { return 50.0 + 6.25 * (i + 0.5); }},
      {"log equal bounds", 2, 50, 50, [](int i) { return 50.0 * std::pow(3.0, (i + 0.5) / 17.0); }},
      // Without a positive lower bound no ratio exists: the linear rule stands in.
      {"log from 0", 2, 0, 160, [](int i) { return 5.0 + 10.0 * i; }},
      {"log from -80", 2, -80, 80, [](int i) { return -75.0 + 10.0 * i; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    float up[16], down[16];
    // The bounds are passed in both orders, and the exact comparison below asks that both give the
    // same floats, not merely close ones.
    EXPECT_EQ(colorlim(16, up, c.type, c.hi, c.lo, main), 1);
    EXPECT_EQ(colorlim(16, down, c.type, c.lo, c.hi, main), 1);
    for (int i = 0; i < 16; ++i) {
      // The absolute part keeps the tolerance usable for small levels; at 543.6 the relative part
      // allows about 0.005.
      EXPECT_NEAR(up[i], c.level(i), 1e-5 * std::fabs(c.level(i)) + 1e-5) << i;
      EXPECT_EQ(up[i], down[i]) << i;
    }
  }
  // Seventeen ratios have seventeen centres but only sixteen are used, so the last level lies one
  // and a half ratios below the maximum: 1000 / 1.50131^1.5 = 543.6.
  float log[16];
  colorlim(16, log, 2, 1000, 1, main);
  EXPECT_NEAR(log[0], 1.2253, 1e-4);
  EXPECT_NEAR(log[15], 543.6, 0.05);
  // No dialog and no box for the computed rules.
  EXPECT_TRUE(dialogsopened().empty());
  EXPECT_TRUE(boxes().empty());
}

// ---- ContourLogBox ------------------------------------------------------------------------

// What the dialog showed at its first paint.
struct Shown {
  // Texts are keyed by control number; a focus of 0 means that no control had it.
  std::map<int, std::string> texts;
  std::vector<int> checked;
  int focus = 0;
};
// A dialog procedure is a plain function with no object of its own, so the watcher leaves what it
// saw in a static that the test reads afterwards.
Shown& shown() {
  static Shown s;
  return s;
}
plat::DlgProc& watched() {
  static plat::DlgProc p = nullptr;
  return p;
}
// Passes each message to the real procedure first, so the controls are read as that procedure has
// set them. Later paints are ignored because texts is no longer empty, which keeps the proposed
// values apart from what the queued answer types.
intptr_t watcher(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  intptr_t r = watched()(dlg, msg, wp, lp);
  if (msg == plat::kMsgPaint && shown().texts.empty()) {
    // Rising numbers make checked a sorted list that can be compared directly. The headings 984
    // and 985 lie outside this range and are read separately.
    for (int id = 100; id < 200; ++id) {
      plat::Window c = plat::getdlgitem(dlg, id);
      if (!c) continue;
      shown().texts[id] = plat::windowtext(c);
      if (plat::isdlgbuttonchecked(dlg, id) == plat::kChecked) shown().checked.push_back(id);
    }
    // Entered even when the dialog lacks one of the two, so texts is filled after the first paint
    // whatever the dialog contains.
    shown().texts[984] = plat::windowtext(plat::getdlgitem(dlg, 984));
    shown().texts[985] = plat::windowtext(plat::getdlgitem(dlg, 985));
    plat::Window f = plat::getfocus();
    shown().focus = f ? plat::getdlgctrlid(f) : 0;
  }
  return r;
}
intptr_t openwatched(const char* name, plat::DlgProc proc, plat::Window owner) {
  // An old record would make the watcher skip the new dialog's first paint, and watched() must be
  // set before the dialog sends its first message.
  shown() = Shown{};
  watched() = proc;
  return plat::dialogbox(name, owner, &watcher);
}

TEST_F(ContourLevels, LogBoxProposesTheSpacingOf16LevelsAndTheNearestDoubling) {
  dispset.contmin = 1;
  dispset.contmax = 1000;
  answer(kContourLogBox, {}, {}, plat::kIdCancel);
  EXPECT_EQ(openwatched(kContourLogBox, &ContourLogProc, main), 0);
  // F = 1000^(1/17) = 1.50131; first level 1 * sqrt(F), five decimals as the minimum is not above 1.
  EXPECT_EQ(shown().texts[kLogFactorEdit], "1.501");
  EXPECT_EQ(shown().texts[kLogFirstEdit], "1.22528");
  EXPECT_EQ(shown().texts[kLogMaxLine], "Maximum value is 1000.0");
  EXPECT_EQ(shown().texts[kLogMinLine], "Minimum value is 1.00000");
  // 1.47 (147) is nearer, but only the doubling factors are offered: 1.41.
  EXPECT_EQ(shown().checked, std::vector<int>{144});
  EXPECT_EQ(dispset.logfactor, 2);
  EXPECT_EQ(shown().focus, kLogFirstEdit);
  EXPECT_EQ(dlgresult, 2);

  // A wide range prefers 2.0; a narrow one 2^0.25; between them 2^(1/3).
  const std::pair<float, int> ranges[] = {{1e6f, 145}, {10.0f, 142}, {60.0f, 143}};
  for (const auto& [hi, button] : ranges) {
    SCOPED_TRACE(hi);
    // The procedure is run directly, without colorlim, so its range has to be put into dispset by
    // hand.
    dispset.contmax = hi;
    answer(kContourLogBox, {}, {}, plat::kIdCancel);
    openwatched(kContourLogBox, &ContourLogProc, main);
    EXPECT_EQ(shown().checked, std::vector<int>{button});
  }
}

TEST_F(ContourLevels, LogRuleTakesTheFirstLevelAndTheFactorTheUserLeft) {
  struct Case {
    const char* id;
    std::vector<std::pair<int, std::string>> texts;
    std::vector<int> clicks;
    double first, factor;
  };
  // The factor is held between 1.05 and 2.5: an empty box gives the lower limit and a typed 3 the
  // upper, while 1.3 stays. An empty first level becomes 1 and a negative one loses its sign,
  // since a series of ratios needs a positive start. Where no factor is chosen the proposed root
  // of 2 applies.
  const Case cases[] = {
      {"user defined, factor empty", {{kLogFactorEdit, ""}}, {kLogFactorUser}, 1.22528, 1.05},
      {"typed factor 3", {{kLogFactorEdit, "3"}}, {}, 1.22528, 2.5},
      {"typed factor 1.3", {{kLogFactorEdit, "1.3"}}, {}, 1.22528, 1.3},
      // Typing the factor chooses "User Defined"; a later click on a listed factor wins.
      {"typed then 2.00", {{kLogFactorEdit, "1.3"}}, {145}, 1.22528, 2.0},
      {"minimum cleared", {{kLogFirstEdit, ""}}, {}, 1.0, std::sqrt(2.0)},
      {"negative minimum", {{kLogFirstEdit, "-4"}}, {146}, 4.0, std::pow(10.0, 0.125)},
      {"decade 4 per", {}, {148}, 1.22528, std::pow(10.0, 0.25)},
  };
  dispset.contmin = 1;
  dispset.contmax = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::headless::cleartranscript();
    answer(kContourLogBox, c.texts, c.clicks, plat::kIdOk);
    plat::headless::answermessagebox(plat::kIdYes);
    float levels[16];
    EXPECT_EQ(colorlim(16, levels, 4, 1000, 1, main), 1);
    // Levels grow by the factor from the first one: with four per decade, level 4 is 12.2528, ten
    // times level 0. The tolerance is relative because the first level passes through a text of
    // five decimals.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(levels[i], c.first * std::pow(c.factor, i), 2e-5 * levels[i]) << i;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Retain Contour Values");
  }
}

// ---- ContourLinearBox and the confirmation ---------------------------------------------------

TEST_F(ContourLevels, LinearRuleEmptyBoxesGiveZeroAndTheRangeOverN) {
  // Sets the two number formats side by side: the small negative minimum is shown with five
  // decimals, the maximum with one.
  dispset.contmin = -0.5f;
  dispset.contmax = 170;
  answer(kContourLinearBox, {}, {}, plat::kIdCancel);
  openwatched(kContourLinearBox, &ContourLinearProc, main);
  EXPECT_EQ(shown().texts[kLinearMaxLine], "Maximum value is 170.0");
  EXPECT_EQ(shown().texts[kLinearMinLine], "Minimum value is -0.50000");
  EXPECT_EQ(shown().texts[kLinearFirstEdit], "");
  EXPECT_EQ(shown().focus, kLinearFirstEdit);

  plat::headless::cleartranscript();
  answer(kContourLinearBox, {}, {}, plat::kIdOk);
  plat::headless::answermessagebox(plat::kIdYes);
  float levels[16];
  // The step is (170 - 10) / 16 = 10, from the bounds passed here and not from the minimum of -0.5
  // set above; the empty first box makes the series start at 0, below the range.
  EXPECT_EQ(colorlim(16, levels, 3, 170, 10, main), 1);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(levels[i], 10.0f * i);
  EXPECT_EQ(dlgresult, 1);

  // A typed first level keeps its sign; a negative step is replaced.
  answer(kContourLinearBox, {{kLinearFirstEdit, "-20"}, {kLinearStepEdit, "-3"}}, {}, plat::kIdOk);
  plat::headless::answermessagebox(plat::kIdYes);
  EXPECT_EQ(colorlim(16, levels, 3, 170, 10, main), 1);
  // The refused step of -3 gives way to 160 / 16 = 10, so the levels run from -20 to 130.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(levels[i], -20.0f + 10.0f * i);
}

TEST_F(ContourLevels, ConfirmationListsEveryLevelAndWarnsOnlyForALowLastLevelOnATallWindow) {
  struct Case {
    const char* id;
    const char* step;  // last level 10 + 15 * step against lo + range / 4 = 50
    int clientheight;
    bool warns;
  };
  const Case cases[] = {
      {"low levels, tall window", "1", 600, true},
      {"low levels, window of 540", "1", 540, false},
      {"levels reach the range", "10", 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::headless::cleartranscript();
    // The height decides together with the levels: a last level of 25 is below 50 and warns at
    // 600, but the same levels at 540 pass without a word.
    mainframe.clientheight = c.clientheight;
    answer(kContourLinearBox, {{kLinearFirstEdit, "10"}, {kLinearStepEdit, c.step}}, {}, plat::kIdOk);
    plat::headless::answermessagebox(plat::kIdYes);
    float levels[16];
    EXPECT_EQ(colorlim(16, levels, 3, 170, 10, main), 1);
    // boxes() returns a new vector, so it is kept in a variable; box refers into it and would
    // otherwise dangle.
    const std::vector<plat::TranscriptEntry> shownboxes = boxes();
    ASSERT_EQ(shownboxes.size(), 1u);
    const plat::TranscriptEntry& box = shownboxes[0];
    EXPECT_EQ(box.caption, "Retain Contour Values");
    EXPECT_EQ(box.flags, plat::kMbYesNo | plat::kMbIconQuestion);
    EXPECT_EQ(box.text.rfind("You have choosen the following boundary values :-\nBoundary    Resistivity value\n"
                             "     1     10.0000\n",
                             0),
              0u)
        << box.text;
    // The second character of the step is the terminating zero for "1" and a digit for "10", which
    // selects between a last level of 10 + 15 = 25 and 10 + 150 = 160.
    const std::string last = c.step[1] ? "    16    160.0000\n" : "    16     25.0000\n";
    EXPECT_NE(box.text.find(last), std::string::npos) << box.text;
    const bool warned = box.text.find("\nWarning! The maximum contour value is less than\n") != std::string::npos;
    EXPECT_EQ(warned, c.warns);
    EXPECT_EQ(beeps(), c.warns ? 1u : 0u);
    const std::string tail =
        "\nIf you wish to use the above boundary values, click Yes.\nIf you wish to change the above boundary "
        "values, click No.";
    // Looks at the end of the text alone, so the check holds with and without the warning in the
    // middle.
    EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail);
  }
}

TEST_F(ContourLevels, DecliningOpensTheDialogAgainOrGivesUp) {
  float levels[16];
  // No, then Yes: the dialog opens again; its second answer stands.
  answer(kContourLinearBox, {{kLinearFirstEdit, "1"}}, {}, plat::kIdOk);
  answer(kContourLinearBox, {{kLinearFirstEdit, "7"}, {kLinearStepEdit, "2"}}, {}, plat::kIdOk);
  // In order: do not keep the first levels, do choose new ones, keep the second set. Hence three
  // boxes for two dialogs, with the question about new values in the middle.
  for (int a : {plat::kIdNo, plat::kIdYes, plat::kIdYes}) plat::headless::answermessagebox(a);
  EXPECT_EQ(colorlim(16, levels, 3, 170, 10, main), 1);
  EXPECT_EQ(dialogsopened(), (std::vector<std::string>{kContourLinearBox, kContourLinearBox}));
  ASSERT_EQ(boxes().size(), 3u);
  EXPECT_EQ(boxes()[1].text, "Do you want to choose the new contour values?");
  EXPECT_EQ(boxes()[1].caption, "Choose New Contour Values");
  EXPECT_FLOAT_EQ(levels[0], 7);
  // Level 15 is 7 + 15 * 2; nothing of the first answer's start at 1 remains.
  EXPECT_FLOAT_EQ(levels[15], 37);

  // No, then No: 2.
  plat::headless::cleartranscript();
  answer(kContourLogBox, {}, {}, plat::kIdOk);
  plat::headless::answermessagebox(plat::kIdNo);
  plat::headless::answermessagebox(plat::kIdNo);
  dispset.contmin = 1;
  dispset.contmax = 1000;
  // A return of 2 means that the user gave up, so the caller must not use the levels.
  EXPECT_EQ(colorlim(16, levels, 4, 1000, 1, main), 2);
  EXPECT_EQ(dialogsopened().size(), 1u);
  EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(ContourLevels, CancelEndsWithoutConfirmationAndLevelsFromTheLinesLeft) {
  // The two lines carry the first level and the step from the dialog to the rule.
  msgline1 = "5";
  msgline2 = "2";
  answer(kContourLinearBox, {{kLinearFirstEdit, "99"}}, {}, plat::kIdCancel);
  float levels[16];
  // Cancel returns 2, yet the array is still filled, here with 5 + 2 * i. The return value, not
  // the contents of levels, tells a caller whether the user agreed.
  EXPECT_EQ(colorlim(16, levels, 3, 170, 10, main), 2);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(dlgresult, 2);
  // What the lines held, not what was typed before Cancel.
  EXPECT_FLOAT_EQ(levels[0], 5);
  EXPECT_FLOAT_EQ(levels[15], 35);
}

// ---- choosecontour -------------------------------------------------------------------------------

TEST_F(ContourLevels, ChoiceBoxOpensOnLogarithmicWithTheHeadingOfTheQuantity) {
  const std::pair<int, const char*> headings[] = {
      {0, "Set Resistivity Contour Values"}, {1, "Set I.P. Contour Values"},
      {2, "Set Sensitivity Contour Values"}, {7, "Set Sensitivity Contour Values"},
      {3, "Set Uncertainity Contour Values"}, {4, "Set Tau Contour Values"},
      {5, "Set C Contour Values"},           {6, "Set Contour Values"},
      {8, "Set DOI Values"},                 {9, "Set Resistivity Contour Values"}};
  for (const auto& [type, heading] : headings) {
    SCOPED_TRACE(type);
    dispset.contourtype = type;
    // A value that the dialog does not leave behind, so the check for 1 below proves that the
    // procedure wrote it.
    dispset.contourtype2 = 5;
    answer(kContourChoiceBox, {}, {}, plat::kIdCancel);
    EXPECT_EQ(openwatched(kContourChoiceBox, &ContourChoiceProc, main), 0);
    EXPECT_EQ(shown().texts[984], heading);
    EXPECT_EQ(shown().checked, std::vector<int>{161});
    EXPECT_EQ(dispset.contourtype2, 1);  // Cancel leaves the linear type
    EXPECT_EQ(dlgresult, 2);
  }
  const std::pair<int, const char*> negheadings[] = {
      {0, "Set Resistivity Contour Values"}, {8, "Set DOI Values"}, {1, "Set I.P. Contour Values"},
      {3, "Set I.P. Contour Values"}};
  for (const auto& [type, heading] : negheadings) {
    SCOPED_TRACE(type);
    dispset.contourtype = type;
    // An arbitrary mark, which would be lost if this box reported its outcome in the way the other
    // one does.
    dlgresult = 7;
    answer(kContourNegBox, {}, {}, plat::kIdCancel);
    EXPECT_EQ(openwatched(kContourNegBox, &ContourNegProc, main), 0);
    EXPECT_EQ(shown().texts[985], heading);
    EXPECT_EQ(shown().checked, std::vector<int>{160});
    EXPECT_EQ(dlgresult, 7);  // the negative-range box leaves it
  }
}

TEST_F(ContourLevels, ChooseContourRunsTheRuleOfTheTypeChosen) {
  float levels[kMaxLevels];
  // OK on the default: logarithmic, 16 levels in colour mode.
  answer(kContourChoiceBox, {}, {}, plat::kIdOk);
  EXPECT_EQ(choosecontour(1, 1000, levels, 1, main), 16);
  EXPECT_NEAR(levels[0], 1.2253, 1e-4);
  // The button preselected by the box counts as a choice when OK is pressed without a click: type
  // 2, the computed logarithmic rule.
  EXPECT_EQ(dispset.contourtype2, 2);

  // Linear in black-and-white mode: 10 levels.
  answer(kContourChoiceBox, {}, {160}, plat::kIdOk);
  EXPECT_EQ(choosecontour(10, 110, levels, 2, main), 10);
  // Ten intervals of (110 - 10) / 10 = 10 have their centres at 15, 25 and so on up to 105.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(levels[i], 15.0f + 10.0f * i);

  // Halftone: 11 levels.
  answer(kContourChoiceBox, {}, {160}, plat::kIdOk);
  EXPECT_EQ(choosecontour(0.5f, 110, levels, 3, main), 11);

  // Cancel of the type, and Cancel of the rule's dialog: 0.
  answer(kContourChoiceBox, {}, {}, plat::kIdCancel);
  EXPECT_EQ(choosecontour(1, 1000, levels, 1, main), 0);
  // Button 162 leads to the linear dialog, so two dialogs have to be answered. Cancelling the
  // second also makes choosecontour return 0, the value it gives when there are no levels to use.
  answer(kContourChoiceBox, {}, {162}, plat::kIdOk);
  answer(kContourLinearBox, {}, {}, plat::kIdCancel);
  EXPECT_EQ(choosecontour(1, 1000, levels, 1, main), 0);
}

TEST_F(ContourLevels, NoLogarithmicRuleForARangeFromZeroOrBelow) {
  for (float vmin : {0.0f, -40.0f}) {
    SCOPED_TRACE(vmin);
    plat::headless::cleartranscript();
    // The missing logarithmic buttons cannot be clicked; a type left at 2 or 4 becomes 1.
    answer(kContourNegBox, {}, {161, 163}, plat::kIdOk);
    float levels[kMaxLevels];
    EXPECT_EQ(choosecontour(vmin, 160, levels, 1, main), 16);
    EXPECT_EQ(dialogsopened(), std::vector<std::string>{kContourNegBox});
    // The centres of 16 equal intervals: from 0 the step is 10 and the first level 5; from -40 the
    // step is 12.5 and the first level -33.75.
    const double step = (160.0 - vmin) / 16;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(levels[i], vmin + step * (i + 0.5), 1e-4) << i;
  }
  // Even a type of 4 left by a caller is not used.
  plat::headless::cleartranscript();
  answer(kContourNegBox, {}, {}, plat::kIdOk);
  // Set after queuing and just before the call. If the type were used, the logarithmic dialog
  // would show up in the list of opened dialogs.
  dispset.contourtype2 = 4;
  float levels[kMaxLevels];
  EXPECT_EQ(choosecontour(0, 160, levels, 1, main), 16);
  EXPECT_EQ(dialogsopened(), std::vector<std::string>{kContourNegBox});
}

TEST_F(ContourLevels, TypedValuesComeBackSortedAndRepeatsAskAgain) {
  float levels[kMaxLevels];
  std::vector<std::pair<int, std::string>> typed;
  // 7 and 16 have no common factor, so k * 7 % 16 takes each value from 0 to 15 once. The boxes
  // get 5, 75, 145, 55 and so on: sixteen different values out of order.
  for (int k = 0; k < 16; ++k) typed.emplace_back(kUdfFirstEdit + k, std::to_string((k * 7) % 16 * 10 + 5));
  answer(kContourChoiceBox, {}, {164}, plat::kIdOk);
  answer(kUdfDiaBox, typed, {}, kUdfOk);
  EXPECT_EQ(choosecontour(0.25f, 150, levels, 1, main), 16);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(levels[i], 10.0f * i + 5) << i;
  // The range is left as text for the dialog to show, with five decimals for 0.25 and two for 150.
  EXPECT_EQ(msgline1, "0.25000");
  EXPECT_EQ(msgline2, "150.00");

  // Two empty boxes are two zeros: the question; Yes starts at the type again.
  plat::headless::cleartranscript();
  // The fourteen values that remain differ and none is 0, so the two empty boxes make the only
  // repeat.
  typed.resize(14);
  answer(kContourChoiceBox, {}, {164}, plat::kIdOk);
  answer(kUdfDiaBox, typed, {}, kUdfOk);
  plat::headless::answermessagebox(plat::kIdYes);
  // Ends the second round; without this answer the restarted choice would have nothing to close
  // it.
  answer(kContourChoiceBox, {}, {}, plat::kIdCancel);
  EXPECT_EQ(choosecontour(0.25f, 150, levels, 1, main), 0);
  EXPECT_EQ(dialogsopened(), (std::vector<std::string>{kContourChoiceBox, kUdfDiaBox, kContourChoiceBox}));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "At least two of the contours have the same value!\nDo you want to select the contour "
                             "intervals again?");
  EXPECT_EQ(boxes()[0].caption, "Select contour intervals again");
  EXPECT_EQ(beeps(), 1u);

  // No: 0. In black-and-white mode the ten-box template is used.
  plat::headless::cleartranscript();
  answer(kContourChoiceBox, {}, {164}, plat::kIdOk);
  // Ten untouched boxes are ten zeros, which is enough to bring up the question about equal
  // values.
  answer(kUdfBWDiaBox, {}, {}, kUdfOk);
  plat::headless::answermessagebox(plat::kIdNo);
  // Set besides the argument, because the value-entry procedure takes the number of boxes from
  // dispset.
  dispset.colourmode = 2;
  EXPECT_EQ(choosecontour(0.25f, 150, levels, 2, main), 0);
  EXPECT_EQ(dialogsopened(), (std::vector<std::string>{kContourChoiceBox, kUdfBWDiaBox}));
}

// The focus after each key, recorded by a wrapper of the value-entry procedure.
std::vector<int>& focusafter() {
  static std::vector<int> ids;
  return ids;
}
// Enter and Esc arrive as commands 1 and 2. The real procedure runs first, so what is recorded is
// the box the key led to, not the one it was pressed in.
intptr_t udfwatcher(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  intptr_t r = UdfDiaProc(dlg, msg, wp, lp);
  if (msg == plat::kMsgCommand && (plat::loword(wp) == 1 || plat::loword(wp) == 2)) {
    plat::Window f = plat::getfocus();
    focusafter().push_back(f ? plat::getdlgctrlid(f) : 0);
  }
  return r;
}

TEST_F(ContourLevels, ValueBoxesWrapWithEnterAndEscAndCloseOnlyWithTheirButtons) {
  struct Case {
    const char* templatename;
    int colourmode;
    const char* keys;
    std::vector<int> focus;
  };
  // The boxes start at 171 and end at 186, 180 or 181 for 16, 10 or 11 levels. In mode 3 Esc wraps
  // from 171 to 181 and then steps back to 180. In the last case two Tabs reach 173 without being
  // recorded, and Enter moves on to 174.
  const Case cases[] = {
      // Esc on the first box goes to the last; Enter there returns to the first.
      {kUdfDiaBox, 1, "key Esc\nkey Enter\nkey Enter\n", {186, 171, 172}},
      {kUdfBWDiaBox, 2, "key Esc\nkey Enter\nkey Enter\n", {180, 171, 172}},
      {kUdfDiaBox, 3, "key Esc\nkey Esc\n", {181, 180}},
      // Tab moves the focus; Enter goes on from the box that has it.
      {kUdfDiaBox, 1, "key Tab\nkey Tab\nkey Enter\n", {174}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templatename) + " mode " + std::to_string(c.colourmode));
    dispset.colourmode = c.colourmode;
    focusafter().clear();
    // No button is pressed in the script, so the keys are all that could end the dialog.
    script(std::string("dialog ") + c.templatename + "\npress -1\n" + c.keys);
    intptr_t r = plat::dialogbox(c.templatename, main, &udfwatcher);
    EXPECT_EQ(focusafter(), c.focus);
    // The keys alone never close it: the script ran out and the layer ended it.
    EXPECT_NE(r, 1);
  }
  // Only 187 ends it with OK; in halftone mode 11 boxes are read.
  dispset.colourmode = 3;
  // The mark shows which values the dialog stores: in mode 3 the first eleven become 1 to 11 and
  // the other five stay -1, although sixteen texts were queued.
  for (float& v : dispset.udfvalues) v = -1;
  std::vector<std::pair<int, std::string>> typed;
  for (int k = 0; k < 16; ++k) typed.emplace_back(kUdfFirstEdit + k, std::to_string(k + 1));
  answer(kUdfDiaBox, typed, {}, plat::kIdOk);
  // All three answers go to one dialog: the ordinary OK and Cancel commands leave it open with the
  // typed texts in place, and the third answer ends it.
  answer(kUdfDiaBox, {}, {}, plat::kIdCancel);
  answer(kUdfDiaBox, {}, {}, kUdfOk);
  EXPECT_EQ(plat::dialogbox(kUdfDiaBox, main, &UdfDiaProc), 1);
  EXPECT_EQ(dlgresult, 1);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(dispset.udfvalues[k], k < 11 ? k + 1.0f : -1.0f) << k;
  answer(kUdfDiaBox, {{kUdfFirstEdit, "3"}}, {}, kUdfCancel);
  EXPECT_EQ(plat::dialogbox(kUdfDiaBox, main, &UdfDiaProc), 0);
  EXPECT_EQ(dlgresult, 2);
  // The typed 3 is dropped: cancelling leaves the values stored by the earlier OK.
  EXPECT_FLOAT_EQ(dispset.udfvalues[0], 1.0f);
}

}  // namespace
