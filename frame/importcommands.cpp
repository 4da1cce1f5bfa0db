// The import commands of the program's own importers: the file dialog, the importer's option dialog, and the call of the importer.
#include <string>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "dataedit/importers.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"

Importer frameimporter = nullptr;

namespace {

constexpr const char* kSgdExplanation =
    "This option is to convert data in the Scintrex\nSGD format into the KALVORIN format. You will\n"
    "first be required to read in a binary SGD file.\nThe program will then scan through the file and\n"
    "will prompt you for a file name to store the data\nin KALVORIN format. Note that one SGD file\n"
    "might contain data from more than one survey.\n\nThis section is still under development as\n"
    "the SARIS system is a relatively new system.\n";

// The file dialog of an import: initial name, title and the file type listed first.
struct ImportFile {
  int command;
  const char* pattern;  // nullptr: the importer asks for its file itself
  const char* title;
  int filter;
};
const ImportFile kImportFiles[] = {
    {kCmdImportImager, "*.dat", "Input Campus Imager data file", 0},
    {kCmdImportSas, "*.amp", "Input SAS400 data file", 11},
    {kCmdImportBgs, "*.dat", "Input BGS data file", 0},
    {kCmdImportMcOhm, nullptr, nullptr, 0},
    {kCmdImportResistar, "*.rst", "Input RESISTAR 100M data file", 13},
    {kCmdImportPasi, "*.txt", "Input Pasi data file", 8},
    {kCmdImportSgd, "*.sgd", "Input Scintrex data file", 12},
};

const ImportFile* importfile(int command) {
  for (const ImportFile& f : kImportFiles)
    if (f.command == command) return &f;
  return nullptr;
}

// The options the file itself does not hold; false when the user cancelled
// (or the dialog cannot be opened), which ends the import.
bool askoptions(plat::Window w, int command, const std::string& path) {
  if (command == kCmdImportImager) return settingsdialogbox("ImagerDiaBox", w) == 1 && imagermodel >= 0;
  if (command == kCmdImportResistar) {
    const PathParts p = splitpath(path);
    msgline1 = p.name + p.ext;
    return settingsdialogbox("RstarDiaBox", w) == 1;
  }
  return true;
}

void runimport(plat::Window w, int command) {
  const ImportFile* f = importfile(command);
  if (!f) return;
  MainFrame& mf = mainframe;
  std::string path;
  if (f->pattern) {
    if (command == kCmdImportSgd) {
      const std::string notice = std::string(kSgdExplanation) + kImportSupportText;
      plat::messagebox(w, notice.c_str(), "Scintrex data conversion", plat::kMbOk | plat::kMbIconWarning);
      plat::setcurrentfolder(mf.inputdir.c_str());
    }
    std::string file = f->pattern, title = f->title;
    if (!openfiledlg(w, file, title, f->filter)) return;
    path = file;
    if (!askoptions(w, command, path)) return;
  }
  if (frameimporter) frameimporter(ImportCall{command, path, w, mf.maindc, mf.lineheight});
  // The SGD importer's save dialogs leave their folder current: the next
  // import starts there.
  if (command == kCmdImportSgd) mf.inputdir = plat::currentfolder();
}

void importimager(plat::Window w) { runimport(w, kCmdImportImager); }
void importsas(plat::Window w) { runimport(w, kCmdImportSas); }
void importbgs(plat::Window w) { runimport(w, kCmdImportBgs); }
void importmcohm(plat::Window w) { runimport(w, kCmdImportMcOhm); }
void importresistar(plat::Window w) { runimport(w, kCmdImportResistar); }
void importpasi(plat::Window w) { runimport(w, kCmdImportPasi); }
void importsgd(plat::Window w) { runimport(w, kCmdImportSgd); }

}  // namespace

void installimportcommands() {
  frameimporter = &runimporter;
  setcommandhandler(kCmdImportImager, &importimager);
  setcommandhandler(kCmdImportSas, &importsas);
  setcommandhandler(kCmdImportBgs, &importbgs);
  setcommandhandler(kCmdImportMcOhm, &importmcohm);
  setcommandhandler(kCmdImportResistar, &importresistar);
  setcommandhandler(kCmdImportPasi, &importpasi);
  setcommandhandler(kCmdImportSgd, &importsgd);
}
