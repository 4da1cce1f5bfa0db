// Placeholder of the drawn modal interface until the layer draws dialogs: boxes take their default answers.
#include "platform/modalui.h"

namespace plat {

int modalmessagebox(Window, const char*, const char*, unsigned flags) {
  switch (flags & kMbButtonMask) {
    case kMbYesNo:
    case kMbYesNoCancel:
      return (flags & kMbDefButton2) ? kIdNo : kIdYes;
    default:
      return kIdOk;
  }
}

bool modalfiledialog(FileDialog&, bool) { return false; }

intptr_t modaldialogbox(const DialogTemplate&, Window, DlgProc, LParam) { return -1; }

bool modalenddialog(Window, intptr_t) { return false; }

}  // namespace plat
