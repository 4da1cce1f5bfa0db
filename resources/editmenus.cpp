// The menus "EditWindow", "SpliceWindow" and "StatRmsWind" of the data editing windows: every item with its command id.
#include "platform/dialogs.h"
#include "resources/editmenus.h"

namespace {

using plat::MenuItemTemplate;

// N comes from the array type at compile time, which keeps the item counts of the three menus in
// step with their lists.
template <size_t N>
constexpr int count(const MenuItemTemplate (&)[N]) {
  // The size is a size_t, while the count is returned as int; the cast makes that conversion
  // explicit.
  return static_cast<int>(N);
}

// The same three commands appear in splicefile ten higher, 961 to 963, so a command id also tells
// which of the two windows it came from.
const MenuItemTemplate editfile[] = {
    {"&Save screen as BMP file", 951},
    {"&Save screen as PCX file", 952},
    {"&Print this screen", 953},
};
// The order on screen is independent of the ids: "Zoom up" is 959 and stands above "Zoom down"
// with 957.
const MenuItemTemplate editdisplay[] = {
    {"&Redraw", 950},
    {"Rescale &Display", 956},
    {"&Choose Resistivity or IP", 958},
    {"Display &electrodes", 1700},
    {"&Zoom up", 959},
    {"Zoom &down", 957},
};
const MenuItemTemplate edithelp[] = {{"&Edit instructions", 954}};
const MenuItemTemplate editexit[] = {{"&Quit edit window", 955}};
// Top entries carry id 0 and a submenu with its length. The submenu arrays have to be defined
// above this one, because the initialiser uses their types to count them.
const MenuItemTemplate editbar[] = {
    {"&File", 0, 0, editfile, count(editfile)},
    {"&Display", 0, 0, editdisplay, count(editdisplay)},
    {"&Help", 0, 0, edithelp, count(edithelp)},
    {"E&xit", 0, 0, editexit, count(editexit)},
};

const MenuItemTemplate splicefile[] = {
    {"&Save screen as BMP file", 961},
    {"&Save screen as PCX file", 962},
    {"&Print this screen", 963},
};
const MenuItemTemplate splicedisplay[] = {{"&Redraw", 960}};
const MenuItemTemplate splicehelp[] = {{"&Splice instructions", 964}};
const MenuItemTemplate spliceexit[] = {{"&Quit splice window", 965}};
const MenuItemTemplate splicebar[] = {
    {"&File", 0, 0, splicefile, count(splicefile)},
    {"&Display", 0, 0, splicedisplay, count(splicedisplay)},
    {"&Help", 0, 0, splicehelp, count(splicehelp)},
    {"E&xit", 0, 0, spliceexit, count(spliceexit)},
};

const MenuItemTemplate statexit[] = {{"&Exit from this option", 1271}};
const MenuItemTemplate stathelp[] = {{"&Instructions", 1273}};
// Exit stands first here and has the access key E, unlike the other two bars, where it is last and
// uses x.
const MenuItemTemplate statbar[] = {
    {"&Exit", 0, 0, statexit, count(statexit)},
    {"&Help", 0, 0, stathelp, count(stathelp)},
};

// The menu points to the bar and the bar to its submenus without copying them here, so these
// arrays need static storage.
const plat::MenuTemplate editmenu = {"EditWindow", editbar, count(editbar)};
const plat::MenuTemplate splicemenu = {"SpliceWindow", splicebar, count(splicebar)};
const plat::MenuTemplate statmenu = {"StatRmsWind", statbar, count(statbar)};

}  // namespace

// The three menus are independent of one another, so the order of the calls carries no meaning.
void registereditmenus() {
  plat::registermenutemplate(&editmenu);
  plat::registermenutemplate(&splicemenu);
  plat::registermenutemplate(&statmenu);
}
