// Command 1131 of the Cylindrical Sections Window.
#include "cyldisplay/cylrmsstats.h"

#include "cyldisplay/cylredraw.h"
#include "data/progress.h"
#include "display/rmshandover.h"
#include "state/mainframe.h"

void cylrmsstats(CylWindowState& w, plat::Window hwnd) {
  const CylDisplayState& r = w.res;
  if (rmsstatsrefused(r.nitfile, r.mdata, hwnd)) return;
  clearpaint(hwnd);
  w.curcmd = kCmdRmsStatistics;
  mainframe.splicekept = 0;  // a set kept earlier is no longer the one in memory
  w.iterreq = 0;             // ask for the iteration
  w.itershown = cylreaditer(w, hwnd, false, &w.rmsshown, &w.rmsshown2);
  const size_t base = static_cast<size_t>(w.tsindex) * static_cast<size_t>(r.mdata);
  openrmsstats(r.measval.data() + base, w.calcval.data() + base, r.mdata, w.absmisfit.data(), w.plottitle, hwnd);
}
