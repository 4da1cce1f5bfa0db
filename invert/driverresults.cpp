// The results file of a surface inversion run: its name, from the batch job
// or the sensitivity command or the save dialog, the check that it can be
// written, and the report of a write that failed.
#include <cstdio>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "invert/driverrun.h"
#include "lsq/messages.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

namespace {

constexpr int kInversionFilesPair = 1;  // "Inversion files (*.inv)" in the filter table

// Whether the file can be written, without changing a file that stands
// there: the new file replaces it only once it holds a whole iteration (a
// run that ends before leaves it as it was). A new name is tried by
// creating the file and removing it again.
bool createfile(const std::string& path) {
  if (path.empty()) return false;
  plat::File f;
  if (plat::fileexists(path.c_str())) return f.open(path.c_str(), plat::kFileWrite, plat::Disposition::openexisting);
  if (!f.open(path.c_str(), plat::kFileWrite, plat::Disposition::createnew)) return false;
  f.close();
  return plat::deletefile(path.c_str());
}

}  // namespace

std::string defaultresultname(const std::string& datafile) { return newext(datafile, ".INV"); }

int chooseresults(const InversionRun& c, bool named, bool keepfolder, std::string& resultpath, bool& error,
                  const char* dialogtitle) {
  error = false;
  if (named) {
    // The batch job or the sensitivity command named the file; nobody is asked.
    if (!createfile(*c.resultfile)) {
      char text[kLsqMessageSize];
      msgcreateskip(text, sizeof text);
      plat::messagebox(c.hwnd, text, "Name Error Message", plat::kMbOk | plat::kMbIconWarning);
      error = true;
      return 1;
    }
    resultpath = *c.resultfile;
    return 0;
  }

  // The data file's name, offered in the folder of the last results.
  const PathParts proposed = splitpath(defaultresultname(c.datafile));
  for (;;) {
    std::string file = proposed.name + proposed.ext;
    std::string title = dialogtitle;
    if (!savefiledlg(c.hwnd, file, title, mainframe.outputdir, kInversionFilesPair)) return 1;
    if (createfile(file)) {
      resultpath = file;
      if (keepfolder) mainframe.outputdir = splitpath(file).folder;
      return 0;
    }
    char text[kLsqMessageSize];
    msgcreatefile(text, sizeof text);
    const int answer = plat::messagebox(c.hwnd, text, "Try again", plat::kMbYesNo | plat::kMbIconQuestion);
    dlgresult = answer == plat::kIdYes ? 1 : 2;
    if (answer != plat::kIdYes) return 1;
  }
}

int createresults(DriverRun& run, const char* dialogtitle) {
  const InversionRun& c = run.call;
  bool error = false;
  const bool named = c.batchjobs != 0 || c.sensonly == 1;
  const uint32_t asked = plat::tickcount();
  const int result = chooseresults(c, named, run.kind != DriverKind::ip, run.resultpath, error, dialogtitle);
  if (!named) pauseclock(run.iterstart, asked);
  if (error) run.road = kRoadError;
  return result == 0 ? kOk : 1;
}

void resultswritefailed(plat::Window hwnd, plat::Dc hdc, int batchjobs, const std::string& path, const char* status,
                        int& row, int lineheight) {
  msgbeep();
  if (status) showstatus(status);
  const std::string text = "Error in writing file " + path + "!";
  if (batchjobs == 0) {
    plat::messagebox(hwnd, text.c_str(), "File Error", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  if (!hdc) return;
  const plat::Colour before = plat::settextcolor(hdc, plat::rgb(255, 0, 0));
  plat::textout(hdc, 8, row, text.c_str());
  plat::settextcolor(hdc, before);
  row += lineheight > 0 ? lineheight : 16;
}

const char* diskerrortext(const DriverRun& run) {
  switch (run.kind) {
    case DriverKind::resistivity: return "Disk error during resistivity inversion";
    case DriverKind::ip: return "Disk error 8";
    default: return "Disk error";
  }
}

void resultswritefailed(DriverRun& run, const char* status) {
  resultswritefailed(run.call.hwnd, run.call.hdc, run.call.batchjobs, run.resultpath, status, run.textrow,
                     run.textheight);
  run.road = kRoadError;
}
