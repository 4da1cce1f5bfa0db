// Control services of dialogs: item texts and numbers, check states and scroll-bar ranges kept on the control windows.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/core.h"

namespace plat {
namespace {

// Passing the lookup through livewindow turns an unknown id into nullptr, so callers need one
// test.
WindowObj* item(Window dlg, int id) { return livewindow(getdlgitem(dlg, id)); }

void redraw(WindowObj* w) {
  invalidaterect(w, nullptr, true);
  touchscreen();
}

}  // namespace

bool setdlgitemtext(Window dlg, int id, const char* text) {
  WindowObj* w = item(dlg, id);
  if (!w) return false;
  setwindowtext(w, text);
  redraw(w);
  return true;
}

// A missing control still leaves an empty string in a usable buffer, so the caller never reads
// stale text.
int getdlgitemtext(Window dlg, int id, char* buf, int size) {
  WindowObj* w = item(dlg, id);
  if (!w) {
    if (buf && size > 0) buf[0] = 0;
    return 0;
  }
  return getwindowtext(w, buf, size);
}

// Zero is returned both for the number 0 and on failure; only ok tells them apart, and it stays
// false until the whole text has been accepted.
unsigned getdlgitemint(Window dlg, int id, bool* ok, bool issigned) {
  if (ok) *ok = false;
  WindowObj* w = item(dlg, id);
  if (!w) return 0;
  const std::string& t = w->title;
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  // For an unsigned read the sign is not consumed, so "-5" stops before its first digit and fails.
  if (issigned && i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  unsigned long long v = 0;
  size_t start = i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    // Checking after each digit keeps v far below the 64-bit limit however long the text is.
    // Signed reads accept "-2147483648" but refuse "2147483648".
    if (v > (issigned ? static_cast<unsigned long long>(INT_MAX) + (negative ? 1 : 0) : UINT_MAX)) return 0;
    ++i;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  // The whole text must be the number.
  if (i == start || i != t.size()) return 0;
  if (ok) *ok = true;
  // Negated in 64 bits because 2147483648 does not fit an int; -5 comes back as 4294967291, which
  // the caller casts to int.
  if (negative) return static_cast<unsigned>(-static_cast<long long>(v));
  return static_cast<unsigned>(v);
}

bool setdlgitemint(Window dlg, int id, unsigned value, bool issigned) {
  char buf[24];
  if (issigned)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return setdlgitemtext(dlg, id, buf);
}

// Buttons are picked by id alone among the direct children. One pass sets the chosen one and
// clears the others, so a check outside first..last clears the whole range.
bool checkradiobutton(Window dlg, int first, int last, int check) {
  WindowObj* d = livewindow(dlg);
  if (!d) return false;
  for (WindowObj* k : d->children) {
    if (k->id < first || k->id > last) continue;
    unsigned state = k->id == check ? kChecked : kUnchecked;
    if (k->checkstate != state) {
      k->checkstate = state;
      redraw(k);
    }
  }
  return true;
}

bool checkdlgbutton(Window dlg, int id, unsigned state) {
  WindowObj* w = item(dlg, id);
  if (!w) return false;
  if (w->checkstate != state) {
    w->checkstate = state;
    redraw(w);
  }
  return true;
}

unsigned isdlgbuttonchecked(Window dlg, int id) {
  WindowObj* w = item(dlg, id);
  return w ? w->checkstate : kUnchecked;
}

bool setscrollrange(Window win, int, int min, int max, bool redrawnow) {
  WindowObj* w = livewindow(win);
  if (!w) return false;
  // std::clamp needs min <= max, here and in setscrollpos, so reversed bounds are swapped before
  // they are stored.
  if (max < min) std::swap(min, max);
  w->scrollmin = min;
  w->scrollmax = max;
  // A narrower range pulls the position in: 80 becomes 50 when the range shrinks to 0..50.
  w->scrollpos = std::clamp(w->scrollpos, min, max);
  if (redrawnow) redraw(w);
  return true;
}

bool getscrollrange(Window win, int, int* min, int* max) {
  WindowObj* w = livewindow(win);
  if (min) *min = w ? w->scrollmin : 0;
  if (max) *max = w ? w->scrollmax : 0;
  return w != nullptr;
}

// Returns the position before the call, not the clamped new one; a dead window gives 0 as well.
int setscrollpos(Window win, int, int pos, bool redrawnow) {
  WindowObj* w = livewindow(win);
  if (!w) return 0;
  int old = w->scrollpos;
  w->scrollpos = std::clamp(pos, w->scrollmin, w->scrollmax);
  if (redrawnow && old != w->scrollpos) redraw(w);
  return old;
}

int getscrollpos(Window win, int) {
  WindowObj* w = livewindow(win);
  return w ? w->scrollpos : 0;
}

LResult senddlgitemmessage(Window dlg, int id, unsigned msg, WParam wp, LParam lp) {
  return sendmessage(getdlgitem(dlg, id), msg, wp, lp);
}

}  // namespace plat
