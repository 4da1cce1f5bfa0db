// Range rules of the edit fields of the Inversion-menu and display-window dialogs, typed through the dialogs.
#include <functional>

#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;

InversionSettings& s = invset;

// Types one text into one field per case, presses OK and reads back the stored number. Each case
// starts from the same values, so the table's order does not matter. Most fields clamp to their
// range and take unreadable text as the lower end, while the display scale keeps its old value
// instead.
class RowRanges : public DialogFixture {};

TEST_F(RowRanges, TypedValuesMeetTheirRanges) {
  // The fields a display window names: its scale and Archie exponent.
  static float xscale = 0, archieexp = 0;
  // One row: the dialog, the control, the text typed and the value to find afterwards. The field
  // is a function because it must be read after the dialog closes, and the settings differ in
  // type.
  struct Case {
    const char* templatename;
    int id;
    const char* typed;
    std::function<double()> field;
    double expected;  // after OK (the start value where the old value stays)
  };
  // These readers need no captures, since they use only namespace-level variables and the two
  // static floats above. Making those floats ordinary locals would stop the lambdas compiling.
  auto datacut = [] { return double(s.datacutoff); };
  auto modelcut = [] { return double(s.modelcutoff); };
  auto jaciter = [] { return double(s.jaciter); };
  auto cglimit = [] { return double(s.cg_convlim); };
  auto ratio = [] { return double(s.blockratio); };
  auto ipdamp = [] { return double(s.ipdamp); };
  auto weight = [] { return double(s.timeweight); };
  auto factor = [] { return double(s.refmodfactor); };
  auto scale = [] { return double(xscale); };
  auto archie = [] { return double(archieexp); };
  // The iteration dialogs return their numbers in dlgvalue and dlgvalue2. No upper limit is
  // applied to them here: "5" and "12" are kept although the text set below names 3 iterations.
  auto iteration = [] { return double(dlgvalue); };
  auto series = [] { return double(dlgvalue2); };
  // Start values: the defaults (datacutoff 0.05, modelcutoff 0.005, jaciter 2,
  // cg_convlim 0.01, blockratio 10, ipdamp 0.15, timeweight 5, refmodfactor 1),
  // a display scale of 25 and an exponent of 2.
  const Case cases[] = {
      {"DataConstrainDiaBox", 1433, "0.00001", datacut, 0.0001},
      {"DataConstrainDiaBox", 1433, "0.02", datacut, 0.02},
      {"DataConstrainDiaBox", 1433, "0.5", datacut, 0.1},
      {"DataConstrainDiaBox", 1433, "", datacut, 0.0001},
      {"DataConstrainDiaBox", 1433, "cut", datacut, 0.0001},
      {"DataConstrainDiaBox", 1437, "2", modelcut, 1},
      {"DataConstrainDiaBox", 1437, "0.3", modelcut, 0.3},
      {"DataConstrainDiaBox", 1437, "-1", modelcut, 0.0001},
      // Whole numbers are read unsigned: a sign makes the text unreadable.
      {"JacDiaBox", 795, "0", jaciter, 1},
      {"JacDiaBox", 795, "-3", jaciter, 1},
      {"JacDiaBox", 795, "", jaciter, 1},
      {"JacDiaBox", 795, "7", jaciter, 7},
      {"CGDiaBox", 1927, "0.001", cglimit, 0.005},
      {"CGDiaBox", 1927, "0.03", cglimit, 0.03},
      {"CGDiaBox", 1927, "0.2", cglimit, 0.05},
      {"CGDiaBox", 1927, "", cglimit, 0.005},
      {"MUNDiaBox", 1082, "0.5", ratio, 1},
      {"MUNDiaBox", 1082, "35", ratio, 35},
      {"MUNDiaBox", 1082, "500", ratio, 100},
      {"IPDampDiaBox", 1471, "0", ipdamp, 0.01},
      {"IPDampDiaBox", 1471, "0.3", ipdamp, 0.3},
      {"IPDampDiaBox", 1471, "5", ipdamp, 1},
      {"TimeConstrainDiaBox", 1450, "0.1", weight, 0.5},
      {"TimeConstrainDiaBox", 1450, "2", weight, 2},
      {"TimeConstrainDiaBox", 1450, "20", weight, 10},
      {"TimeConstrainDiaBox", 1450, "weight", weight, 0.5},
      {"InvRefModDiaBox", 1905, "0.01", factor, 0.1},
      {"InvRefModDiaBox", 1905, "5", factor, 5},
      {"InvRefModDiaBox", 1905, "1000", factor, 100},
      // The scale is taken only strictly between 0.5 and 200.
      {"HrpsDiaBox", 853, "0.3", scale, 25},
      {"HrpsDiaBox", 853, "250", scale, 25},
      {"HrpsDiaBox", 853, "0.5", scale, 25},
      {"HrpsDiaBox", 853, "200", scale, 25},
      {"HrpsDiaBox", 853, "", scale, 25},
      {"HrpsDiaBox", 853, "wide", scale, 25},
      {"HrpsDiaBox", 853, "0.75", scale, 0.75},
      {"HrpsDiaBox", 853, "199.5", scale, 199.5},
      {"ArchieDiaBox", 1452, "1", archie, 1.6},
      {"ArchieDiaBox", 1452, "2.2", archie, 2.2},
      {"ArchieDiaBox", 1452, "3", archie, 2.4},
      {"ArchieDiaBox", 1452, "", archie, 1.6},
      {"ChooseIterBox", 860, "0", iteration, 1},
      {"ChooseIterBox", 860, "-3", iteration, 1},
      {"ChooseIterBox", 860, "", iteration, 1},
      {"ChooseIterBox", 860, "5", iteration, 5},
      {"ChooseIterTimeBox", 860, "0", iteration, 1},
      {"ChooseIterTimeBox", 860, "12", iteration, 12},
      {"ChooseIterTimeBox", 862, "-2", series, 1},
      {"ChooseIterTimeBox", 862, "2", series, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templatename) + " " + std::to_string(c.id) + " \"" + c.typed + "\"");
    // Undoes what the previous row stored. Outside the scale rows no expected value equals its
    // start value, so a dialog that ignored the typed text would fail.
    setinvdefaults(invset);
    xscale = 25;
    archieexp = 2;
    // The iteration dialogs may offer the last choice or the number in msgline3 instead of
    // dlgvalue, so all of them start at 3, a result no row expects.
    lastiter = 3;
    msgline3 = "3";
    dlgvalue = dlgvalue2 = 3;
    dlgresult = 0;
    // Only these two dialogs write to a variable named by their opener; the others get an empty
    // reference. Wrapping the name in std::string compares characters rather than pointers.
    FieldRef field = std::string(c.templatename) == "HrpsDiaBox"     ? FieldRef(&xscale)
                     : std::string(c.templatename) == "ArchieDiaBox" ? FieldRef(&archieexp)
                                                                     : FieldRef();
    answer(c.templatename, {{c.id, c.typed}}, {}, plat::kIdOk);
    EXPECT_EQ(windowdialogbox(c.templatename, main, field), 1);
    // Both sides are narrowed to float because the settings hold floats: 0.0001 widened from float
    // is not the double 0.0001.
    EXPECT_FLOAT_EQ(static_cast<float>(c.field()), static_cast<float>(c.expected));
    // Cleared to 0 before opening, so the 1 must come from this OK, even where the typed text was
    // refused.
    EXPECT_EQ(dlgresult, 1);
  }
}

}  // namespace
