// The keys of the Display Sections Window.
#include "display/pagingkeys.h"

#include <algorithm>

#include "display/sectiondisplay.h"
#include "platform/draw.h"
#include "platform/window.h"

namespace {

// Turns a key press into a requested iteration and time-series index, stored in the window state
// before redrawsections is called; the closing keys send the close message and return before that.
bool letter(unsigned key, char upper) { return key == static_cast<unsigned>(upper) || key == static_cast<unsigned>(upper + 32); }

}  // namespace

void displaykey(DisplayWindowState& w, plat::Window hwnd, unsigned key) {
  if (key == plat::kKeyEscape || letter(key, 'Q')) {
    plat::sendmessage(hwnd, plat::kMsgClose, 0, 0);
    return;
  }
  const bool series = key == plat::kKeyEnd || key == plat::kKeyHome;
  const bool paging = key == plat::kKeyPageUp || key == plat::kKeyPageDown || letter(key, 'R') || series;
  if (!paging || w.dispkind == 0 || w.niter <= 1 || w.geom.nlayers <= 0) return;
  if (series && w.ntimes < 2) return;

  w.hdc = plat::getdc(hwnd);
  float asked = static_cast<float>(w.iteration);
  if (key == plat::kKeyPageUp) asked -= 1;
  if (key == plat::kKeyPageDown) asked += 1;
  // Held at 1 from below only: Page Up at iteration 1 asks for 0 and gets 1.
  w.iterreq = std::max(asked, 1.0f);
  if (w.ntimes >= 2) {
    if (key == plat::kKeyEnd) w.tindex = std::min(w.tindex + 1, w.ntimes - 1);
    if (key == plat::kKeyHome) w.tindex = std::max(w.tindex - 1, 0);
  }
  redrawsections(w, hwnd);
  plat::releasedc(hwnd, w.hdc);
  // Cleared after the release, so that the state keeps no released handle.
  w.hdc = nullptr;
}
