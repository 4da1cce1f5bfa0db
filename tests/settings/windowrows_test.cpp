// The display and edit windows' dialogs as a window opens them: its own field named, the iteration choice, the scale sentence; and a few dialogs of this family and the Inversion menu tried from the keyboard.
#include <functional>

#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;
using dlgtest::firstpaint;

InversionSettings& s = invset;

class WindowRows : public DialogFixture {};

// A window's own field is changed by a click or the number typed and kept
// after OK, and put back after Cancel.
TEST_F(WindowRows, DialogSetsTheFieldOfTheWindowThatOpenedIt) {
  int editshow = 0;
  answer("EIPChoiceBox", {}, {990}, plat::kIdOk);
  EXPECT_EQ(windowdialogbox("EIPChoiceBox", main, &editshow), 1);
  EXPECT_EQ(editshow, 1);

  float scale = 12.5f;
  answer("HrpsDiaBox", {{853, "60"}}, {}, plat::kIdOk);
  EXPECT_EQ(windowdialogbox("HrpsDiaBox", main, &scale), 1);
  EXPECT_FLOAT_EQ(scale, 60.0f);

  int dtitype = 0;
  answer("TypeDispDtiDiaBox", {}, {1458}, plat::kIdCancel);
  EXPECT_EQ(windowdialogbox("TypeDispDtiDiaBox", main, &dtitype), 0);
  EXPECT_EQ(dtitype, 0);
  EXPECT_EQ(dlgresult, 2);
}

// The last iteration chosen is offered: written into msgline3 at the first
// paint and shown; OK returns the number typed.
TEST_F(WindowRows, IterationDialogOffersTheLastIterationAndReturnsTheOneTyped) {
  struct Case {
    int lastiter;
    const char* typed;  // nullptr: the number offered is kept
    int press;
    const char* offered;
    int value;  // dlgvalue afterwards
  } cases[] = {
      {4, "2", plat::kIdOk, "4", 2},
      {4, nullptr, plat::kIdOk, "4", 4},
      {9, "5", plat::kIdCancel, "9", 9},
      // Nothing chosen yet: 0 is offered and 1 returned.
      {0, nullptr, plat::kIdOk, "0", 1},
      {0, nullptr, plat::kIdCancel, "0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lastiter) + " " + (c.typed ? c.typed : "-") + " " + std::to_string(c.press));
    lastiter = c.lastiter;
    msgline2 = "Your data set has 12 iterations.";
    msgline3 = "12";
    dlgvalue = 12;
    std::vector<std::pair<int, std::string>> typed;
    if (c.typed) typed.push_back({860, c.typed});
    answer("ChooseIterBox", typed, {}, c.press);
    EXPECT_EQ(openobserved("ChooseIterBox"), c.press == plat::kIdOk ? 1 : 0);
    EXPECT_EQ(firstpaint().texts[860], c.offered);
    EXPECT_EQ(firstpaint().texts[859], "Your data set has 12 iterations.");
    EXPECT_EQ(msgline3, c.offered);
    EXPECT_EQ(dlgvalue, c.value);
    EXPECT_EQ(dlgresult, c.press == plat::kIdOk ? 1 : 2);
  }
}

// One decimal from 10 pixels up, two below.
TEST_F(WindowRows, ScaleSentenceHasOneDecimalFromTenUp) {
  const std::pair<float, const char*> cases[] = {
      {10.0f, "Horizontal display scale is 10.0 pixels/electrode spacing."},
      {9.99f, "Horizontal display scale is 9.99 pixels/electrode spacing."},
      {123.4f, "Horizontal display scale is 123.4 pixels/electrode spacing."},
      {0.75f, "Horizontal display scale is 0.75 pixels/electrode spacing."},
  };
  for (const auto& [scale, sentence] : cases) {
    SCOPED_TRACE(sentence);
    float xscale = scale;
    nameopenerfield(&xscale);
    answer("HrpsDiaBox", {}, {}, plat::kIdCancel);
    openobserved("HrpsDiaBox");
    EXPECT_EQ(firstpaint().texts[852], sentence);
  }
}

// A few dialogs used from the keyboard alone, each saved as a screen image.
TEST_F(WindowRows, KeyboardDrivesTheDialogs) {
  float xscale = 20;
  struct Case {
    const char* templatename;
    std::function<void()> setup;
    const char* keys;  // script lines
    std::function<void()> check;
  };
  const Case cases[] = {
      // The focus starts on the data cutoff; Tab goes on to the model
      // constraint, the arrows choose in it, Tab again to the model cutoff.
      {"DataConstrainDiaBox", [] {}, "type 0.02\nkey Tab\nkey Down\nkey Tab\ntype 0.3\nkey Enter\n",
       [] {
         EXPECT_FLOAT_EQ(s.datacutoff, 0.02f);
         EXPECT_EQ(s.robustmodel, 1);
         EXPECT_FLOAT_EQ(s.modelcutoff, 0.3f);
         EXPECT_EQ(s.allowmore, 1);
         EXPECT_EQ(s.niter, 6);
       }},
      {"JacDiaBox", [] {}, "type 4\nkey Tab\nkey Up\nkey Enter\n",
       [] {
         EXPECT_EQ(s.jaciter, 4);
         EXPECT_EQ(s.jactype, 1);
       }},
      // Esc undoes the reference model but keeps the DOI presets.
      {"InvRefModDiaBox", [] {}, "key Tab\nkey Down\nkey Tab\nkey Down\nkey Esc\n",
       [] {
         EXPECT_EQ(s.refmodel, 0);
         EXPECT_EQ(s.doiparams, 1);
         EXPECT_EQ(s.incrm, 2);
       }},
      {"TimeConstrainDiaBox", [] {}, "type 7.5\nkey Tab\nkey Down\nkey Tab\nkey Down\nkey Enter\n",
       [] {
         EXPECT_FLOAT_EQ(s.timeweight, 7.5f);
         EXPECT_EQ(s.timeconstr, 3);
         EXPECT_EQ(s.timemethod, 1);
       }},
      // Space on the check box.
      {"IPDampDiaBox", [] {}, "key Tab\nkey Space\nkey Enter\n", [] { EXPECT_EQ(s.ipdampauto, 1); }},
      {"HrpsDiaBox", [&xscale] { nameopenerfield(&xscale); }, "type 45\nkey Enter\n",
       [&xscale] { EXPECT_FLOAT_EQ(xscale, 45.0f); }},
      {"ChooseIterTimeBox",
       [] {
         msgline2 = "Your data set has 7 iterations.";
         msgline3 = "7";
         msgline1 = "There are 3 time series.";
         dlgvalue2 = 3;
       },
       "type 5\nkey Tab\ntype 2\nkey Enter\n",
       [] {
         EXPECT_EQ(dlgvalue, 5);
         EXPECT_EQ(dlgvalue2, 2);
       }},
      {"NsdlDiaBox", [] { dlgvalue = 2; }, "key Down\nkey Enter\n", [] { EXPECT_EQ(dlgvalue, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templatename);
    setinvdefaults(invset);
    c.setup();
    drivebykeys(c.templatename, c.keys);
    c.check();
  }
}

}  // namespace
