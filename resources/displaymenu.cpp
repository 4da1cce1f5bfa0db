// The menu "DisplayWindow" of the display windows: every item with its command id.
#include "platform/dialogs.h"
#include "resources/displaymenu.h"

namespace {

using plat::MenuItemTemplate;

// Takes the array by reference, so the compiler deduces N and the count follows when items are
// added or removed. A plain pointer does not match the parameter and fails to compile. Separators
// count as items: displaysettings gives 20, three of them separators.
template <size_t N>
constexpr int count(const MenuItemTemplate (&)[N]) {
  return static_cast<int>(N);
}

// The flag marks the line as a separator; its command id 0 belongs to no command in this menu.
constexpr MenuItemTemplate separator() { return {"", 0, plat::kMenuSeparator}; }

// The ids are not in sequence, so an item's command cannot be worked out from its position.
const MenuItemTemplate displayfile[] = {
    {"&Read file with inversion results", 520},
    {"&Save data in XYZ format", 202},
    {"Save data in S&URFER format", 1620},
    {"&Model output file in LUND format", 203},
    {"&Save contour values", 208},
    {"&Quit display window", 534},
};
const MenuItemTemplate displaysections[] = {
    {"&Display data and model sections", 522},
    {"Display &Cylinder model sections", 1538},
    {"&Include topography in model display", 523},
    {"&Choose resistivity or IP display", 1523},
    {"&Type of pole-dipole display", 1524},
    separator(),
    {"Display blocks &sensitivity", 1360},
    {"Display blocks &uncertainty", 1361},
    {"Display &minimum and maximum models", 1362},
};
// An ampersand marks the access key in the letter after it, even inside a word, as in "Ome&ga".
// Items can be moved freely between the separators, since the command depends on the id alone.
const MenuItemTemplate displaysettings[] = {
    {"&Default colour scheme", 538},
    {"Reverse colour &scheme", 524},
    {"&Customise colour scheme", 525},
    {"Read customised colour &scheme", 539},
    {"Colour/&Black-White display", 1010},
    separator(),
    {"&Number of sections displayed", 526},
    {"&Apparent resistivity difference", 527},
    {"&Vertical display scaling factor", 528},
    {"&Horizontal plotting scale", 531},
    {"Show &locations of datum points", 529},
    {"&Resistivity or conductivity display", 530},
    {"Display &pseudodepth values", 532},
    {"&Type of model display", 1030},
    {"&Leave contour lines in display", 1590},
    separator(),
    {"Choose &font", 1035},
    {"Use Ome&ga symbol", 1370},
    separator(),
    {"Select colour fill &method", 1410},
};
const MenuItemTemplate displayedit[] = {{"&RMS error statistics", 1131}};
const MenuItemTemplate displayprint[] = {
    {"&Save screen as BMP file", 536},
    {"&Save screen as PCX file", 537},
    {"&Print this screen", 535},
};
// Carries the same id 534 as the last item of displayfile, so both ways of quitting arrive as one
// command.
const MenuItemTemplate displayexit[] = {{"&Quit display window", 534}};
// The entries of the bar have id 0 because they open a submenu instead of sending a command. Each
// array appears twice in its row, as pointer and in count; the two must name the same array.
const MenuItemTemplate displaybar[] = {
    {"&File", 0, 0, displayfile, count(displayfile)},
    {"&Display sections", 0, 0, displaysections, count(displaysections)},
    {"&Change display settings", 0, 0, displaysettings, count(displaysettings)},
    {"&Edit data", 0, 0, displayedit, count(displayedit)},
    {"&Print", 0, 0, displayprint, count(displayprint)},
    {"E&xit", 0, 0, displayexit, count(displayexit)},
};

const plat::MenuTemplate displaymenu = {"DisplayWindow", displaybar, count(displaybar)};

}  // namespace

// Passes the address of a static object, so the pointer stays valid after the return and a
// repeated call hands over the same one.
void registerdisplaymenu() { plat::registermenutemplate(&displaymenu); }
