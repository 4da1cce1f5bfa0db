// vorandel's menu and dialog templates, the electrode choices and the default choice from memory and disk.
#include <cstdint>

#include "supportgen/pdgenprogram.h"

namespace vorandel {

// Holds static tables that describe the program's menu and two dialogs, hands them to the platform
// layer, and picks a starting size from the machine's memory and disk. One index from 0 to
// kChoices - 1 ties the parts together: it selects the electrode count, the memory figure, the
// radio button at kRadioFirst plus the index, and the threshold row in defaultchoice. The radio
// texts repeat the figures as literals, so a changed choice has to be changed in each of these
// places.
const int electrodechoices[kChoices] = {150, 300, 500, 750, 1000, 1500, 2000};
// Memory in MB for the electrode count at the same index, e.g. index 3 pairs 750 electrodes with
// 96 MB.
const int choicememorymb[kChoices] = {16, 32, 64, 96, 128, 192, 256};

namespace {

using plat::ControlKind;
using plat::ControlTemplate;
using plat::MenuItemTemplate;

// ---- the menu "Alteration" -------------------------------------------------------------
const MenuItemTemplate calculateitems[] = {
    {"&Select number of electrodes", kCmdSelectElectrodes},
    {"&Calculate Jacobian", kCmdCalculate},
};
const MenuItemTemplate informationitems[] = {
    {"&About", kCmdAbout},
};
const MenuItemTemplate exititems[] = {
    {"&Quit", kCmdQuit},
};
// The bar entries carry 0 where the items above carry a command, so commands come only from the
// lists. The last number of each entry is the length of its list, written by hand: adding an item
// means raising it too.
const MenuItemTemplate menubar[] = {
    {"&Calculate", 0, 0, calculateitems, 2},
    {"&Information", 0, 0, informationitems, 1},
    {"&Exit", 0, 0, exititems, 1},
};
const plat::MenuTemplate menu = {kMenuName, menubar, 3};

// ---- SelectElecDiaBox ------------------------------------------------------------------------
// Each radio text names the memory its choice needs, right-aligned in a
// column of 37 characters.
const ControlTemplate selectcontrols[] = {
    {ControlKind::statictext, -1, "Please select the maximum number of electrodes", 10, 8, 200, 9},
    {ControlKind::statictext, -1, "that the support files will allow.", 10, 17, 200, 9},
    {ControlKind::groupbox, -1, "Electrodes                  Memory needed", 10, 30, 200, 110},
    {ControlKind::radiobutton, kRadioFirst + 0, "150                             16 MB", 20, 44, 180, 12,
     plat::kCtlGroup | plat::kCtlTabStop},
    {ControlKind::radiobutton, kRadioFirst + 1, "300                             32 MB", 20, 57, 180, 12},
    {ControlKind::radiobutton, kRadioFirst + 2, "500                             64 MB", 20, 70, 180, 12},
    {ControlKind::radiobutton, kRadioFirst + 3, "750                             96 MB", 20, 83, 180, 12},
    {ControlKind::radiobutton, kRadioFirst + 4, "1000                           128 MB", 20, 96, 180, 12},
    {ControlKind::radiobutton, kRadioFirst + 5, "1500                           192 MB", 20, 109, 180, 12},
    {ControlKind::radiobutton, kRadioFirst + 6, "2000                           256 MB", 20, 122, 180, 12},
    {ControlKind::statictext, -1, "The free disk space should be at least", 10, 146, 200, 9},
    {ControlKind::statictext, -1, "twice the memory needed.", 10, 155, 200, 9},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 40, 172, 50, 14, plat::kCtlGroup | plat::kCtlTabStop},
    {ControlKind::pushbutton, plat::kIdCancel, "Cancel", 130, 172, 50, 14, plat::kCtlTabStop},
};
// The control count follows from the array, but the box size does not: the buttons end at 172 + 14
// = 186 within the height of 194, so further rows need a taller box.
const plat::DialogTemplate selectbox = {
    kSelectElecBox, "Maximum Number of Electrodes", 20, 20, 220, 194,
    selectcontrols, static_cast<int>(sizeof selectcontrols / sizeof selectcontrols[0])};

// ---- AboutDiaBox -----------------------------------------------------------------------------
const ControlTemplate aboutcontrols[] = {
    {ControlKind::statictext, -1, kTitle, 10, 8, 200, 9, plat::kCtlCentre},
    {ControlKind::statictext, -1, "Partial derivative support files", 10, 22, 200, 9, plat::kCtlCentre},
    {ControlKind::statictext, -1, "for the KALVORIN inversion program", 10, 31, 200, 9, plat::kCtlCentre},
    {ControlKind::statictext, -1, "Homogeneous half-space sensitivities of the", 10, 45, 200, 9, plat::kCtlCentre},
    {ControlKind::statictext, -1, "Wenner, dipole-dipole, pole-pole and pole-dipole arrays", 10, 54, 200, 9,
     plat::kCtlCentre},
    {ControlKind::defpushbutton, plat::kIdOk, "OK", 85, 72, 50, 14, plat::kCtlGroup | plat::kCtlTabStop},
};
const plat::DialogTemplate aboutbox = {
    kAboutBox, "About VORANDEL", 40, 40, 220, 94,
    aboutcontrols, static_cast<int>(sizeof aboutcontrols / sizeof aboutcontrols[0])};

}  // namespace

// Passes addresses of objects with static storage, so the pointers stay valid for the whole run.
void registerresources() {
  plat::registermenutemplate(&menu);
  plat::registerdialogtemplate(&selectbox);
  plat::registerdialogtemplate(&aboutbox);
}

int defaultchoice(int64_t rammb, int64_t diskmb) {
  // A row applies when the memory and the disk both exceed its figures; the
  // largest choice that applies wins.
  struct Row {
    int64_t rammb, diskmb;
  };
  // Both columns rise from row to row. With 128 MB of memory and 220 MB of disk, row 3 (87, 200)
  // applies but row 4 fails on 250, giving choice 3, 750 electrodes.
  static const Row rows[kChoices] = {{-1, -1}, {23, 75}, {55, 150}, {87, 200}, {119, 250}, {183, 400}, {240, 600}};
  int choice = 0;
  // Starts at 1 because choice 0 is the fallback when no row applies, including for zero or
  // negative sizes. The comparison is strict: exactly 23 MB still gives choice 0.
  for (int i = 1; i < kChoices; ++i)
    if (rammb > rows[i].rammb && diskmb > rows[i].diskmb) choice = i;
  return choice;
}

}  // namespace vorandel
