// The message queue: post, send, get, peek, translate, dispatch, quit, timers, default processing and input routing.
#include <algorithm>
#include <cstring>

#include "platform/core.h"
#include "platform/modalui.h"
#include "platform/system.h"
#include "platform/utf8.h"

namespace plat {
namespace {

int g_endofinput = 0;  // steps taken since input ran out (see getmessage)
// The character the key of an Alt chord (Alt without Ctrl) types without
// Alt, while that key event is the last one; 0 otherwise. A desktop may still
// send it as text input (X11 does for Alt+F): it is no typing, since an Alt
// chord is a command (a menu, a dialog's mnemonic), and AltGr, which types,
// reaches the layer without Alt or gives another character.
unsigned g_altchordchar = 0;

// Presents when the backend wants a frame now (it may throttle them).
void present() {
  Core& c = core();
  if (!c.backend || !c.screendirty) return;
  if (!c.backend->wantpresent(tickcount())) return;
  flushscreen();
}

}  // namespace

void flushscreen() {
  Core& c = core();
  if (!c.backend || !c.screendirty) return;
  int w = 0, h = 0;
  const uint32_t* px = composescreen(&w, &h);
  c.backend->present(px, w, h);
}

bool presentbeforewait() {
  Core& c = core();
  if (!c.backend || !c.screendirty || !c.backend->showsframes()) return false;
  present();
  return c.screendirty;
}

namespace {

// The next message by priority: posted ones, then paints of visible invalid
// windows (in creation order, so parents before children), then due timers.
bool nextmessage(Msg* m, bool remove) {
  Core& c = core();
  freegraveyard();
  if (c.backend) {
    c.backend->pollevents();
    present();
  }
  if (!c.queue.empty()) {
    *m = c.queue.front();
    if (remove) c.queue.pop_front();
    return true;
  }
  if (c.paintpending > 0) {
    for (WindowObj* w : c.windows) {
      if (w->invalid && iswindowvisible(w)) {
        *m = Msg{w, kMsgPaint, 0, 0, tickcount()};
        return true;
      }
    }
  }
  if (!c.timers.empty()) {
    uint32_t now = tickcount();
    for (Timer& t : c.timers) {
      if (static_cast<int32_t>(now - t.due) >= 0) {
        *m = Msg{t.window, kMsgTimer, t.id, 0, now};
        if (remove) t.due = now + t.interval;
        return true;
      }
    }
  }
  return false;
}

// Milliseconds until the next timer is due (-1: no timer).
int nexttimer() {
  Core& c = core();
  if (c.timers.empty()) return -1;
  uint32_t now = tickcount();
  int32_t best = INT32_MAX;
  for (const Timer& t : c.timers) best = std::min(best, static_cast<int32_t>(t.due - now));
  return std::max(best, 0);
}

// No input will ever come (a headless run at the end of its script): close
// the main window; if that does not end the run, destroy it; then quit.
void endofinput() {
  TranscriptEntry e;
  e.kind = EventKind::note;
  Window mw = mainwindow();
  if (mw && g_endofinput == 0) {
    e.text = "end of input: closing the main window";
    postmessage(mw, kMsgClose, 0, 0);
    g_endofinput = 1;
  } else if (mw && g_endofinput == 1) {
    e.text = "end of input: destroying the main window";
    g_endofinput = 2;
    record(e);
    destroywindow(mw);
    return;
  } else {
    e.text = "end of input: quitting";
    postquitmessage(0);
    g_endofinput = 0;
  }
  record(e);
}

// The character a key types, 0 for none (US layout).
unsigned keychar(unsigned key, unsigned mods) {
  bool shift = mods & kKeyModShift;
  if (mods & kKeyModAlt) return 0;
  if (key >= 'A' && key <= 'Z') {
    if (mods & kKeyModControl) return key - 'A' + 1;
    return shift ? key : key - 'A' + 'a';
  }
  if (mods & kKeyModControl) return 0;
  if (key >= '0' && key <= '9') return shift ? static_cast<unsigned char>(")!@#$%^&*("[key - '0']) : key;
  static const char kPlain[] = "-=[];',./\\`";
  static const char kShifted[] = "_+{}:\"<>?|~";
  for (int i = 0; kPlain[i]; ++i)
    if (key == static_cast<unsigned char>(kPlain[i])) return shift ? static_cast<unsigned char>(kShifted[i]) : key;
  if (key == kKeyBack || key == kKeyTab || key == kKeyReturn || key == kKeyEscape || key == kKeySpace) return key;
  return 0;
}

// The window keys and characters go to: the focus, else the foreground
// window, else the main window. While a modal dialog or box is open they are
// its own wherever the focus went (the program may have moved it), so that
// they answer the box and a computation's pump under it still reads them.
WindowObj* keytarget() {
  Core& c = core();
  WindowObj* t = c.focus && livewindow(c.focus) ? c.focus : nullptr;
  if (!t) t = c.foreground && livewindow(c.foreground) ? c.foreground : nullptr;
  if (!t) t = livewindow(mainwindow());
  if (heldbymodal(t)) t = livewindow(opendialogs().front());
  return t;
}

// Enabled and shown up to its top-level window, and not held back by an
// open modal dialog or box.
bool takesinput(WindowObj* w) {
  for (WindowObj* p = w; p; p = p->istoplevel() ? nullptr : p->parent)
    if (!p->enabled || !p->visible) return false;
  return !heldbymodal(w);
}

// Messages that carry the user's keys, characters and mouse.
bool isinput(unsigned msg) {
  return msg == kMsgKeyDown || msg == kMsgKeyUp || msg == kMsgChar || msg == kMsgMenuBarClick ||
         (msg >= kMsgMouseMove && msg <= kMsgRButtonDblClk);
}

// The deepest visible child of w (or w) under a point of w's client area;
// the point is turned into that window's client coordinates.
WindowObj* childat(WindowObj* w, int& x, int& y) {
  for (;;) {
    WindowObj* hit = nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      WindowObj* k = *it;
      if (k->visible && x >= k->rect.left && x < k->rect.right && y >= k->rect.top && y < k->rect.bottom) {
        hit = k;
        break;
      }
    }
    if (!hit) return w;
    x -= hit->rect.left + hit->client.left;
    y -= hit->rect.top + hit->client.top;
    w = hit;
  }
}

}  // namespace

void resetqueue() {
  Core& c = core();
  c.queue.clear();
  c.timers.clear();
  c.keysdown.clear();
  g_endofinput = 0;
}

bool postmessage(Window w, unsigned msg, WParam wp, LParam lp) {
  if (w && !livewindow(w)) return false;
  core().queue.push_back(Msg{w, msg, wp, lp, tickcount()});
  return true;
}

LResult sendmessage(Window w, unsigned msg, WParam wp, LParam lp) {
  WindowObj* win = livewindow(w);
  return win ? callproc(win, msg, wp, lp) : 0;
}

int getmessage(Msg* m) {
  if (!m) return -1;
  for (;;) {
    if (nextmessage(m, true)) return m->message == kMsgQuit ? 0 : 1;
    Core& c = core();
    int timeout = nexttimer();
    bool more = c.backend && c.backend->waitevents(timeout);
    if (more) g_endofinput = 0;
    if (!more) {
      if (timeout >= 0) {
        sleepms(static_cast<uint32_t>(timeout));
        continue;
      }
      endofinput();
    }
  }
}

bool peekmessage(Msg* m, bool remove) { return m && nextmessage(m, remove); }

bool translatemessage(const Msg* m) {
  if (!m || m->message != kMsgKeyDown || (m->lparam & kKeyModNoChar)) return false;
  unsigned ch = keychar(static_cast<unsigned>(m->wparam), static_cast<unsigned>(m->lparam));
  if (!ch || (m->window && !livewindow(m->window))) return false;
  // The character comes next, before anything queued later.
  core().queue.push_front(Msg{m->window, kMsgChar, ch, m->lparam, m->time});
  return true;
}

LResult dispatchmessage(const Msg* m) {
  if (!m || !m->window) return 0;
  WindowObj* w = livewindow(m->window);
  if (!w) return 0;
  // Input queued for another window before a dialog or box opened (the
  // desktop hands over its events in batches) does not reach it under the box.
  if (isinput(m->message) && heldbymodal(w)) return 0;
  if (menumessage(*m)) return 0;
  if (m->message != kMsgPaint) return callproc(w, m->message, m->wparam, m->lparam);
  // A procedure that leaves its window invalid after a paint (without asking
  // for a new one) would be sent paints for ever; the window counts as painted.
  unsigned serial = w->invalidserial;
  LResult r = callproc(w, kMsgPaint, m->wparam, m->lparam);
  if (livewindow(w) && w->invalid && w->invalidserial == serial) validaterect(w, nullptr);
  return r;
}

void postquitmessage(int exitcode) {
  core().queue.push_back(Msg{nullptr, kMsgQuit, static_cast<WParam>(exitcode), 0, tickcount()});
}

LResult defwindowproc(Window win, unsigned msg, WParam wp, LParam lp) {
  (void)lp;
  WindowObj* w = livewindow(win);
  if (!w) return 0;
  switch (msg) {
    case kMsgClose:
      destroywindow(w);
      return 0;
    case kMsgPaint: {
      PaintInfo pi;
      beginpaint(w, &pi);
      endpaint(w, &pi);
      return 0;
    }
    case kMsgEraseBkgnd: {
      Brush b = w->cls.background;
      if (!b || !liveobject(b)) return 0;
      Dc dc = reinterpret_cast<Dc>(wp);
      if (!livedc(dc)) dc = &w->dc;
      Rect r = w->invalid ? w->invalidrect : Rect{0, 0, w->client.width(), w->client.height()};
      fillrect(dc, r, b);
      return 1;
    }
    default:
      return 0;
  }
}

unsigned getkeystate(unsigned key) {
  auto it = core().keysdown.find(key);
  return it != core().keysdown.end() && it->second ? 0x8000u : 0u;
}

unsigned settimer(Window win, unsigned id, unsigned ms) {
  WindowObj* w = livewindow(win);
  if (!w || id == 0) return 0;
  killtimer(w, id);
  ms = std::max(ms, 1u);
  core().timers.push_back(Timer{w, id, ms, tickcount() + ms});
  return id;
}

bool killtimer(Window win, unsigned id) {
  auto& t = core().timers;
  auto it = std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == win && x.id == id; });
  bool found = it != t.end();
  t.erase(it, t.end());
  return found;
}

// ---- input from backends -------------------------------------------------------------------
void inputkey(unsigned key, bool down, unsigned mods) {
  g_altchordchar = down && (mods & kKeyModAlt) && !(mods & kKeyModControl) ? keychar(key, mods & ~kKeyModAlt) : 0;
  core().keysdown[key] = down;
  WindowObj* t = keytarget();
  if (!t || !takesinput(t)) return;
  postmessage(t, down ? kMsgKeyDown : kMsgKeyUp, key, mods);
}

void inputchar(unsigned ch) {
  WindowObj* t = keytarget();
  if (!t || !takesinput(t)) return;
  postmessage(t, kMsgChar, ch, 0);
}

void inputtext(const char* text) {
  if (!text) return;
  const unsigned chord = g_altchordchar;
  g_altchordchar = 0;
  // Letters of either case: Caps Lock changes the text, not the key.
  auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  const int n = static_cast<int>(std::strlen(text));
  for (int i = 0; i < n;) {
    int len = 1;
    const unsigned ch = utf8::decode(text, n, i, &len);
    if (!(i == 0 && chord != 0 && lower(ch) == lower(chord))) inputchar(ch);
    i += len;
  }
}

void inputmouseat(Window win, unsigned msg, int x, int y, unsigned buttons) {
  WindowObj* w = livewindow(win);
  if (!w) return;
  WindowObj* hit = childat(w, x, y);
  if (!takesinput(hit)) return;
  postmessage(hit, msg, buttons, makelparam(x, y));
}

void inputmouse(unsigned msg, int sx, int sy, unsigned buttons) {
  Core& c = core();
  for (auto it = c.toplevels.rbegin(); it != c.toplevels.rend(); ++it) {
    WindowObj* w = *it;
    if (!w->visible) continue;
    Rect r = screenrect(w);
    if (sx < r.left || sx >= r.right || sy < r.top || sy >= r.bottom) continue;
    Point o = clientorigin(w);
    int x = sx - o.x, y = sy - o.y;
    // Clicks on the frame are not client input; a press on the menu bar opens its menu.
    if (x < 0 || y < 0 || x >= w->client.width() || y >= w->client.height()) {
      if (msg == kMsgLButtonDown && takesinput(w)) menubarclick(w, sx, sy);
      return;
    }
    inputmouseat(w, msg, x, y, buttons);
    return;
  }
}

void inputmenu(Window w, int id) {
  if (!livewindow(w) || heldbymodal(w)) return;
  choosemenuitem(w, id);
}

void inputclose() {
  // Open dialogs and boxes first take their close box (Cancel), innermost
  // first, each ending before the next one's close is taken; the main window
  // then gets its close once no dialog holds the input (a dialog that stays
  // open, such as a Yes/No box, drops it: the question must be answered).
  for (Window d : opendialogs()) postmessage(d, kMsgClose, 0, 0);
  if (Window mw = mainwindow()) postmessage(mw, kMsgClose, 0, 0);
}

}  // namespace plat
