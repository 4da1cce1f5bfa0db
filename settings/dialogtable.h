// The settings dialogs: one table with a row per dialog, and the one procedure that runs every row.
//
// Sections: 1 field bindings and range rules, 2 the row, 3 the table and
// its procedures, 4 what the main frame and the windows do around a dialog,
// 5 templates.
//
// Every settings dialog has the same shape. On the init message it saves
// every field it may change. On its first paint it shows the present
// setting, checks the radio button of each field's value, writes the current
// numbers into its edit fields and gives the first edit field the focus. A
// radio button stores its value at once; a check box toggles its field. OK
// reads the edit fields, applies their range rules, sets dlgresult 1 and
// ends with 1; Cancel puts the saved fields back, sets dlgresult 2 and ends
// with 0. A row says which controls bind which fields; what a dialog does
// beyond the shape is a small hook of its row.
//
// Adding a dialog: write its template (resources/), add a row to one of the
// row lists of section 3 (or a new list, joined in settingsdialogs()). Its
// procedure is then found under the template's name with "Box" replaced by
// "Proc" (DampDiaBox: DampDiaProc).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/dialogs.h"

// ---- 1. field bindings and range rules ------------------------------------------------

// An int or a float of the program-wide state that a control shows and sets;
// or, through via, whatever field a slot names when the dialog runs (the
// field of the window that opened it, section 4).
struct FieldRef {
  int* i = nullptr;
  float* f = nullptr;
  const FieldRef* via = nullptr;
  constexpr FieldRef() = default;
  constexpr FieldRef(int* p) : i(p) {}  // implicit: rows name the field alone
  constexpr FieldRef(float* p) : f(p) {}
  static constexpr FieldRef through(const FieldRef* slot) {
    FieldRef r;
    r.via = slot;
    return r;
  }
  // The field itself: the one the slot names now, for a reference through a slot.
  FieldRef resolved() const { return via ? via->resolved() : *this; }
  bool empty() const { return resolved().i == nullptr && resolved().f == nullptr; }
  double get() const {
    FieldRef r = resolved();
    return r.i ? *r.i : r.f ? *r.f : 0.0;
  }
  // Stores v as the field's type (an int field takes v rounded toward zero,
  // saturated to the int range).
  void set(double v) const;
  bool operator==(const FieldRef& o) const { return i == o.i && f == o.f && via == o.via; }
};

// When a value read keeps the field's old value instead of being stored.
enum class Keep {
  never,
  zero,         // 0 (and text that holds no number) keeps the old value
  notpositive,  // 0 or less keeps the old value
  outside,      // a value not strictly between lo and hi keeps the old value
};

// The range rule of a value read: a value below lo becomes lo, above hi
// becomes hi, unless keep says that it leaves the field as it was. For a
// float field the value is rounded to float before it is compared.
struct Clamp {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  Keep keep = Keep::never;
};
constexpr Clamp range(double lo, double hi, Keep keep = Keep::never) { return Clamp{lo, hi, keep}; }
constexpr Clamp atleast(double lo, Keep keep = Keep::never) {
  return Clamp{lo, std::numeric_limits<double>::infinity(), keep};
}
constexpr Clamp atmost(double hi, Keep keep = Keep::never) {
  return Clamp{-std::numeric_limits<double>::infinity(), hi, keep};
}
// Applies the rule to v read for field; false when the field keeps its old
// value, else true with the value to store in *out.
bool clampvalue(const Clamp& c, const FieldRef& field, double v, double* out);

// ---- 2. the row -------------------------------------------------------------------------

// Where a present-setting line comes from.
enum class From {
  msgline1,  // the caller writes the sentence into msgline1 before opening
  msgline2,
  dialog,    // the dialog formats the sentence itself at its first paint
};
// A static control showing the present setting.
struct PresentLine {
  int id;
  From from;
  // The sentence from the present settings: written by the main frame into
  // its message line before the dialog opens, or by the dialog itself.
  std::string (*text)();
};

// A radio button and the value it stores.
struct Radio {
  int id;
  int value;
};
struct RadioGroup {
  FieldRef field = {};  // an int field
  std::vector<Radio> buttons = {};
  // The button to check for a value, where the table gives a mapping of its
  // own (0: none); without it the button whose value the field holds.
  int (*checkid)(int value) = nullptr;
  // Further fields a click sets, called after the field took the value.
  void (*clicked)(int value) = nullptr;
};

// A check box: checked while its field is 1; a click toggles the field.
struct CheckBox {
  int id;
  int* field;
};

enum class EditKind {
  real,   // a decimal real number; text that holds none reads as 0
  whole,  // an unsigned integer; text that is not one reads as 0
};
// What OK does with an edit field's text.
enum class EditUse {
  store,     // converts it, applies the range rule and stores it in the field
  msgline1,  // returns the text (at most maxchars characters) in msgline1
  msgline2,  // returns the text in msgline2
  storeecho, // stores as store does and also returns the text in msgline1
};
struct EditField {
  int id;
  FieldRef field;              // the field shown (and set, for EditUse::store)
  const char* format;          // printf format of the value shown; nullptr: starts empty
  EditKind kind = EditKind::real;
  Clamp clamp = {};
  EditUse use = EditUse::store;
  int maxchars = 255;          // characters returned in a message line, or read of a real field (at most 80)
};

// What the main frame does with a dialog's result after OK.
struct FrameRule {
  enum Kind {
    none,
    parsetext,   // converts msgline1, applies clamp and stores into field (field empty: the command stores it)
    clampfield,  // applies clamp to field as it stands
  } kind = none;
  FieldRef field;
  Clamp clamp = {};
  bool emptykeeps = false;  // parsetext: an empty text changes nothing
};

struct SettingsDialog {
  const char* templatename = nullptr;

  // The shape.
  std::vector<PresentLine> present = {};
  std::vector<RadioGroup> radios = {};
  std::vector<CheckBox> checks = {};
  std::vector<EditField> edits = {};
  std::vector<FieldRef> alsosaved = {};    // fields the hooks change; saved and restored with the bound ones
  std::vector<FieldRef> restoreonly = {};  // when not empty, Cancel restores only these
  bool keepsdlgresult = false;        // OK and Cancel leave dlgresult as it was
  bool savesnothing = false;          // no saved copies: Cancel puts nothing back

  // Hooks of rows with rules of their own (nullptr: none).
  void (*opened)(plat::Window dlg) = nullptr;       // after the fields were saved
  void (*painted)(plat::Window dlg) = nullptr;      // at the end of the first paint
  void (*accepted)(plat::Window dlg) = nullptr;     // OK, after the edit fields were stored
  void (*cancelled)(plat::Window dlg) = nullptr;    // Cancel, after the saved fields were put back
  bool (*command)(plat::Window dlg, int id) = nullptr;  // other buttons; true when handled

  // The main frame around the dialog (section 4).
  const char* (*refusal)() = nullptr;  // the text that refuses to open it now, or nullptr
  FrameRule frame = {};
  void (*frameafter)(plat::Window owner) = nullptr;  // after OK and the frame rule
  void (*frameclosed)(plat::Window owner) = nullptr;  // after the dialog closed, OK or Cancel
};

// ---- 3. the table and its procedures ---------------------------------------------------

// The row lists, one per menu family.
std::vector<SettingsDialog> changesettingsrows();  // the Change Settings menu
std::vector<SettingsDialog> othermenurows();       // the File, Edit and Topography Options menus
std::vector<SettingsDialog> inversionquestionrows();  // the questions of a running inversion (settings/questions.h)
std::vector<SettingsDialog> layerdepthrows();         // the layer thickness (settings/layerdialogs.h)
std::vector<SettingsDialog> inversionmenurows();   // the Inversion menu (and its commands without an item)
std::vector<SettingsDialog> windowrows();          // the display windows and the edit window
std::vector<SettingsDialog> displayoptionrows();   // display options of the display windows (draw/)
std::vector<SettingsDialog> importoptionrows();    // facts the importers ask for

// The whole table (built once from the row lists).
const std::vector<SettingsDialog>& settingsdialogs();
// The row of a template (names compare case-insensitively); nullptr when none.
const SettingsDialog* findsettingsdialog(const char* templatename);
// The procedure of a row, by its name ("DampDiaProc") or its template's
// name ("DampDiaBox"); nullptr when none.
plat::DlgProc settingsdialogproc(const char* name);
// Opens the dialog of a row modally with its procedure; the dialog's result
// (1 OK, 0 Cancel), -1 when there is no such row or it cannot be created.
intptr_t settingsdialogbox(const char* templatename, plat::Window owner);

// The text read from an edit field (at most maxchars characters of it, and
// at most 80) converted as the field's kind says.
double readeditvalue(plat::Window dlg, int id, EditKind kind, int maxchars = 80);

// ---- 4. what the main frame and the windows do around a dialog ------------------------------

// "Please press ESC or Q\nto exit the current mode": the refusal while an
// edit, splice or display window (or the run-program dialog) owns the main window.
inline constexpr const char* kModeActiveText = "Please press ESC or Q\nto exit the current mode";

// The whole step of a settings command: refuses while a mode is active or
// when the row refuses (a box with caption "Message" and the warning icon);
// clears the owner's client area; writes the present-setting sentences the
// caller owes the dialog; opens it; after OK applies the row's frame rule
// and its frameafter hook. Returns the dialog's result, -1 when refused.
intptr_t opensettingsdialog(plat::Window owner, const char* templatename);
// The present-setting sentences the caller writes before opening the row's
// dialog (and msgline1 emptied for a dialog that returns its text there).
void preparepresent(const SettingsDialog& d);
// The value the main frame takes from the text a parsetext row returned in
// msgline1, after the row's rules; false when the setting stays as it was.
bool returnedvalue(const SettingsDialog& d, double* v);
// Applies the row's frame rule after OK (parsetext rows with a field store the value).
void applyframerule(const SettingsDialog& d);

// The display and edit windows open their dialogs themselves, without the
// main frame's refusals (a display window owns the main window's mode). A
// window writes the present-setting lines its dialog takes from the message
// lines, copies its setting into dlgvalue (and dlgvalue2), and names its own
// field where a row binds one (HrpsDiaBox: xscale; ArchieDiaBox: archieexp;
// TypeDispDtiDiaBox: dtitype; EIPChoiceBox: editshow; RescaleDiaBox:
// rescaleprof; DispElecDiaBox: showelec; CylDispDiaBox: cyldispmode). It takes dlgvalue back only after
// OK. Returns the dialog's result as settingsdialogbox does.
intptr_t windowdialogbox(const char* templatename, plat::Window owner, FieldRef field = {});
// What a row binds for the field the opening window names.
FieldRef openerfield();
// Names the field the window dialogs bind from now on (windowdialogbox does
// it around its dialog); returns the one named before.
FieldRef nameopenerfield(FieldRef field);

// ---- 5. templates ----------------------------------------------------------------------------

// Registers the templates of every row; calling it again does nothing.
void registersettingstemplates();
// The template lists of resources/, one per row list.
void registerchangesettingstemplates();
void registerothermenutemplates();
void registerquestiontemplates();
void registerlayertemplates();  // LthDiaBox and DlyDiaBox
void registerinversionmenutemplates();
void registerwindowtemplates();
void registerdisplayoptiontemplates();
void registerimportoptiontemplates();
