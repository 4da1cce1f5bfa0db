// Dialog templates of the layer-depth dialogs: LthDiaBox (growth of the layer thickness) and DlyDiaBox (depth of each layer).
#include <array>

#include "resources/settingstemplates.h"
#include "settings/layerdialogs.h"

namespace {

using namespace settingstemplates;
using plat::kCtlRight;

// Array order is Tab order, so the three edits are reached before the radio buttons wherever they
// are drawn. kFirst opens a radio group: three thickness choices, then Yes and No. Without the
// second kFirst the five buttons would share one choice. The ranges in the labels are only text;
// the template does not enforce them.
const ControlTemplate kLth[] = {
    {ControlKind::edit, kLthFirstLayer, "", 180, 80, 50, 12, kCtlTabStop},
    {ControlKind::edit, kLthFactor, "", 180, 96, 50, 12, kCtlTabStop},
    {ControlKind::edit, kLthDepthRange, "", 180, 164, 50, 12, kCtlTabStop},
    {ControlKind::statictext, -1, "The layers of the model grow thicker with depth.", 10, 8, 230, 10},
    {ControlKind::groupbox, -1, "Layer thickness", 10, 22, 230, 50},
    {ControlKind::radiobutton, kLthTenPercent, "Layer thickness increase by 10%", 18, 34, 210, 10, kFirst},
    {ControlKind::radiobutton, kLthQuarter, "Layer thickness increase by 25%", 18, 46, 210, 10},
    {ControlKind::radiobutton, kLthUserDefined, "User defined model", 18, 58, 210, 10},
    {ControlKind::statictext, -1, "&First layer / unit spacing (0.25 to 1.5) :", 10, 82, 168, 10},
    {ControlKind::statictext, -1, "Thickness &growth factor (1.0 to 1.5) :", 10, 98, 168, 10},
    {ControlKind::groupbox, -1, "Model parameters limit", 10, 114, 230, 42},
    {ControlKind::statictext, -1, "May the model parameters exceed the datum points?", 18, 126, 218, 10},
    {ControlKind::radiobutton, kLthAllowYes, "Yes", 18, 140, 60, 10, kFirst},
    {ControlKind::radiobutton, kLthAllowNo, "No", 100, 140, 60, 10},
    {ControlKind::statictext, -1, "Factor to increase model &depth range (1.0 to 5.0) :", 10, 162, 168, 20},
    ok(190), cancel(190),
};

// DlyDiaBox: four columns of ten layers, each layer a number, its present
// depth and a box for the new one.
constexpr const char* kLayerNames[kDlyLayers] = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28",
    "29", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "40"};
constexpr int kRows = 10;
// 40 / 10 = 4. The division drops a remainder, so kDlyLayers must stay a multiple of kRows;
// otherwise the last layers land in a fifth column without headings that runs past the dialog's
// edge.
constexpr int kColumns = kDlyLayers / kRows;
constexpr int kColumnWidth = 128;
constexpr int kFirstRow = 58;
constexpr int kRowHeight = 14;
// Two margins of 10, less the gap of 8 after the last column: 20 + 4 * 128 - 8 = 524. The last New
// Depth box ends at 394 + 76 + 44 = 514.
constexpr int kDlyWidth = 20 + kColumns * kColumnWidth - 8;
// The rows end at 58 + 10 * 14 = 198; the 36 units below them hold the scaling row, which puts the
// buttons at 234.
constexpr int kButtonsY = kFirstRow + kRows * kRowHeight + 36;
// 2 + 12 + 120 + 4 = 138, the last four being the scaling label, its box, OK and Cancel. It must
// equal the number of entries dlycontrols() writes: too small does not compile, too large leaves
// blank controls at the end.
constexpr int kDlyControls = 2 + 3 * kColumns + 3 * kDlyLayers + 4;

constexpr std::array<ControlTemplate, kDlyControls> dlycontrols() {
  std::array<ControlTemplate, kDlyControls> c{};
  int n = 0;
  c[n++] = {ControlKind::statictext, -1, "Type the new depth of a layer in metres; a layer left empty keeps its depth.",
            10, 8, kDlyWidth - 20, 10};
  c[n++] = {ControlKind::statictext, -1, "Enter moves to the next layer, Esc to the previous one.", 10, 18,
            kDlyWidth - 20, 10};
  for (int col = 0; col < kColumns; ++col) {
    const int x = 10 + col * kColumnWidth;
    c[n++] = {ControlKind::statictext, -1, "Layer", x, 42, 24, 10};
    c[n++] = {ControlKind::statictext, -1, "Present Depth", x + 28, 42, 44, 10, kCtlRight};
    c[n++] = {ControlKind::statictext, -1, "New Depth", x + 76, 42, 44, 10};
  }
  // Layer by layer, so that Tab follows the layers.
  for (int k = 1; k <= kDlyLayers; ++k) {
    // Layer 25, for example: 24 / 10 = 2 gives x = 266, and 24 % 10 = 4 gives y = 114.
    const int x = 10 + ((k - 1) / kRows) * kColumnWidth;
    const int y = kFirstRow + ((k - 1) % kRows) * kRowHeight;
    c[n++] = {ControlKind::statictext, -1, kLayerNames[k - 1], x, y + 2, 20, 10, kCtlRight};
    // Layer 1 has the id kDlyPresentFirst and layer 40 that id + 39, so the whole run must stay
    // free of other controls.
    c[n++] = {ControlKind::statictext, kDlyPresentFirst + k - 1, "", x + 28, y + 2, 44, 10, kCtlRight};
    c[n++] = {ControlKind::edit, dlyeditid(k), "", x + 76, y, 44, 12, kCtlTabStop};
  }
  const int scaleY = kFirstRow + kRows * kRowHeight + 8;
  c[n++] = {ControlKind::statictext, -1, "Depth &scaling factor (0.7 to 2.0) :", 10, scaleY + 2, 150, 10};
  c[n++] = {ControlKind::edit, kDlyDepthScale, "", 162, scaleY, 44, 12, kCtlTabStop};
  // No default button: Enter moves between the layers.
  c[n++] = {ControlKind::pushbutton, kDlyOk, "OK", kDlyWidth / 2 - 70, kButtonsY, 56, 14, kFirst};
  c[n++] = {ControlKind::pushbutton, kDlyCancel, "Cancel", kDlyWidth / 2 + 14, kButtonsY, 56, 14, kCtlTabStop};
  return c;
}
// Built at compile time and kept for the whole run, so the pointer kDly.data() in kTemplates stays
// valid.
constexpr std::array<ControlTemplate, kDlyControls> kDly = dlycontrols();

const DialogTemplate kTemplates[] = {
    make(kLthDiaBox, "Choose increase in layer thickness", kLth),
    {kDlyDiaBox, "Modify depth of layers", 20, 20, kDlyWidth, kButtonsY + 14 + 8, kDly.data(), kDlyControls},
};

}  // namespace

// The loop takes references so that the address passed on is that of the table entry, not of a
// copy that ends with the loop step.
void registerlayertemplates() {
  for (const DialogTemplate& t : kTemplates) plat::registerdialogtemplate(&t);
}
