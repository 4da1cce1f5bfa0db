// The reader's user interface on the platform layer: boxes, progress lines, beeps, pauses and dialogs.
#include "data/readerui.h"

#include "data/progress.h"
#include "data/reader.h"
#include "platform/platform.h"

// Carries the reader's output and questions to the platform layer, with owner_ as the parent of
// its boxes and dialogs. Text is drawn on dc_ when one was given, otherwise on a context borrowed
// from owner_ for the single call. The object keeps no other state, so its calls need no set
// order.
PlatformReaderUi::PlatformReaderUi(plat::Window owner, plat::Dc dc) : owner_(owner), dc_(dc) {}

int PlatformReaderUi::box(const char* text, const char* caption, unsigned flags) {
  return plat::messagebox(owner_, text, caption, flags);
}

void PlatformReaderUi::drawtext(int x, int y, const char* text, plat::Colour colour) {
  plat::Dc dc = dc_ ? dc_ : plat::getdc(owner_);
  if (!dc) return;
  plat::settextcolor(dc, colour);
  plat::textout(dc, x, y, text);
  // Only a context borrowed here is given back; dc_ belongs to the caller.
  if (!dc_) plat::releasedc(owner_, dc);
}

void PlatformReaderUi::blacktext() {
  plat::Dc dc = dc_ ? dc_ : plat::getdc(owner_);
  if (!dc) return;
  plat::settextcolor(dc, plat::kBlack);
  if (!dc_) plat::releasedc(owner_, dc);
}

void PlatformReaderUi::beep() { plat::messagebeep(0); }

// The reader's pauses let a person read its messages (see delayms).
void PlatformReaderUi::pause(int ms) {
  if (ms > 0 && plat::readingpauses()) plat::sleepms(static_cast<uint32_t>(ms));
}

int PlatformReaderUi::dialog(const char* templatename, plat::DlgProc proc, plat::LParam param) {
  // Registration comes first so that the template name can be found when the dialog is opened.
  registerreaderdialogs();
  return static_cast<int>(plat::dialogbox(templatename, owner_, proc, param));
}

bool PlatformReaderUi::savefile(const char* title, const std::string& folder, std::string& path) {
  plat::FileDialog d;
  d.owner = owner_;
  d.title = title;
  d.file = "*.dat";
  d.filters = {{"Data files (*.dat)", "*.dat"}, {"All files (*.*)", "*.*"}};
  d.filterindex = 0;
  d.defext = "dat";
  d.initialdir = folder;
  d.overwriteprompt = true;
  // On a cancelled dialog path keeps its old value.
  if (!plat::getsavefilename(d)) return false;
  path = d.file;
  return true;
}

void PlatformReaderUi::status(const char* text) { showstatus(text); }

void PlatformReaderUi::focusowner() {
  if (owner_) plat::setfocus(owner_);
}
