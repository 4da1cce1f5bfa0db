// Drawn modal user interface of the layer: dialogs from templates, message boxes and file dialogs shown to a user.
//
// The core calls these when no script answers (see Backend). They run their
// own message loop until the user decides.
#pragma once

#include <vector>

#include "platform/dialogs.h"
#include "platform/types.h"
#include "platform/window.h"

namespace plat {

// A drawn message box; returns the button pressed.
int modalmessagebox(Window owner, const char* text, const char* caption, unsigned flags);
// A drawn open or save dialog; true when a file was chosen (d.file holds it).
bool modalfiledialog(FileDialog& d, bool save);
// A modal dialog of the template; the result given to enddialog, -1 on failure.
intptr_t modaldialogbox(const DialogTemplate& t, Window owner, DlgProc proc, LParam param);
bool modalenddialog(Window dlg, intptr_t result);
// The modal dialogs and boxes still open, innermost first.
std::vector<Window> opendialogs();
// True while a modal dialog or box is open and w lies outside the innermost
// one (neither that dialog nor one of its controls): the open box holds the
// input of the whole program, so w takes no key, click, menu or close from
// the user until it is answered.
bool heldbymodal(Window w);

// Menus (menutrack.cpp). A press on a top-level window's menu bar: posts
// kMsgMenuBarClick (wparam: the bar item) and returns true when the screen
// point lies on the bar.
constexpr unsigned kMsgMenuBarClick = kMsgControlFirst + 0xF0;
bool menubarclick(Window w, int sx, int sy);
// Called by dispatchmessage first: opens the drop-down of a bar click, of
// Alt+letter or of F10 and runs it until a choice or a cancel; true when the
// message was used up.
bool menumessage(const Msg& m);

}  // namespace plat
