// Commands of the Edit menu: the edit and splice windows (301, 302), the first electrode moved (304), the text editor (307) and the colours restored (308); the reversed line (303) has its own file.
//
// Sections: 1 the edit and splice windows, 2 the first electrode, 3 the
// editor and the colours, 4 the installer.
#include <string>

#include "data/progress.h"
#include "data/survey.h"
#include "dataedit/savemoddata.h"
#include "draw/draw.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "frame/reversecommand.h"
#include "platform/platform.h"
#include "settings/dialogtable.h"

namespace {

void refuse(plat::Window w, const char* text) {
  plat::messagebox(w, text, "Message", plat::kMbOk | plat::kMbIconWarning);
}

constexpr const char* kTimeLapse = "Sorry, this option has not yet been\nimplemented for time-lapse data sets!";
constexpr const char* kNotBorehole = "Hello, this option is not relevant\nfor cross-borehole data.";

// ---- 1. the edit and splice windows ------------------------------------------------------------

plat::Window g_editwnd = nullptr;
plat::Window g_splicewnd = nullptr;
int g_splicemdata = 0;  // datum points when the splice window opened

void exterminate(plat::Window w) {
  const SurveyData& s = survey;
  if (s.ntime >= 2) return refuse(w, kTimeLapse);
  if (const char* text = unsavablerefusal(s)) return refuse(w, text);
  if (s.mdata == 0) return refuse(w, "Hello, you must first read in a data file,\n or else there is nothing to exterminate!");
  if (s.earray == kCrossBorehole)
    return refuse(w,
                  "Hello, this option is not relevant\nfor cross-borehole data. To get rid\nof bad datum points, carry "
                  "out a\ntrial inversion and then use the\n'RMS Error Statistics' option with\nthe 'Display' window.");
  if (s.earray == kGeneralArray)
    return refuse(w,
                  "Hello, this option is not relevant for\na general array data set. To get rid\nof bad datum points, "
                  "carry out a\ntrial inversion and then use the\n'RMS Error Statistics' option with\nthe 'Display' "
                  "window.");
  g_editwnd = openpopupwindow(w, "EditWindow", plat::windowtext(w));
}

void splice(plat::Window w) {
  const SurveyData& s = survey;
  if (s.ntime >= 2) return refuse(w, kTimeLapse);
  if (const char* text = unsavablerefusal(s)) return refuse(w, text);
  if (s.earray == kCrossBorehole) return refuse(w, kNotBorehole);
  if (s.earray == kGeneralArray) return refuse(w, "Hello, this option is not relevant\nfor a general array data set.");
  if (s.mdata == 0) return refuse(w, "Hello, you must first read in a data file!");
  if (s.repstate == 1)
    return refuse(w,
                  "Hello, your data sets has one or\nmore doubling of datum points!\nPlease correct this before "
                  "splicing the data.");
  mainframe.splicekept = 0;
  g_splicemdata = s.mdata;
  g_splicewnd = openpopupwindow(w, "SpliceWindow", std::string(kProgramTitle) + "- Splice Large Data Set Window");
}

// ---- 2. the first electrode -----------------------------------------------------------------------

// The line moves as a whole: the remote electrodes (kept as typed in the
// file) and the first electrode of the whole spliced line move with it;
// positions relative to the first electrode stay.
void movefirstelectrode(plat::Window w) {
  SurveyData& s = survey;
  if (s.ntime >= 2) return refuse(w, kTimeLapse);
  if (const char* text = unsavablerefusal(s)) return refuse(w, text);
  if (s.earray == kCrossBorehole) return refuse(w, kNotBorehole);
  if (s.mdata == 0) return refuse(w, "Hello, you must first read in a data file.");
  const SettingsDialog* row = findsettingsdialog("NeweDiaBox");
  if (opensettingsdialog(w, "NeweDiaBox") != 1 || !row) return;
  double x = 0;
  if (!returnedvalue(*row, &x)) return;
  const float diff = static_cast<float>(x) - s.xfirst;
  s.xfirst = static_cast<float>(x);
  if (s.farflag > 0) {
    s.farcopy[0] += diff;
    s.farcopy[2] += diff;
  }
  s.xfirstsav += diff;
  savemoddata(s, w);
}

// ---- 3. the editor and the colours ------------------------------------------------------------------

// The editor starts without a file; when it cannot be started, the
// desktop's default editor takes its place (and is kept at exit). The opener,
// which needs something to open, gets the current data file, else the input
// folder.
void editdatafile(plat::Window w) {
  MainFrame& mf = mainframe;
  plat::messagebox(w,
                   "Windows will now start up the text editor program.\nAfter completing your job, quit or exit from\n"
                   "the editor program to return to KALVORIN",
                   "Message", plat::kMbOk | plat::kMbIconInformation);
  const std::string target = plat::fileexists(mf.datafile.c_str()) ? mf.datafile : mf.inputdir;
  if (framestartprogram(withopenertarget({mf.editorprog}, target)) >= 32) return;
  mf.editorprog = defaulteditor();
  framestartprogram(withopenertarget({mf.editorprog}, target));
}

// The same rebuild the paint after a display window does.
void restorecolours(plat::Window w) {
  makeframecolours(mainframe.maindc, dispset);
  plat::messagebox(w, "The colours have been restored.", "Message", plat::kMbOk | plat::kMbIconInformation);
}

}  // namespace

// ---- 4. the installer ------------------------------------------------------------------------------------

plat::Window editwindow() { return g_editwnd; }
plat::Window splicewindow() { return g_splicewnd; }

void forgeteditwindows(plat::Window w) {
  if (g_editwnd == w) g_editwnd = nullptr;
  if (g_splicewnd == w) g_splicewnd = nullptr;
}
int splicestartmdata() { return g_splicemdata; }

void installeditcommands() {
  setcommandhandler(301, &exterminate);
  setcommandhandler(kCmdSplice, &splice);
  installreversecommand();
  setcommandhandler(304, &movefirstelectrode);
  setcommandhandler(307, &editdatafile);
  setcommandhandler(308, &restorecolours);
}
