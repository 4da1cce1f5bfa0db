// The RMS error statistics window's procedure: creation from the handed-over misfits, the first paint that bins and draws them, the arrow keys that move the selection line and set the keep flags, leaving with the trim question, and destruction.
//
// Sections: 1 state, 2 creation and destruction, 3 paints, 4 keys and commands,
// 5 the procedure.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/progress.h"
#include "dataedit/statrmswindow.h"
#include "draw/draw.h"
#include "state/mainframe.h"
#include "state/rmsflags.h"

namespace {

// ---- 1. state ---------------------------------------------------------------------------

std::unique_ptr<StatRmsState> g_state;

void nomemory(plat::Window w) {
  msgbeep();
  plat::messagebox(w, "Insufficient memory to use this option.", "Message", plat::kMbOk | plat::kMbIconWarning);
}

// ---- 2. creation and destruction --------------------------------------------------------

// Result: 0, or -1 when the buffers cannot be had (the window is then not
// made, and the opener's keep flags keep every datum).
plat::LResult create(plat::Window w) {
  const int n = statcount > 0 && statmisfit ? statcount : 0;
  // The opener sizes the flags; a shorter table would be written past its end.
  if (keepflags.size() < static_cast<size_t>(n)) keepflags.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) keepflags[static_cast<size_t>(i)] = 1;
  saveedited = 0;
  auto st = std::make_unique<StatRmsState>();
  st->n = n;
  if (!st->srbins.allocate(kStatBins + 1, true) || !st->srcount.allocate(kStatBins, true) ||
      !st->srbarx.allocate(kStatBins, true) || !st->text.allocate(kStatTextSize, true)) {
    nomemory(w);
    return -1;
  }
  g_state = std::move(st);
  rmswinopen = 1;
  plat::setfocus(w);
  plat::invalidaterect(w, nullptr, true);
  return 0;
}

void destroy(plat::Window w) {
  if (!g_state) return;  // the creation failed: nothing was taken
  StatRmsState& st = *g_state;
  plat::Dc dc = plat::getdc(w);
  deletetools(dc, dispset, st.brushes, st.pens, &st.palette);
  plat::releasedc(w, dc);
  g_state.reset();
  rmswinopen = 0;
  // The owner saves a kept trim at its next paint. Closing this window
  // uncovers nothing the owner would redraw by itself, so that paint is
  // asked for here; without it the save would wait for an unrelated one.
  if (saveedited == 1)
    if (plat::Window owner = plat::getparent(w)) plat::invalidaterect(owner, nullptr, false);
}

// ---- 3. paints --------------------------------------------------------------------------

// Sizes, tools and bins; false when the palette, brushes or pens cannot be made.
bool firstpaint(plat::Window w, plat::Dc dc, StatRmsState& st) {
  st.srstate = 15;
  clearpaint(w);
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  st.charw = tm.avecharwidth;
  st.charh = tm.height;
  plat::Rect r;
  plat::getclientrect(w, &r);
  st.clientw = std::abs(r.width());
  st.clienth = std::abs(r.height());
  st.palette = makepalette(dispset.colourtable);
  if (!st.palette) return false;
  selectownpalette(dc, st.palette, dispset);
  if (makesolidtools(st.brushes, st.pens) != 0) return false;
  if (st.n > 0) statrmsbins(st, statmisfit, st.n);
  clearpaint(w);
  st.srdrawn = 1;
  st.srnopaint = 0;
  st.srstate = 0;
  return true;
}

// Later paints draw only when the instructions asked for it; the platform
// keeps the chart's pixels otherwise.
void paint(plat::Window w) {
  StatRmsState& st = *g_state;
  plat::PaintInfo pi;
  plat::Dc dc = plat::beginpaint(w, &pi);
  if (st.srstate == -1 && !firstpaint(w, dc, st)) {
    plat::endpaint(w, &pi);
    nomemory(w);
    plat::postmessage(w, plat::kMsgClose, 0, 0);
    return;
  }
  if (st.srnopaint == 0 && st.srdrawn == 1) {
    st.srselcount = plotstatrms(stattitle, st, st.srupdate, dc);
    st.srnopaint = 1;
    st.srupdate = 1;
  }
  plat::endpaint(w, &pi);
}

// A new size draws the whole chart again at the sizes of the first paint,
// with the line back at its start. The layer erases the client area after
// the size message, so the drawing is left to the paint that follows it.
void resize(plat::Window w) {
  StatRmsState& st = *g_state;
  if (st.srdrawn != 1) return;
  st.srnopaint = 0;
  st.srupdate = 0;
  plat::invalidaterect(w, nullptr, true);
}

// ---- 4. keys and commands ---------------------------------------------------------------

void moveline(plat::Window w, StatRmsState& st, int direction) {
  if (st.srdrawn != 1) return;
  const int p = st.srlinex + direction * st.srstep;
  if (p <= st.srlinemax && p > st.srbarx[0]) st.srlinex = p;
  if (st.srlinex == st.srlineold) return;
  plat::Dc dc = plat::getdc(w);
  st.srselcount = plotstatrms(stattitle, st, st.srupdate, dc);
  plat::releasedc(w, dc);
  for (int i = 0; i < st.n; ++i) keepflags[static_cast<size_t>(i)] = statmisfit[i] > st.srcutoff ? 0 : 1;
}

void key(plat::Window w, unsigned k) {
  StatRmsState& st = *g_state;
  switch (k) {
    case plat::kKeyLeft: moveline(w, st, -1); break;
    case plat::kKeyRight: moveline(w, st, 1); break;
    case plat::kKeyEscape:
    case 'Q':
      if (st.srlinex != st.srlinemax) plat::sendmessage(w, plat::kMsgCommand, plat::makewparam(kCmdStatExit, 0), 0);
      break;
    default: break;
  }
}

void leave(plat::Window w, const StatRmsState& st) {
  if (st.srlinex != st.srlinemax) {
    if (plat::messagebox(w, "Would you like to trim the data set\nusing the limits selected?", "Trim data set",
                         plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes) {
      saveedited = 1;
      plat::messagebox(w,
                       "In order to use the edited data set,\nyou  will need to save it into a new\ndata file. Please "
                       "type in the name\nof the file in the next dialog box.",
                       "Message", plat::kMbOk | plat::kMbIconInformation);
    } else {
      saveedited = 0;
    }
  }
  plat::sendmessage(w, plat::kMsgClose, 0, 0);
}

void instructions(plat::Window w, StatRmsState& st) {
  st.srnopaint = 0;
  std::snprintf(
      st.text.data(), kStatTextSize,
      "What you are seeing is a plot in the\nform of a bar chart the distribution\nof the datum points according to "
      "the\npercentage difference between the\nmeasured and calculated apparent\nresistivity values. The datum "
      "points\nare divided into steps of %d percent.\nYou can remove the datum points with\na large percentage "
      "difference between\nthe measured and calculated apparent\nresistivity values by using the green\nvertical "
      "cursor line. You can move this\ncursor line by using the left or right\narrow keys. The datum points to the "
      "right\nof the cursor line will be removed. By\nremoving the datum points with a large\npercentage "
      "difference, you can filter out\nthe datum points contaminated by noise.\nThe cutoff limit to use is up to "
      "you,\nbut datum points with a percentage\ndifference of greater than 100 percent\nshould certainly be "
      "removed!",
      st.srpct);
  plat::messagebox(w, st.text.data(), "Message", plat::kMbOk | plat::kMbIconInformation);
}

}  // namespace

StatRmsState* statrmsstate() { return g_state.get(); }

plat::Window openstatrmswindow(plat::Window owner) {
  const std::string title = std::string(kProgramTitle) + "- RMS Error Analysis Window";
  const unsigned style = plat::kStylePopup | plat::kStyleVisible | plat::kStyleOverlappedWindow;
  plat::Window w = plat::createwindow("StatRmsWindow", title.c_str(), style, 0, 0, 0, 0, owner);
  if (w) plat::showwindow(w, plat::kShowMaximized);
  return w;
}

// ---- 5. the procedure -------------------------------------------------------------------

plat::LResult StatRmsWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::kMsgCreate:
      return create(w);
    case plat::kMsgSize:
      if (g_state) resize(w);
      return 0;
    case plat::kMsgPaint:
      if (g_state) paint(w);
      else plat::validaterect(w, nullptr);
      return 0;
    case plat::kMsgKeyDown:
      if (g_state) key(w, static_cast<unsigned>(wp));
      return 0;
    case plat::kMsgCommand:
      if (!g_state) return 0;
      if (plat::loword(wp) == kCmdStatExit) leave(w, *g_state);
      else if (plat::loword(wp) == kCmdStatInstructions) instructions(w, *g_state);
      return 0;
    case plat::kMsgDestroy:
      destroy(w);
      return 0;
    default:
      return plat::defwindowproc(w, msg, wp, lp);
  }
}
