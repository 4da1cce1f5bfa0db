// Commands that start other programs: vorandel, the converters of the AGI, ABEM LUND and other instrument formats, and the paint program.
#include <cstdio>
#include <string>
#include <vector>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"

ProgramStarter framestartprogram = &plat::startprogram;

namespace {

bool started(int result) { return result > 31; }

void errorbox(plat::Window w, const char* text) {
  plat::messagebox(w, text, "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// A companion program of the program folder, started on its own; the box
// when it cannot be started.
void startcompanion(plat::Window w, const char* name, const char* missing) {
  if (!started(framestartprogram({joinpath(mainframe.progdir, name)}))) errorbox(w, missing);
}

void runvorandel(plat::Window w) {
  startcompanion(w, "vorandel.exe",
                 "Hello, I cannot find the VORANDEL.EXE file.\nPlease make sure it is in the same\n"
                 "subdirectory as the KALVORIN.EXE file.");
}

void importagi(plat::Window w) {
  startcompanion(w, "zeltracv.exe",
                 "Hello, I cannot find the ZELTRACV.EXE file.\nPlease copy it to the same subdirectory\n"
                 "as the KALVORIN.EXE file.");
}

void importother(plat::Window w) {
  startcompanion(w, "convert.exe",
                 "Hello, I cannot find the CONVERT.EXE file.\nPlease copy the program to convert data\n"
                 "from the resistivity instrument format to\nthe KALVORIN.EXE format into the same\n"
                 "subdirectory as the KALVORIN.EXE file,\nand then rename the conversion program\n"
                 "to CONVERT.EXE.");
}

// The LUND converter gets the chosen file as its one argument, made
// absolute, so that no name (one beginning with "-" included) can be read
// as an option, and nothing in it is interpreted. It runs in the program
// folder; the program's own current folder is given back at once, so that
// the next dialogs start where they did.
void importlund(plat::Window w) {
  std::string file = "*.dat", title = "Input LUND data file";
  if (!openfiledlg(w, file, title, 0)) return;
  const std::string path = file.front() == '/' ? file : joinpath(plat::currentfolder(), file);
  const std::string here = plat::currentfolder();
  plat::setcurrentfolder(mainframe.progdir.c_str());
  const int result = framestartprogram({"dat2varn.exe", path});
  plat::setcurrentfolder(here.c_str());
  // The converter is not waited for: the notice follows its start at once.
  if (started(result))
    plat::messagebox(w, "DAT2VARN.EXE program has completed execution.", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
  else
    errorbox(w,
             "Hello, I cannot find the DAT2VARN.EXE file.\nPlease copy it to the same subdirectory\n"
             "as the KALVORIN.EXE file.");
}

// The paint program of kalvorin.ini, then the default one, each with the
// arguments given; the failure text by the result of the last try. Without
// an image the opener gets the input folder, where the screen images are
// saved.
void runpaintprogram(plat::Window w, const std::vector<std::string>& args) {
  MainFrame& mf = mainframe;
  // The name may carry arguments of its own: words, never a shell.
  auto start = [&] {
    std::vector<std::string> argv = plat::splitcommandline(mf.paintprog.c_str());
    argv.insert(argv.end(), args.begin(), args.end());
    return framestartprogram(withopenertarget(argv, mf.inputdir));
  };
  int result = start();
  if (started(result)) return;
  mf.paintprog = defaultpaintprog();
  result = start();
  if (started(result)) return;
  std::string text = "Cannot find the file " + mf.paintprog;
  switch (result) {
    case 0: text = "Out of memory"; break;
    case 2: text = "PaintBrush File not found"; break;
    case 3: text = "Path not found"; break;
    case 11: text = "Bad format"; break;
    default: break;
  }
  errorbox(w, text.c_str());
}

void printorpaint(plat::Window w) {
  plat::messagebox(w,
                   "Windows will now start up the paint program.\nAfter completing your job, quit or exit from\n"
                   "the paint program to return to KALVORIN",
                   "Message", plat::kMbOk | plat::kMbIconInformation);
  runpaintprogram(w, {});
}

}  // namespace

void printimage(plat::Window w, const std::string& image) { runpaintprogram(w, {image}); }

void installprogramcommands() {
  setcommandhandler(kCmdVorandel, &runvorandel);
  setcommandhandler(kCmdImportAgi, &importagi);
  setcommandhandler(kCmdImportLund, &importlund);
  setcommandhandler(kCmdImportOther, &importother);
  setcommandhandler(kCmdPaint, &printorpaint);
}
