// Command 1620 of the display window and its dialog SurferDiaBox: which sections of which iteration go to SURFER files.
#include <algorithm>
#include <cstdlib>

#include "data/progress.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "display/surferexport.h"
#include "display/windowexport.h"
#include "platform/dialogs.h"
#include "settings/dialogs.h"

namespace {

// What the dialog keeps from its opening: the largest iteration, and the
// choices Cancel puts back.
struct DialogStart {
  // Copied from dlgvalue when the dialog opens, because ok later reuses dlgvalue for the answer.
  // Readers raise it to at least 1, so results with 0 iterations still offer iteration 1.
  int maxiter = 1;
  int log = 1, method = 1;
  // Set by the first paint and cleared on opening, so that later repaints do not undo what the
  // user has ticked.
  bool filled = false;
};
DialogStart start;

void showsection(plat::Window dlg, int i) {
  plat::checkdlgbutton(dlg, kSurferFirstSection + i, surfersel[i] == 1 ? plat::kChecked : plat::kUnchecked);
}
void showmark(plat::Window dlg, int i) {
  plat::checkdlgbutton(dlg, kSurferFirstMark + i, surferavail[i] == 1 ? plat::kChecked : plat::kUnchecked);
}

// Runs once for each opening of the dialog. The section choice starts afresh here, while surferlog
// and surfermethod keep their last values and are only shown.
void fill(plat::Window dlg) {
  plat::setdlgitemtext(dlg, kSurferIteration, strf("%d", std::max(start.maxiter, 1)).c_str());
  std::fill(surfersel, surfersel + kSurferSections, 0);
  // Section 2 is the one default because setavailability never clears it, so the preset choice is
  // always one that is offered.
  surfersel[2] = 1;
  for (int i = 0; i < kSurferSections; ++i) {
    showsection(dlg, i);
    showmark(dlg, i);
  }
  plat::checkradiobutton(dlg, kSurferValues, kSurferLogs, surferlog == 1 ? kSurferLogs : kSurferValues);
  plat::checkradiobutton(dlg, kSurferBlankMethod, kSurferBaseMapMethod,
                         surfermethod == 1 ? kSurferBaseMapMethod : kSurferBlankMethod);
}

// The number is clamped to the offered range: with maxiter 5, a typed 12 gives 5, and -3 or an
// empty field gives 1.
void ok(plat::Window dlg) {
  char text[15] = {};
  plat::getdlgitemtext(dlg, kSurferIteration, text, sizeof text);
  // A letter reads as 0, which becomes the first iteration.
  dlgvalue = std::clamp(std::atoi(text), 1, std::max(start.maxiter, 1));
  dlgresult = 1;
  plat::enddialog(dlg, plat::kIdOk);
}

bool click(plat::Window dlg, int id) {
  if (id >= kSurferFirstSection && id < kSurferFirstSection + kSurferSections) {
    const int i = id - kSurferFirstSection;
    // A chosen section can always be dropped, but an unchosen one is taken only when it is
    // available. The box is then redrawn from surfersel, so a refused click leaves it unticked.
    surfersel[i] = surfersel[i] == 0 && surferavail[i] == 1 ? 1 : 0;
    showsection(dlg, i);
    return true;
  }
  if (id >= kSurferFirstMark && id < kSurferFirstMark + kSurferSections) {
    showmark(dlg, id - kSurferFirstMark);  // the marks only tell
    return true;
  }
  switch (id) {
    case kSurferValues:
    case kSurferLogs:
      surferlog = id == kSurferLogs ? 1 : 0;
      plat::checkradiobutton(dlg, kSurferValues, kSurferLogs, id);
      return true;
    case kSurferBlankMethod:
    case kSurferBaseMapMethod:
      surfermethod = id == kSurferBaseMapMethod ? 1 : 0;
      plat::checkradiobutton(dlg, kSurferBlankMethod, kSurferBaseMapMethod, id);
      return true;
    case plat::kIdOk:
      ok(dlg);
      return true;
    case plat::kIdCancel:
      // Radio clicks write straight to the globals, so Cancel has to put both back. surfersel
      // needs no such copy, since fill resets it at the next opening.
      surferlog = start.log;
      surfermethod = start.method;
      dlgresult = 2;
      plat::enddialog(dlg, plat::kIdCancel);
      return true;
    default:
      return false;
  }
}

// Sections the results in the window can give.
void setavailability(const DisplayWindowState& w) {
  // Everything is offered first and then struck out; the lists may overlap. A surface result with
  // array2 set, but with ipflag and topomethod 0, keeps sections 0 to 3.
  std::fill(surferavail, surferavail + kSurferSections, 1);
  auto clear = [](std::initializer_list<int> sections) {
    for (int i : sections) surferavail[i] = 0;
  };
  if (w.ipflag == 0) clear({6, 7, 8, 9});
  if (w.topomethod == 0) clear({4, 5, 9});
  // Cross-borehole results and general arrays without an arrangement have no pseudosections.
  if (w.xborehole != 0 || w.array2 == 0) clear({0, 1, 6, 7});
}

}  // namespace

// Opening only records the starting state; the controls are filled at the first paint. A result of
// 1 marks a message as handled.
intptr_t SurferDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  switch (msg) {
    case plat::kMsgInitDialog:
      start.maxiter = dlgvalue;
      start.log = surferlog;
      start.method = surfermethod;
      start.filled = false;
      return 1;
    case plat::kMsgPaint:
      if (start.filled) return 0;
      start.filled = true;
      fill(dlg);
      return 0;
    case plat::kMsgCommand:
      return click(dlg, static_cast<int>(plat::loword(wp))) ? 1 : 0;
    default:
      return 0;
  }
}

int surfercommand(DisplayWindowState& w, plat::Window hwnd) {
  w.curcmd = kCmdSaveSurfer;
  clearpaint(hwnd);
  // dlgvalue and surferavail must be set before the dialog runs: the first is read when it opens,
  // the second when its marks are drawn.
  dlgvalue = w.niter;
  setavailability(w);
  registersurfertemplate();
  // Any answer but OK ends the command before an iteration is extracted or a file is written.
  if (plat::dialogbox(kSurferDiaBox, hwnd, &SurferDiaProc) != plat::kIdOk) return 0;
  if (w.xborehole != 0) {
    msgbeep();
    if (!haveresults(w, hwnd, false)) return 0;
    boreholecentres(w);
    // The iteration has to be extracted before the writer runs, as the writer takes its model
    // values from the window state and is not told the iteration number.
    extractiteration(w, hwnd, dlgvalue);
    surferprintbor(w, hwnd);
    return 0;
  }
  warnundisplayedtopography(w, hwnd);
  if (!haveresults(w, hwnd)) return 0;
  refreshxgrid(w);
  tracelogf(traceflag, "readiter nit2 %d\n", w.nit2);
  extractiteration(w, hwnd, dlgvalue);
  layoutcellvalues(w, "resblocks 1 \n");
  tracelog("surferprint\n", traceflag);
  surferprint(w, hwnd);
  tracelog("end surferprint\n", traceflag);
  return 0;
}
