// The Display Sections Window's procedure: creation, the first and every
// later paint, resize warnings, closing, destruction and command dispatch.
//
// Sections: 1 creation, 2 paints, 3 resize, 4 destruction, 5 the procedure.
#include "display/displaywindow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data/capacities.h"
#include "data/colourtable.h"
#include "data/progress.h"
#include "display/colourscheme.h"
#include "display/displayoptions.h"
#include "display/displaystate.h"
#include "display/lundout.h"
#include "display/outputfolderquestion.h"
#include "display/pagingkeys.h"
#include "display/readintowindow.h"
#include "display/reliability.h"
#include "display/rmshandover.h"
#include "display/screencommands.h"
#include "display/sectiondisplay.h"
#include "display/surferexport.h"
#include "display/xyzcommand.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "settings/displaysettings.h"
#include "state/inversionsettings.h"
#include "state/mainframe.h"
#include "state/rmsflags.h"

namespace {

// Runs the display window from creation to destruction on the program-wide displaywin. Creation
// commits the arrays and leaves curcmd at -1; the first paint sees that value, measures the text,
// makes the drawing tools, shows the welcome box, reads the recent results file if one is named
// and ends with curcmd 0. Later messages go to command handlers, a resize or a shorter paint. The
// committed flag guards them, so a window whose creation failed does not work on empty arrays.
constexpr int kFirstPaint = 15;
constexpr int kSmallMainClient = 550;  // below it the window writes in the shared text font

// Text longer than 255 characters is cut and still ends in a zero byte; taking the array by
// reference keeps sizeof at 256.
void copytext(char (&to)[256], const std::string& from) { std::snprintf(to, sizeof to, "%s", from.c_str()); }

// ---- 1. creation ---------------------------------------------------------------------------------

// The menu is shared with the cylindrical display window; its cylinder
// command is taken out of this window's own copy, so that the "Display
// sections" drop-down never offers it here.
void dropcylinderitem(plat::Window hwnd) {
  plat::MenuObj* m = plat::livemenu(plat::getmenu(hwnd));
  if (!m) return;
  for (plat::MenuItem& popup : m->items) {
    auto& items = popup.items;
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->items.empty() && it->id == kCmdCylinderSections) {
        // The erase invalidates the iterators of the loop, so the search has to end here.
        items.erase(it);
        return;
      }
  }
}

// Result: 0, or -1 when the arrays cannot be had (the window is then not made).
plat::LResult create(plat::Window hwnd) {
  DisplayWindowState& w = displaywin;
  releasedisplaystate(w);
  // A fresh record brings back the field defaults, so no results of an earlier window show in this
  // one.
  w = DisplayWindowState{};
  if (commitdisplaystate(w, capacities) != 0) {
    msgbeep();
    plat::messagebox(hwnd, "Insufficient memory to use this option.", "Message", plat::kMbOk | plat::kMbIconWarning);
    return -1;
  }
  resvalues = 0;
  w.saveddtiready = invset.doiparams;
  dispset.ipdisplay = 0;
  w.ncontour = nclasses(dispset.colourmode);
  rmswinopen = 0;
  copytext(w.workdir, mainframe.progdir);
  copytext(w.resultsname, mainframe.recentfile);
  w.vscaleinv = w.vscaledef = 1.0f;
  mainframe.modeactive = 1;
  dispset.modeldisplay = 0;
  w.curcmd = -1;
  dispset.npatterns = bwpatterns(dispset.patterns);
  dropcylinderitem(hwnd);
  plat::invalidaterect(hwnd, nullptr, false);
  return 0;
}

// ---- 2. paints -----------------------------------------------------------------------------------

void measure(DisplayWindowState& w, plat::Window hwnd, plat::Dc hdc) {
  // The metrics are those of the font selected in hdc, which is why paint selects the text font
  // before the first paint measures.
  plat::gettextmetrics(hdc, &w.tm);
  w.lineh = w.tm.height;
  w.charw = w.tm.avecharwidth;
  plat::getclientrect(hwnd, &w.clientrect);
  w.clientw = w.clientrect.width();
  w.clienth = w.clientrect.height();
}

// Palette, class brushes and pens of the colour table, and the pattern fill
// brushes of the reversed black-and-white scheme.
void maketools(DisplayWindowState& w, plat::Window hwnd) {
  // The mask drops the top byte, so 0x02FF8000 becomes 0x00FF8000; logpal has 32 entries, which
  // kToolCount must not exceed.
  for (int i = 0; i < kToolCount; ++i) w.logpal[i] = dispset.colourtable[i] & 0x00FFFFFF;
  makedisplaytools(hwnd, w.hdc, dispset, &w.winpalette);
}

void fillpatternbrushes() {
  uint16_t patterns[kMaxPatterns][8] = {};
  const int n = bwpatterns3(patterns);
  setpatternbrushes(patterns, n, dispset.fillbrushes);
}

void firstpaint(DisplayWindowState& w, plat::Window hwnd) {
  copytext(w.workdir, mainframe.outputdir);
  // Must change from -1 before the welcome box opens: the box handles messages, and a paint
  // arriving then would start the first paint again.
  w.curcmd = kFirstPaint;
  clearpaint(hwnd);
  measure(w, hwnd, w.hdc);
  w.ytitle = 3.0f * static_cast<float>(w.lineh);
  // With an average character 7 pixels wide the left margin is 60 and the right one 14.
  w.xleft = w.charw * 8 + 4;
  w.xright = w.charw * 2;
  w.xleft0 = w.xleft;
  w.texty = 8;
  dispset.colourmode = kColourMode;  // the window starts in colour
  maketools(w, hwnd);
  plat::messagebox(hwnd,
                   "Welcome to Display Sections Window\nAfter viewing the pseudosections,\nclick Exit to return to the "
                   "Main Menu.",
                   "Message", plat::kMbOk | plat::kMbIconInformation);
  if (w.resultsname[0]) readrecentfile(w, hwnd);
  else w.mdata = 0;
  w.difftype = 0;
  w.conductivity = 0;
  w.dispopt = 0;
  w.showdots = 1;
  w.curcmd = 0;
  fillpatternbrushes();
}

// A rebuild asked for by a command: the tools of the colour mode again.
void rebuildtools(DisplayWindowState& w, plat::Window hwnd) {
  rebuilddisplaytools(hwnd, w.hdc, &w.winpalette);
  for (int i = 0; i < kToolCount; ++i) w.logpal[i] = dispset.colourtable[i] & 0x00FFFFFF;
  w.rebuildgdi = 0;
}

// The reader's progress lines pump messages, so a paint may run inside
// another one: the outer paint's context is kept.
void paint(DisplayWindowState& w, plat::Window hwnd) {
  const plat::Dc outer = w.hdc;
  // Local, because a paint nested in this one would overwrite a shared record that endpaint here
  // still needs.
  plat::PaintInfo ps;
  w.hdc = plat::beginpaint(hwnd, &ps);
  if (mainframe.clientheight < kSmallMainClient && dispset.textfont) plat::selectobject(w.hdc, dispset.textfont);
  if (w.curcmd == -1) firstpaint(w, hwnd);
  // A value above 1 is kept only while the model has at least two layers; otherwise the display
  // falls back to 0.
  if (w.geom.nlayers <= 1 && dispset.ipdisplay > 1) dispset.ipdisplay = 0;
  if (w.curcmd == kCmdRmsStatistics && saveedited == 1) saveeditedset(w, hwnd);
  if (w.rebuildgdi == 1) rebuildtools(w, hwnd);
  // Clears what the work above invalidated, so that it does not bring on another paint straight
  // away.
  plat::validaterect(hwnd, nullptr);
  plat::endpaint(hwnd, &ps);
  w.ps = ps;
  w.hdc = outer;
}

// ---- 3. resize -----------------------------------------------------------------------------------

void resize(DisplayWindowState& w, plat::Window hwnd) {
  // A size message before the first paint has no measured layout to renew, and the first paint
  // measures for itself.
  if (w.curcmd == -1) return;
  msgbeep();
  plat::Dc hdc = plat::getdc(hwnd);
  measure(w, hwnd, hdc);
  // Either side can trigger this: 590 x 700 is too small, 600 x 400 is not.
  if ((w.clientw < 600 || w.clienth < 400) && w.sizeok == 1) {
    msgbeep();
    plat::textout(hdc, 8, 8, "Hello. I am runing out of space to display the pseudosections.  ");
    w.sizeok = 0;
    w.texty += 2 * w.lineh;
  } else {
    w.sizeok = 1;
  }
  w.layoutok = 1;
  showstatus("csize");
  plat::invalidaterect(hwnd, nullptr, false);
  plat::releasedc(hwnd, hdc);
}

// ---- 4. destruction ------------------------------------------------------------------------------

void destroy(DisplayWindowState& w, plat::Window hwnd) {
  if (!w.committed) return;  // the creation failed: nothing was taken over
  askoutputfolder(hwnd, w.workdir);
  releasedisplaytools(hwnd, &w.winpalette);
  // Reached only after a successful commit, so the saved value is the one creation took.
  invset.doiparams = w.saveddtiready;
  releasedisplaystate(w);
  mainframe.modeactive = 0;
}

// Handlers shared by several commands get the id to tell them apart; ids that match no case and no
// display option are ignored.
void command(DisplayWindowState& w, plat::Window hwnd, int id) {
  switch (id) {
    case kCmdQuitDisplay:
      plat::sendmessage(hwnd, plat::kMsgClose, 0, 0);
      break;
    case kCmdReadResults:
      readresultscommand(w, hwnd);
      break;
    case kCmdRmsStatistics:
      rmsstatscommand(w, hwnd);
      break;
    case kCmdDefaultColours:
    case kCmdReverseColours:
    case kCmdCustomColours:
    case kCmdReadColours:
    case kCmdColourMode:
      colourcommand(w, hwnd, id);
      break;
    case kCmdSaveXyz:
      xyzcommand(w, hwnd);
      break;
    case kCmdSaveSurfer:
      surfercommand(w, hwnd);
      break;
    case kCmdShowSections:
    case kCmdShowTopography:
      showsectionscommand(w, hwnd, id);
      break;
    case kCmdSensitivity:
    case kCmdUncertainty:
    case kCmdMinMaxModels:
      reliabilitycommand(w, hwnd, id);
      break;
    case kCmdLundOutput:
      lundcommand(w, hwnd);
      break;
    case kCmdSaveContours:
    case kCmdPrintScreen:
    case kCmdScreenBmp:
    case kCmdScreenPcx:
      screencommand(w, hwnd, id);
      break;
    default:
      if (isdisplayoption(id)) displayoption(w, hwnd, id);
      break;
  }
}

}  // namespace

// ---- 5. the procedure ----------------------------------------------------------------------------

plat::LResult ChildWndProc(plat::Window hwnd, unsigned msg, plat::WParam wp, plat::LParam lp) {
  DisplayWindowState& w = displaywin;
  switch (msg) {
    case plat::kMsgCreate:
      return create(hwnd);
    case plat::kMsgPaint:
      // Without arrays the paint goes to defwindowproc, which validates the window; returning 0
      // with the area still invalid would bring the message back at once.
      if (!w.committed) break;
      paint(w, hwnd);
      return 0;
    case plat::kMsgSize:
      if (!w.committed) break;
      resize(w, hwnd);
      return 0;
    case plat::kMsgKeyDown:
      if (w.committed) displaykey(w, hwnd, static_cast<unsigned>(wp));
      else if (wp == plat::kKeyEscape || wp == 'Q') plat::sendmessage(hwnd, plat::kMsgClose, 0, 0);
      return 0;
    case plat::kMsgCommand:
      // The command id is the low word: 0x00010216 gives 0x0216, which is 534, kCmdQuitDisplay.
      if (w.committed) command(w, hwnd, static_cast<int>(plat::loword(wp)));
      return 0;
    case plat::kMsgDestroy:
      destroy(w, hwnd);
      return 0;
    default:
      break;
  }
  // Close has no case above, so the quit command and the keys that send it end here, where the
  // default handling destroys the window.
  return plat::defwindowproc(hwnd, msg, wp, lp);
}
