// Dialog templates of the Inversion menu: smoothing, robust inversion, Jacobian, solver, model blocks, IP inversion, tracing, time-lapse constraint and reference model.
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;

// The basic layout of a two-way choice, repeated by many dialogs below: two lines of text, a box
// from 32 to 70, buttons at 78. A third choice at y = 68 would need a box height of 50 and buttons
// at 90. The lower id stands for No and the next one for Yes.
const ControlTemplate kSMR[] = {
    {ControlKind::statictext, -1, "Smoothing can act on the model resistivities", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "themselves as well as on their changes.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Include smoothing of model resistivity?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1310, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1311, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The layout of kSMR moved down by 26 units to make room for the present setting: the box goes
// from 32 to 58, the buttons from 78 to 104. The line with id 1000 shows that setting and sits 10
// units below its caption.
const ControlTemplate kSensConv[] = {
    {ControlKind::statictext, -1, "The combined method also limits the range of", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "the model values and reduces the side blocks.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 1000, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Use the combined method?", 10, 58, 230, 38},
    {ControlKind::radiobutton, 1001, "No", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 1002, "Yes", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// Top to bottom in Tab order; the first paint puts the focus on the data cutoff.
const ControlTemplate kDataConstrain[] = {
    {ControlKind::statictext, -1, "Robust constraints give less weight to outlying", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "data and to sharp boundaries in the model.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Data constraint", 10, 32, 230, 42},
    {ControlKind::radiobutton, 1431, "Standard least squares", 18, 44, 108, 10, kFirst},
    {ControlKind::radiobutton, 1432, "Robust", 130, 44, 100, 10},
    {ControlKind::statictext, -1, "&Data cutoff factor (0.0001 to 0.1) :", 18, 58, 160, 10},
    {ControlKind::edit, 1433, "", 180, 56, 50, 12, kCtlTabStop},
    {ControlKind::groupbox, -1, "Model constraint", 10, 80, 230, 42},
    {ControlKind::radiobutton, 1434, "Standard least squares", 18, 92, 108, 10, kFirst},
    {ControlKind::radiobutton, 1435, "Robust", 130, 92, 100, 10},
    {ControlKind::statictext, -1, "&Model cutoff factor (0.0001 to 1) :", 18, 106, 160, 10},
    {ControlKind::edit, 1437, "", 180, 104, 50, 12, kCtlTabStop},
    {ControlKind::groupbox, -1, "Robust model: allow more blocks than data?", 10, 128, 230, 28},
    {ControlKind::radiobutton, 2437, "No", 18, 140, 60, 10, kFirst},
    {ControlKind::radiobutton, 2438, "Yes", 130, 140, 60, 10},
    {ControlKind::groupbox, -1, "Reduce the effect of the side blocks?", 10, 162, 230, 28},
    {ControlKind::radiobutton, 2439, "No", 18, 174, 60, 10, kFirst},
    {ControlKind::radiobutton, 2440, "Yes", 130, 174, 60, 10},
    {ControlKind::groupbox, -1, "Limit the range of model resistivity values?", 10, 196, 230, 28},
    {ControlKind::radiobutton, 1541, "No", 18, 208, 60, 10, kFirst},
    {ControlKind::radiobutton, 1542, "Yes", 130, 208, 60, 10},
    ok(232), cancel(232),
};

// The title reads like a question, but the order is the reverse of the No and Yes dialogs: the
// first button, 1581, means that logarithms are used, and 1582 that they are not. Code that treats
// the second button as Yes would turn the choice round. Logarithms exist for positive values only,
// which is where the two choices differ for the data.
const ControlTemplate kOhminvA[] = {
    {ControlKind::statictext, -1, "The inversion can fit the logarithms of the", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "apparent resistivities or the values themselves.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Data used in the inversion", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1581, "Logarithm of apparent resistivity", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1582, "Apparent resistivity", 18, 56, 210, 10},
    ok(78), cancel(78),
};

const ControlTemplate kJac[] = {
    {ControlKind::edit, 795, "", 180, 126, 50, 12, kCtlTabStop | plat::kCtlNumber},
    {ControlKind::statictext, -1, "Recalculating the Jacobian matrix takes longer", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "than estimating it, and is more accurate.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 790, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Jacobian matrix", 10, 58, 230, 50},
    {ControlKind::radiobutton, 791, "Quasi-Newton estimate for all iterations", 18, 70, 218, 10, kFirst},
    {ControlKind::radiobutton, 792, "Recalculate at each iteration", 18, 82, 210, 10},
    {ControlKind::radiobutton, 793, "Recalculate for the first iterations", 18, 94, 210, 10},
    {ControlKind::statictext, 794, "", 10, 114, 230, 10},
    {ControlKind::statictext, -1, "&First iterations recalculated :", 10, 128, 168, 10},
    ok(146), cancel(146),
};

// The ids of the two methods are 1921 and 1923, with 1922 left out, so the choice cannot be read
// as a difference of 0 or 1. The range in the label is plain text: the template sets no limit on
// the edit, and enforcing 0.005 to 0.05 falls to the code that reads it. A change of the range has
// to be made in both places.
const ControlTemplate kCG[] = {
    {ControlKind::edit, 1927, "", 180, 76, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The incomplete Gauss-Newton method solves large", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "problems faster with conjugate gradients.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Optimisation method", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1921, "Standard Gauss-Newton", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1923, "Incomplete Gauss-Newton", 18, 56, 210, 10},
    {ControlKind::statictext, -1, "&Convergence limit (0.005 to 0.05) :", 10, 78, 168, 10},
    ok(96), cancel(96),
};

// Same geometry as kSMR, with 1321 for No and 1322 for Yes.
const ControlTemplate kEXTM[] = {
    {ControlKind::statictext, -1, "In the extended model every layer of blocks", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "reaches from one end of the line to the other.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Use the extended model?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1321, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1322, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The edit is a ratio and not a number of blocks: with 300 datum points, a value of 2 stands for
// up to 600 blocks. It has a meaning with Yes, 1081, since No keeps the blocks from outnumbering
// the data. The edit comes first in the array for the focus and is drawn 6 units below the box, at
// 76.
const ControlTemplate kMUN[] = {
    {ControlKind::edit, 1082, "", 180, 76, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The model can have more blocks than there are", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "datum points, up to a ratio of the two.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Allow more blocks than datum points?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1080, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1081, "Yes", 18, 56, 210, 10},
    {ControlKind::statictext, -1, "&Blocks per datum point (1 to 100) :", 10, 78, 168, 10},
    ok(96), cancel(96),
};

// kReduceSide puts the same question with the ids 1795 and 1796. The two pairs are distinct, so
// code written for one dialog does not recognise the buttons of the other, and a new wording
// belongs in both.
const ControlTemplate kSameWidth[] = {
    {ControlKind::statictext, -1, "The blocks usually widen towards the ends of", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "the line; they can all have the same width.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Blocks of the same width?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1793, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1794, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// Two separate questions, each with its own kFirst, so an answer to one leaves the other alone. No
// and Yes stand side by side, which makes a box 28 units high instead of 38. The second box
// repeats the first 34 units lower: 32 becomes 66, and 44 becomes 78.
const ControlTemplate kReduceSide[] = {
    {ControlKind::statictext, -1, "The blocks at the ends of the line can weigh", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "less, and all blocks can have the same width.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Reduce the effect of the side blocks?", 10, 32, 230, 28},
    {ControlKind::radiobutton, 1350, "No", 18, 44, 60, 10, kFirst},
    {ControlKind::radiobutton, 1351, "Yes", 130, 44, 60, 10},
    {ControlKind::groupbox, -1, "Blocks of the same width?", 10, 66, 230, 28},
    {ControlKind::radiobutton, 1795, "No", 18, 78, 60, 10, kFirst},
    {ControlKind::radiobutton, 1796, "Yes", 130, 78, 60, 10},
    ok(102), cancel(102),
};

// The id is 1550 plus the width, so 1555 stands for blocks five electrode spacings wide. The
// buttons are 31 units apart: width n starts at 18 + 31 * (n - 1), which gives 204 for 7. That one
// ends at 232, inside the box that ends at 240; an eighth in the same row would start at 235 and
// stick out.
const ControlTemplate kWidth[] = {
    {ControlKind::statictext, -1, "The width of the model blocks, in unit", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "electrode spacings.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Block width", 10, 32, 230, 28},
    {ControlKind::radiobutton, 1551, "1", 18, 44, 28, 10, kFirst},
    {ControlKind::radiobutton, 1552, "2", 49, 44, 28, 10},
    {ControlKind::radiobutton, 1553, "3", 80, 44, 28, 10},
    {ControlKind::radiobutton, 1554, "4", 111, 44, 28, 10},
    {ControlKind::radiobutton, 1555, "5", 142, 44, 28, 10},
    {ControlKind::radiobutton, 1556, "6", 173, 44, 28, 10},
    {ControlKind::radiobutton, 1557, "7", 204, 44, 28, 10},
    ok(68), cancel(68),
};

// Not a yes or no question, but the ids work the same way: 1070 keeps the standard model and 1071
// takes the finer one.
const ControlTemplate kXBoreModel[] = {
    {ControlKind::statictext, -1, "Smaller blocks show more detail between the", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "boreholes and take longer to invert.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Cross-borehole model", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1070, "Standard model", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1071, "Model with smaller blocks", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The two answers, 1671 and 1672, exclude each other because one kFirst opens a single group.
const ControlTemplate kNormSens[] = {
    {ControlKind::statictext, -1, "Normalised sensitivities compare more easily", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "between models and data sets.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Normalise the sensitivity values?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1671, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1672, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The second question is a group of its own, and its ids do not continue the first: 1331 and 1332
// choose the method, 1337 and 1338 whether the IP inversion follows by itself. The second box
// starts 6 units below the end of the first, at 76, and the buttons 8 units below its own end: 76
// + 28 + 8 = 112.
const ControlTemplate kIPInv[] = {
    {ControlKind::statictext, -1, "The IP values can be inverted together with", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "the resistivities or after them.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "IP inversion", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1331, "Concurrent with the resistivity", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1332, "Sequential, after the resistivity", 18, 56, 210, 10},
    {ControlKind::groupbox, -1, "Go on to the IP inversion by itself?", 10, 76, 230, 28},
    {ControlKind::radiobutton, 1337, "No", 18, 88, 60, 10, kFirst},
    {ControlKind::radiobutton, 1338, "Yes", 130, 88, 60, 10},
    ok(112), cancel(112),
};

// The edit and the check box are independent controls, so a typed factor and a tick can be present
// together; the template does not say which one counts, and the code that reads the dialog has to
// decide. The check box needs its own kCtlTabStop to be reached with Tab, as it is not part of a
// radio group. The range 0.01 to 1 appears in the label text alone.
const ControlTemplate kIPDamp[] = {
    {ControlKind::edit, 1471, "", 180, 32, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The damping factor of the IP inversion, or let", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "the program choose it at each iteration.", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "&IP damping factor (0.01 to 1) :", 10, 34, 168, 10},
    {ControlKind::checkbox, 1472, "Choose the damping factor &automatically", 10, 52, 230, 10, kCtlTabStop},
    ok(70), cancel(70),
};

// The buttons spell out the action instead of No and Yes, but the order is the same: 1301
// declines, 1302 accepts.
const ControlTemplate kUseAsm[] = {
    {ControlKind::statictext, -1, "The hand-written numeric kernels are faster", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "on large models.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Hand-written numeric kernels", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1301, "Do not use.", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1302, "Use.", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The name of the log file is written into the text, so it has to follow if the log is ever given
// another name.
const ControlTemplate kTrace[] = {
    {ControlKind::statictext, -1, "The trace log kaltrace.txt records the steps", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "of an inversion, to help find a fault.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Trace the inversion?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1241, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1242, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// Three groups whose ids run on without a gap: 1442 to 1445 for the constraint, 1446 and 1447 for
// the order of inversion, 1448 and 1449 for the reference. The ids do not show where one group
// ends; the kFirst flags on 1442, 1446 and 1448 do. Without the one on 1446, the order of
// inversion would join the constraint as a single choice of six. The boxes are 6 units apart, as
// 32 + 62 + 6 = 100 shows, so a further constraint row moves everything below it by 12.
const ControlTemplate kTimeConstrain[] = {
    {ControlKind::edit, 1450, "", 180, 168, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "How the models of the time series are tied", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "to their reference model.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Constraint between the models", 10, 32, 230, 62},
    {ControlKind::radiobutton, 1442, "No constrains", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1443, "Minimise changes", 18, 56, 210, 10},
    {ControlKind::radiobutton, 1444, "Least-squares smoothness constrain", 18, 68, 210, 10},
    {ControlKind::radiobutton, 1445, "Robust smoothness constrain", 18, 80, 210, 10},
    {ControlKind::groupbox, -1, "Inversion of the time series", 10, 100, 230, 28},
    {ControlKind::radiobutton, 1446, "Simultaneous", 18, 112, 100, 10, kFirst},
    {ControlKind::radiobutton, 1447, "Sequential", 130, 112, 100, 10},
    {ControlKind::groupbox, -1, "Reference model", 10, 134, 230, 28},
    {ControlKind::radiobutton, 1448, "First data set", 18, 146, 100, 10, kFirst},
    {ControlKind::radiobutton, 1449, "Preceding data set", 130, 146, 100, 10},
    {ControlKind::statictext, -1, "&Weight of the constraint (0.5 to 10) :", 10, 170, 168, 10},
    ok(188), cancel(188),
};

// Here 1341 stands for No and 1342 for Yes. The dialog offers the method as a whole and has no
// field for a damping value.
const ControlTemplate kRRG[] = {
    {ControlKind::statictext, -1, "The Marquardt-Levenberg method damps the model", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "changes without smoothing them.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Use the Marquardt-Levenberg method?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1341, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1342, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The same pair of answers with 1054 and 1055; the size of the extra damping is not asked for
// here.
const ControlTemplate kDampBore[] = {
    {ControlKind::statictext, -1, "The blocks next to the boreholes can be given", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "a larger damping factor.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Extra damping beside the boreholes?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1054, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1055, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The factor edit is first in the array but drawn between the two questions, at 66, next to the
// reference model it belongs to. The ids pair up as 1901 and 1902 for the reference model, 1903
// and 1904 for the DOI parameters, with 1905 for the edit. The two pairs are separate groups, so
// Yes to the second can be selected together with No to the first; the template does not link
// them.
const ControlTemplate kInvRefMod[] = {
    {ControlKind::edit, 1905, "", 180, 66, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "A constant reference model steadies the parts", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "of the model that the data hardly resolve.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Use a reference model?", 10, 32, 230, 28},
    {ControlKind::radiobutton, 1901, "No", 18, 44, 60, 10, kFirst},
    {ControlKind::radiobutton, 1902, "Yes", 130, 44, 60, 10},
    {ControlKind::statictext, -1, "&Reference model factor (0.1 to 100) :", 10, 68, 168, 10},
    {ControlKind::groupbox, -1, "Set parameters for DOI calculation", 10, 84, 230, 28},
    {ControlKind::radiobutton, 1903, "No", 18, 96, 60, 10, kFirst},
    {ControlKind::radiobutton, 1904, "Yes", 130, 96, 60, 10},
    ok(120), cancel(120),
};

// Each row joins a name, a title and a control array. The compiler does not compare the three, so
// a row that names the wrong array would still build and would open the wrong controls under a
// proper title. The order of the rows has no effect on the dialogs, because each row carries its
// own name.
const DialogTemplate kTemplates[] = {
    make("SMRDiaBox", "Smoothness Constrain", kSMR),
    make("SensConvDiaBox", "Use combined Marquardt and Occam inversion", kSensConv),
    make("DataConstrainDiaBox", "Select robust inversion", kDataConstrain),
    make("OhminvADiaBox", "Use logarithm of apparent resistivity", kOhminvA),
    make("JacDiaBox", "Jacobian matrix calculation", kJac),
    make("CGDiaBox", "Type of optimisation method", kCG),
    make("EXTMDiaBox", "Use extended model", kEXTM),
    make("MUNDiaBox", "Number of model blocks limitation", kMUN),
    make("SameWidthDiaBox", "Use model with blocks of same widths", kSameWidth),
    make("ReduceSideDiaBox", "Reduce effect of side blocks", kReduceSide),
    make("WidthDiaBox", "Set width of model blocks", kWidth),
    make("XBoreModelBox", "Type of Cross-borehole model", kXBoreModel),
    make("NormSensDiaBox", "Normalise sensitivity values", kNormSens),
    make("IPInvDiaBox", "Type of IP inversion method", kIPInv),
    make("IPDampDiaBox", "Damping factor for I.P. inversion", kIPDamp),
    make("UseAsmDiaBox", "Use Assembly Language Subroutines", kUseAsm),
    make("TraceDiaBox", "Trace inversion progress", kTrace),
    make("TimeConstrainDiaBox", "Select time-lapse inversion constrain", kTimeConstrain),
    make("RRGDiaBox", "Use Marquardt-Levenburg inversion method", kRRG),
    make("DampBoreDiaBox", "Extra damping for borehole blocks", kDampBore),
    make("InvRefModDiaBox", "Use reference model in inversion", kInvRefMod),
};

}  // namespace

// One pass registers the 21 dialogs of the table. The loop variable is a reference, so &t points
// into kTemplates and stays valid once the loop has ended; the control arrays the rows were made
// from are static too. The dialogs have to be registered before the first of them is opened by
// name.
void registerinversionmenutemplates() {
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
