// The dialog exchange values and the message dialog that beeps, shows three lines and closes by itself.
#include "data/progress.h"
#include "settings/dialogs.h"

int dlgresult = 0;
int dlgvalue = 0;
int dlgvalue2 = 0;
int lastiter = 0;
int lastseries = 0;
std::string msgline1;
std::string msgline2;
std::string msgline3;
int messpdelay = kMessageDelayMs;

namespace {

// -1 from the init message to the end of the first paint. One flag is
// enough: the box waits without pumping, so two are never open at once.
int messpflag = 0;

}  // namespace

intptr_t MesspDiaProc(plat::Window dlg, unsigned msg, plat::WParam, plat::LParam) {
  switch (msg) {
    case plat::kMsgInitDialog:
      messpflag = -1;
      break;
    case plat::kMsgPaint:
      if (messpflag == -1) {
        msgbeep();
        plat::setdlgitemtext(dlg, kMesspLine1, msgline1.c_str());
        plat::setdlgitemtext(dlg, kMesspLine2, msgline2.c_str());
        plat::setdlgitemtext(dlg, kMesspLine3, msgline3.c_str());
        // The wait takes no input and paints nothing, so the lines are drawn
        // and put on the display first.
        for (int id : {kMesspLine1, kMesspLine2, kMesspLine3}) plat::updatewindow(plat::getdlgitem(dlg, id));
        plat::flushscreen();
        delayms(messpdelay);
        messpflag = 0;
      }
      plat::enddialog(dlg, 1);
      break;
    default:
      break;
  }
  // The default handling runs for every message.
  return 0;
}

void showmessagedialog(plat::Window owner) {
  registermessagetemplates();
  plat::dialogbox(kMesspDiaBox, owner, &MesspDiaProc);
}
