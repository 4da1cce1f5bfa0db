// Saving a modified data set: the file written whole or not at all, the dialogs around it and the fallback file.
#include "dataedit/savemoddata.h"

#include <cstdio>
#include <cstdlib>

#include "data/filedialogs.h"
#include "data/reader.h"
#include "dataedit/replacefile.h"
#include "platform/platform.h"
#include "state/mainframe.h"

namespace {

// The text of the file as the data-file writer writes it.
std::string datafiletext(const SurveyData& s) {
  char* buf = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buf, &size);
  if (!f) return {};
  writedatfile(f, s);
  std::fclose(f);
  std::string text(buf ? buf : "", size);
  std::free(buf);
  return text;
}

}  // namespace

int writedat(const std::string& path, const SurveyData& s) {
  const std::string text = datafiletext(s);
  if (text.empty()) return 1;
  return replacefile(path, text);
}

const char* unsavablerefusal(const SurveyData& s) {
  if (s.cylflag) return "Sorry, this option has not yet been\nimplemented for cylinder data sets!";
  if (s.ipflag == 2) return "Sorry, this option has not yet been\nimplemented for spectral IP data sets!";
  return nullptr;
}

namespace {

void writeerror(plat::Window w, const std::string& path) {
  const std::string text = "Error in writing file " + path + "!";
  plat::messagebox(w, text.c_str(), "File Error", plat::kMbOk | plat::kMbIconWarning);
}

}  // namespace

void savemoddata(const SurveyData& s, plat::Window w) {
  MainFrame& mf = mainframe;
  plat::messagebox(w,
                   "To carry out an inversion of the modified data,\nyou will need the data set in a disc file and\n"
                   "then reread the data file.",
                   s.earray == kGeneralArray ? "General array data set" : "Modified data set",
                   plat::kMbOk | plat::kMbIconInformation);
  for (;;) {
    std::string file = "*.dat";
    std::string title = "File Name for Modified Data";
    if (!savefiledlg(w, file, title, mf.inputdir, 0)) break;
    const std::string path = getfilename();
    const int result = writedat(path, s);
    if (result == 0) {
      const std::string text = "Modified data has been save in the file\n" + path + ".";
      plat::messagebox(w, text.c_str(), "Message", plat::kMbOk | plat::kMbIconInformation);
      mf.recentfile = path;
      return;
    }
    if (result == 2) {
      // Created but not written whole: the data set goes to the fallback file.
      writeerror(w, path);
      break;
    }
    const int again = plat::messagebox(w,
                                       "Cannot create this file. Either you have\nused an invalid file name, or the "
                                       "disk.\ndrive is not available Do you want to try\ntry again with a different "
                                       "name?",
                                       "Try again", plat::kMbYesNo | plat::kMbIconQuestion);
    if (again != plat::kIdYes) break;
  }
  // Not saved where the user wanted: the fallback file keeps the data set
  // until the program ends.
  const std::string& fallback = mf.workfiles.dumpres;
  if (writedat(fallback, s) == 0)
    mf.recentfile = fallback;
  else
    writeerror(w, fallback);
}
