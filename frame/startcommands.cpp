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

void errorbox(plat::Window w, const std::string& text) {
  plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// A companion program of the program folder, started on its own; the box
// when it cannot be started, after the file and the folder looked in.
// Named by its path there, it is that file only, never one of the search
// path, where a program of the same name may be another one (ImageMagick's
// "convert").
void startcompanion(plat::Window w, const char* name, const char* advice) {
  if (!started(framestartprogram({joinpath(mainframe.progdir, name)})))
    errorbox(w, std::string("Hello, I cannot find the program ") + name + "\nin the folder " + mainframe.progdir +
                    "\n" + advice);
}

void runvorandel(plat::Window w) {
  startcompanion(w, "vorandel", "Please make sure it is in the same\nfolder as the kalvorin program.");
}

void importagi(plat::Window w) {
  startcompanion(w, "zeltracv", "Please copy it to the same folder\nas the kalvorin program.");
}

void importother(plat::Window w) {
  startcompanion(w, "convert",
                 "Please copy the program to convert data\nfrom the resistivity instrument format to\n"
                 "the KALVORIN format into the same\nfolder as the kalvorin program,\n"
                 "and then rename the conversion program\nto convert.");
}

// The LUND converter gets the chosen file as its one argument, made
// absolute, so that no name (one beginning with "-" included) can be read
// as an option, and nothing in it is interpreted. It runs in the program
// folder; the program's own current folder is given back at once, so that
// the next dialogs start where they did. It is looked up by name: in the
// folder of the running program, then on the search path.
void importlund(plat::Window w) {
  std::string file = "*.dat", title = "Input LUND data file";
  if (!openfiledlg(w, file, title, 0)) return;
  const std::string path = file.front() == '/' ? file : joinpath(plat::currentfolder(), file);
  const std::string here = plat::currentfolder();
  plat::setcurrentfolder(mainframe.progdir.c_str());
  const int result = framestartprogram({"dat2varn", path});
  plat::setcurrentfolder(here.c_str());
  // The converter is not waited for: the notice follows its start at once.
  if (started(result))
    plat::messagebox(w, "dat2varn program has completed execution.", "Message", plat::kMbOk | plat::kMbIconWarning);
  else
    errorbox(w, "Hello, I cannot find the program dat2varn\nin the folder " + plat::programfolder() +
                    "\nnor on the search path.\nPlease copy it to the same folder\nas the kalvorin program.");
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
  errorbox(w, text);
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
