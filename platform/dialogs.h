// Dialogs, menus, message boxes and file dialogs, with the tables that describe them.
//
// Sections: 1 dialog templates, 2 modal dialogs, 3 control services, 4 menus,
// 5 message boxes and beeps, 6 file dialogs.
//
// Menus and dialog templates are data (tables in resources/), registered by
// name at start. The layer draws dialogs, menus and message boxes itself. In
// the headless backend a script answers message boxes, file dialogs and
// dialogs; every box is written to the transcript.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace plat {

// ---- 1. dialog templates ----------------------------------------------------------
enum class ControlKind {
  statictext,     // a line of text
  edit,           // single-line edit field
  pushbutton,
  defpushbutton,  // the button Enter presses
  radiobutton,
  checkbox,
  groupbox,
  vscrollbar,     // vertical scroll bar control
  staticframe,    // empty static area the dialog procedure draws into
};
enum : unsigned {
  kCtlGroup = 0x0001,     // starts a group (radio buttons, tab order)
  kCtlTabStop = 0x0002,
  kCtlCentre = 0x0004,    // centred text (static)
  kCtlRight = 0x0008,     // right-aligned text (static)
  kCtlDisabled = 0x0010,
  kCtlHidden = 0x0020,
  kCtlReadOnly = 0x0040,  // edit that cannot be typed into
  kCtlNumber = 0x0080,    // edit that takes digits only
};
// A control: rectangle in dialog units (x: 1/4 of the average character width
// of the dialog font, y: 1/8 of its height).
struct ControlTemplate {
  ControlKind kind;
  int id;
  const char* text;
  int x, y, cx, cy;
  unsigned style = 0;
};
struct DialogTemplate {
  const char* name;       // template name, compared case-insensitively
  const char* caption;
  int x, y, cx, cy;       // dialog units
  const ControlTemplate* controls;
  int ncontrols;
};
// Makes a template known under its name (a later one of the same name replaces it).
void registerdialogtemplate(const DialogTemplate* t);
const DialogTemplate* finddialogtemplate(const char* name);

// ---- 2. modal dialogs ------------------------------------------------------------------
// Runs a modal dialog from the template with its own message loop while the
// caller waits; the owner is disabled meanwhile. The procedure receives
// kMsgInitDialog (lparam = param), then a first paint, then commands; Enter
// sends command 1 and Esc command 2 even where no control has those ids, and
// the dialog does not close by itself. Returns the value given to enddialog,
// or -1 when the dialog cannot be created.
intptr_t dialogbox(const char* templatename, Window owner, DlgProc proc, LParam param = 0);
// Ends the dialog with the result once its procedure returns; may be called
// from inside its paint.
bool enddialog(Window dlg, intptr_t result);

// ---- 3. control services -----------------------------------------------------------------
enum : unsigned { kUnchecked = 0, kChecked = 1 };
enum : int { kBarControl = 0, kBarVert = 1 };  // scroll bar of a control or the window's own

bool setdlgitemtext(Window dlg, int id, const char* text);
// Copies at most size - 1 characters and a zero; returns the number copied.
int getdlgitemtext(Window dlg, int id, char* buf, int size);
// Selects the whole text of an edit field, so that typing replaces it.
bool selectdlgitemtext(Window dlg, int id);
// The number in the item's text (leading blanks skipped); 0 with *ok false
// when it holds none.
unsigned getdlgitemint(Window dlg, int id, bool* ok = nullptr, bool issigned = false);
bool setdlgitemint(Window dlg, int id, unsigned value, bool issigned = false);
// Checks button check of the range first..last and unchecks the others.
bool checkradiobutton(Window dlg, int first, int last, int check);
bool checkdlgbutton(Window dlg, int id, unsigned state);
unsigned isdlgbuttonchecked(Window dlg, int id);
// Scroll bar of a control (kBarControl) or a window's own bar (kBarVert).
bool setscrollrange(Window w, int bar, int min, int max, bool redraw = true);
bool getscrollrange(Window w, int bar, int* min, int* max);
int setscrollpos(Window w, int bar, int pos, bool redraw = true);  // returns the previous position
int getscrollpos(Window w, int bar);
LResult senddlgitemmessage(Window dlg, int id, unsigned msg, WParam wp, LParam lp);

// ---- 4. menus ---------------------------------------------------------------------------
enum : unsigned {
  kMenuSeparator = 0x0001,
  kMenuChecked = 0x0002,
  kMenuGrayed = 0x0004,
};
// A menu item: a command (id) or, with items, a drop-down of its own.
struct MenuItemTemplate {
  const char* text;  // '&' marks the key letter
  int id;
  unsigned flags = 0;
  const MenuItemTemplate* items = nullptr;
  int nitems = 0;
};
struct MenuTemplate {
  const char* name;  // compared case-insensitively
  const MenuItemTemplate* items;
  int nitems;
};
void registermenutemplate(const MenuTemplate* t);
// A new menu built from the registered template; nullptr when unknown.
Menu loadmenu(const char* name);
bool destroymenu(Menu m);
bool setmenu(Window w, Menu m);
Menu getmenu(Window w);
bool drawmenubar(Window w);
// The screen rectangle of the title of the menu bar's item index (0-based,
// left to right and row by row: a bar too narrow for its titles wraps onto
// further rows, and the client area starts below the last). False when the
// window has no such item.
bool getmenubaritemrect(Window w, int index, Rect* r);
// Return the previous state (kMenuChecked, or whether it was enabled); -1 when the id is unknown.
int checkmenuitem(Menu m, int id, bool checked);
int enablemenuitem(Menu m, int id, bool enabled);
// Chooses a command item as a click would: posts kMsgCommand (id, 0) to the
// window when the item exists and is enabled.
bool choosemenuitem(Window w, int id);

// ---- 5. message boxes and beeps ----------------------------------------------------------
enum : unsigned {
  kMbOk = 0x0000,
  kMbOkCancel = 0x0001,
  kMbYesNoCancel = 0x0002,
  kMbYesNo = 0x0003,
  kMbButtonMask = 0x000F,
  kMbIconWarning = 0x0010,      // the exclamation icon
  kMbIconInformation = 0x0020,
  kMbIconQuestion = 0x0030,
  kMbIconError = 0x0040,
  kMbIconMask = 0x00F0,
  kMbDefButton2 = 0x0100,       // the second button is the default answer
};
// Answers of message boxes (and dialog results of the two standard buttons).
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Shows a modal message box and returns the answer.
int messagebox(Window owner, const char* text, const char* caption, unsigned flags);
// The system's message beep (type: 0 or a kMbIcon* value).
void messagebeep(unsigned type = 0);
// Records a new status-line text (the transcript of a headless run keeps it).
void notestatus(const char* text);

// ---- 6. file dialogs ------------------------------------------------------------------------
struct FileDialog {
  Window owner = nullptr;
  std::string title;                  // caption of the dialog
  std::string file;                   // in: proposed name or pattern; out: the chosen path
  std::string filetitle;              // out: the chosen file's name without its folder
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern ("*.dat")
  int filterindex = 0;                // the filter shown first (0-based)
  std::string defext;                 // appended (with a dot) to a name without extension
  std::string initialdir;             // empty: the current folder
  bool overwriteprompt = false;       // save: ask before replacing a file
  bool createprompt = false;          // open: offer to create a missing file
  bool mustexist = false;             // open: only an existing file can be chosen
};
// Show the dialogs; true when a file was chosen (then file and filetitle are
// set and the chosen file's folder becomes the current folder).
bool getopenfilename(FileDialog& d);
bool getsavefilename(FileDialog& d);

}  // namespace plat
