// vorandel's dialog procedures: the choice of the maximum number of electrodes and the about box.
#include "supportgen/pdgenprogram.h"

namespace vorandel {

namespace {
int keptchoice = 0;       // the choice when the dialog opened, restored by Cancel
bool firstpaint = false;  // the radio buttons are set on the dialog's first paint

void setchoice(int choice) {
  pdgen.choice = choice;
  pdgen.maxelec = electrodechoices[choice];
}
}  // namespace

intptr_t SelectElecDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  switch (msg) {
    case plat::kMsgInitDialog:
      keptchoice = pdgen.choice;
      firstpaint = true;
      return 1;
    case plat::kMsgPaint:
      if (firstpaint) {
        firstpaint = false;
        plat::checkradiobutton(dlg, kRadioFirst, kRadioFirst + kChoices - 1, kRadioFirst + pdgen.choice);
      }
      return 0;
    case plat::kMsgCommand: {
      const int id = static_cast<int>(plat::loword(wp));
      if (id >= kRadioFirst && id < kRadioFirst + kChoices) {
        setchoice(id - kRadioFirst);
        plat::checkradiobutton(dlg, kRadioFirst, kRadioFirst + kChoices - 1, id);
        return 1;
      }
      if (id == plat::kIdOk) {
        plat::enddialog(dlg, plat::kIdOk);
        return 1;
      }
      if (id == plat::kIdCancel) {
        setchoice(keptchoice);
        plat::enddialog(dlg, plat::kIdCancel);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

intptr_t AboutDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::kMsgInitDialog) return 1;
  if (msg == plat::kMsgCommand && plat::loword(wp) == plat::kIdOk) {
    plat::enddialog(dlg, plat::kIdOk);
    return 1;
  }
  return 0;
}

}  // namespace vorandel
