// The results file of a surface inversion run: its name, from the batch job
// or the sensitivity command or the save dialog, and its creation.
#include <cstdio>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/resultcodes.h"
#include "invert/driverrun.h"
#include "lsq/messages.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

namespace {

constexpr int kInversionFilesPair = 1;  // "Inversion files (*.inv)" in the filter table

// Creates the file empty (the writers append to it later); false when it
// cannot be created.
bool createfile(const std::string& path) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  return std::fclose(f) == 0;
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
  const int result = chooseresults(c, c.batchjobs != 0 || c.sensonly == 1, run.kind != DriverKind::ip, run.resultpath,
                                   error, dialogtitle);
  if (error) run.road = kRoadError;
  return result == 0 ? kOk : 1;
}
