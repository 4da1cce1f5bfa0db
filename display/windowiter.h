// The display window's extraction of one iteration of its resistivity results (readiter on the window's stores).
#pragma once

#include "display/displaystate.h"
#include "platform/types.h"

// Takes iteration asked (0: the user chooses it, and for a time-lapse file
// the series too) out of the window's stores into modelres, calcres,
// misfit, the time-lapse change arrays, rmsshown and rmsfirst; sets
// iteration and tindex (the series shown). Result: the iteration.
int resistivityiter(DisplayWindowState& w, plat::Window hwnd, int asked);

// The model values of the series shown (nblocks of them, in modelres).
inline const float* shownmodel(const DisplayWindowState& w) {
  return w.modelres.data() + static_cast<size_t>(w.tindex) * static_cast<size_t>(w.geom.nblocks);
}
