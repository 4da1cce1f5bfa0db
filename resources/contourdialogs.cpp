// Dialog templates of the contour dialogs: the interval type, the logarithmic and linear rules, and the typed levels.
#include "draw/draw.h"
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;
using plat::kCtlCentre;
using plat::kCtlRight;

// Both dialogs that ask for the contour type show this sentence, so a change of wording here
// reaches kContourChoice and kContourNeg together.
constexpr const char* kPrompt = "Choose the type of contour spacing you want to use:-";

// The heading has its own id, through which code can address it, while the prompt has -1 because
// nothing needs to tell it from other fixed text. The radio ids run from 160 to 165 in display
// order, one row per 12 units. The buttons stand 20 units below the last row: 98 + 20 = 118.
const ControlTemplate kContourChoice[] = {
    {ControlKind::statictext, kContourChoiceHeading, "", 10, 8, 230, 10, kCtlCentre},
    {ControlKind::statictext, -1, kPrompt, 10, 24, 230, 10},
    {ControlKind::radiobutton, 160, "Linear contour intervals", 18, 38, 220, 10, kFirst},
    {ControlKind::radiobutton, 161, "Logarithmic contour intervals", 18, 50, 220, 10},
    {ControlKind::radiobutton, 162, "User defined linear contour intervals", 18, 62, 220, 10},
    {ControlKind::radiobutton, 163, "User defined logarithmic contour intervals", 18, 74, 220, 10},
    {ControlKind::radiobutton, 164, "User defined contour intervals", 18, 86, 220, 10},
    {ControlKind::radiobutton, 165, "Read contour values from file", 18, 98, 220, 10},
    ok(118), cancel(118),
};

// The choice without the two logarithmic rules, 161 and 163; repeated multiplication by a factor
// cannot carry a contour value through zero. The other ids keep the meaning they have in
// kContourChoice, so id and row no longer run together: 162 is in the second row here, in the
// third there. Two rows fewer move the buttons up by 24, from 118 to 94.
const ControlTemplate kContourNeg[] = {
    {ControlKind::statictext, kContourNegHeading, "", 10, 8, 230, 10, kCtlCentre},
    {ControlKind::statictext, -1, kPrompt, 10, 24, 230, 10},
    {ControlKind::radiobutton, 160, "Linear contour intervals", 18, 38, 220, 10, kFirst},
    {ControlKind::radiobutton, 162, "User defined linear contour intervals", 18, 50, 220, 10},
    {ControlKind::radiobutton, 164, "User defined contour intervals", 18, 62, 220, 10},
    {ControlKind::radiobutton, 165, "Read contour values from file", 18, 74, 220, 10},
    ok(94), cancel(94),
};

// The minimum edit comes first, so that it holds the focus.
const ControlTemplate kContourLog[] = {
    {ControlKind::edit, kLogFirstEdit, "", 170, 150, 60, 12, kCtlTabStop},
    {ControlKind::edit, kLogFactorEdit, "", 170, 166, 60, 12, kCtlTabStop},
    {ControlKind::statictext, kLogMinLine, "", 10, 8, 230, 10},
    {ControlKind::statictext, kLogMaxLine, "", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "Select factor to increase contour values", 10, 34, 230, 10},
    {ControlKind::radiobutton, 142, "1.19 (Doubles every 4 contours)", 18, 46, 220, 10, kFirst},
    {ControlKind::radiobutton, 143, "1.26 (Doubles every 3 contours)", 18, 58, 220, 10},
    {ControlKind::radiobutton, 144, "1.41 (Doubles every 2 contours)", 18, 70, 220, 10},
    {ControlKind::radiobutton, 145, "2.00 (Doubles every 1 contour)", 18, 82, 220, 10},
    {ControlKind::radiobutton, 146, "1.33 (8 contours per decade)", 18, 94, 220, 10},
    {ControlKind::radiobutton, 147, "1.47 (6 contours per decade)", 18, 106, 220, 10},
    {ControlKind::radiobutton, 148, "1.78 (4 contours per decade)", 18, 118, 220, 10},
    {ControlKind::radiobutton, 149, "User Defined", 18, 130, 220, 10},
    {ControlKind::statictext, -1, "Enter Minimum Contour Value:", 10, 152, 158, 10},
    {ControlKind::statictext, -1, "Enter User Defined contour increase factor:", 10, 166, 158, 20},
    ok(192), cancel(192),
};

// The edits lead the array although they are drawn below the two range lines: array order decides
// focus and Tab order, the coordinates decide only the place on screen. Labels start 2 units lower
// than their edits, 42 against 40, to line the text up with the typed value.
const ControlTemplate kContourLinear[] = {
    {ControlKind::edit, kLinearFirstEdit, "", 170, 40, 60, 12, kCtlTabStop},
    {ControlKind::edit, kLinearStepEdit, "", 170, 56, 60, 12, kCtlTabStop},
    {ControlKind::statictext, kLinearMinLine, "", 10, 8, 230, 10},
    {ControlKind::statictext, kLinearMaxLine, "", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "Enter Minimum Contour Value:", 10, 42, 158, 10},
    {ControlKind::statictext, -1, "Enter Contour Spacing Value:", 10, 58, 158, 10},
    ok(78), cancel(78),
};

// The typed levels: two columns of eight boxes, created in order so that Tab
// walks through them; neither button is the default, so Enter and Esc reach
// the procedure as commands 1 and 2.
#define UDF_BOX(k, column, row)                                                                      \
  {ControlKind::statictext, -1, #k, 16 + 118 * (column), 26 + 13 * (row), 20, 10, kCtlRight},          \
  {ControlKind::edit, kUdfFirstEdit + (k) - 1, "", 48 + 118 * (column), 25 + 13 * (row), 60, 12, kCtlTabStop}

// The second heading starts 118 units right of the first, the same step UDF_BOX uses between its
// columns; the two numbers have to change together.
#define UDF_TOP                                                                                \
  {ControlKind::statictext, -1, "Contour Number      Value", 10, 10, 112, 10},                  \
  {ControlKind::statictext, -1, "Contour Number      Value", 128, 10, 112, 10}

// Everything below the boxes is placed relative to y, so one argument moves the whole block. With
// y = 134 the maximum line is at 144 and the buttons are at 198; with y = 95 they are at 105 and
// 159. The first help line is common to both dialogs, the other two are passed in. Like the other
// macros it ends without a comma, which the array has to supply.
#define UDF_BOTTOM(y, help2, help3)                                                              \
  {ControlKind::statictext, -1, "Minimum value is", 10, (y), 80, 10},                            \
  {ControlKind::statictext, kUdfMinLine, "", 92, (y), 148, 10},                                  \
  {ControlKind::statictext, -1, "Maximum value is", 10, (y) + 10, 80, 10},                       \
  {ControlKind::statictext, kUdfMaxLine, "", 92, (y) + 10, 148, 10},                             \
  {ControlKind::statictext, -1, "Press the Tab or Enter key to move to", 10, (y) + 26, 230, 10}, \
  {ControlKind::statictext, -1, help2, 10, (y) + 36, 230, 10},                                   \
  {ControlKind::statictext, -1, help3, 10, (y) + 46, 230, 10},                                   \
  {ControlKind::pushbutton, kUdfOk, "OK", 50, (y) + 64, 56, 14, kCtlGroup | kCtlTabStop},         \
  {ControlKind::pushbutton, kUdfCancel, "Cancel", 144, (y) + 64, 56, 14, kCtlTabStop}

// Box k gets the id kUdfFirstEdit + k - 1, and the numbers run down the left column before the
// right one. Box 9 is therefore at column 1, row 0, with its edit at x = 48 + 118 = 166, y = 25
// and id kUdfFirstEdit + 8. The first argument must be a plain number, since #k prints it as the
// label exactly as written. Row 7 ends at 25 + 91 + 12 = 128, which leaves 6 units before the
// bottom part at 134.
const ControlTemplate kUdf[] = {
    UDF_TOP,
    UDF_BOX(1, 0, 0), UDF_BOX(2, 0, 1), UDF_BOX(3, 0, 2), UDF_BOX(4, 0, 3),
    UDF_BOX(5, 0, 4), UDF_BOX(6, 0, 5), UDF_BOX(7, 0, 6), UDF_BOX(8, 0, 7),
    UDF_BOX(9, 1, 0), UDF_BOX(10, 1, 1), UDF_BOX(11, 1, 2), UDF_BOX(12, 1, 3),
    UDF_BOX(13, 1, 4), UDF_BOX(14, 1, 5), UDF_BOX(15, 1, 6), UDF_BOX(16, 1, 7),
    UDF_BOTTOM(134, "the next box. Press the ESC key to", "move to the previous box."),
};

// Ten boxes in columns of five, so box 6 heads the right column instead of standing sixth in the
// left one. Its id is still kUdfFirstEdit + 5, because the id depends on k and not on the place.
// Three rows fewer at 13 units each raise the bottom part by 39, from 134 to 95.
const ControlTemplate kUdfBW[] = {
    UDF_TOP,
    UDF_BOX(1, 0, 0), UDF_BOX(2, 0, 1), UDF_BOX(3, 0, 2), UDF_BOX(4, 0, 3), UDF_BOX(5, 0, 4),
    UDF_BOX(6, 1, 0), UDF_BOX(7, 1, 1), UDF_BOX(8, 1, 2), UDF_BOX(9, 1, 3), UDF_BOX(10, 1, 4),
    UDF_BOTTOM(95, "the next box. Use the ESC key to move", "to the previous box."),
};

#undef UDF_BOX
#undef UDF_TOP
#undef UDF_BOTTOM

// Pairs of dialogs share a title here, so the first argument is what tells them apart.
const DialogTemplate kTemplates[] = {
    make(kContourChoiceBox, "Select Type of Contour Intervals", kContourChoice),
    make(kContourNegBox, "Select Type of Contour Intervals", kContourNeg),
    make(kContourLogBox, "Logarithmic contour intervals", kContourLog),
    make(kContourLinearBox, "Linear contour intervals", kContourLinear),
    make(kUdfDiaBox, "Enter Contour Values", kUdf),
    make(kUdfBWDiaBox, "Enter Contour Values", kUdfBW),
};

}  // namespace

// Hands the six templates to the platform on the first call and returns at once on later ones, so
// several callers can ask for them without agreeing on who goes first.
void registercontourtemplates() {
  // Static, because the flag has to outlive the call that sets it.
  static bool done = false;
  if (done) return;
  // Set before the loop, so that a call arriving while the templates are being registered would
  // return here too.
  done = true;
  // The reference matters: &t is then the address of the entry in kTemplates, which lives as long
  // as the program. A loop over copies would pass the address of a local variable.
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
