// The dialog exchange values, the self-closing message dialog and the fixed advice and information boxes.
//
// Sections: 1 the exchange values every dialog shares, 2 the message dialog,
// 3 the advice and information boxes, 4 templates.
//
// The settings dialogs themselves (one table, one procedure) are declared in
// settings/dialogtable.h.
#pragma once

#include <string>

#include "platform/platform.h"

// ---- 1. the exchange values ----------------------------------------------------------

// 1 after the last dialog ended with OK, 2 after Cancel (a dialog itself ends
// with 1 for OK and 0 for Cancel).
extern int dlgresult;
// Exchange values of the display and edit windows: a window copies its own
// setting into dlgvalue before it opens one of its dialogs and takes it back
// only after OK; the iteration dialogs return their numbers here.
extern int dlgvalue;
extern int dlgvalue2;
// The iteration and the time series (from 0) chosen last for display; the
// iteration dialogs offer them the next time. 0 at start.
extern int lastiter;
extern int lastseries;
// The three shared text lines: the lines of the message dialog; elsewhere the
// present-setting sentences callers leave for a dialog, and the text a dialog
// returns (in msgline1). Of any length; a dialog that returns typed text
// cuts it where its row says.
extern std::string msgline1;
extern std::string msgline2;
extern std::string msgline3;

// ---- 2. the message dialog ---------------------------------------------------------------

// Milliseconds the message dialog stays open; 2100 from start-up.
extern int messpdelay;
constexpr int kMessageDelayMs = 2100;

// Procedure of MesspDiaBox: at its first paint it beeps, shows msgline1 to
// msgline3, waits messpdelay milliseconds without taking any input, and ends
// the dialog with 1. A caller writes the three lines and opens the template
// modally; the call returns after the delay.
intptr_t MesspDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// Opens MesspDiaBox over the owner with the lines as they stand.
void showmessagedialog(plat::Window owner);

// ---- 3. the advice and information boxes --------------------------------------------------

// RprogDiaBox: asks for a program to run. modeactive is 1 while it is open.
// OK: dlgresult 1 and msgline1 = the name typed (or chosen with "Browse");
// Cancel: dlgresult 2 and msgline1 empty. The main frame starts the program later.
intptr_t RprogDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// AboutDiaBox and TSupportDiaBox: end on OK.
intptr_t AboutDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
intptr_t TSupportDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// SpliceHelpDiaBox: the keys of the splice window; OK sets dlgresult 1 and ends.
intptr_t SpliceHelpDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);

// The advice after a failed Schwarz-Christoffel transformation of the
// topography: arrow cursor, beep, the window cleared, the advice composed
// into text and shown under "Message" with the information icon. Returns
// the answer of the box.
int topoerrmsg(plat::Window wnd, std::string& text);

// ---- 4. templates ------------------------------------------------------------------------------

// Template names.
inline constexpr const char* kMesspDiaBox = "MesspDiaBox";
inline constexpr const char* kRprogDiaBox = "RprogDiaBox";
inline constexpr const char* kAboutDiaBox = "AboutDiaBox";
inline constexpr const char* kTSupportDiaBox = "TSupportDiaBox";
inline constexpr const char* kSpliceHelpDiaBox = "SpliceHelpDiaBox";

// Control ids the procedures use.
enum : int {
  kMesspLine1 = 966, kMesspLine2 = 967, kMesspLine3 = 968,  // the three lines of MesspDiaBox
  kRprogName = 701,                                         // edit: the program to run
  kRprogBrowse = 702,                                       // button "Browse"
  kAboutIcon = 2901,                                        // frame the program icon is drawn into
};

// Registers the templates of this header (resources/messagedialogs.cpp);
// calling it again puts them back in place of any of the same name.
void registermessagetemplates();
// Draws the program icon (32 x 32 pixels) with its top left corner at x, y
// (resources/programicon.cpp).
void drawprogramicon(plat::Dc dc, int x, int y);

// ---- 5. the import options and the colour editor ----------------------------------------------

// Facts that some instrument files do not hold, asked by ImagerDiaBox,
// RstarDiaBox, BGSArrayBox and OYOArrayBox (rows of settings/dialogtable.h) and read by
// the importers.
extern int imagermodel;     // Imager model: 0 Imager 25, 1 Imager 32, 2 Imager 50, 3 Imager 64; -1 after Cancel
extern int imagerarray;     // array of an Imager file: 1 Wenner, 2 pole-pole, 3 dipole-dipole,
                            // 4 pole-dipole, 5 Wenner-Schlumberger, 6 general array with
                            // resistivities, 7 general array with resistances
extern float relayfirst;    // position of the first relay named, in the survey's distance unit
extern float relaylast;     // position of the last relay named
extern int rstararray;      // array of a RESISTAR file: 1 Wenner-Schlumberger, 2 Wenner,
                            // 3 pole-pole, 4 dipole-dipole, 5 pole-dipole
extern float rstarspacing;  // unit electrode spacing of a RESISTAR file
extern int bgsarray;        // array of a BGS file as a data-file array code: 1 Wenner, 2 pole-pole,
                            // 3 dipole-dipole, 6 pole-dipole, 7 Wenner-Schlumberger,
                            // 8 equatorial dipole-dipole
// OYOArrayBox (McOhm files): the importer sets the three before it opens the
// dialog; Cancel puts them back.
extern int oyoarray;        // 1 Wenner (Alpha), 4 Wenner Beta, 5 Wenner Gamma, 2 pole-pole,
                            // 3 dipole-dipole, 6 pole-dipole, 7 Wenner-Schlumberger, 9 no specific array
extern int oyogeneral;      // 1: the general-array data format
extern float oyospacing;    // unit electrode spacing

// ColDiaBox: the colours of classes 1 to 17 (colour-table entries 0..16) as
// swatches; the chosen one is edited with three scroll bars (red, green,
// blue) and shown in a preview. OK writes entries 0..31 back into
// dispset.colourtable (dlgresult 1); Cancel leaves the table (dlgresult 2).
// The swatches are drawn with the display windows' tools (dispset.brushes
// and pens, by palette index of the colour table). The caller rebuilds its
// palette and tools afterwards.
intptr_t ColDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
inline constexpr const char* kColDiaBox = "ColDiaBox";
enum : int {
  kColourRadioFirst = 900,   // 900..916: colours 1..17
  kColourSwatchFirst = 920,  // 920..936: their swatches
  kColourBarFirst = 10,      // 10 red, 11 green, 12 blue
  kColourNumberFirst = 940,  // 940..942: the three components
  kColourPreview = 943,
  kColourTitle = 944,        // "Colour %d"
};
// Registers ColDiaBox (resources/colourdialog.cpp); calling it again does nothing.
void registercolourtemplate();
