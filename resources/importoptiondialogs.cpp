// Dialog templates of the import options: the Imager model, relays and array, the RESISTAR array and spacing, the BGS array, the McOhm array, form and spacing.
#include "resources/settingstemplates.h"

namespace {

using namespace settingstemplates;

// The two relay edits lead the array, which gives the first of them the focus, although they are
// drawn under the model box. Two radio groups share the dialog, 1380 to 1383 and 1390 to 1396;
// kFirst on the first button of each keeps the model and the array as separate choices. The ids
// between them alternate label and edit: 1384 labels 1385, 1386 labels 1387. The models fill two
// columns row by row, so 1381 is to the right of 1380 and not below it.
const ControlTemplate kImager[] = {
    {ControlKind::edit, 1385, "", 170, 82, 60, 12, kCtlTabStop},
    {ControlKind::edit, 1387, "", 170, 98, 60, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The data file does not say which Imager recorded", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "it, nor where its relays stood.", 10, 18, 230, 10},
    {ControlKind::groupbox, -1, "Imager model", 10, 30, 230, 40},
    {ControlKind::radiobutton, 1380, "Imager 25", 18, 42, 100, 10, kFirst},
    {ControlKind::radiobutton, 1381, "Imager 32", 130, 42, 100, 10},
    {ControlKind::radiobutton, 1382, "Imager 50", 18, 54, 100, 10},
    {ControlKind::radiobutton, 1383, "Imager 64", 130, 54, 100, 10},
    {ControlKind::statictext, -1, "Position of the relays :-", 10, 72, 158, 10},
    {ControlKind::statictext, 1384, "First relay", 20, 84, 148, 10},
    {ControlKind::statictext, 1386, "Last relay", 20, 100, 148, 10},
    {ControlKind::groupbox, -1, "Array", 10, 116, 230, 98},
    {ControlKind::radiobutton, 1390, "Wenner", 18, 128, 218, 10, kFirst},
    {ControlKind::radiobutton, 1391, "Pole-pole", 18, 140, 218, 10},
    {ControlKind::radiobutton, 1392, "Dipole-dipole", 18, 152, 218, 10},
    {ControlKind::radiobutton, 1393, "Pole-dipole", 18, 164, 218, 10},
    {ControlKind::radiobutton, 1394, "Wenner-Schlumberger", 18, 176, 218, 10},
    {ControlKind::radiobutton, 1395, "General array, resistivity values", 18, 188, 218, 10},
    {ControlKind::radiobutton, 1396, "General array, resistance values", 18, 200, 218, 10},
    ok(222), cancel(222),
};

// The arrays come in another order than in kImager. The first button, 1401, is Wenner-Schlumberger
// here, while the first one there, 1390, is Wenner, so an offset from the first id cannot be
// shared between the dialogs. Id 1400 is the line beside "File :", starting at x = 42, just past
// the label that ends at 10 + 30 = 40.
const ControlTemplate kRstar[] = {
    {ControlKind::edit, 1406, "", 170, 122, 60, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The data file does not say which array was used.", 10, 8, 230, 10},
    {ControlKind::statictext, -1, "File :", 10, 22, 30, 10},
    {ControlKind::statictext, 1400, "", 42, 22, 198, 10},
    {ControlKind::groupbox, -1, "Array", 10, 36, 230, 74},
    {ControlKind::radiobutton, 1401, "Wenner-Schlumberger", 18, 48, 210, 10, kFirst},
    {ControlKind::radiobutton, 1402, "Wenner", 18, 60, 210, 10},
    {ControlKind::radiobutton, 1403, "Pole-pole", 18, 72, 210, 10},
    {ControlKind::radiobutton, 1404, "Dipole-dipole", 18, 84, 210, 10},
    {ControlKind::radiobutton, 1405, "Pole-dipole", 18, 96, 210, 10},
    {ControlKind::statictext, -1, "Enter unit electrode spacing.", 10, 124, 158, 10},
    ok(144), cancel(144),
};

// Six arrays and no edit. The first five follow the order of kImager, with the equatorial array
// added at the end as 1065. The box ends at 22 + 86 = 108, and the buttons keep the usual 8 units
// below it, at 116.
const ControlTemplate kBGSArray[] = {
    {ControlKind::statictext, -1, "The data file does not say which array was used.", 10, 8, 230, 10},
    {ControlKind::groupbox, -1, "Array", 10, 22, 230, 86},
    {ControlKind::radiobutton, 1060, "Wenner", 18, 34, 210, 10, kFirst},
    {ControlKind::radiobutton, 1061, "Pole-pole", 18, 46, 210, 10},
    {ControlKind::radiobutton, 1062, "Dipole-dipole", 18, 58, 210, 10},
    {ControlKind::radiobutton, 1063, "Pole-dipole", 18, 70, 210, 10},
    {ControlKind::radiobutton, 1064, "Wenner-Schlumberger", 18, 82, 210, 10},
    {ControlKind::radiobutton, 1065, "Equatorial dipole-dipole", 18, 94, 210, 10},
    ok(116), cancel(116),
};

// The ids of the two groups run on without a gap: 1410 to 1417 are arrays, 1418 and 1419 output
// formats. A range test for the array must stop at 1417. The Beta and Gamma entries push the rest
// down, so Pole-pole is 1413, offset 3, where kBGSArray has it at offset 1. Control ids need to be
// distinct within one dialog only; the display menu also uses 1410, as a menu command.
const ControlTemplate kOYOArray[] = {
    {ControlKind::edit, 1420, "", 170, 156, 60, 12, kCtlTabStop},
    {ControlKind::groupbox, -1, "Array", 10, 8, 230, 110},
    {ControlKind::radiobutton, 1410, "Wenner (Alpha)", 18, 20, 210, 10, kFirst},
    {ControlKind::radiobutton, 1411, "Wenner Beta", 18, 32, 210, 10},
    {ControlKind::radiobutton, 1412, "Wenner Gamma", 18, 44, 210, 10},
    {ControlKind::radiobutton, 1413, "Pole-pole", 18, 56, 210, 10},
    {ControlKind::radiobutton, 1414, "Dipole-dipole", 18, 68, 210, 10},
    {ControlKind::radiobutton, 1415, "Pole-dipole", 18, 80, 210, 10},
    {ControlKind::radiobutton, 1416, "Wenner-Schlumberger", 18, 92, 210, 10},
    {ControlKind::radiobutton, 1417, "Non-specific type", 18, 104, 210, 10},
    {ControlKind::groupbox, -1, "Output", 10, 122, 230, 30},
    {ControlKind::radiobutton, 1418, "Normal array data format", 18, 134, 210, 10, kFirst},
    {ControlKind::radiobutton, 1419, "General array data format", 18, 144, 210, 10},
    {ControlKind::statictext, -1, "Unit electrode spacing : ", 10, 158, 158, 10},
    ok(176), cancel(176),
};

// Ties each control array to its name and title. An array without a row here would still compile
// but could not be opened as a dialog.
const DialogTemplate kTemplates[] = {
    make("ImagerDiaBox", "Geopulse Imager Parameters", kImager),
    make("RstarDiaBox", "RESISTAR 100M Array", kRstar),
    make("BGSArrayBox", "Select Type of Array", kBGSArray),
    make("OYOArrayBox", "McOhm Data Array", kOYOArray),
};

}  // namespace

// Registers the four dialogs by address; the table is static, so the addresses remain good after
// the function returns.
void registerimportoptiontemplates() {
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
