// Command 1131 of the Display Sections Window: the last iteration of the series shown, its per-datum misfits, and the RMS error statistics window opened on them.
#include "display/rmshandover.h"

#include <cmath>

#include "data/progress.h"
#include "dataedit/statrmswindow.h"
#include "display/sectionrecords.h"
#include "platform/dialogs.h"
#include "state/mainframe.h"
#include "state/rmsflags.h"

float statmisfitof(float m, float c) {
  const double md = m, cd = c;
  if (md > 0 && cd > 0) return static_cast<float>(std::fabs(std::log(md / cd)));
  if (md == 0 && cd == 0) return 0.0f;
  return static_cast<float>(std::fabs(2.0 * (md - cd) / (std::fabs(md) + std::fabs(cd))));
}

int rmsstatscommand(DisplayWindowState& w, plat::Window hwnd) {
  if (rmswinopen) return 0;
  if (w.niter <= 0 || w.mdata <= 0) {
    const char* text = w.mdata > 0
                           ? "Hello, there are no calculated apparent\nresistivity values to generate the error analysis!"
                           : "Hello, you must first read in a data\nfile with the inversion results!";
    plat::messagebox(hwnd, text, "Message", plat::kMbOk | plat::kMbIconWarning);
    return 0;
  }
  clearpaint(hwnd);
  mainframe.splicekept = 0;
  w.curcmd = kCmdRmsStatistics;
  w.iteration = readresistivity(w, hwnd, w.niter);
  const size_t n = static_cast<size_t>(w.mdata), base = static_cast<size_t>(w.tindex) * n;
  for (size_t i = 0; i < n; ++i) w.absmisfit[i] = statmisfitof(w.obsres[base + i], w.calcres[base + i]);
  statmisfit = w.absmisfit.data();
  statcount = w.mdata;
  stattitle = w.titleline;
  // The window sets every flag to 1 when it opens and to its cutoff after
  // each move; the save after it reads them.
  keepflags.assign(n, 1);
  w.hstat = openstatrmswindow(hwnd);
  return 0;
}
