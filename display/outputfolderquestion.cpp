// The output-folder question of the display windows.
#include "display/outputfolderquestion.h"

#include "platform/dialogs.h"
#include "state/mainframe.h"

// Returns without a question when the default folder already equals the one passed in; otherwise a
// Yes writes it to mainframe.outputdir, and a No leaves the folder as it is.
void askoutputfolder(plat::Window hwnd, const std::string& startfolder) {
  MainFrame& mf = mainframe;
  if (mf.outputdir == startfolder) return;
  const std::string text = "Would you like to change the\ndefault output directory from\n" + mf.outputdir + "\nto\n" +
                           startfolder + "  ?";
  if (plat::messagebox(hwnd, text.c_str(), "Default output directory", plat::kMbYesNo | plat::kMbIconWarning) ==
      plat::kIdYes)
    mf.outputdir = startfolder;
}
