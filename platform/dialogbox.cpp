// Modal dialogs: templates laid out in pixels, the dialog window, its message loop, keyboard navigation and scripted answers.
//
// Sections: 1 active dialogs, 2 the dialog window procedure, 3 keyboard
// navigation, 4 scripted answers, 5 the modal loop, 6 entry points.
//
// Order of what a dialog procedure receives: kMsgInitDialog, then one paint
// (after the controls have painted, so that it can draw into them, and with
// the dialog's face already erased), then
// commands. Enter sends command 1 (or the id of the focused or default push
// button) and Esc command 2; neither closes the dialog: only enddialog does.
#include <algorithm>
#include <cstdio>

#include "platform/core.h"
#include "platform/dialogui.h"
#include "platform/modalui.h"

namespace plat::ui {
namespace {

// ---- 1. active dialogs -------------------------------------------------------------------------
struct ActiveDialog {
  Window window = nullptr;
  DlgProc proc = nullptr;
  std::string name;
  bool ended = false;
  intptr_t result = 0;
  bool begun = false;  // kMsgInitDialog has been sent
};

// Innermost last; dialogs nest when a dialog procedure (or a computation
// called from one) opens another.
std::vector<ActiveDialog*>& active() {
  static std::vector<ActiveDialog*> a;
  return a;
}

ActiveDialog* activeof(Window w) {
  for (ActiveDialog* d : active())
    if (d->window == w) return d;
  return nullptr;
}

// Most dialog results are small; how many scripted answers a dialog that
// does not close may take before the layer closes it (a script error must
// not hang a batch run).
constexpr int kMaxScriptedRounds = 20;

// ---- 2. the dialog window procedure -------------------------------------------------------------
void endwithcancel(ActiveDialog* d) {
  d->ended = true;
  d->result = kIdCancel;
}

LResult dialogproc(Window w, unsigned msg, WParam wp, LParam lp) {
  ActiveDialog* d = activeof(w);
  if (!d || !d->begun) return defwindowproc(w, msg, wp, lp);
  // The face is erased before the procedure paints: a procedure that waits
  // inside its paint (without calling beginpaint) shows a filled dialog.
  if (msg == kMsgPaint) {
    if (WindowObj* o = livewindow(w)) erasependingbackground(o);
    if (!livewindow(w)) return 0;
  }
  intptr_t r = d->proc ? d->proc(w, msg, wp, lp) : 0;
  switch (msg) {
    case kMsgPaint:
      if (!r) {
        PaintInfo pi;
        beginpaint(w, &pi);
        endpaint(w, &pi);
      }
      return 0;
    case kMsgEraseBkgnd:
      if (!r) {
        Rect rc;
        getclientrect(w, &rc);
        fillcolour(reinterpret_cast<Dc>(wp) ? reinterpret_cast<Dc>(wp) : getdc(w), rc, kFace);
      }
      return 1;
    case kMsgClose:
      // The close box acts as Esc.
      if (!r) sendmessage(w, kMsgCommand, makewparam(kIdCancel, kNotifyClicked), 0);
      return 0;
    default:
      return r;
  }
}

void registerdialogclass() {
  static bool done = false;
  if (done) return;
  done = true;
  WindowClass wc;
  wc.name = kDialogClass;
  wc.proc = dialogproc;
  wc.redrawonsize = true;
  registerclass(wc);
  registercontrols();
}

// ---- 3. keyboard navigation ----------------------------------------------------------------------
// The controls Tab visits: focusable ones, a radio group only at its checked
// button (or its first when none is checked).
std::vector<Window> tabstops(Window dlg) {
  std::vector<Window> all = controlsof(dlg), out;
  for (size_t i = 0; i < all.size(); ++i) {
    Window w = all[i];
    if (!focusable(w)) continue;
    if (controlkind(w) == ControlKind::radiobutton) {
      // Collect the group and keep one entry for it.
      size_t j = i;
      Window pick = nullptr;
      while (j < all.size() && controlkind(all[j]) == ControlKind::radiobutton &&
             (j == i || !(controlstyle(all[j]) & kCtlGroup))) {
        if (!pick && focusable(all[j])) pick = all[j];
        if (focusable(all[j]) && isdlgbuttonchecked(dlg, getdlgctrlid(all[j])) == kChecked) pick = all[j];
        ++j;
      }
      if (pick) out.push_back(pick);
      i = j - 1;
      continue;
    }
    out.push_back(w);
  }
  return out;
}

void focuscontrol(Window w, bool bytab) {
  setfocus(w);
  if (bytab && controlkind(w) == ControlKind::edit) selectall(w);
}

void tabmove(Window dlg, bool back) {
  std::vector<Window> stops = tabstops(dlg);
  if (stops.empty()) return;
  Window f = getfocus();
  auto it = std::find(stops.begin(), stops.end(), f);
  size_t n = stops.size();
  size_t i = it == stops.end() ? (back ? n - 1 : 0)
                               : (static_cast<size_t>(it - stops.begin()) + (back ? n - 1 : 1)) % n;
  focuscontrol(stops[i], true);
}

// Arrow keys in a radio group move to the next button of the group and check it.
bool radioarrow(Window dlg, Window f, bool forward) {
  std::vector<Window> all = controlsof(dlg);
  auto it = std::find(all.begin(), all.end(), f);
  if (it == all.end()) return false;
  size_t i = static_cast<size_t>(it - all.begin());
  size_t first = i, last = i;
  while (first > 0 && !(controlstyle(all[first]) & kCtlGroup) && controlkind(all[first - 1]) == ControlKind::radiobutton)
    --first;
  while (last + 1 < all.size() && controlkind(all[last + 1]) == ControlKind::radiobutton &&
         !(controlstyle(all[last + 1]) & kCtlGroup))
    ++last;
  size_t n = last - first + 1;
  for (size_t step = 1; step < n; ++step) {
    size_t k = first + (i - first + (forward ? step : n - step)) % n;
    if (focusable(all[k])) {
      setfocus(all[k]);
      clickcontrol(all[k]);
      return true;
    }
  }
  return true;
}

int defaultbutton(Window dlg) {
  for (Window w : controlsof(dlg))
    if (controlkind(w) == ControlKind::defpushbutton && iswindowenabled(w)) return getdlgctrlid(w);
  return kIdOk;
}

void sendcommand(Window dlg, int id, Window ctl) {
  sendmessage(dlg, kMsgCommand, makewparam(static_cast<unsigned>(id), kNotifyClicked), reinterpret_cast<LParam>(ctl));
}

// Whether a label can name the control: one the user types into or sets (an
// edit field, a list, a scroll bar, a check box or radio button), shown; a
// push button carries its own mnemonic.
bool labelable(Window w) {
  if (!iswindowvisible(w)) return false;
  if (islist(w)) return true;
  switch (controlkind(w)) {
    case ControlKind::edit:
    case ControlKind::vscrollbar:
    case ControlKind::checkbox:
    case ControlKind::radiobutton:
      return true;
    default:
      return false;
  }
}

// The control that the label all[at] names. A static text names the nearest
// such control that begins right of it on its row, wherever the template
// lists it (many list their fields before the labels left of them); failing
// that, and for a group box, the first one after it, as a label above its
// field. nullptr when it names none.
Window namedby(const std::vector<Window>& all, size_t at) {
  if (controlkind(all[at]) == ControlKind::statictext) {
    Rect label;
    getwindowrect(all[at], &label);
    Window nearest = nullptr;
    int gap = 0;
    for (Window w : all) {
      Rect r;
      if (w == all[at] || !labelable(w) || !getwindowrect(w, &r)) continue;
      const bool onrow = r.top < label.bottom && label.top < r.bottom;
      if (!onrow || 2 * r.left < label.left + label.right) continue;
      if (!nearest || r.left - label.right < gap) {
        nearest = w;
        gap = r.left - label.right;
      }
    }
    if (nearest) return nearest;
  }
  for (size_t j = at + 1; j < all.size(); ++j)
    if (labelable(all[j])) return all[j];
  return nullptr;
}

// The control whose label has this mnemonic: a label moves the focus to the
// control it names; a button, check box or radio button takes the focus and
// is pressed, as a click would. The text of a field or list is what it
// holds, never a label. False when no shown, enabled label has it or the
// control named cannot take the focus.
bool mnemonic(Window dlg, unsigned letter) {
  std::vector<Window> all = controlsof(dlg);
  for (size_t i = 0; i < all.size(); ++i) {
    Window w = all[i];
    const ControlKind k = controlkind(w);
    if (k == ControlKind::edit || k == ControlKind::vscrollbar || k == ControlKind::staticframe || islist(w))
      continue;
    if (!iswindowvisible(w) || !iswindowenabled(w) || mnemonicof(windowtext(w)) != letter) continue;
    if (k == ControlKind::statictext || k == ControlKind::groupbox) {
      Window named = namedby(all, i);
      if (!named || !focusable(named)) continue;
      focuscontrol(named, true);
      return true;
    }
    setfocus(w);
    clickcontrol(w);
    return true;
  }
  return false;
}

// Handles the dialog keys of a message meant for the dialog or its
// controls; true when the message was used up.
bool dialogkey(Window dlg, const Msg& m) {
  if (m.message != kMsgKeyDown) return false;
  if (m.window != dlg && dialogof(m.window) != dlg) return false;
  unsigned key = static_cast<unsigned>(m.wparam);
  unsigned mods = static_cast<unsigned>(m.lparam);
  Window f = getfocus();
  bool inside = f && dialogof(f) == dlg;
  switch (key) {
    case kKeyTab:
      tabmove(dlg, mods & kKeyModShift);
      return true;
    case kKeyReturn: {
      int id = inside && (controlkind(f) == ControlKind::pushbutton || controlkind(f) == ControlKind::defpushbutton)
                   ? getdlgctrlid(f)
                   : defaultbutton(dlg);
      sendcommand(dlg, id, getdlgitem(dlg, id));
      return true;
    }
    case kKeyEscape:
      sendcommand(dlg, kIdCancel, getdlgitem(dlg, kIdCancel));
      return true;
    case kKeyUp:
    case kKeyLeft:
    case kKeyDown:
    case kKeyRight:
      if (inside && controlkind(f) == ControlKind::radiobutton)
        return radioarrow(dlg, f, key == kKeyDown || key == kKeyRight);
      // Edits, scroll bars and lists take the arrows themselves.
      if (inside && controlkind(f) != ControlKind::edit && controlkind(f) != ControlKind::vscrollbar && !islist(f)) {
        tabmove(dlg, key == kKeyUp || key == kKeyLeft);
        return true;
      }
      return false;
    default:
      break;
  }
  // Alt+letter anywhere, used up whatever it names, so that it never types
  // into a field; a plain letter where it does not type into an edit.
  bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  if (!letter || (mods & kKeyModControl)) return false;
  if (mods & kKeyModAlt) {
    mnemonic(dlg, key);
    return true;
  }
  if (!(inside && controlkind(f) == ControlKind::edit)) return mnemonic(dlg, key);
  return false;
}

// ---- 4. scripted answers -------------------------------------------------------------------------
// Dispatches what is queued without waiting (paints, posted commands).
void pumppending(ActiveDialog* d) {
  Msg m;
  for (int n = 0; n < 10000 && !d->ended && peekmessage(&m, true); ++n) {
    if (m.message == kMsgQuit) {
      postquitmessage(static_cast<int>(m.wparam));
      endwithcancel(d);
      return;
    }
    if (dialogkey(d->window, m)) continue;
    translatemessage(&m);
    dispatchmessage(&m);
  }
}

std::string describe(const DialogAnswer& a) {
  std::string s;
  for (const auto& [id, text] : a.texts) s += "text " + std::to_string(id) + "=\"" + text + "\"; ";
  for (int id : a.clicks) s += "click " + std::to_string(id) + "; ";
  s += "press " + std::to_string(a.press);
  return s;
}

// Plays one scripted answer: texts typed, buttons clicked, then the button
// pressed (0: the default button). kPressNone presses nothing: the queued
// input drives the dialog.
void playanswer(ActiveDialog* d, const DialogAnswer& a) {
  Window dlg = d->window;
  for (const auto& [id, text] : a.texts) {
    if (d->ended) return;
    Window c = getdlgitem(dlg, id);
    if (c && controlkind(c) == ControlKind::edit) {
      setfocus(c);
      typeintoedit(c, text);
    } else if (c) {
      setdlgitemtext(dlg, id, text.c_str());
    }
    pumppending(d);
  }
  for (int id : a.clicks) {
    if (d->ended) return;
    Window c = getdlgitem(dlg, id);
    if (c && iswindowenabled(c)) {
      if (focusable(c)) setfocus(c);
      clickcontrol(c);
    }
    pumppending(d);
  }
  if (d->ended || a.press == kPressNone) return;
  int press = a.press == 0 ? defaultbutton(dlg) : a.press;
  Window b = getdlgitem(dlg, press);
  if (b && iscontrol(b) && controlkind(b) != ControlKind::edit) {
    if (iswindowenabled(b)) clickcontrol(b);
  } else {
    // Enter (1), Esc (2) or a command without a button of its own.
    sendcommand(dlg, press, b);
  }
  pumppending(d);
}

// ---- 5. the modal loop ---------------------------------------------------------------------------
void modalloop(ActiveDialog* d) {
  while (!d->ended) {
    Msg m;
    if (!peekmessage(&m, true)) {
      if (!inputcancome()) {
        TranscriptEntry e;
        e.kind = EventKind::note;
        e.caption = d->name;
        e.text = "no more input: dialog " + d->name + " ends with Cancel";
        record(e);
        endwithcancel(d);
        break;
      }
      if (getmessage(&m) == 0) {
        // Quit while a dialog is open: the dialog ends and the quit goes on
        // to the loop below it.
        postquitmessage(static_cast<int>(m.wparam));
        endwithcancel(d);
        break;
      }
    } else if (m.message == kMsgQuit) {
      postquitmessage(static_cast<int>(m.wparam));
      endwithcancel(d);
      break;
    }
    // No other window of the program closes under the dialog (the close
    // box of the desktop's window, or one queued before the dialog opened).
    if (m.message == kMsgClose && m.window && heldbymodal(m.window)) continue;
    if (dialogkey(d->window, m)) continue;
    translatemessage(&m);
    dispatchmessage(&m);
  }
}

// The window a dialog disables and centres on: the owner, or the dialog of
// a control given as owner.
Window ownerwindow(Window w) {
  while (w && iscontrol(w)) w = getparent(w);
  return w;
}

}  // namespace

// ---- 6. entry points -----------------------------------------------------------------------------
bool inputcancome() {
  Backend* b = currentbackend();
  return b && b->waitevents(0);
}

Window dialogof(Window w) {
  for (Window p = w; p; p = getparent(p))
    if (activeof(p)) return p;
  return nullptr;
}

DialogSpec spectemplate(const DialogTemplate& t) {
  DialogSpec s;
  s.name = t.name ? t.name : "";
  s.caption = t.caption ? t.caption : "";
  s.x = dlux(t.x);
  s.y = dluy(t.y);
  s.cx = dlux(t.cx);
  s.cy = dluy(t.cy);
  for (int i = 0; t.controls && i < t.ncontrols; ++i) {
    const ControlTemplate& c = t.controls[i];
    ControlSpec cs;
    cs.kind = c.kind;
    cs.id = c.id;
    cs.text = c.text ? c.text : "";
    cs.r = Rect{dlux(c.x), dluy(c.y), dlux(c.x + c.cx), dluy(c.y + c.cy)};
    cs.style = c.style;
    s.controls.push_back(cs);
  }
  return s;
}

intptr_t rundialog(const DialogSpec& spec, Window owner, DlgProc proc, LParam param, bool scriptable) {
  registerdialogclass();
  ActiveDialog d;
  d.proc = proc;
  d.name = spec.name;

  // The whole window: the client area plus the frame the core puts around it.
  Window dlg = createwindow(kDialogClass, spec.caption.c_str(), kStylePopup | kStyleCaption | kStyleBorder, 0, 0,
                            spec.cx + 2, spec.cy + 2, owner);
  if (!dlg) return -1;
  Rect wr, cr;
  getwindowrect(dlg, &wr);
  getclientrect(dlg, &cr);
  int fw = spec.cx + (wr.width() - cr.width()), fh = spec.cy + (wr.height() - cr.height());
  int x = 0, y = 0;
  Window top = ownerwindow(owner);
  if (top && iswindowvisible(top) && spec.x != kUseDefault) {
    Point o = clienttoscreen(top, Point{spec.x, spec.y});
    x = o.x;
    y = o.y;
  } else if (top && iswindowvisible(top)) {
    Rect owr;
    getwindowrect(top, &owr);
    x = owr.left + (owr.width() - fw) / 2;
    y = owr.top + (owr.height() - fh) / 2;
  } else {
    // No owner shown: centred on the screen, or where the display shows the
    // main window as its own window, on that window (at its top left before
    // it is shown, so the display's window is no larger than the box).
    Rect area{0, 0, screenwidth(), screenheight()};
    if (Window m = nativemainwindow()) {
      if (iswindowvisible(m)) getwindowrect(m, &area);
      else area = Rect{0, 0, fw, fh};
    } else if (Backend* b = currentbackend(); b && b->nativeframe()) {
      area = Rect{0, 0, fw, fh};
    }
    x = area.left + (area.width() - fw) / 2;
    y = area.top + (area.height() - fh) / 2;
  }
  x = std::clamp(x, 0, std::max(0, screenwidth() - fw));
  y = std::clamp(y, 0, std::max(0, screenheight() - fh));
  movewindow(dlg, x, y, fw, fh, false);

  d.window = dlg;
  active().push_back(&d);
  for (const ControlSpec& c : spec.controls) {
    const char* cls = c.classname;
    if (!cls) {
      switch (c.kind) {
        case ControlKind::statictext: cls = kStaticClass; break;
        case ControlKind::edit: cls = kEditClass; break;
        case ControlKind::vscrollbar: cls = kScrollClass; break;
        case ControlKind::staticframe: cls = kFrameClass; break;
        default: cls = kButtonClass; break;
      }
    }
    unsigned style = kStyleChild | ((c.style & kCtlHidden) ? 0u : kStyleVisible) |
                     ((c.style & kCtlDisabled) ? kStyleDisabled : 0u);
    createwindow(cls, c.text.c_str(), style, c.r.left, c.r.top, c.r.width(), c.r.height(), dlg, c.id, nullptr,
                 const_cast<ControlSpec*>(&c));
  }

  Window prevfocus = getfocus();
  bool ownerwasenabled = top && iswindowenabled(top);
  if (ownerwasenabled) enablewindow(top, false);

  // Controls count as focusable only once the dialog is visible; the first
  // one for kMsgInitDialog is found with the dialog briefly shown.
  showwindow(dlg, kShowNoActivate);
  std::vector<Window> stops = tabstops(dlg);
  showwindow(dlg, kShowHide);
  Window first = stops.empty() ? nullptr : stops.front();
  d.begun = true;
  LResult wantfocus = sendmessage(dlg, kMsgInitDialog, reinterpret_cast<WParam>(first), param);
  if (!d.ended) {
    showwindow(dlg, kShowNormal);
    setforegroundwindow(dlg);
    stops = tabstops(dlg);
    first = stops.empty() ? nullptr : stops.front();
    Window f = getfocus();
    // A procedure that returned 0 has placed the focus itself, unless the
    // focus is still on the dialog window.
    if (wantfocus || !f || f == dlg || dialogof(f) != dlg) {
      if (first) focuscontrol(first, true);
      else setfocus(dlg);
    }
    // Controls first, then the dialog's first paint, before any input.
    for (Window c : controlsof(dlg)) updatewindow(c);
    invalidaterect(dlg, nullptr, true);
    updatewindow(dlg);
  }

  DialogAnswer answer;
  Backend* b = currentbackend();
  bool scripted = false;
  for (int round = 0; scriptable && b && !d.ended && round < kMaxScriptedRounds; ++round) {
    pumppending(&d);
    answer = DialogAnswer{};
    if (d.ended || !b->answerdialog(d.name.c_str(), &answer)) break;
    scripted = true;
    TranscriptEntry e;
    e.kind = EventKind::note;
    e.caption = d.name;
    e.text = "dialog " + d.name + ": " + describe(answer);
    record(e);
    playanswer(&d, answer);
    if (answer.press == kPressNone) break;
  }
  if (scripted && !d.ended && answer.press != kPressNone) {
    TranscriptEntry e;
    e.kind = EventKind::note;
    e.caption = d.name;
    e.text = "dialog " + d.name + " did not close after its scripted answers; ends with Cancel";
    record(e);
    endwithcancel(&d);
  }
  if (!d.ended) modalloop(&d);

  active().erase(std::find(active().begin(), active().end(), &d));
  if (ownerwasenabled && iswindow(top)) enablewindow(top, true);
  if (iswindow(dlg)) destroywindow(dlg);
  if (top && iswindow(top)) setforegroundwindow(top);
  if (prevfocus && iswindow(prevfocus)) setfocus(prevfocus);

  TranscriptEntry e;
  e.kind = EventKind::dialog;
  e.window = owner;
  e.caption = d.name;
  e.answer = static_cast<int>(d.result);
  record(e);
  return d.result;
}

}  // namespace plat::ui

namespace plat {

intptr_t modaldialogbox(const DialogTemplate& t, Window owner, DlgProc proc, LParam param) {
  return ui::rundialog(ui::spectemplate(t), owner, proc, param, true);
}

std::vector<Window> opendialogs() {
  std::vector<Window> open;
  for (auto it = ui::active().rbegin(); it != ui::active().rend(); ++it)
    if (!(*it)->ended && iswindow((*it)->window)) open.push_back((*it)->window);
  return open;
}

bool heldbymodal(Window w) {
  std::vector<Window> open = opendialogs();
  return !open.empty() && !within(livewindow(w), livewindow(open.front()));
}

bool modalenddialog(Window dlg, intptr_t result) {
  Window w = ui::dialogof(dlg);
  if (!w) return false;
  for (ui::ActiveDialog* d : ui::active())
    if (d->window == w) {
      d->ended = true;
      d->result = result;
      showwindow(w, kShowHide);
      return true;
    }
  return false;
}

}  // namespace plat
