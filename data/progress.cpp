// Progress text and cancellation: the message pump, the Status, Quit and Next
// windows, and the timing, sound and clearing routines.
//
// Sections: 1 state, 2 status text and pump, 3 window procedures,
// 4 creating and showing the windows, 5 timing, sound and clearing.
#include "data/progress.h"

#include <algorithm>
#include <cstring>

#include "data/resultcodes.h"
#include "platform/platform.h"

// ---- 1. state ----------------------------------------------------------------
int quitflag = 0;
int nextflag = 0;
int statusbarwidth = 0;

ProgressWindow statuswnd;
ProgressWindow quitwnd;
ProgressWindow nextwnd;

namespace {

constexpr const char* kIdleStatus = "Inversion status window";
char g_statustext[kStatusTextBytes] = "Inversion status window";
plat::Pen g_statuspen = nullptr;  // inside-frame pen in the Status window's green
// Whether Quit and Next belong to a running computation: a click on them
// sets their flag only then. The windows left showing after an inversion
// has ended (kept) take no clicks, so no flag waits for a later command.
bool g_buttonslive = false;
bool g_kept = false;

constexpr plat::Colour kStatusGreen = plat::rgb(0, 255, 63);
constexpr plat::Colour kQuitRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kNextYellow = plat::rgb(255, 255, 0);

// The texts whose widths in the main window's font make the window widths.
constexpr const char* kStatusWidthText = "Status window message line during inversion of data set.    ";
constexpr const char* kQuitWidthText = "Quitting ";
constexpr const char* kNextWidthText = "Exit Next ";

void invalidateprogress() {
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd})
    if (p->wnd) plat::invalidaterect(p->wnd, nullptr, true);
}

}  // namespace

// ---- 2. status text and pump ------------------------------------------------------
const char* currentstatustext() { return g_statustext; }

void setstatustext(const char* text) {
  std::strncpy(g_statustext, text ? text : "", kStatusTextBytes - 1);
  g_statustext[kStatusTextBytes - 1] = '\0';
}

int setstatus(const char* text, int barwidth) {
  setstatustext(text);
  statusbarwidth = barwidth;
  plat::notestatus(g_statustext);
  invalidateprogress();
  return pumpmsg();
}

int showstatus(const char* text) { return setstatus(text, 0); }

void resetstatus() {
  setstatustext(kIdleStatus);
  statusbarwidth = 0;
  plat::notestatus(g_statustext);
  invalidateprogress();
}

int pumpbetweenitems(int64_t item) {
  if (item < 0) pumpmsg();
  return quitflag == 1 ? kStopped : 0;
}

int pumpmsg() {
  int result = 0;
  plat::Msg m;
  while (plat::peekmessage(&m, true)) {
    if (m.message == plat::kMsgTimer) break;
    if (m.message == plat::kMsgQuit) {
      // The message loop must still see it, so the program closes once the
      // computation has returned.
      quitflag = 1;
      result = 1;
      plat::postmessage(m.window, m.message, m.wparam, m.lparam);
      break;
    }
    if (m.message == plat::kMsgChar) {
      const plat::WParam ch = m.wparam;
      if (ch == 27 || ch == 'Q' || ch == 'q') {
        quitflag = 1;
        result = 1;
        break;
      }
      if (ch == 'N' || ch == 'n') {
        nextflag = 1;
        break;
      }
    }
    plat::translatemessage(&m);
    plat::dispatchmessage(&m);
  }
  plat::setcursor(plat::Cursor::wait);
  return result;
}

// ---- 3. window procedures ------------------------------------------------------------
namespace {

// A window that ends (with the main window, or alone) leaves no handle of it
// behind; its brush stays until destroyprogresswindows.
void forget(ProgressWindow& p, plat::Window w) {
  if (p.wnd == w) p.wnd = nullptr;
}

// Paints a progress window: a rectangle of its colour from the left edge to
// right (the whole width when right is 0 or less) and the label on top.
void paintprogress(plat::Window w, plat::Brush brush, plat::Pen pen, int right, const char* label) {
  plat::PaintInfo pi;
  plat::Dc dc = plat::beginpaint(w, &pi);
  plat::Rect rc;
  plat::getclientrect(w, &rc);
  plat::Brush oldbrush = brush ? plat::selectobject(dc, brush) : nullptr;
  plat::Pen oldpen = pen ? plat::selectobject(dc, pen) : nullptr;
  plat::rectangle(dc, 0, 0, right > 0 ? right : rc.right, rc.bottom);
  plat::setbkmode(dc, plat::kTransparent);
  plat::textout(dc, 1, 0, label);
  plat::setbkmode(dc, plat::kOpaque);
  if (oldpen) plat::selectobject(dc, oldpen);
  if (oldbrush) plat::selectobject(dc, oldbrush);
  plat::endpaint(w, &pi);
}

// The Quit and Next windows: a label that changes with their flag, and a
// click that sets the flag.
plat::LResult flagwindowproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp, int& flag,
                             ProgressWindow& self, const char* idle, const char* set) {
  switch (msg) {
    case plat::kMsgCreate:
      plat::invalidaterect(w, nullptr, false);
      return 0;
    case plat::kMsgDestroy:
      forget(self, w);
      return 0;
    case plat::kMsgPaint:
      paintprogress(w, self.brush, nullptr, 0, flag == 1 ? set : idle);
      return 0;
    case plat::kMsgLButtonDown:
      if (!g_buttonslive) return 0;
      flag = 1;
      plat::invalidaterect(w, nullptr, false);
      return 0;
    default:
      return plat::defwindowproc(w, msg, wp, lp);
  }
}

}  // namespace

plat::LResult StatusChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgCreate:
      plat::invalidaterect(w, nullptr, false);
      return 0;
    case plat::kMsgDestroy:
      forget(statuswnd, w);
      return 0;
    case plat::kMsgPaint:
      paintprogress(w, statuswnd.brush, g_statuspen, statusbarwidth, g_statustext);
      return 0;
    default:
      return plat::defwindowproc(w, msg, wp, lp);
  }
}

plat::LResult QuitChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return flagwindowproc(w, msg, wp, lp, quitflag, quitwnd, "    Quit", "Quitting");
}

plat::LResult NextChildProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return flagwindowproc(w, msg, wp, lp, nextflag, nextwnd, "    Next", "Exit Next");
}

// ---- 4. creating and showing the windows ------------------------------------------------
bool registerprogressclasses() {
  struct Entry {
    const char* name;
    plat::WndProc proc;
    int extrabytes;
  } const entries[] = {
      {"Status Windows", &StatusChildProc, 4},
      {"Quit Window", &QuitChildProc, 2},
      {"Next Window", &NextChildProc, 2},
  };
  for (const Entry& e : entries) {
    plat::WindowClass wc;
    wc.name = e.name;
    wc.proc = e.proc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    wc.cursor = plat::Cursor::none;
    wc.extrabytes = e.extrabytes;
    if (!plat::registerclass(wc)) return false;
  }
  return true;
}

namespace {

// The places of the three windows along the bottom edge of a client area:
// Status at the left end, Quit at the right end, Next left of Quit with one
// pixel between them; all three with their bottom edges on the client's.
// Status is as wide as its text where the client area has room for it, and
// in a narrower one takes only the width left of Next (one pixel between
// them again), so it never covers the two buttons.
struct BottomPlaces {
  int statusx = 0, nextx = 0, quitx = 0, y = 0;
  int statuswidth = 0;
};

BottomPlaces bottomplaces(const plat::Rect& client, int statuswidth, int nextwidth, int quitwidth, int height) {
  BottomPlaces p;
  p.y = client.bottom - height;
  p.quitx = client.right - quitwidth;
  p.nextx = p.quitx - 1 - nextwidth;
  p.statuswidth = std::clamp(p.nextx - 1 - p.statusx, 0, statuswidth);
  return p;
}

}  // namespace

bool createprogresswindows(plat::Window mainwnd) {
  destroyprogresswindows();
  plat::Dc dc = plat::getdc(mainwnd);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  const int height = tm.height + tm.externalleading + 3;
  const int statuswidth = plat::gettextextent(dc, kStatusWidthText).cx;
  const int quitwidth = plat::gettextextent(dc, kQuitWidthText).cx;
  const int nextwidth = plat::gettextextent(dc, kNextWidthText).cx;
  plat::releasedc(mainwnd, dc);
  plat::Rect client;
  plat::getclientrect(mainwnd, &client);
  const BottomPlaces at = bottomplaces(client, statuswidth, nextwidth, quitwidth, height);

  statuswnd.brush = plat::createsolidbrush(kStatusGreen);
  quitwnd.brush = plat::createsolidbrush(kQuitRed);
  nextwnd.brush = plat::createsolidbrush(kNextYellow);
  g_statuspen = plat::createpen(plat::PenStyle::insideframe, 1, kStatusGreen);

  const unsigned style = plat::kStyleChild | plat::kStyleBorder;
  quitwnd.wnd = plat::createwindow("Quit Window", "", style, at.quitx, at.y, quitwidth, height, mainwnd);
  nextwnd.wnd = plat::createwindow("Next Window", "", style, at.nextx, at.y, nextwidth, height, mainwnd);
  statuswnd.wnd = plat::createwindow("Status Windows", "", style, at.statusx, at.y, at.statuswidth, height, mainwnd);
  quitwnd.width = quitwidth;
  nextwnd.width = nextwidth;
  statuswnd.width = statuswidth;
  // The user may not make the window too narrow for Next and Quit or too low
  // for the three (where the desktop lets the program say so).
  plat::setminclientsize(mainwnd, nextwidth + 1 + quitwidth, height);
  quitwnd.height = nextwnd.height = statuswnd.height = height;
  setstatustext(kIdleStatus);
  return statuswnd.wnd && quitwnd.wnd && nextwnd.wnd;
}

void moveprogresswindows(plat::Window mainwnd) {
  plat::Rect client;
  if (!plat::getclientrect(mainwnd, &client)) return;
  const BottomPlaces at = bottomplaces(client, statuswnd.width, nextwnd.width, quitwnd.width, quitwnd.height);
  // Quit and Next keep their sizes and Status its height: the places change
  // (and Status's width where the client area is narrow), so what they show
  // is kept, and the main window shows its own pixels where they were.
  const struct {
    const ProgressWindow* p;
    int x, width;
  } moves[] = {{&quitwnd, at.quitx, quitwnd.width},
               {&nextwnd, at.nextx, nextwnd.width},
               {&statuswnd, at.statusx, at.statuswidth}};
  for (const auto& m : moves)
    if (m.p->wnd && plat::getparent(m.p->wnd) == mainwnd)
      plat::movewindow(m.p->wnd, m.x, at.y, m.width, m.p->height, true);
}

int progressrowtop(plat::Window w) {
  plat::Rect client;
  if (!plat::getclientrect(w, &client)) return 0;
  const bool ours = statuswnd.wnd && plat::getparent(statuswnd.wnd) == w;
  return ours ? client.bottom - statuswnd.height : client.bottom;
}

void showprogresswindows(bool buttons) {
  g_kept = false;
  g_buttonslive = buttons;
  if (statuswnd.wnd) plat::showwindow(statuswnd.wnd, plat::kShowNoActivate);
  for (const ProgressWindow* p : {&quitwnd, &nextwnd})
    if (p->wnd) plat::showwindow(p->wnd, buttons ? plat::kShowNoActivate : plat::kShowHide);
}

void keepprogresswindows() {
  g_buttonslive = false;
  g_kept = true;
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd})
    if (p->wnd) plat::showwindow(p->wnd, plat::kShowNoActivate);
}

void dropkeptprogresswindows() {
  if (g_kept) hideprogresswindows();
}

void hideprogresswindows() {
  g_kept = false;
  g_buttonslive = false;
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd})
    if (p->wnd) plat::showwindow(p->wnd, plat::kShowHide);
}

void destroyprogresswindows() {
  for (ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd}) {
    if (p->wnd && plat::iswindow(p->wnd)) plat::destroywindow(p->wnd);
    if (p->brush) plat::deleteobject(p->brush);
    *p = ProgressWindow{};
  }
  if (g_statuspen) plat::deleteobject(g_statuspen);
  g_statuspen = nullptr;
  g_kept = false;
  g_buttonslive = false;
}

// ---- 5. timing, sound and clearing ------------------------------------------------------
// Both waits let a person read what the window shows; without a screen
// nobody does, and they are skipped (plat::readingpauses).
void wait5s() {
  if (plat::readingpauses()) plat::sleepms(5000);
}

void delayms(int ms) {
  if (ms > 0 && plat::readingpauses()) plat::busywait(static_cast<uint32_t>(ms));
}

void msgbeep() { plat::messagebeep(0); }

void msgbeep2() { msgbeep(); }

void clearpaint(plat::Window w) {
  plat::invalidaterect(w, nullptr, true);
  plat::PaintInfo pi;
  plat::beginpaint(w, &pi);
  plat::endpaint(w, &pi);
}
