// Dialog templates of the Change Settings menu: damping, optimisation, resistivity range, filter ratio, mesh, line search, convergence, iterations, borehole cutoff, contours and sections during inversion.
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;

// Lays out the sixteen dialogs of the menu as constant tables and registers them by name. Each row
// gives a control's kind, id, text, x, y, width, height and, where needed, flags. Fixed lines
// share the id -1, while controls that code must reach have an id of their own. The arrays feed
// kTemplates, whose entries registerchangesettingstemplates() hands over one by one. Labels start
// 2 units below the top of their edit, as here at 72 and 70, to line up with its text.
const ControlTemplate kDamp[] = {
    {ControlKind::edit, 755, "", 180, 70, 50, 12, kCtlTabStop},
    {ControlKind::edit, 756, "", 180, 86, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The damping factor limits how far the model can", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "change in one iteration.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 753, "", 20, 42, 220, 10},
    {ControlKind::statictext, 754, "", 20, 52, 220, 10},
    {ControlKind::statictext, -1, "&Initial damping factor (0.01 to 1) :", 10, 72, 168, 10},
    {ControlKind::statictext, -1, "&Minimum damping factor (0.001 to 0.25) :", 10, 88, 168, 10},
    ok(108), cancel(108),
};

// The choice "Use the factor given above" refers to edit 1052 by its place, so the group box has
// to stay below that edit. The radio ids 1920 and 1921 do not follow on from 1051 and 1052, so
// code cannot step from one range to the other.
const ControlTemplate kDampVert[] = {
    {ControlKind::edit, 1052, "", 180, 62, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The damping factor can grow with the depth of", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "each layer, which steadies the deeper blocks.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 1051, "", 20, 42, 220, 10},
    {ControlKind::statictext, -1, "&Factor per layer (1 to 2) :", 10, 64, 168, 10},
    {ControlKind::groupbox, -1, "Choice of the factor", 10, 80, 230, 38},
    {ControlKind::radiobutton, 1920, "Use the factor given above", 18, 92, 210, 10, kFirst},
    {ControlKind::radiobutton, 1921, "Let the program find the factor", 18, 104, 210, 10},
    ok(126), cancel(126),
};

// Radio rows are 12 units apart and the first lies 12 below the top of its box, so two rows need a
// height of 38: 14 + 2 * 12. The buttons follow 8 units below the box, here 58 + 38 + 8 = 104.
const ControlTemplate kTypeConv[] = {
    {ControlKind::statictext, -1, "The program can look for the best damping", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "factor at each iteration.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 992, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Optimise the damping factor?", 10, 58, 230, 38},
    {ControlKind::radiobutton, 993, "No", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 994, "Yes", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// Holds two separate choices, so kFirst appears twice: at 1541 and again at 1545, where the second
// set begins. Without the second mark the four radio buttons would read as one set. With a
// reference of 100, the factors 3 and 0.3333 keep the model between about 33.3 and 300.
const ControlTemplate kRange[] = {
    {ControlKind::edit, 1543, "", 180, 66, 50, 12, kCtlTabStop},
    {ControlKind::edit, 1544, "", 180, 82, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The model resistivities can be kept between", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "limits set by factors of a reference resistivity.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Limit the range of model values?", 10, 30, 230, 30},
    {ControlKind::radiobutton, 1541, "No", 18, 42, 60, 10, kFirst},
    {ControlKind::radiobutton, 1542, "Yes", 100, 42, 60, 10},
    {ControlKind::statictext, -1, "&Upper limit factor (3 or more) :", 10, 68, 168, 10},
    {ControlKind::statictext, -1, "&Lower limit factor (0.3333 or less) :", 10, 84, 168, 10},
    {ControlKind::groupbox, -1, "Reference resistivity", 10, 100, 230, 42},
    {ControlKind::radiobutton, 1545, "Average resistivity", 18, 112, 210, 10, kFirst},
    {ControlKind::radiobutton, 1546, "First-iteration resistivity", 18, 124, 210, 10},
    ok(150), cancel(150),
};

// The range 0.25 to 4 is symmetric about the neutral ratio 1: a quarter on one side, four times on
// the other. It is label text only; the table holds no limits, so a new range must also be applied
// where the value is read.
const ControlTemplate kVhf[] = {
    {ControlKind::edit, 773, "", 180, 56, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "Above 1 the model favours horizontal structures,", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "below 1 vertical ones.", 10, 18, 230, 10},
    present(30),
    {ControlKind::statictext, 772, "", 20, 40, 220, 10},
    {ControlKind::statictext, -1, "&New ratio (0.25 to 4) :", 10, 58, 168, 10},
    ok(78), cancel(78),
};

// Has no line for the present setting, so its group box begins at 32 instead of the 58 used by the
// dialogs that show one, and the buttons move up by the same 26 units, from 104 to 78.
const ControlTemplate kFgs[] = {
    {ControlKind::statictext, -1, "More nodes between the electrodes give more", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "accurate values and take longer.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Nodes per unit electrode spacing", 10, 32, 230, 38},
    {ControlKind::radiobutton, 779, "2 nodes", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 780, "4 nodes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

const ControlTemplate kFem[] = {
    {ControlKind::statictext, -1, "Finite elements follow the topography better;", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "finite differences are faster.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 970, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Forward modelling method", 10, 58, 230, 38},
    {ControlKind::radiobutton, 971, "Finite-difference method", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 972, "Finite-element method", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// Three rows make the box 50 high, 14 + 3 * 12, and put the buttons at 58 + 50 + 8 = 116. A fourth
// mesh would need 12 units more in both places.
const ControlTemplate kMesh[] = {
    {ControlKind::statictext, -1, "A finer mesh gives more accurate values and", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "takes longer and more memory.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 974, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Mesh", 10, 58, 230, 50},
    {ControlKind::radiobutton, 975, "Normal mesh", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 976, "Finer mesh", 18, 82, 210, 10},
    {ControlKind::radiobutton, 977, "Finest mesh", 18, 94, 210, 10},
    ok(116), cancel(116),
};

// The second choice is 218 wide instead of 210 to hold its longer text; it ends at 18 + 218 = 236,
// still inside the box, whose right edge is at 240.
const ControlTemplate kLinesc[] = {
    {ControlKind::statictext, -1, "A line search looks for the best step length", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "along the model change of each iteration.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 758, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Line search", 10, 58, 230, 50},
    {ControlKind::radiobutton, 759, "Always use line search", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 760, "Use line line search only if the RMS increases", 18, 82, 218, 10},
    {ControlKind::radiobutton, 761, "Never use line search", 18, 94, 210, 10},
    ok(116), cancel(116),
};

// The percentage here decides whether a line search is made, unlike the one in kClm, which ends
// the inversion. Both tables share one layout, so the ids 763 and 764 are what tells their fields
// apart from 766 and 767.
const ControlTemplate kLinesp[] = {
    {ControlKind::edit, 764, "", 180, 56, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "A line search is made only when the RMS error", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "changes by more than this percentage.", 10, 18, 230, 10},
    present(30),
    {ControlKind::statictext, 763, "", 20, 40, 220, 10},
    {ControlKind::statictext, -1, "&Percent change (0.5 to 100) :", 10, 58, 168, 10},
    ok(78), cancel(78),
};

// This limit tests the change of the error between iterations, not its size: an error that stays
// at 12 percent ends the inversion, however high it is.
const ControlTemplate kClm[] = {
    {ControlKind::edit, 767, "", 180, 56, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The inversion stops when the RMS error changes", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "by less than this percentage in an iteration.", 10, 18, 230, 10},
    present(30),
    {ControlKind::statictext, 766, "", 20, 40, 220, 10},
    {ControlKind::statictext, -1, "&New limit in percent (0.1 to 20) :", 10, 58, 168, 10},
    ok(78), cancel(78),
};

// This limit tests the error itself: with 5 entered, an error that stays at 12 percent does not
// meet it. The dialog has the same title as kClm, so only the template name separates the two.
const ControlTemplate kConvRMS[] = {
    {ControlKind::edit, 1911, "", 180, 34, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The inversion stops when the RMS error falls", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "below this value.", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "&RMS error in percent (0.1 to 30) :", 10, 36, 168, 10},
    ok(56), cancel(56),
};

// The value is a whole count, so the edit adds kCtlNumber. Limits such as 0.1 percent in other
// dialogs need a decimal point, so the flag should not be copied to them.
const ControlTemplate kNit[] = {
    {ControlKind::edit, 770, "", 180, 56, 50, 12, kCtlTabStop | plat::kCtlNumber},
    {ControlKind::statictext, -1, "The inversion stops after this number of", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "iterations.", 10, 18, 230, 10},
    present(30),
    {ControlKind::statictext, 769, "", 20, 40, 220, 10},
    {ControlKind::statictext, -1, "&Number of iterations (1 to 25) :", 10, 58, 168, 10},
    ok(78), cancel(78),
};

// The cutoff is a fraction, not a percentage: with 0.001 and a largest potential of 200, readings
// at about 0.2 and below are left out.
const ControlTemplate kBcut[] = {
    {ControlKind::edit, 1281, "", 180, 34, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "Borehole readings whose potential is this small", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "a part of the largest one are left out.", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "&Cutoff (0.0005 to 0.02) :", 10, 36, 168, 10},
    ok(56), cancel(56),
};

// Four rows make the box 62 high, 14 + 4 * 12, and the buttons follow at 58 + 62 + 8 = 128. The
// ids 782 to 785 run linear, logarithmic, then the user defined pair in the same order.
const ControlTemplate kOci[] = {
    {ControlKind::statictext, -1, "The contour intervals of the sections drawn", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "during the inversion.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 781, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Contour intervals", 10, 58, 230, 62},
    {ControlKind::radiobutton, 782, "Linear contour intervals", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 783, "Logarithmic contour intervals", 18, 82, 210, 10},
    {ControlKind::radiobutton, 784, "User defined linear intervals", 18, 94, 210, 10},
    {ControlKind::radiobutton, 785, "User defined logarithmic intervals", 18, 106, 210, 10},
    ok(128), cancel(128),
};

// Yes comes first here, at 1027, while kTypeConv and kRange begin with No. Code that turns the
// offset from the first id into a flag must not be shared between them.
const ControlTemplate kShowSections[] = {
    {ControlKind::statictext, -1, "Drawing the pseudosections after each iteration", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "lets you follow the inversion.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 1026, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Show the pseudosections?", 10, 58, 230, 38},
    {ControlKind::radiobutton, 1027, "Yes", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 1028, "No", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// Each entry joins a template name, a window title and a control table. The name must be unique,
// because titles are not: ClmDiaBox and ConvRMSDiaBox have the same one. A new table has no effect
// until it is listed here.
const DialogTemplate kTemplates[] = {
    make("DampDiaBox", "Enter New Damping Factors", kDamp),
    make("DampVertDiaBox", "Increase damping factor with depth", kDampVert),
    make("TypeConvDiaBox", "Type of optimisation method", kTypeConv),
    make("RangeDiaBox", "Limit range of model resistivity values", kRange),
    make("VhfDiaBox", "Choose vertical-to-horizontal flatness filter ratio", kVhf),
    make("FgsDiaBox", "Choose number of nodes per unit electrode spacing", kFgs),
    make("FemDiaBox", "Type of forward modelling method", kFem),
    make("MeshDiaBox", "Type of mesh for forward modelling method", kMesh),
    make("LinescDiaBox", "Choose line search option", kLinesc),
    make("LinespDiaBox", "Choose line search RMS change limit", kLinesp),
    make("ClmDiaBox", "Choose convergence limit", kClm),
    make("ConvRMSDiaBox", "Choose convergence limit", kConvRMS),
    make("NitDiaBox", "Choose number of iterations", kNit),
    make("BcutDiaBox", "Cutoff value for borehole readings", kBcut),
    make("OciDiaBox", "Contour interval option", kOci),
    make("ShowSectionsBox", "Show pseudosections during inversion", kShowSections),
};

}  // namespace

void registerchangesettingstemplates() {
  // The loop variable is a reference, so the address passed is that of the array element, which
  // lasts as long as the program; a copy would be gone after each turn.
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
