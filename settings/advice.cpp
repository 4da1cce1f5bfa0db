// The fixed advice and information boxes: run another program, program information, technical support, splice keys, topography advice.
#include <utility>

#include "data/filedialogs.h"
#include "data/progress.h"
#include "settings/dialogs.h"
#include "state/mainframe.h"

namespace {

bool isclick(unsigned msg, plat::WParam wp, int id) {
  return msg == plat::kMsgCommand && static_cast<int>(plat::loword(wp)) == id && plat::hiword(wp) == plat::kNotifyClicked;
}

// Ends a box that has nothing to do but close on OK.
intptr_t closeonok(plat::Window dlg, unsigned msg, plat::WParam wp) {
  if (!isclick(msg, wp, plat::kIdOk)) return 0;
  plat::enddialog(dlg, 1);
  return 1;
}

}  // namespace

intptr_t RprogDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  static int firstpaint = 0;
  switch (msg) {
    case plat::kMsgInitDialog:
      // The main frame refuses its other commands while this box is open.
      mainframe.modeactive = 1;
      msgline1.clear();
      firstpaint = -1;
      return 1;
    case plat::kMsgPaint:
      if (firstpaint == -1) {
        plat::setfocus(plat::getdlgitem(dlg, kRprogName));
        firstpaint = 0;
      }
      return 0;
    case plat::kMsgCommand:
      break;
    default:
      return 0;
  }
  if (plat::hiword(wp) != plat::kNotifyClicked) return 0;
  switch (static_cast<int>(plat::loword(wp))) {
    case kRprogBrowse: {
      msgbeep();
      // Every file of the folder: programs here carry no ".exe" ending.
      msgline1 = "*";
      msgline2 = "Program File Name";
      std::string file = msgline1, title = msgline2;
      // Programs here have no extension: the shared record's default one
      // (".dat") must not be added to the name chosen.
      std::string defext = std::exchange(ofnrec.defext, std::string());
      int chosen = openfiledlg(dlg, file, title, 0);
      ofnrec.defext = defext;
      if (chosen) {
        msgline1 = file;
        plat::setdlgitemtext(dlg, kRprogName, file.c_str());
      }
      return 1;
    }
    case plat::kIdOk:
      dlgresult = 1;
      mainframe.modeactive = 0;
      // The whole name: a path chosen with "Browse" may be long, and a cut
      // one would start another program or none.
      msgline1 = plat::windowtext(plat::getdlgitem(dlg, kRprogName));
      plat::enddialog(dlg, 1);
      return 1;
    case plat::kIdCancel:
      dlgresult = 2;
      msgline1.clear();
      mainframe.modeactive = 0;
      plat::enddialog(dlg, 0);
      return 1;
    default:
      return 0;
  }
}

intptr_t AboutDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::kMsgPaint) {
    // The program icon goes into its frame at every paint.
    plat::Window frame = plat::getdlgitem(dlg, kAboutIcon);
    if (plat::Dc dc = frame ? plat::getdc(frame) : nullptr) {
      drawprogramicon(dc, 0, 0);
      plat::releasedc(frame, dc);
    }
    return 0;
  }
  return closeonok(dlg, msg, wp);
}

intptr_t TSupportDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  return closeonok(dlg, msg, wp);
}

intptr_t SpliceHelpDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  if (!isclick(msg, wp, plat::kIdOk)) return 0;
  dlgresult = 1;
  plat::enddialog(dlg, 1);
  return 1;
}

int topoerrmsg(plat::Window wnd, std::string& text) {
  plat::setcursor(plat::Cursor::arrow);
  msgbeep();
  clearpaint(wnd);
  text = "There was an error in calculating the topographic factors using\n";
  text += "the Schwatrz-Christoffel transformation! It is suggested that you\n";
  text += "use the default finite-element method to handle the topography.\n\n";
  text += "To use the default-finite element method, just start the inversion.\n";
  text += "The topography will be automatically incorporated into the model.\n";
  text += "If you still want to use the Schwatrz-Christoffel transformation\n";
  text += "method here are a few things you might like to try.\n\n";
  text += "Please check the topographical data to ensure that the first and\n";
  text += "last electrodes fall in the region covered by the topographical\n";
  text += "data. Try using option 2 for the topography data input where the\n";
  text += "distance along the ground surface is given. In places where there\n";
  text += "are large changes in the slope of the ground surface, you will\n";
  text += "need to add a few more topography datum points to improve the\n";
  text += "accuracy of the topographic transformation factors calculated by\n";
  text += "the program. Also, the spacing between two consequtive topography\n";
  text += "data points must not be more than 5 times the unit electrode spacing\n\n";
  text += "If all else fails, enter the height for all the electrodes into the input\n";
  text += "data file. Before reading in the file again with this program, turn off\n";
  text += "the option to reduce the number of topography datum points in the\n";
  text += "'Change Settings' option in the Main Menu bar.\n";
  return plat::messagebox(wnd, text.c_str(), "Message", plat::kMbOk | plat::kMbIconInformation);
}
