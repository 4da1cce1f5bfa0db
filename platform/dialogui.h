// Shared pieces of the layer's drawn modal interface: dialog layouts in pixels, the modal runner, control classes and drawing helpers.
//
// Sections: 1 look (colours, font), 2 drawing helpers, 3 controls, 4 running a
// dialog. Only the layer's dialog, message-box, file-dialog and menu files
// include this header.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/types.h"
#include "platform/window.h"

namespace plat::ui {

// ---- 1. look ----------------------------------------------------------------------------
constexpr Colour kFace = rgb(212, 208, 200);      // dialog and button face
constexpr Colour kLight = rgb(255, 255, 255);     // lit 3-D edge
constexpr Colour kShadow = rgb(128, 128, 128);    // shaded 3-D edge, grayed text
constexpr Colour kDarkShadow = rgb(64, 64, 64);   // outer shaded edge
constexpr Colour kFieldBg = rgb(255, 255, 255);   // edit fields and lists
constexpr Colour kSelectBg = rgb(0, 0, 128);      // selected text and items
constexpr Colour kSelectText = rgb(255, 255, 255);
constexpr Colour kText = rgb(0, 0, 0);

// The font of dialogs, message boxes, file dialogs and drop-down menus.
Font dialogfont();
// Its metrics (height and average character width set the dialog units).
const TextMetrics& dialogmetrics();
// Dialog units to pixels: x by avecharwidth/4, y by height/8.
int dlux(int units);
int dluy(int units);

// ---- 2. drawing helpers ---------------------------------------------------------------------
void fillcolour(Dc dc, const Rect& r, Colour c);
// A one-pixel line from (x0, y0) to (x1, y1), both ends included.
void line(Dc dc, int x0, int y0, int x1, int y1, Colour c);
// Classic 3-D borders: raised (buttons), sunken (fields), etched (group boxes).
void raisededge(Dc dc, const Rect& r, bool pressed);
void sunkenedge(Dc dc, const Rect& r);
void etchedframe(Dc dc, const Rect& r);
// A dotted focus rectangle just inside r.
void focusrect(Dc dc, const Rect& r);
// Text with '&' marks: the marked letter is underlined; "&&" is a literal '&'.
// Returns the width drawn. The text is drawn transparently in colour c.
int drawlabel(Dc dc, int x, int y, const std::string& text, Colour c);
// Width of a label without its '&' marks.
int labelwidth(Dc dc, const std::string& text);
// The letter after the first single '&' (upper case), or 0.
unsigned mnemonicof(const std::string& text);
// Splits text into lines that fit width pixels (at '\n' and between words).
std::vector<std::string> wraptext(Dc dc, const std::string& text, int width);

// ---- 3. controls ------------------------------------------------------------------------------
// Class names of the layer's controls (registered by registercontrols()).
extern const char* const kDialogClass;
extern const char* const kButtonClass;     // push, default push, radio, check box, group box
extern const char* const kStaticClass;     // text
extern const char* const kEditClass;
extern const char* const kScrollClass;     // vertical scroll bar
extern const char* const kFrameClass;      // static area the dialog procedure draws into
extern const char* const kListClass;       // list of items with one selected (file dialogs)
void registercontrols();

// The kind of a layer control (statictext for windows that are none).
ControlKind controlkind(Window w);
unsigned controlstyle(Window w);
bool iscontrol(Window w);
// The layer controls of a dialog in creation order.
std::vector<Window> controlsof(Window dlg);
// Can take the focus (enabled, visible, not static or group box).
bool focusable(Window w);
// What a mouse click on the control does: radio buttons are checked (the
// others of their group unchecked), check boxes toggle, and the parent gets
// the command (id, kNotifyClicked). Also used for Space and scripted clicks.
void clickcontrol(Window w);
// Replaces an edit's text as typing would: the parent gets kNotifyChange.
void typeintoedit(Window w, const std::string& text);
// Selects all of an edit's text (focus by Tab selects it, as a user expects).
void selectall(Window w);

// Lists: items (folders drawn with a folder mark), the selected index (-1:
// none). The parent gets kNotifySelChange when the user moves the selection
// and kNotifyDblClk on a double click.
struct ListItem {
  std::string text;
  bool folder = false;
};
void setlistitems(Window w, std::vector<ListItem> items);
int listselection(Window w);
// True for a list: it moves its selection with the arrow keys itself.
bool islist(Window w);
void setlistselection(Window w, int index);
enum : unsigned { kNotifySelChange = 0x10, kNotifyDblClk = 0x11 };

// Control messages of the layer (program code may send them too).
enum : unsigned {
  kMsgEditLimit = kMsgControlFirst,  // wparam: most characters an edit takes (0: the default 30000)
};

// ---- 4. running a dialog ---------------------------------------------------------------------
// A dialog laid out in pixels (templates are converted into this).
struct ControlSpec {
  ControlKind kind = ControlKind::statictext;
  int id = 0;
  std::string text;
  Rect r;                        // client pixels of the dialog
  unsigned style = 0;            // kCtl* flags
  const char* classname = nullptr;  // a class of its own instead of the kind's
};
struct DialogSpec {
  std::string name;              // template name (script and transcript)
  std::string caption;
  int x = kUseDefault, y = kUseDefault;  // client origin relative to the owner's client area; default: centred
  int cx = 0, cy = 0;            // client size in pixels
  std::vector<ControlSpec> controls;
};
// Runs the dialog modally; asks the backend's script first when scriptable.
// Returns the value given to enddialog (-1 when it cannot be created).
intptr_t rundialog(const DialogSpec& spec, Window owner, DlgProc proc, LParam param, bool scriptable);
DialogSpec spectemplate(const DialogTemplate& t);
// The dialog a window belongs to (the window itself or an ancestor), or nullptr.
Window dialogof(Window w);
// True while input can still reach the queue (false: a headless run whose
// script has run out, where waiting would never end).
bool inputcancome();

}  // namespace plat::ui
