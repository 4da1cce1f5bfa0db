// The one shape of the settings dialogs, row by row: caption, present setting, checked radio and numbers at the first paint, and what Cancel puts back.
#include <cstring>
#include <functional>

#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;

// One row drives one dialog run: setup prepares the state, the expected texts, buttons and focus
// are compared with the first paint, then the clicks and typed texts are applied and cancelled.
struct ShapeCase {
  const char* templatename;
  const char* caption;
  // Runs after the defaults are set and before the state is copied, so its values are what Cancel
  // has to bring back.
  std::function<void()> setup;                       // settings before the dialog opens
  // Only the controls listed are compared; others may show anything.
  std::vector<std::pair<int, std::string>> shown;    // control id and the text it shows
  // Compared as a complete list, so a button checked in addition fails the row.
  std::vector<int> checked;                          // the buttons checked, in id order
  int focus;                                         // the control holding the focus (0: not checked)
  // Cancel after these clicks and texts puts everything back.
  std::vector<int> clicks;
  std::vector<std::pair<int, std::string>> typed;
};

// Lets the setup lambdas reach the settings without a capture.
InversionSettings& s = invset;

// Expected values follow the descriptions of the dialogs: ids, captions,
// sentences and formats.
const std::vector<ShapeCase>& shapecases() {
  // Built at the first call, not at program start. The folder text in the BufferDiaBox row is
  // therefore read then, while the setup lambdas run later, one per case.
  static const std::vector<ShapeCase> cases = {
      {"DampDiaBox", "Enter New Damping Factors", [] {},
       {{753, "Initial Damping factor is 0.160"}, {754, "Minimum Damping factor is 0.015"}, {755, "0.160"},
        {756, "0.015"}},
       {}, 755, {}, {{755, "0.9"}, {756, "0.2"}}},
      {"DampVertDiaBox", "Increase damping factor with depth", [] { s.dampdepthauto = 1; },
       {{1051, "Factor to increase damping factor is 1.05."}, {1052, "1.05"}}, {1921}, 1052, {1920},
       {{1052, "1.9"}}},
      {"TypeConvDiaBox", "Type of optimisation method", [] { s.optdamp = 1; },
       {{992, "Program will attempt to optimise damping factor."}}, {994}, 0, {993}, {}},
      {"RangeDiaBox", "Limit range of model resistivity values",
       [] {
         // The upper limit 12.5 belongs to edit 1543 and the lower 0.125 to 1544. Two radio groups
         // are checked at once, 1542 and 1545, and the clicks change both.
         s.limitres = 1;
         s.upperlimit = 12.5f;
         s.lowerlimit = 0.125f;
       },
       {{1543, "12.5"}, {1544, "0.125"}}, {1542, 1545}, 1543, {1541, 1546}, {{1543, "40"}}},
      {"VhfDiaBox", "Choose vertical-to-horizontal flatness filter ratio", [] { s.vhratio = 0.5f; },
       {{772, "Ratio of the vertical/horizontal filter weight is 0.50."}, {773, "0.5"}}, {}, 773, {}, {{773, "2"}}},
      {"FgsDiaBox", "Choose number of nodes per unit electrode spacing", [] { s.nodesper = 3; }, {}, {780}, 0,
       {779}, {}},
      {"FemDiaBox", "Type of forward modelling method", [] { s.usefem = 7; },
       {{970, "The finite-element method is used."}}, {972}, 0, {971}, {}},
      {"MeshDiaBox", "Type of mesh for forward modelling method", [] { s.meshtype = 1; },
       {{974, "The finer mesh is used."}}, {976}, 0, {977}, {}},
      {"LinescDiaBox", "Choose line search option", [] {}, {{758, "Line search is always used."}}, {759}, 0, {761},
       {}},
      {"LinespDiaBox", "Choose line search RMS change limit", [] {},
       {{763, "Percent change in RMS error for line search is 0.4."}, {764, "0.4"}}, {}, 764, {}, {{764, "7"}}},
      {"ClmDiaBox", "Choose convergence limit", [] { s.convlimit = 2.5f; },
       {{766, "Convergence limit settting is 2.50 percent."}, {767, ""}}, {}, 767, {}, {{767, "9"}}},
      {"ConvRMSDiaBox", "Choose convergence limit", [] {}, {{1911, "1.000"}}, {}, 1911, {}, {{1911, "3"}}},
      {"NitDiaBox", "Choose number of iterations", [] { s.niter = 8; },
       {{769, "Number of iterations is 8."}, {770, ""}}, {}, 770, {}, {{770, "3"}}},
      {"BcutDiaBox", "Cutoff value for borehole readings", [] {}, {{1281, "0.00075"}}, {}, 1281, {},
       {{1281, "0.01"}}},
      {"OciDiaBox", "Contour interval option", [] {}, {{781, "Logarithmic contour intervals"}}, {783}, 0, {785}, {}},
      {"ShowSectionsBox", "Show pseudosections during inversion", [] {},
       {{1026, "The pseudosections are displayed."}}, {1027}, 0, {1028}, {}},
      {"BufferDiaBox", "Buffer Drive", [] {}, {{1041, plat::bufferfolder()}, {1042, ""}}, {}, 1042, {},
       {{1042, "x"}}},
      {"ProgPriDiaBox", "Program Priority",
       [] {
         s.priority = 1;
         s.priorityclass = 128;
       },
       {}, {1382}, 0, {1381}, {}},
      {"RoundPosDiaBox", "Shift electrodes", [] {}, {}, {1562}, 0, {1561}, {}},
      {"AutoSwitchDiaBox", "Switch electrodes", [] { s.autoswitch = 0; }, {}, {11565}, 0, {11566}, {}},
      {"NeweDiaBox", "New location for first electrode", [] { survey.xfirst = -12.5f; },
       {{2834, "The first electrode is located at -12.5."}, {2835, ""}}, {}, 2835, {}, {{2835, "4"}}},
      {"FontChoiceBox", "Type of font",
       [] {
         // Font 2 checks 1424 and bold 1 checks 1427. Both live in dispset, outside the byte
         // comparison of invset, so the test compares them separately.
         dispset.fontchoice = 2;
         dispset.fontbold = 1;
       },
       {}, {1424, 1427}, 0, {1425, 1426}, {}},
      {"StopoDiaBox", "Type of topography trend removal", [] {},
       {{2829, "Least-squares straight line is removed."}}, {2831}, 0, {2830}, {}},
      {"TopoDiaBox", "Type of topographic modelling", [] { s.tcal = 5; }, {{1506, "0.75"}}, {1505}, 1506, {1502},
       {{1506, "3"}}},
  };
  return cases;
}

class DialogShape : public DialogFixture {};

// The observer records the controls at the first paint, and the record is compared after the
// dialog has closed, so the changes made before Cancel do not disturb it.
TEST_F(DialogShape, FirstPaintShowsThePresentSettingAndCancelPutsEverythingBack) {
  for (const ShapeCase& c : shapecases()) {
    SCOPED_TRACE(c.templatename);
    setinvdefaults(invset);
    // The fonts are not part of invset, so setinvdefaults(invset) does not reset them.
    dispset.fontchoice = 0;
    dispset.fontbold = 0;
    c.setup();
    // Must follow setup; a copy taken earlier would hold the defaults instead of the settings the
    // dialog opened with.
    const InversionSettings before = invset;
    const int fontbefore = dispset.fontchoice, boldbefore = dispset.fontbold;
    // Neither 1 (OK) nor 2 (Cancel), so a result left alone can be told from one written.
    dlgresult = 7;
    answer(c.templatename, c.typed, c.clicks, plat::kIdCancel);

    // The call returns 0 for Cancel, while dlgresult receives 2.
    EXPECT_EQ(openobserved(c.templatename), 0);

    dlgtest::expectfirstpaint(c.caption, c.shown, c.checked, c.focus);

    // The range dialog keeps a new reference type and leaves dlgresult alone.
    InversionSettings expected = before;
    // The click on 1546 sets reftype to 1 and Cancel keeps it; the limits and the choice made with
    // 1541 must still return.
    if (std::strcmp(c.templatename, "RangeDiaBox") == 0) expected.reftype = 1;
    // Compares the whole structure, so a setting added later is covered too. A failure does not
    // name the field; the trace gives the dialog.
    EXPECT_EQ(std::memcmp(&invset, &expected, sizeof invset), 0);
    EXPECT_EQ(dispset.fontchoice, fontbefore);
    EXPECT_EQ(dispset.fontbold, boldbefore);
    EXPECT_EQ(dlgresult, std::strcmp(c.templatename, "RangeDiaBox") == 0 ? 7 : 2);
  }
}

// A click stores the button's value at once, before OK; OK keeps it and sets dlgresult.
std::function<int()> clickedfield;
// No case expects -1, so a run in which OK never reached the procedure fails.
int valueatok = -1;

// Reads the field before passing the message on. Read after the call, the value could come from
// the OK handling and would not prove that the click stored it. Both clickedfield and observed()
// must be set before the dialog opens: calling an empty std::function throws, and a null procedure
// cannot be called.
intptr_t readfieldatok(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgCommand && plat::loword(wp) == plat::kIdOk) valueatok = clickedfield();
  return dlgtest::observed()(dlg, msg, wp, lp);
}

TEST_F(DialogShape, ClicksTakeEffectAtOnceAndStayAfterOk) {
  struct Click {
    const char* templatename;
    int id;
    // A function rather than a pointer into one structure, so the same loop reads invset and
    // dispset.
    std::function<int()> field;
    int value;
  };
  const Click clicks[] = {
      {"LinescDiaBox", 761, [] { return s.linesearch; }, 0},
      {"ShowSectionsBox", 1028, [] { return s.showsections; }, 0},
      {"OciDiaBox", 785, [] { return s.contouropt; }, 4},
      {"TopoDiaBox", 1504, [] { return s.tcal; }, 4},
      {"FontChoiceBox", 1423, [] { return dispset.fontchoice; }, 1},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.templatename);
    // Puts the settings back to values the click has to change: contouropt, for example, goes from
    // its default 2 to 4 through button 785.
    setinvdefaults(invset);
    clickedfield = c.field;
    valueatok = -1;
    dlgresult = 0;
    answer(c.templatename, {}, {c.id}, plat::kIdOk);
    // The real procedure sits behind readfieldatok, which is handed to dialogbox in its place.
    dlgtest::observed() = settingsdialogproc(c.templatename);
    EXPECT_EQ(plat::dialogbox(c.templatename, main, &readfieldatok), 1);
    // First the value seen as OK arrived, then the value after closing: together they show that
    // the click stored it and OK kept it.
    EXPECT_EQ(valueatok, c.value);
    EXPECT_EQ(c.field(), c.value);
    EXPECT_EQ(dlgresult, 1);
  }
}

}  // namespace
