// Dialog template of SurferDiaBox: the iteration, the sections to save with their availability marks, logarithms and the outline method.
#include "display/surferexport.h"
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;

// Section i (0-based): its check box and, beside it, the availability mark.
#define SECTION(i, label)                                                                        \
  {ControlKind::checkbox, kSurferFirstSection + (i), label, 10, 44 + 12 * (i), 190, 10, kCtlTabStop}, \
  {ControlKind::radiobutton, kSurferFirstMark + (i), "", 214, 44 + 12 * (i), 14, 10, kCtlGroup}

// The edit field comes first in creation order and so takes the focus. Section rows are 12 units
// apart: row 9 starts at 44 + 12 * 9 = 152 and ends at 162, just above the group box at 168. An
// eleventh row would run into that box, so everything below would have to move down too. Each mark
// carries kCtlGroup, so no two marks share a radio group and several can be on at once.
const ControlTemplate kSurfer[] = {
    {ControlKind::edit, kSurferIteration, "", 180, 8, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "Iteration number to save", 10, 10, 160, 10},
    {ControlKind::statictext, -1, "Sections to save", 10, 30, 160, 10},
    {ControlKind::statictext, -1, "Available (?)", 196, 30, 50, 10},
    SECTION(0, "Measured apparent resistivity"),
    SECTION(1, "Calculated apparent resistivity"),
    SECTION(2, "Model resistivity"),
    SECTION(3, "Model conductivity"),
    SECTION(4, "Model resistivity with topography"),
    SECTION(5, "Model conductivity with topography"),
    SECTION(6, "Measured apparent I.P."),
    SECTION(7, "Calculated apparent I.P."),
    SECTION(8, "Model I.P."),
    SECTION(9, "Model I.P. with topography"),
    {ControlKind::groupbox, -1, "Resistivity values", 10, 168, 230, 38},
    {ControlKind::radiobutton, kSurferValues, "Save resistivity values directly", 18, 180, 210, 10, kFirst},
    {ControlKind::radiobutton, kSurferLogs, "Save logarithm of resistivity values", 18, 192, 210, 10},
    {ControlKind::groupbox, -1, "Outline of the sections", 10, 210, 230, 38},
    {ControlKind::radiobutton, kSurferBlankMethod, "Use BLANK function", 18, 222, 210, 10, kFirst},
    {ControlKind::radiobutton, kSurferBaseMapMethod, "Use base map overlay method", 18, 234, 210, 10},
    ok(256), cancel(256),
};

#undef SECTION

// Size and control count are taken from the array. Cancel must stay last, as the height is 256 +
// 14 + 8 = 278.
const DialogTemplate kTemplate = make(kSurferDiaBox, "Saving inversion results in SURFER format", kSurfer);

}  // namespace

// The template is private to these lines, so this call is its only way out. It has static storage,
// so the address stays valid until the program ends.
void registersurfertemplate() { plat::registerdialogtemplate(&kTemplate); }
