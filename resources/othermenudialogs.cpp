// Dialog templates of the settings of the File, Edit and Topography Options menus: buffer folder, priority, electrode positions, first electrode, font, trend removal and topographic modelling.
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;

// Tab reaches the letter box 1042 first, though it is drawn below the texts. The empty lines have
// ids so that they can be filled in: 1041 under the heading from present(), with a height of 20
// for a folder name that needs two rows, and 1043 to 1045 for the folders to choose from.
const ControlTemplate kBuffer[] = {
    {ControlKind::edit, 1042, "", 200, 110, 30, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The work files of an inversion are kept in the", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "buffer folder, which needs plenty of free space.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 1041, "", 20, 42, 220, 20},
    {ControlKind::statictext, -1, "Folders to choose from :-", 10, 66, 230, 10},
    {ControlKind::statictext, 1043, "", 20, 76, 220, 10},
    {ControlKind::statictext, 1044, "", 20, 86, 220, 10},
    {ControlKind::statictext, 1045, "", 20, 96, 220, 10},
    {ControlKind::statictext, -1, "&Letter of the folder to use (C, D or E) :", 10, 112, 188, 10},
    ok(132), cancel(132),
};

// The group box is sized by its choices, 14 + 12 for each: two give 14 + 24 = 38. The group boxes
// of the other dialogs here follow the same sum, with 50 for three choices and 62 for four. The
// frame is only drawn; kFirst is what starts the group of radio buttons.
const ControlTemplate kProgPri[] = {
    {ControlKind::statictext, -1, "At high priority long computations finish", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "sooner, and other programs respond slower.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Program priority", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1381, "Normal", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1382, "High", 18, 56, 210, 10},
    ok(78), cancel(78),
};

const ControlTemplate kRoundPos[] = {
    {ControlKind::statictext, -1, "Electrodes close to a regular position can be", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "moved onto it when a data file is read.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Electrode positions", 10, 32, 230, 38},
    {ControlKind::radiobutton, 1561, "Do not shift electrodes", 18, 44, 210, 10, kFirst},
    {ControlKind::radiobutton, 1562, "Shift the electrodes", 18, 56, 210, 10},
    ok(78), cancel(78),
};

// The same layout as kRoundPos with a third line of text, so everything from the group box down
// sits 10 units lower: 42 for 32, 54 for 44, and the buttons at 88 for 78.
const ControlTemplate kAutoSwitch[] = {
    {ControlKind::statictext, -1, "A datum with a negative geometric factor and a", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "positive value can have its current electrodes", 10, 18, 230, 10},
    {ControlKind::statictext, -1, "switched when a data file is read.", 10, 28, 230, 10},
    {ControlKind::groupbox, -1, "Current electrodes", 10, 42, 230, 38},
    {ControlKind::radiobutton, 11565, "Do not switch electrodes", 18, 54, 210, 10, kFirst},
    {ControlKind::radiobutton, 11566, "Automatically switch electrodes", 18, 66, 210, 10},
    ok(88), cancel(88),
};

const ControlTemplate kNewe[] = {
    {ControlKind::edit, 2835, "", 170, 56, 60, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "Every electrode moves with the first one; the data", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "set is then saved as a new data file.", 10, 18, 230, 10},
    present(30),
    {ControlKind::statictext, 2834, "", 20, 40, 220, 10},
    {ControlKind::statictext, -1, "&New location :", 10, 58, 158, 10},
    ok(78), cancel(78),
};

// Two independent choices, a font and a weight. The ids run from 1422 to 1427 without a gap, so
// only the kFirst on 1426 separates them; without it, choosing Bold would clear the chosen font.
const ControlTemplate kFontChoice[] = {
    {ControlKind::statictext, -1, "The font of the texts in the sections.", 10, 8, 230, 10},
    {ControlKind::groupbox, -1, "Font", 10, 22, 230, 62},
    {ControlKind::radiobutton, 1422, "Default Arial font", 18, 34, 210, 10, kFirst},
    {ControlKind::radiobutton, 1423, "System font", 18, 46, 210, 10},
    {ControlKind::radiobutton, 1424, "Courier New", 18, 58, 210, 10},
    {ControlKind::radiobutton, 1425, "Times New Roman", 18, 70, 210, 10},
    {ControlKind::groupbox, -1, "Weight", 10, 88, 230, 38},
    {ControlKind::radiobutton, 1426, "Normal font", 18, 100, 210, 10, kFirst},
    {ControlKind::radiobutton, 1427, "Bold font", 18, 112, 210, 10},
    ok(134), cancel(134),
};

const ControlTemplate kStopo[] = {
    {ControlKind::statictext, -1, "The trend removed from the topography before", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "the topographic factors are calculated.", 10, 18, 230, 10},
    present(32),
    {ControlKind::statictext, 2829, "", 20, 42, 220, 10},
    {ControlKind::groupbox, -1, "Trend removed", 10, 58, 230, 50},
    {ControlKind::radiobutton, 2830, "Average elevation", 18, 70, 210, 10, kFirst},
    {ControlKind::radiobutton, 2831, "Least-squares straight line", 18, 82, 210, 10},
    {ControlKind::radiobutton, 2832, "End-to-end straight line", 18, 94, 210, 10},
    ok(116), cancel(116),
};

// The ids skip 1501 and 1503, so the position of a choice cannot be worked out by subtracting
// 1500; code that reads the dialog has to go by the ids themselves. The damping range in the label
// is text and is not enforced by the template.
const ControlTemplate kTopo[] = {
    {ControlKind::edit, 1506, "", 190, 96, 40, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "How the forward model follows the topography.", 10, 8, 230, 10},
    {ControlKind::groupbox, -1, "Topographic modelling", 10, 22, 230, 62},
    {ControlKind::radiobutton, 1500, "No topographic modelling", 18, 34, 218, 10, kFirst},
    {ControlKind::radiobutton, 1502, "Distorted grid, uniform distortion", 18, 46, 218, 10},
    {ControlKind::radiobutton, 1504, "Distorted grid, damped distortion", 18, 58, 218, 10},
    {ControlKind::radiobutton, 1505, "Schwarz-Christoffel and distorted grid", 18, 70, 218, 10},
    {ControlKind::statictext, -1, "&Damping of the distortion (0.5 to 10) :", 10, 98, 178, 10},
    ok(118), cancel(118),
};

// A dialog is known by the name in the first column, so a name changed here must change in the
// code that opens the dialog. The titles are only shown. A control list without a line in this
// table is never registered.
const DialogTemplate kTemplates[] = {
    make("BufferDiaBox", "Buffer Drive", kBuffer),
    make("ProgPriDiaBox", "Program Priority", kProgPri),
    make("RoundPosDiaBox", "Shift electrodes", kRoundPos),
    make("AutoSwitchDiaBox", "Switch electrodes", kAutoSwitch),
    make("NeweDiaBox", "New location for first electrode", kNewe),
    make("FontChoiceBox", "Type of font", kFontChoice),
    make("StopoDiaBox", "Type of topography trend removal", kStopo),
    make("TopoDiaBox", "Type of topographic modelling", kTopo),
};

}  // namespace

// Passes the address of each table entry, which is why the loop variable is a reference.
void registerothermenutemplates() {
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
