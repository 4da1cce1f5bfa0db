// Short commands of the File, Edit, Print, Help and Quit menus: exit, screen images, help and information, another program, buffer folder, priority and font.
//
// Sections: 1 exit, 2 screen images, 3 help and information, 4 settings of the run.
#include <string>

#include "data/paths.h"
#include "data/progress.h"
#include "data/workfolder.h"
#include "draw/draw.h"
#include "draw/fontheights.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

namespace {

// ---- 1. exit ---------------------------------------------------------------------------------

// The close message shuts the program down (or waits for a running command).
void exitprogram(plat::Window w) { plat::sendmessage(w, plat::kMsgClose, 0, 0); }

// ---- 2. screen images ------------------------------------------------------------------------

// The main window as an image in the temporary file, then under the name the
// user chooses; an image that cannot be written is reported.
void savemainscreen(plat::Window w, bool bmp) {
  MainFrame& mf = mainframe;
  const std::string temp = mf.workfiles.pcxfile;
  if (savescreen(w, mf.maindc, bmp, temp, mf.inputdir) == 1) {
    const std::string text = "Error in writing file " + temp + "!";
    plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  clearpaint(w);
}

void savescreenbmp(plat::Window w) { savemainscreen(w, true); }
void savescreenpcx(plat::Window w) { savemainscreen(w, false); }

// ---- 3. help and information --------------------------------------------------------------------

void programinfo(plat::Window w) {
  registermessagetemplates();
  plat::dialogbox(kAboutDiaBox, w, &AboutDiaProc);
}

void technicalsupport(plat::Window w) {
  registermessagetemplates();
  plat::dialogbox(kTSupportDiaBox, w, &TSupportDiaProc);
}

// The help is the user guide, the README: the build puts a copy beside the
// program, an installation puts it under share/doc. The desktop's opener
// shows it. Its path is the program's, never the user's input.
void help(plat::Window w) {
  const std::string besides = joinpath(mainframe.progdir, "README.md");
  std::string file = besides;
  if (!plat::fileexists(file.c_str())) file = joinpath(mainframe.progdir, "../share/doc/kalvorin/README.md");
  const bool found = plat::fileexists(file.c_str());
  if (found && framestartprogram({kOpener, file}) > 31) return;
  const std::string text = "Cannot find the file " + (found ? std::string(kOpener) : besides);
  plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// The program is started by the paint after the dialog (it finds lastcmd 700).
void runanother(plat::Window w) {
  registermessagetemplates();
  plat::dialogbox(kRprogDiaBox, w, &RprogDiaProc);
}

// ---- 4. settings of the run ---------------------------------------------------------------------

// The dialog's OK moves the buffer folder (changebufferfolder) and confirms it.
void bufferdrive(plat::Window w) { opensettingsdialog(w, "BufferDiaBox"); }

void programpriority(plat::Window w) {
  if (mainframe.osclass == 0) {
    plat::messagebox(w, "This option is not\nrelevant for Windows 3.1.", "Message",
                     plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  clearpaint(w);
  settingsdialogbox("ProgPriDiaBox", w);
}

void choosefont(plat::Window w) {
  msgline1 = dispset.fontchoice == 0 ? "The default Arial font is used." : "The system font is used.";
  settingsdialogbox("FontChoiceBox", w);
  remakefonts(w, mainframe.maindc);
}

}  // namespace

void installfilecommands() {
  setcommandhandler(kCmdExit, &exitprogram);
  setcommandhandler(kCmdQuit, &exitprogram);
  setcommandhandler(kCmdSaveBmp, &savescreenbmp);
  setcommandhandler(kCmdSavePcx, &savescreenpcx);
  setcommandhandler(kCmdAbout, &programinfo);
  setcommandhandler(kCmdHelp, &help);
  setcommandhandler(kCmdSupport, &technicalsupport);
  setcommandhandler(700, &runanother);
  setcommandhandler(kCmdBufferDrive, &bufferdrive);
  setcommandhandler(kCmdPriority, &programpriority);
  setcommandhandler(kCmdFont, &choosefont);
}
