// Procedures of the reader's dialogs: the inversion variable of resistance data, repeated datum points and the trim range of a general array.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "data/reader.h"
#include "platform/dialogs.h"
#include "platform/window.h"

namespace {

// Each dialog is modal and shown once at a time: its state lives here while it runs.
InversionSettings* g_ohmsettings = nullptr;
// The choice at opening, written back on Cancel because a radio click changes the settings at
// once.
int g_ohmsaved = 0;
// Set at opening and cleared by the first paint that fills the controls, so later paints leave
// them alone.
bool g_ohmfirstpaint = false;

RepeatDialogState* g_repeat = nullptr;
int g_repeatsaved = 0;
bool g_repeatfirstpaint = false;

TrimDialogState* g_trim = nullptr;
// Both ends of the range as they stood at opening, for Cancel to write back.
int g_trimsavedfirst = 0, g_trimsavedlast = 0;
bool g_trimfirstpaint = false;

// Reads an edit field as a decimal number through a 16-byte buffer. strtol stops at the first
// character that is not part of the number and gives 0 for an empty field, which trimrange then
// turns into a usable bound.
int itemint(plat::Window dlg, int id) {
  char text[16] = {};
  plat::getdlgitemtext(dlg, id, text, sizeof text);
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

// Forces a typed range into 1 <= first <= last with at most maxelec electrodes, given a maxelec of
// 1 or more. Apart from the floor of 1 on first, only last moves. With maxelec 100, 50 to 10
// becomes 50 to 149, 1 to 150 becomes 1 to 100, and two empty fields (0 and 0) become 1 to 100.
void trimrange(int& first, int& last, int maxelec) {
  // The sums and the width test run in 64 bits, since first + width or last - first could overflow
  // an int when a field holds a huge number; clampint brings the result back into int range.
  const int64_t width = int64_t{maxelec} - 1;
  auto clampint = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (first < 1) first = 1;
  if (first > last) last = clampint(first + width);
  if (int64_t{last} - first + 1 > maxelec) last = clampint(first + width);
}

// Radio clicks write straight into the caller's settings, so OK only has to close the dialog while
// Cancel must undo the change.
intptr_t OhmInvDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgInitDialog:
      g_ohmsettings = reinterpret_cast<InversionSettings*>(lp);
      g_ohmsaved = g_ohmsettings ? g_ohmsettings->invvariable : 0;
      g_ohmfirstpaint = true;
      return 1;
    case plat::kMsgPaint:
      if (g_ohmfirstpaint && g_ohmsettings) {
        g_ohmfirstpaint = false;
        const int v = g_ohmsettings->invvariable;
        // Button 1481 stands for 0 and 1482 for 1; with another stored value neither button is
        // checked here.
        if (v == 0 || v == 1) plat::checkradiobutton(dlg, 1481, 1482, 1481 + v);
      }
      return 0;
    case plat::kMsgCommand:
      if (!g_ohmsettings) return 0;
      switch (plat::loword(wp)) {
        case 1481:
        case 1482:
          g_ohmsettings->invvariable = static_cast<int>(plat::loword(wp)) - 1481;
          plat::checkradiobutton(dlg, 1481, 1482, static_cast<int>(plat::loword(wp)));
          return 1;
        case plat::kIdOk:
          plat::enddialog(dlg, 1);
          return 1;
        case plat::kIdCancel:
          g_ohmsettings->invvariable = g_ohmsaved;
          plat::enddialog(dlg, 2);
          return 1;
      }
      return 0;
  }
  return 0;
}

// Follows the same pattern as OhmInvDiaProc, but the choice lies behind a pointer, so both the
// state and its repchoice must be non-null before anything is shown or changed.
intptr_t RepeatDataDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgInitDialog:
      g_repeat = reinterpret_cast<RepeatDialogState*>(lp);
      g_repeatsaved = g_repeat && g_repeat->repchoice ? *g_repeat->repchoice : 0;
      g_repeatfirstpaint = true;
      return 1;
    case plat::kMsgPaint:
      if (g_repeatfirstpaint && g_repeat && g_repeat->repchoice) {
        g_repeatfirstpaint = false;
        for (int k = 0; k < 3; ++k) plat::setdlgitemtext(dlg, 1490 + k, g_repeat->lines[k]);
        plat::checkradiobutton(dlg, 1493, 1494, 1493 + *g_repeat->repchoice);
      }
      return 0;
    case plat::kMsgCommand:
      if (!g_repeat || !g_repeat->repchoice) return 0;
      switch (plat::loword(wp)) {
        case 1493:
        case 1494:
          *g_repeat->repchoice = static_cast<int>(plat::loword(wp)) - 1493;
          plat::checkradiobutton(dlg, 1493, 1494, static_cast<int>(plat::loword(wp)));
          return 1;
        case plat::kIdOk:
          plat::enddialog(dlg, 1);
          return 1;
        case plat::kIdCancel:
          *g_repeat->repchoice = g_repeatsaved;
          plat::enddialog(dlg, 0);
          return 1;
      }
      return 0;
  }
  return 0;
}

// Typed values stay in the edit fields until OK, which reads, corrects and stores both ends
// together.
intptr_t TrimdataDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgInitDialog:
      g_trim = reinterpret_cast<TrimDialogState*>(lp);
      if (g_trim && g_trim->first && g_trim->last) {
        g_trimsavedfirst = *g_trim->first;
        g_trimsavedlast = *g_trim->last;
      }
      g_trimfirstpaint = true;
      return 1;
    case plat::kMsgPaint:
      // Filling the fields again on a later paint would overwrite what the user has typed.
      if (g_trimfirstpaint && g_trim && g_trim->first && g_trim->last) {
        g_trimfirstpaint = false;
        char text[64];
        std::snprintf(text, sizeof text, "You data set has %d electrodes.", g_trim->ntotelec);
        plat::setdlgitemtext(dlg, 1570, text);
        std::snprintf(text, sizeof text, "Maximum number of electrodes allowed is %d.", g_trim->maxelec);
        plat::setdlgitemtext(dlg, 1571, text);
        std::snprintf(text, sizeof text, "%d", *g_trim->first);
        plat::setdlgitemtext(dlg, 1572, text);
        std::snprintf(text, sizeof text, "%d", *g_trim->last);
        plat::setdlgitemtext(dlg, 1573, text);
        plat::setfocus(plat::getdlgitem(dlg, 1572));
      }
      return 0;
    case plat::kMsgCommand:
      if (!g_trim || !g_trim->first || !g_trim->last) return 0;
      switch (plat::loword(wp)) {
        case plat::kIdOk: {
          int first = itemint(dlg, 1572), last = itemint(dlg, 1573);
          // The correction is silent: the dialog closes at once and the caller finds the adjusted
          // range behind first and last.
          trimrange(first, last, g_trim->maxelec);
          *g_trim->first = first;
          *g_trim->last = last;
          plat::enddialog(dlg, 1);
          return 1;
        }
        case plat::kIdCancel:
          *g_trim->first = g_trimsavedfirst;
          *g_trim->last = g_trimsavedlast;
          plat::enddialog(dlg, 0);
          return 1;
      }
      return 0;
  }
  return 0;
}
