// Dialog templates of the display windows and the edit window: sections shown, scales, drawing options, the iteration to show, and the edit window's display.
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;

// ---- display windows

const ControlTemplate kNsdl[] = {
    {ControlKind::statictext, -1, "The window shows up to three sections, one", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "above the other.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 2836, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Sections shown", 10, 58, 230, 50},
    {ControlKind::radiobutton, 2837, "1 section", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 2838, "2 sections", 18, 82, 210, 10},
    {ControlKind::radiobutton, 2839, "3 sections", 18, 94, 210, 10},
    ok(116), cancel(116),
};

// Text 2841 has an id but no words, so whoever opens the dialog must fill it in. Button 2842
// starts the radio group and 2843 belongs to it because it has no group flag; OK, which has one,
// ends the group. The height comes out as 104 + 14 + 8 = 126.
const ControlTemplate kApdf[] = {
    {ControlKind::statictext, -1, "A pseudosection can show the apparent", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "resistivities or their misfit.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 2841, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Section", 10, 58, 230, 38},
    {ControlKind::radiobutton, 2842, "Apparent resistivity pseudosection", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 2843, "Difference pseudosection", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// The geometry is that of kApdf, so the dialogs have the same size. A third choice would need a
// group box 12 units taller, with OK and Cancel moved down by as much, as in kNsdl.
const ControlTemplate kRscd[] = {
    {ControlKind::statictext, -1, "The sections can show the resistivity or its", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "inverse, the conductivity.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 2848, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Quantity shown", 10, 58, 230, 38},
    {ControlKind::radiobutton, 2849, "Resistivity", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 2850, "Conductivity", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// The ids come from another number range than those of the neighbouring dialogs. That does no
// harm, since a control is looked up within its own dialog.
const ControlTemplate kDspd[] = {
    {ControlKind::statictext, -1, "The vertical axis of the pseudosections can", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "show pseudodepths or data levels.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 855, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Vertical axis", 10, 58, 230, 38},
    {ControlKind::radiobutton, 856, "Pseudodepth values", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 857, "Datum level values", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// The edit field stands first in the array but is drawn below the text: array order sets the Tab
// order, the coordinates alone set the place. Its label ends at 10 + 168 = 178, just left of the
// field at 180, and sits 2 units lower to line up with the number typed.
const ControlTemplate kVtsf[] = {
    {ControlKind::edit, 2846, "", 180, 56, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "Above 1 the sections are drawn deeper than", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "they are wide, below 1 flatter.", 10, 18, 230, 10},
    present(30),
    {ControlKind::statictext, 2845, "", 20, 40, 220, 10},
    {ControlKind::statictext, -1, "&New scaling factor :", 10, 58, 168, 10},
    ok(78), cancel(78),
};

// Text 852 is 20 units high, room for two lines, so the field below it starts at 66 and not at 56
// as in kVtsf. The limits in the label are only words; the template does not enforce them. The
// field has no kCtlNumber because a value such as 0.5 needs a decimal point.
const ControlTemplate kHrps[] = {
    {ControlKind::edit, 853, "", 180, 66, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The width in pixels of one unit electrode", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "spacing in the sections.", 10, 18, 230, 10},
    present(30),
    {ControlKind::statictext, 852, "", 20, 40, 220, 20},
    {ControlKind::statictext, -1, "&Pixels per spacing (0.5 to 200) :", 10, 68, 168, 10},
    ok(86), cancel(86),
};

// Without a present-setting line, the checked button alone shows the current choice, so it has to
// be set when the dialog opens.
const ControlTemplate kShowOhm[] = {
    {ControlKind::statictext, -1, "How the unit of resistivity is written in the", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "legends.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Unit of resistivity", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1371, "Written as ohm.m", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1372, "Written with the Omega sign", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// Three choices make the group box 50 units high instead of 38. It ends at 82, and the buttons
// follow at 90.
const ControlTemplate kFillType[] = {
    {ControlKind::statictext, -1, "How the colour bands of the contoured sections", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "are filled.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Colour fill", 10, 32, 230, 50},
    {ControlKind::radiobutton, 1411, "Fill each cell by its surface", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1412, "Fill each cell up to its border", 18, 56, 210, 10},
    {ControlKind::radiobutton, 1413, "Fill the bands as polygons", 18, 68, 210, 10},
    ok(90), cancel(90),
};

// "No" comes first and has the lower id, so code that turns an id into a setting must not take the
// first button for "Yes".
const ControlTemplate kContLine[] = {
    {ControlKind::statictext, -1, "The contour lines between the colour bands can", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "stay in the sections.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Leave the contour lines?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1591, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1592, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// By Archie's law with an exponent of 2, a resistivity four times as high means half the
// saturation. The field must accept a decimal point, hence no kCtlNumber, and the limits in the
// label are not checked here.
const ControlTemplate kArchie[] = {
    {ControlKind::edit, 1452, "", 180, 32, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The exponent of Archie's law turns a change of", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "resistivity into a change of saturation.", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "&Exponent (1.6 to 2.4) :", 10, 34, 168, 10},
    ok(52), cancel(52),
};

// The two ids are consecutive, as a call that checks one button out of a range of ids needs. Keep
// them so when adding a choice.
const ControlTemplate kTypeDispDti[] = {
    {ControlKind::statictext, -1, "The depth of investigation index can be shown", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "as computed or smoothed.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Depth of investigation index", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1457, "Standard DTI", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1458, "Smoothed DTI", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// kCtlNumber keeps signs and decimal points out, but the field can still be empty, 0 or beyond the
// last iteration, so the reader of the number must check it. Text 859 starts empty and is filled
// at run time.
const ControlTemplate kChooseIter[] = {
    {ControlKind::edit, 860, "", 180, 24, 50, 12, kCtlTabStop | plat::kCtlNumber},
    {ControlKind::statictext, 859, "", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "&Iteration to display :", 10, 26, 168, 10},
    ok(44), cancel(44),
};

// Ids 859 and 860 have the same roles as in kChooseIter, so the same code can serve both dialogs;
// 861 and 862 add the time series. Both edit fields precede the rest, so Tab goes from iteration
// to time series and then to OK.
const ControlTemplate kChooseIterTime[] = {
    {ControlKind::edit, 860, "", 180, 20, 50, 12, kCtlTabStop | plat::kCtlNumber},
    {ControlKind::edit, 862, "", 180, 52, 50, 12, kCtlTabStop | plat::kCtlNumber},
    {ControlKind::statictext, 859, "", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "&Iteration to display :", 10, 22, 168, 10},
    {ControlKind::statictext, 861, "", 10, 40, 230, 10},
    {ControlKind::statictext, -1, "&Time series to display :", 10, 54, 168, 10},
    ok(72), cancel(72),
};

// There is no group box here, and none is needed for the buttons to exclude each other: the flags
// make the group, from kFirst on 1601 up to OK, and a group box is only a frame.
const ControlTemplate kCylDisp[] = {
    {ControlKind::statictext, -1, "You can select to plot the resistivity and IP", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "model sections, or the time constant (tau) and", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "exponent (c) sections.", 10, 28, 230, 10},
    {ControlKind::radiobutton, 1601, "Display resistivity and IP", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1602, "Display time constant and exponent", 18, 56, 210, 10},
    ok(76), cancel(76),
};

// ---- the edit window

const ControlTemplate kEIPChoice[] = {
    {ControlKind::statictext, -1, "The profiles can show the apparent resistivity", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "or the IP value of each datum point.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 988, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Data shown", 10, 58, 230, 38},
    {ControlKind::radiobutton, 989, "Resistivity", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 990, "IP", 18, 82, 210, 10},
    ok(104), cancel(104),
};

// Same geometry as kContLine and kDispElec. Each has its own copy of the coordinates, so a change
// of layout must be made in all three.
const ControlTemplate kRescale[] = {
    {ControlKind::statictext, -1, "Each profile can be scaled to the range of its", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "own values.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Rescale the profiles?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1510, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1511, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// Only the words and the ids differ from kRescale. The ids must match those used by the code that
// handles this dialog, as nothing checks them at compile time.
const ControlTemplate kDispElec[] = {
    {ControlKind::statictext, -1, "The electrode positions can be marked along", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "the profiles.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Show the electrodes?", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1701, "No", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1702, "Yes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// Each row ties a dialog name to its controls. A row with the wrong array would still compile,
// because make accepts an array of whatever length and works out height and count from it. The
// name is what tells dialogs apart: two of them share the caption "Choose iteration number".
const DialogTemplate kTemplates[] = {
    make("NsdlDiaBox", "Number of sections to display", kNsdl),
    make("ApdfDiaBox", "Type of section to display", kApdf),
    make("RscdDiaBox", "Display Resistivity or Conductivity Sections", kRscd),
    make("DspdDiaBox", "Display Pseudodepth Values", kDspd),
    make("VtsfDiaBox", "Vertical/horizontal display scaling factor", kVtsf),
    make("HrpsDiaBox", "Horizontal Display Scale", kHrps),
    make("ShowOhmDiaBox", "Type of ohm display", kShowOhm),
    make("FillTypeDiaBox", "Type of colour fill", kFillType),
    make("ContLineDiaBox", "Leave contour lines in display", kContLine),
    make("ArchieDiaBox", "Exponent factor value in Archie's law", kArchie),
    make("TypeDispDtiDiaBox", "Type of DTI to display", kTypeDispDti),
    make("ChooseIterBox", "Choose iteration number", kChooseIter),
    make("ChooseIterTimeBox", "Choose iteration number", kChooseIterTime),
    make("CylDispDiaBox", "Type of cylinder model display", kCylDisp),
    make("EIPChoiceBox", "Type of data to display", kEIPChoice),
    make("RescaleDiaBox", "Rescale profiles display", kRescale),
    make("DispElecDiaBox", "Show location of electrodes", kDispElec),
};

}  // namespace

// Nothing registers itself at start-up, so this has to be called before the dialogs are looked up
// by name. A template added to kTemplates is picked up without a change here.
void registerwindowtemplates() {
  // The loop variable must be a reference. With a copy, the address passed on would be that of a
  // local object that is gone after each pass, not that of the static array element.
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
