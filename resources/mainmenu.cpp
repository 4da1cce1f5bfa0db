// kalvorin's main menu "Alteration": every item of the main window with its command id.
#include "resources/mainmenu.h"

#include "platform/platform.h"
#include "state/commandids.h"

namespace {

using plat::MenuItemTemplate;

constexpr unsigned kTitle = plat::kMenuGrayed;  // a section title: shown, never chosen

// Takes the array by reference, so N is deduced from its declaration and a menu grows or shrinks
// without a number to correct. A plain pointer does not match the parameter and fails to compile,
// which keeps a wrong count from slipping in.
template <size_t N>
constexpr int count(const MenuItemTemplate (&)[N]) {
  return static_cast<int>(N);
}

// Array order is the order on screen, and the id is what tells the items apart. An item can
// therefore move within the list freely, but a changed id must also change wherever that command
// is handled. Some ids are named constants and others plain numbers; both kinds share one number
// space, so a new id has to be checked against both.
const MenuItemTemplate fileitems[] = {
    {"&Read data file", 201},
    {"Round up &position of electrodes", 305},
    {"&Automatically switch electrodes", 306},
    {"Import  data in &AGI format", kCmdImportAgi},
    {"Import data in &CAMPUS Imager format", kCmdImportImager},
    {"Import data in &IRIS format", 712},
    {"Import data in ABEM &LUND format", kCmdImportLund},
    {"Import data in ABEM &SAS AMP format", kCmdImportSas},
    {"Import data in &BGS format", kCmdImportBgs},
    {"Import data in OYO &McOhm format", kCmdImportMcOhm},
    {"Import data in RES&ISTAR format", kCmdImportResistar},
    {"Import data in &PASI format", kCmdImportPasi},
    {"Import data in &SCINTREX SGD format", kCmdImportSgd},
    {"Import data in &OTHER format", kCmdImportOther},
    {"Collate data into TAMBRELO format", 2000},
    {"Run &vorandel", kCmdVorandel},
    {"Change &buffer drive", kCmdBufferDrive},
    {"&Set program priority", kCmdPriority},
    {"&Exit program", kCmdExit},
};

// The ids jump from 304 to 307 because 305 and 306 belong to two items of the File menu; they are
// not free for a new item here.
const MenuItemTemplate edititems[] = {
    {"&Exterminate bad datum points", 301},
    {"&Splice large data sets", 302},
    {"&Reverse pseudosection", 303},
    {"&Change first electrode location", 304},
    {"&Edit data file", 307},
    {"Run &another program", 700},
    {"&Choose font", kCmdFont},
    {"Res&tore colours", 308},
};

// Four grayed titles divide the list, and a section runs from its title to the next one, so the
// place of an item decides the heading it appears under. Titles have ids of their own, like the
// items. The number of an id does not tell the menu: 506, 507 and 510 are here, while 412 and 415
// are under Inversion.
const MenuItemTemplate settingsitems[] = {
    {"INVERSION DAMPING PARAMETERS", kTitleDamping, kTitle},
    {"&Damping factors", 402},
    {"Chan&ge of damping factor with depth", 1050},
    {"&Optimise damping factor", 510},
    {"&Limit range of model resistivity", 418},
    {"&Vertical/Horizontal flatness filter ratio", 408},
    {"MESH PARAMETERS", kTitleMesh, kTitle},
    {"&Finite mesh grid size", 410},
    {"&Use finite-element method", 506},
    {"Mesh &refinement", 507},
    {"INVERSION PROGRESS", kTitleProgress, kTitle},
    {"&Line Search", 404},
    {"&Precentage change for line search", 405},
    {"&Convergence limit", 406},
    {"RMS Convergence limit", 1910},
    {"&Number of iterations", 407},
    {"&Model resistivity values check", 411},
    {"C&ut-off factor for borehole data", 1280},
    {"DATA/DISPLAY SELECTION", kTitleDataDisplay, kTitle},
    {"&Option for contour intervals", 413},
    {"Show &pseudosections during inversion", 1029},
    {"Save inversion parameters", 416},
    {"Read inversion parameters", 417},
};

// Built like settingsitems, again with four titles. No title follows IP OPTIONS, so everything
// after it, down to the trace item, is shown below that heading. An item added at the end lands
// there too.
const MenuItemTemplate inversionitems[] = {
    {"INVERSION METHODS", kTitleInversionMethods, kTitle},
    {"&Least-squares inversion", 501},
    {"&Include smoothing of model resistivity", 412},
    {"Use combined &inversion method", 511},
    {"&Select robust inversion", 1430},
    {"Choose l&ogarithm of apparent resistivity", 1580},
    {"&Jacobian matrix calculation", 504},
    {"Type of optimi&sation method", 1920},
    {"MODEL DISCRETIZATION", kTitleDiscretization, kTitle},
    {"&Display model blocks", 503},
    {"&Change thickness of layers", 502},
    {"&Modify depths to layers", 505},
    {"Use &extended model", 1320},
    {"&Allow number of model blocks to exceed datum points", 512},
    {"Make sure model blocks have same &widths", 1462},
    {"Reduce effect of &side blocks", 513},
    {"&Change width of blocks", 514},
    {"Type of cross-&borehole model", 415},
    {"MODEL SENSITIVITY OPTIONS", kTitleSensitivity, kTitle},
    {"Display model blocks &sensitivity", 509},
    {"Display subsurface sens&itivity", 1460},
    {"&Normalise sensitivity values", 1670},
    {"Generate model blocks", 1461},
    {"IP OPTIONS", kTitleIP, kTitle},
    {"&Type of IP inversion method", 1330},
    {"I.P. damping factor", 1470},
    {"&Batch mode", kCmdBatch},
    {"Use Assembl&y Language Subroutines", 1300},
    {"&Trace program execution during inversion", 1240},
};

// A menu of one item is still an array, so that menubar can treat it like the longer ones.
const MenuItemTemplate displayitems[] = {{"&Show inversion results", kCmdDisplay}};
const MenuItemTemplate topographyitems[] = {
    {"&Display topography", 523},
    {"&Select type of trend removal", 541},
    {"&Type of topographic modelling", 543},
};
const MenuItemTemplate printitems[] = {
    {"&Save screen as BMP file", kCmdSaveBmp},
    {"&Save screen as PCX file", kCmdSavePcx},
    {"&Print or Paint", kCmdPaint},
};
const MenuItemTemplate helpitems[] = {
    {"&Program Info", kCmdAbout},
    {"&Help", kCmdHelp},
    {"&Technical Support", kCmdSupport},
};
// kCmdQuit is a separate id from the kCmdExit of the File menu, so the two ways to leave the
// program arrive as two commands.
const MenuItemTemplate quititems[] = {{"&Quit program", kCmdQuit}};

// An entry here has 0 for its id and its flags and carries a pointer to its items with their
// count; the items above leave those last two fields out. The arrays must be declared before this
// one. A new menu needs its own array and one line here, and the bar shows the menus in this
// order.
const MenuItemTemplate menubar[] = {
    {"&File", 0, 0, fileitems, count(fileitems)},
    {"&Edit", 0, 0, edititems, count(edititems)},
    {"&Change Settings", 0, 0, settingsitems, count(settingsitems)},
    {"&Inversion", 0, 0, inversionitems, count(inversionitems)},
    {"&Display", 0, 0, displayitems, count(displayitems)},
    {"&Topography Options", 0, 0, topographyitems, count(topographyitems)},
    {"&Print", 0, 0, printitems, count(printitems)},
    {"&Help", 0, 0, helpitems, count(helpitems)},
    {"&Quit", 0, 0, quititems, count(quititems)},
};

// The name comes from the header, so code that asks for the menu by kMainMenu and this template
// cannot drift apart.
const plat::MenuTemplate menu = {kMainMenu, menubar, count(menubar)};

}  // namespace

// The template is passed by address together with the arrays it points to; all of them are
// constants at namespace scope and last as long as the program.
void registermainmenu() { plat::registermenutemplate(&menu); }
