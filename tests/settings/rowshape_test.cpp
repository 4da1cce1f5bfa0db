// The one shape on the Inversion-menu, display-window and edit-window dialogs: caption, present setting, checked radio and numbers at the first paint, and what Cancel puts back.
#include <cstring>
#include <functional>

#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;

InversionSettings& s = invset;

// The fields a display or edit window names when it opens its dialogs.
struct WindowFields {
  float xscale = 0, archieexp = 0;
  int dtitype = 0, editshow = 0, rescaleprof = 0, showelec = 0;
};
WindowFields win;

// Everything these dialogs may change.
struct Snapshot {
  InversionSettings inv;
  int showohm, filltype, contlines, trace, value, value2;
  WindowFields fields;
};
Snapshot snapshot() {
  return {invset, dispset.showohm, dispset.filltype, dispset.contlines, traceflag, dlgvalue, dlgvalue2, win};
}
void expectsame(const Snapshot& now, const Snapshot& expected) {
  EXPECT_EQ(std::memcmp(&now.inv, &expected.inv, sizeof now.inv), 0) << "inversion settings differ";
  EXPECT_EQ(now.showohm, expected.showohm);
  EXPECT_EQ(now.filltype, expected.filltype);
  EXPECT_EQ(now.contlines, expected.contlines);
  EXPECT_EQ(now.trace, expected.trace);
  EXPECT_EQ(now.value, expected.value) << "dlgvalue";
  EXPECT_EQ(now.value2, expected.value2) << "dlgvalue2";
  EXPECT_EQ(now.fields.xscale, expected.fields.xscale);
  EXPECT_EQ(now.fields.archieexp, expected.fields.archieexp);
  EXPECT_EQ(now.fields.dtitype, expected.fields.dtitype);
  EXPECT_EQ(now.fields.editshow, expected.fields.editshow);
  EXPECT_EQ(now.fields.rescaleprof, expected.fields.rescaleprof);
  EXPECT_EQ(now.fields.showelec, expected.fields.showelec);
}

struct ShapeCase {
  const char* templatename;
  const char* caption;
  std::function<void()> setup;                     // settings (and the caller's lines) before the dialog opens
  FieldRef field;                                  // the window field the opener names
  std::vector<std::pair<int, std::string>> shown;  // control id and the text it shows
  std::vector<int> checked;                        // the buttons checked, in id order
  int focus;  // the control holding the focus: the first edit field, else the checked button (0: not checked)
  std::vector<int> clicks;                         // clicked and typed before Cancel
  std::vector<std::pair<int, std::string>> typed;
  std::function<void(Snapshot&)> kept;             // what Cancel leaves changed (nullptr: nothing)
};

// Expected values follow the descriptions of the dialogs: ids, captions,
// sentences, formats, the button of each value, and what Cancel restores.
const std::vector<ShapeCase>& shapecases() {
  static const std::vector<ShapeCase> cases = {
      // ---- Inversion menu
      {"SMRDiaBox", "Smoothness Constrain", [] { s.filtertype = 1; }, {}, {}, {1311}, 0, {1310}, {}, nullptr},
      {"SensConvDiaBox", "Use combined Marquardt and Occam inversion", [] { s.marqoccam = 1; }, {},
       {{1000, "Combined Marquardt and Occam inversion is used."}}, {1002}, 0, {1001}, {}, nullptr},
      // A reduceside of 1 read from a file counts as yes; "Yes" also gives
      // blocks of one width, and Cancel puts all eight fields back.
      {"DataConstrainDiaBox", "Select robust inversion",
       [] {
         s.dataconstr = 1;
         s.reduceside = 1;
         s.datacutoff = 0.0125f;
       },
       {}, {{1433, "0.0125"}, {1437, "0.0050"}}, {1432, 1434, 1541, 2438, 2440}, 1433,
       {1431, 1435, 2437, 2439, 2440, 1542}, {{1433, "0.09"}, {1437, "0.5"}}, nullptr},
      {"OhminvADiaBox", "Use logarithm of apparent resistivity", [] { s.invvariable = 1; }, {}, {}, {1582}, 0,
       {1581}, {}, nullptr},
      {"JacDiaBox", "Jacobian matrix calculation", [] { s.jaciter = 3; }, {},
       {{790, "The Jacobian matrix is recalculated for the first 3 iterations."},
        {794, "The present setting is 3 iterations."},
        {795, "3"}},
       {793}, 795, {791}, {{795, "9"}}, nullptr},
      // While cgflag is set no method is checked; a click clears it, Cancel sets it again.
      {"CGDiaBox", "Type of optimisation method",
       [] {
         s.cgflag = 1;
         s.incomplete_solve = 2;
         s.cg_convlim = 0.02f;
       },
       {}, {{1927, "0.020"}}, {}, 1927, {1921}, {{1927, "0.04"}}, nullptr},
      {"EXTMDiaBox", "Use extended model", [] { s.extmod = 1; }, {}, {}, {1322}, 0, {1321}, {}, nullptr},
      {"MUNDiaBox", "Number of model blocks limitation", [] { s.allowmore = 1; }, {}, {{1082, "10.00"}}, {1081},
       1082, {1080}, {{1082, "50"}}, nullptr},
      {"SameWidthDiaBox", "Use model with blocks of same widths", [] {}, {}, {}, {1793}, 0, {1794}, {}, nullptr},
      // A stored 5 shows as yes; Cancel leaves it as it was.
      {"ReduceSideDiaBox", "Reduce effect of side blocks",
       [] {
         s.reduceside = 5;
         s.samewidth = 1;
       },
       {}, {}, {1351, 1796}, 1351, {1350, 1795}, {}, nullptr},
      {"WidthDiaBox", "Set width of model blocks", [] { s.blockwidth = 4; }, {}, {}, {1554}, 1554, {1557}, {}, nullptr},
      {"XBoreModelBox", "Type of Cross-borehole model", [] { s.boremodel = 1; }, {}, {}, {1071}, 0, {1070}, {},
       nullptr},
      {"NormSensDiaBox", "Normalise sensitivity values", [] {}, {}, {}, {1672}, 0, {1671}, {}, nullptr},
      {"IPInvDiaBox", "Type of IP inversion method", [] { s.ipmethod = 1; }, {}, {}, {1332, 1337}, 0, {1331, 1338},
       {}, nullptr},
      {"IPDampDiaBox", "Damping factor for I.P. inversion", [] { s.ipdampauto = 1; }, {}, {{1471, "0.150"}},
       {1472}, 1471, {1472}, {{1471, "0.5"}}, nullptr},
      {"UseAsmDiaBox", "Use Assembly Language Subroutines", [] { s.useasm = 1; }, {}, {}, {1302}, 0, {1301}, {},
       nullptr},
      {"TraceDiaBox", "Trace inversion progress", [] { traceflag = 0; }, {}, {}, {1241}, 0, {1242}, {}, nullptr},
      {"TimeConstrainDiaBox", "Select time-lapse inversion constrain", [] {}, {}, {{1450, "5.000"}},
       {1444, 1446, 1448}, 1450, {1445, 1447, 1449}, {{1450, "8"}}, nullptr},
      {"RRGDiaBox", "Use Marquardt-Levenburg inversion method", [] { s.marqlev = 1; }, {}, {}, {1342}, 0, {1341},
       {}, nullptr},
      {"DampBoreDiaBox", "Extra damping for borehole blocks", [] {}, {}, {}, {1054}, 0, {1055}, {}, nullptr},
      // Cancel restores only the choice of the reference model: the DOI
      // presets of "Yes" stay.
      {"InvRefModDiaBox", "Use reference model in inversion", [] {}, {}, {{1905, "1.00"}}, {1901, 1903}, 1905,
       {1902, 1904}, {{1905, "50"}},
       [](Snapshot& e) {
         e.inv.doiparams = 1;
         e.inv.depthfactor = 3.5f;
         e.inv.filtertype = 1;
         e.inv.samewidth = 1;
         e.inv.extmod = 1;
         e.inv.allowmore = 1;
         e.inv.dampdepthauto = 0;
         e.inv.dampdepth = 1.0f;
         e.inv.incrm = 2;
         e.inv.blockratio = 20.0f;
       }},

      // ---- display windows: the window's setting comes in dlgvalue
      {"NsdlDiaBox", "Number of sections to display", [] { dlgvalue = 2; }, {},
       {{2836, "The number of sections displayed is 2."}}, {2838}, 2838, {2839}, {}, nullptr},
      // No saved copy: the click stays in dlgvalue, which the window ignores after Cancel.
      {"ApdfDiaBox", "Type of section to display",
       [] {
         dlgvalue = 1;
         msgline2 = "The difference pseudosection is displayed.";
       },
       {}, {{2841, "The difference pseudosection is displayed."}}, {2843}, 0, {2842}, {},
       [](Snapshot& e) { e.value = 0; }},
      {"RscdDiaBox", "Display Resistivity or Conductivity Sections",
       [] {
         dlgvalue = 0;
         msgline2 = "Resistivity sections are displayed.";
       },
       {}, {{2848, "Resistivity sections are displayed."}}, {2849}, 0, {2850}, {}, [](Snapshot& e) { e.value = 1; }},
      {"DspdDiaBox", "Display Pseudodepth Values",
       [] {
         dlgvalue = 1;
         msgline2 = "Pseudodepth values are shown.";
       },
       {}, {{855, "Pseudodepth values are shown."}}, {856}, 0, {857}, {}, [](Snapshot& e) { e.value = 0; }},
      {"VtsfDiaBox", "Vertical/horizontal display scaling factor",
       [] { msgline2 = "The vertical/horizontal scaling factor is 1.50."; }, {},
       {{2845, "The vertical/horizontal scaling factor is 1.50."}, {2846, ""}}, {}, 2846, {}, {{2846, "3"}},
       nullptr},
      {"HrpsDiaBox", "Horizontal Display Scale", [] { win.xscale = 25.0f; }, &win.xscale,
       {{852, "Horizontal display scale is 25.0 pixels/electrode spacing."}, {853, "25.00"}}, {}, 853, {},
       {{853, "40"}}, nullptr},
      {"ShowOhmDiaBox", "Type of ohm display", [] { dispset.showohm = 1; }, {}, {}, {1372}, 0, {1371}, {}, nullptr},
      {"FillTypeDiaBox", "Type of colour fill", [] { dispset.filltype = 2; }, {}, {}, {1413}, 0, {1411}, {},
       nullptr},
      {"ContLineDiaBox", "Leave contour lines in display", [] { dispset.contlines = 0; }, {}, {}, {1591}, 0, {1592},
       {}, nullptr},
      {"ArchieDiaBox", "Exponent factor value in Archie's law", [] { win.archieexp = 2.0f; }, &win.archieexp,
       {{1452, "2.00"}}, {}, 1452, {}, {{1452, "2.2"}}, nullptr},
      {"TypeDispDtiDiaBox", "Type of DTI to display", [] { win.dtitype = 1; }, &win.dtitype, {}, {1458}, 0, {1457},
       {}, nullptr},
      // The last iteration chosen is offered in place of the caller's number,
      // and Cancel leaves dlgvalue at it.
      {"ChooseIterBox", "Choose iteration number",
       [] {
         lastiter = 4;
         dlgvalue = 6;
         msgline2 = "Your data set has 6 iterations.";
         msgline3 = "6";
       },
       {}, {{859, "Your data set has 6 iterations."}, {860, "4"}}, {}, 860, {}, {{860, "2"}},
       [](Snapshot& e) { e.value = 4; }},
      // Both numbers start from the texts shown.
      {"ChooseIterTimeBox", "Choose iteration number",
       [] {
         dlgvalue = 0;
         dlgvalue2 = 3;
         msgline2 = "Your data set has 7 iterations.";
         msgline3 = "7";
         msgline1 = "There are 3 time series.";
       },
       {}, {{859, "Your data set has 7 iterations."}, {860, "7"}, {861, "There are 3 time series."}, {862, "3"}}, {},
       860, {}, {{860, "2"}, {862, "1"}}, [](Snapshot& e) { e.value = 7; }},

      // ---- the edit window
      {"EIPChoiceBox", "Type of data to display",
       [] {
         win.editshow = 1;
         msgline1 = "IP values are displayed.";
       },
       &win.editshow, {{988, "IP values are displayed."}}, {990}, 0, {989}, {}, nullptr},
      {"RescaleDiaBox", "Rescale profiles display", [] { win.rescaleprof = 0; }, &win.rescaleprof, {}, {1510}, 0,
       {1511}, {}, nullptr},
      {"DispElecDiaBox", "Show location of electrodes", [] { win.showelec = 1; }, &win.showelec, {}, {1702}, 0,
       {1701}, {}, nullptr},
  };
  return cases;
}

class RowShape : public DialogFixture {};

TEST_F(RowShape, FirstPaintShowsThePresentSettingAndCancelPutsBackWhatWasSaved) {
  for (const ShapeCase& c : shapecases()) {
    SCOPED_TRACE(c.templatename);
    setinvdefaults(invset);
    dispset.showohm = 0;
    dispset.filltype = 2;
    dispset.contlines = 0;
    traceflag = 0;
    dlgvalue = dlgvalue2 = lastiter = 0;
    win = WindowFields{};
    c.setup();
    Snapshot expected = snapshot();
    if (c.kept) c.kept(expected);
    nameopenerfield(c.field);
    dlgresult = 7;
    answer(c.templatename, c.typed, c.clicks, plat::kIdCancel);

    EXPECT_EQ(openobserved(c.templatename), 0);

    dlgtest::expectfirstpaint(c.caption, c.shown, c.checked, c.focus);
    expectsame(snapshot(), expected);
    EXPECT_EQ(dlgresult, 2);
  }
}

}  // namespace
