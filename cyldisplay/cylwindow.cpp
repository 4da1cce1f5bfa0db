// The Cylindrical Sections Window's procedure.
//
// Sections: 1 creation, 2 the first paint, 3 the paints after it (layout,
// the edited data set, the tools after printing), 4 resize, 5 destruction,
// 6 the procedure and the dispatch of the menu commands.
#include "cyldisplay/cylwindow.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cyldisplay/cylexports.h"
#include "cyldisplay/cylfilecommands.h"
#include "cyldisplay/cylindersections.h"
#include "cyldisplay/cyloptions.h"
#include "cyldisplay/cylredraw.h"
#include "cyldisplay/cylreliability.h"
#include "cyldisplay/cylrmsstats.h"
#include "cyldisplay/cylscreencommands.h"
#include "cyldisplay/cylsetup.h"
#include "cyldisplay/cylshowsections.h"
#include "cyldisplay/cylwindowstate.h"
#include "cyldisplay/readifilesip.h"
#include "data/colourtable.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "display/colourscheme.h"
#include "display/displaywindow.h"
#include "display/outputfolderquestion.h"
#include "display/reliability.h"
#include "display/rmshandover.h"
#include "state/rmsflags.h"
#include "display/saveediteddata.h"
#include "display/screencommands.h"
#include "draw/draw.h"
#include "platform/dialogs.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/displaysettings.h"
#include "state/mainframe.h"

namespace {

// Runs the window on one shared state, with the procedure at the end turning messages into calls
// on it. Creation commits the arrays, and the first paint, recognised by curcmd being -1, prepares
// the drawing tools and reads the recent file. Later paints carry out work that other handlers
// left in flags: a new layout, the saving of edited data, the tools after printing. Drawing goes
// through w.hdc, so paint and resize lend it a context and put the former one back. Commands,
// paints and resizes are handled while the arrays are committed.
constexpr int kFirstPaint = 15;
constexpr int kSmallMainClient = 550;     // below it the window writes in the shared text font

// The parameter is a reference to the array, so sizeof gives 256 and not the size of a pointer.
// Longer text is cut to 255 characters and still terminated.
void copytext(char (&to)[256], const std::string& from) { std::snprintf(to, sizeof to, "%s", from.c_str()); }

// ---- 1. creation ---------------------------------------------------------------------------------

// Result: 0, or -1 when the arrays cannot be had (the window is then not made).
plat::LResult create(CylWindowState& w, plat::Window hwnd) {
  tracelog("Inside display sip-create\n", traceflag);
  releasecylwindow(w);
  // The state outlives the window, so a window opened again would start with the old fields. The
  // release above has to come before this assignment, which overwrites what it needs.
  w = CylWindowState{};
  resvalues = 0;
  dispset.ipdisplay = 0;
  dispset.pdreverse = 0;
  rmswinopen = 0;
  tracelog("Inside display sip-start arrays\n", traceflag);
  const bool ok = commitcylwindow(w, capacities) == 0;
  // Sized by the datum capacity and not by a file's count, since no file has been read yet;
  // saveedit checks the size against mdata before it uses the flags.
  if (ok) keepflags.assign(static_cast<size_t>(capacities.maxdatamem), 0);
  tracelog("Inside display sip-end arrays\n", traceflag);
  if (!ok) {
    msgbeep();
    plat::messagebox(hwnd, "Insufficient memory to use this option.", "Message", plat::kMbOk | plat::kMbIconWarning);
    return -1;
  }
  w.nclass = nclasses(dispset.colourmode);
  copytext(w.res.resfile, mainframe.recentfile);
  dispset.modeldisplay = 0;
  mainframe.modeactive = 1;
  dispset.npatterns = bwpatterns(dispset.patterns);
  plat::invalidaterect(hwnd, nullptr, false);
  return 0;
}

// ---- 2. the first paint --------------------------------------------------------------------------

// The window's palette, brushes and pens of the colour table.
void maketools(CylWindowState& w, plat::Window hwnd) {
  // Keeps the three low bytes of the colour and clears the top one: 0x02FF8000 becomes 0x00FF8000.
  for (int i = 0; i < kToolCount; ++i) w.logpal[i] = dispset.colourtable[i] & 0x00FFFFFF;
  makedisplaytools(hwnd, w.hdc, dispset, &w.hpal);
}

void readrecent(CylWindowState& w, plat::Window hwnd) {
  copytext(w.recentfile, mainframe.recentfile);
  copytext(w.res.resfile, mainframe.recentfile);
  plat::textout(w.hdc, 8, w.texty, ("Reading most recent file " + mainframe.recentfile).c_str());
  w.texty += 2 * w.lineh;
  CylReadContext ctx;
  ctx.window = hwnd;
  ctx.hdc = w.hdc;
  ctx.resistflag = &resvalues;
  // The reader writes its progress lines from the record's own texty and lineh. They are handed
  // over here and texty is taken back after the read, so that later text continues below those
  // lines.
  w.res.texty = w.texty;
  w.res.lineh = w.lineh;
  w.status = readifilesip(w.res, ctx);
  w.texty = w.res.texty;
  cylresultssetup(w, hwnd);
}

void firstpaint(CylWindowState& w, plat::Window hwnd) {
  copytext(w.startoutdir, mainframe.outputdir);
  // Marks the first paint as running. A paint that arrives meanwhile finds neither -1 nor a
  // finished start, so it does not read the file a second time.
  w.curcmd = kFirstPaint;
  clearpaint(hwnd);
  // Has to precede the margins, which are multiples of charw: a character width of 8 gives a left
  // margin of 68 and a right margin of 16.
  cylmeasure(w, hwnd);
  w.fontheight3 = 3.0f * static_cast<float>(w.lineh);
  w.leftmargin = w.leftmargin0 = 8 * w.charw + 4;
  w.rightmargin = 2 * w.charw;
  w.texty = 8;
  dispset.colourmode = kColourMode;  // the window starts in colour
  maketools(w, hwnd);
  plat::messagebox(hwnd,
                   "Welcome to Display Sections Window\nAfter viewing the pseudosections,\nclick Exit to return to the "
                   "Main Menu.",
                   "Message", plat::kMbOk | plat::kMbIconInformation);
  if (!mainframe.recentfile.empty()) readrecent(w, hwnd);
  else w.res.mdata = 0;
  w.difftype = w.condflag = w.conttype = 0;
  w.showdatum = 1;
  // Ends the first-paint state. Control returns to paint, which tests curcmd again and goes on to
  // the pending layout in the same pass.
  w.curcmd = 0;
  uint16_t patterns[kMaxPatterns][8] = {};
  dispset.npatterns = bwpatterns3(patterns);
  setpatternbrushes(patterns, dispset.npatterns, dispset.fillbrushes);
}

// ---- 3. the paints after it ----------------------------------------------------------------------

// The kept datum points of the file read, in the save dialog's file; no
// global coordinates.
void saveedit(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  // The keep flags are passed as a bare pointer beside mdata, so there must be one for each datum
  // point. Otherwise nothing is written, but the request is still cleared below.
  if (r.mdata > 0 && keepflags.size() >= static_cast<size_t>(r.mdata)) {
    // Both boreholes go into one pair of arrays, the first borehole leading, and nbelec gives the
    // split: with 12 and 10 electrodes, entries 0 to 11 belong to the first and 12 to 21 to the
    // second.
    std::vector<float> borex(r.bore1x.begin(), r.bore1x.begin() + r.nbore1);
    std::vector<float> borez(r.bore1z.begin(), r.bore1z.begin() + r.nbore1);
    borex.insert(borex.end(), r.bore2x.begin(), r.bore2x.begin() + r.nbore2);
    borez.insert(borez.end(), r.bore2z.begin(), r.bore2z.begin() + r.nbore2);
    const int nbelec[2] = {r.nbore1, r.nbore2};
    // Holds pointers into the record, keepflags and the local vectors, so none of these may be
    // resized before saveediteddata returns.
    EditDataSet d;
    d.title = r.filetitle;
    d.unitspac = r.unitspac;
    d.xfirst = r.xfirst;
    d.earray = r.earray;
    // The dipole length in unit spacings: 10 m at a spacing of 5 m gives 2. A spacing of zero
    // gives 0 instead of a division by zero.
    d.dipratio = r.unitspac > 0 ? r.dipolefac / r.unitspac : 0;
    d.arrangement = r.earray2;
    d.meastype = resvalues != 0 ? 1 : 0;
    d.xloctype = r.xloctype;
    d.ipkind = r.iptype;
    d.ipunit = r.ipunit;
    d.ipparam1 = r.ippar1;
    d.ipparam2 = r.ippar2;
    d.mdata = r.mdata;
    d.keep = keepflags.data();
    d.firstelec = r.datpos.data();
    d.spacunits = r.datspac.data();
    d.nfac = r.nfac.data();
    d.value = r.measval.data();
    d.ipvalue = r.measip.data();
    d.nelec = r.nelecdat.data();
    d.xc1 = r.datc1x.data(), d.zc1 = r.datc1z.data(), d.xc2 = r.datc2x.data(), d.zc2 = r.datc2z.data();
    d.xp1 = r.datp1x.data(), d.zp1 = r.datp1z.data(), d.xp2 = r.datp2x.data(), d.zp2 = r.datp2z.data();
    d.nsurfelec = r.nsurfelec;
    d.xsurf = r.surfelx.data();
    d.zsurf = r.surfelz.data();
    d.nbore = r.boreflag ? 2 : 0;
    d.nbelec = nbelec;
    d.xbore = borex.data();
    d.zbore = borez.data();
    d.tflag = r.topotype;
    d.ntopo = r.ntopo;
    d.gcoord = 0;  // the window keeps no global coordinates
    d.xtopo = r.topoptx.data();
    d.ztopo = r.topoptz.data();
    saveediteddata(hwnd, d, plat::datafolder());
  }
  // Cleared whether or not a file was written, or the next paint under the same command would
  // start the save again.
  saveedited = 0;
  w.curcmd = 0;
}

// After printing: the colours of the colour mode again, then the display redrawn.
void rebuildafterprint(CylWindowState& w, plat::Window hwnd) {
  rebuilddisplaytools(hwnd, w.hdc, &w.hpal);
  for (int i = 0; i < kToolCount; ++i) w.logpal[i] = dispset.colourtable[i] & 0x00FFFFFF;
  // Cleared before the key is sent: sendmessage runs the redraw at once, and a paint started from
  // there would otherwise rebuild the tools again.
  w.repaintpend = 0;
  plat::sendmessage(hwnd, plat::kMsgKeyDown, 'R', 0);
}

// The reader's progress lines pump messages, so a paint may run inside the
// first one: it then only validates, and the outer paint's context is kept.
void paint(CylWindowState& w, plat::Window hwnd) {
  const plat::Dc outer = w.hdc;
  plat::PaintInfo ps;
  w.hdc = plat::beginpaint(hwnd, &ps);
  // Selected before the first paint and the layout, because both take their text metrics from this
  // context.
  if (mainframe.clientheight < kSmallMainClient && dispset.textfont) plat::selectobject(w.hdc, dispset.textfont);
  if (w.curcmd == -1) firstpaint(w, hwnd);
  if (w.curcmd != kFirstPaint) {
    if (w.relayout == 1) cyllayout(w, hwnd);
    // With no model or a single layer the combined display (2) is dropped for 0, while 0 and 1
    // stay as they are.
    if (w.res.nlayers <= 1 && dispset.ipdisplay > 1) dispset.ipdisplay = 0;
    if (w.curcmd == kCmdRmsStatistics && saveedited == 1) saveedit(w, hwnd);
    if (w.repaintpend == 1) rebuildafterprint(w, hwnd);
  }
  // Also drops areas invalidated while the paint ran, which would otherwise bring another paint
  // straight away.
  plat::validaterect(hwnd, nullptr);
  plat::endpaint(hwnd, &ps);
  w.hdc = outer;
}

// ---- 4. resize -----------------------------------------------------------------------------------

void resize(CylWindowState& w, plat::Window hwnd) {
  // Nothing to do before the first paint, which measures the window itself.
  if (w.curcmd == -1) return;
  msgbeep();
  const plat::Dc outer = w.hdc;
  w.hdc = plat::getdc(hwnd);
  cylmeasure(w, hwnd);
  // As the layout: one warning while the window stays too small.
  if (w.clientw >= 600 && w.clienth >= 400) {
    w.roomok = 1;
  } else if (w.roomok == 1) {
    msgbeep();
    plat::textout(w.hdc, 8, 8, "Hello. I am runing out of space to display the pseudosections.  ");
    w.texty += 2 * w.lineh;
    w.roomok = 0;
  }
  // The layout is left to the paint requested below, so several size changes before it cost one
  // layout.
  w.relayout = 1;
  showstatus("csize");
  plat::invalidaterect(hwnd, nullptr, false);
  plat::releasedc(hwnd, w.hdc);
  w.hdc = outer;
}

// ---- 5. destruction ------------------------------------------------------------------------------

void destroy(CylWindowState& w, plat::Window hwnd) {
  if (!w.committed) return;  // the creation failed: nothing was taken over
  // Before the first paint no start folder was taken: nothing to ask.
  if (w.curcmd != -1) askoutputfolder(hwnd, w.startoutdir);
  releasedisplaytools(hwnd, &w.hpal);
  // Comes last of the three, since the folder question and the release of the tools still use
  // fields of w.
  releasecylwindow(w);
  mainframe.modeactive = 0;
}

// Menu commands; ids without a handler here do nothing.
void command(CylWindowState& w, plat::Window hwnd, int id) {
  switch (id) {
    case kCmdQuitDisplay:
      // Goes through the close message, as Escape and Q do, so there is one way out.
      plat::sendmessage(hwnd, plat::kMsgClose, 0, 0);
      break;
    case kCmdCylReadResults:
      cylreadresults(w, hwnd);
      break;
    case kCmdCylSaveContours:
      cylsavecontours(w, hwnd);
      break;
    case kCmdCylSaveXyz:
      cylsavexyz(w, hwnd);
      break;
    case kCmdCylLundOutput:
      cyllundoutput(w, hwnd);
      break;
    case kCmdRmsStatistics:
      cylrmsstats(w, hwnd);
      break;
    case kCmdPrintScreen:
      cylprintscreen(w, hwnd);
      break;
    case kCmdScreenBmp:
    case kCmdScreenPcx:
      cylsavescreen(w, hwnd, id == kCmdScreenBmp);
      break;
    case kCmdSensitivity:
    case kCmdUncertainty:
    case kCmdMinMaxModels:
      cylreliability(w, hwnd, id);
      break;
    case kCmdCylinderSections:
      cylindersections(w, hwnd);
      break;
    case kCylSectionsDisplay:
    case kCylTopoDisplay:
      cylshowsections(w, hwnd, id);
      break;
    default:
      if (iscyloption(id)) cyloption(w, hwnd, id);
      break;
  }
}

}  // namespace

// ---- 6. the procedure ----------------------------------------------------------------------------

plat::LResult ChildWndProc2(plat::Window hwnd, unsigned msg, plat::WParam wp, plat::LParam lp) {
  CylWindowState& w = cylwin;
  switch (msg) {
    case plat::kMsgCreate:
      return create(w, hwnd);
    case plat::kMsgPaint:
      // Without arrays the message falls through to the default procedure, which validates the
      // window; returning 0 here would leave the area invalid and paint messages would keep
      // coming.
      if (!w.committed) break;
      paint(w, hwnd);
      return 0;
    case plat::kMsgSize:
      if (!w.committed) break;
      resize(w, hwnd);
      return 0;
    case plat::kMsgKeyDown:
      // Closing works even without arrays; other keys, including the R sent after printing, need
      // them.
      if (wp == plat::kKeyEscape || wp == 'Q') plat::sendmessage(hwnd, plat::kMsgClose, 0, 0);
      else if (w.committed) cylredrawkey(w, hwnd, static_cast<unsigned>(wp));
      return 0;
    case plat::kMsgCommand:
      if (w.committed) command(w, hwnd, static_cast<int>(plat::loword(wp)));
      return 0;
    case plat::kMsgDestroy:
      destroy(w, hwnd);
      return 0;
    default:
      break;
  }
  return plat::defwindowproc(hwnd, msg, wp, lp);
}
