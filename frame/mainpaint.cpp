// The main window's paint: the start-up work of the first paint, the actions later commands leave for the next paint, and the start of a command-line batch run.
//
// Sections: 1 the first paint, 2 the deferred actions, 3 the command-line
// batch run, 4 the paint message.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/capacities.h"
#include "data/colourtable.h"
#include "data/membudget.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/survey.h"
#include "draw/draw.h"
#include "forward/modelgeometry.h"
#include "frame/batchrun.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "state/inversionsettings.h"

namespace {

constexpr double kBytesPerMB = 1048576.0;

// True when path names a regular file that can be opened for reading; a
// folder, a named pipe or a device is not one (and is never waited on).
bool canopen(const std::string& path) { return plat::readablefile(path.c_str()); }

// ---- 1. the first paint --------------------------------------------------------------

// The sizes of the screen and of the main window, and the metrics of the
// fixed-width font, which stays selected for the text lines of the commands.
void measuremainwindow(plat::Window w, plat::Dc dc, MainFrame& mf) {
  plat::selectobject(dc, plat::stockfont(plat::StockFont::systemfixed));
  plat::TextMetrics tm;
  plat::gettextmetrics(dc, &tm);
  mf.lineheight = tm.height + tm.externalleading;
  mf.avecharwidth = tm.avecharwidth;

  mf.screenwidth = plat::screenwidth();
  mf.screenheight = plat::screenheight();
  plat::Rect client, frame;
  plat::getclientrect(w, &client);
  plat::getwindowrect(w, &frame);
  mf.clientwidth = std::abs(client.width());
  mf.clientheight = std::abs(client.height());
  mf.windowwidth = frame.width();
  mf.windowheight = frame.height();
  mf.halfheightgap = (mf.screenheight - mf.clientheight) / 2;
}

// The start-up work that waits for the window to be on the screen.
void firstpaint(plat::Window w, plat::Dc dc) {
  MainFrame& mf = mainframe;
  measuremainwindow(w, dc, mf);
  // Later paints, among them those under the notices below, are no longer
  // the first.
  mf.lastcmd = 0;
  // Fonts by the height of the client area, the colour count, and the
  // palette, pens and brushes of the colour table.
  makeframetools(dc, mf.clientheight > 520 ? 16 : 14, dispset);

  StartFigures f;
  f.totalmb = memtotalmb;
  f.limitmb = memlimitmb;
  f.diskmb = static_cast<double>(mf.bufferfree) / kBytesPerMB;
  f.bufferdir = mf.bufferdir;
  f.clientwidth = mf.clientwidth;
  f.clientheight = mf.clientheight;
  f.maxdatamem = capacities.maxdatamem;
  f.maxelec = capacities.maxelec;
  f.winversion = mf.winversion;
  f.numcolours = dispset.numcolours;
  // The support files are the data folder's, where the generator writes
  // them; the first Jacobian is computed by forward modelling without them.
  f.supportfile = joinpath(mf.supportdir, "gradpdi.10");
  f.supportfound = canopen(f.supportfile);
  f.commandline = mf.cmdlinelen > 0;
  showstartnotices(w, startnotices(f));

  readprogramsettings(mf);
  createprogresswindows(w);
}

// ---- 2. the deferred actions -----------------------------------------------------------

// After a display window: it may have left black and white or changed
// colours; the main window goes back to colour and rebuilds its palette,
// pens and brushes from the colour table.
void restoreframecolours(plat::Dc dc) {
  if (dispset.colourmode == kBlackWhiteMode) {
    dispset.colourmode = kColourMode;
    setcoltab(dispset.colourtable);
  }
  dispset.contourtype2 = 2;  // the contour dialogs offer logarithmic intervals first again
  makeframecolours(dc, dispset);
  std::copy(dispset.colourtable, dispset.colourtable + kToolCount, dispset.savedcolours);
}

// After the splice window has kept its changes, the data set in memory is
// not the one that was laid out: a general-array set must be read again;
// any other loses its layout and goes back to the layer series and the
// topographic modelling of a freshly read set.
void finishsplice(MainFrame& mf) {
  if (!mf.splicekept) return;
  if (survey.earray == kGeneralArray) {
    mf.dataok = 0;
    mf.datacount = 0;
    survey.mdata = 0;
    return;
  }
  modelgeom.nblocks = 0;
  invset.incrm = mf.incrmread;
  if (survey.ntopo > 0) invset.tcal = survey.wkflag ? 3 : 2;
}

// What the last command left for this paint; other commands leave nothing.
void deferredaction(plat::Dc dc) {
  MainFrame& mf = mainframe;
  switch (mf.lastcmd) {
    case kCmdDisplay:
      restoreframecolours(dc);
      break;
    case kCmdRunProgram:
      // The name the user gave, split into words at blanks (double quotes
      // keep a part together) and started as those words, without a shell.
      // A failed start is not reported.
      if (msgline1.size() > 5) plat::startcommand(msgline1.c_str());
      break;
    case kCmdSplice:
      finishsplice(mf);
      break;
    default:
      return;
  }
  mf.lastcmd = 0;
}

// ---- 3. the command-line batch run -----------------------------------------------------

// The batch file named on the command line runs as command 508, which ends
// the program when it is done. One that cannot be opened is reported, as
// missing or, when something that is no file to read stands under the name
// (a folder, a named pipe, a device, a link that loops), as that; the
// program closes with exit status 1. The name was taken whole from the first
// argument, so a name with blanks stays one name.
void startcommandlinebatch(plat::Window w) {
  MainFrame& mf = mainframe;
  mf.batchline = 0;
  if (mf.cmdlinelen < 1 || mf.cmdlinelen > 254) return;
  const FileAccess access = fileaccess(mf.cmdlinepath);
  if (access == FileAccess::readable) {
    mf.batchline = 1;
    plat::sendmessage(w, plat::kMsgCommand, plat::makewparam(kCmdBatch, 0), 0);
    return;
  }
  msgbeep();
  const std::string text = access == FileAccess::missing ? "I cannot find the batch file\n" + mf.cmdline + "."
                                                         : mf.cmdline + " is not a file that can be read.";
  plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  mf.batchline = 0;
  batchstate.exitstatus = 1;
  plat::sendmessage(w, plat::kMsgClose, 0, 0);
}

}  // namespace

// ---- 4. the paint message -------------------------------------------------------------------

plat::LResult mainpaint(plat::Window w, plat::WParam wp, plat::LParam lp) {
  MainFrame& mf = mainframe;
  // An inversion that ran behind another window left sections of an earlier
  // model: this paint erases the whole client area.
  if (clearonpaint && !mf.modeactive) {
    plat::invalidaterect(w, nullptr, true);
    clearonpaint = 0;
  }
  plat::PaintInfo pi;
  mf.maindc = plat::beginpaint(w, &pi);
  // Sections are drawn by the commands that compute them, never here; while
  // a pop-up has taken over the main window, the paint does nothing at all,
  // and the action the last command left waits for the paint after it.
  bool first = false;
  if (!mf.modeactive) {
    if (mf.lastcmd == -1) {
      // The start notices wait for answers: a close meanwhile waits too.
      CommandScope busy;
      firstpaint(w, mf.maindc);
      first = true;
    } else {
      deferredaction(mf.maindc);
    }
  }
  plat::validaterect(w, nullptr);
  plat::endpaint(w, &pi);
  // Only the paint that did the start-up work starts the batch run, so the
  // repaints while it runs do not start it again.
  if (first) startcommandlinebatch(w);
  return plat::defwindowproc(w, plat::kMsgPaint, wp, lp);
}
