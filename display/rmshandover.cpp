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

bool rmsstatsrefused(int niter, int mdata, plat::Window hwnd) {
  if (rmswinopen) return true;
  if (niter > 0 && mdata > 0) return false;
  const char* text = mdata > 0
                         ? "Hello, there are no calculated apparent\nresistivity values to generate the error analysis!"
                         : "Hello, you must first read in a data\nfile with the inversion results!";
  plat::messagebox(hwnd, text, "Message", plat::kMbOk | plat::kMbIconWarning);
  return true;
}

plat::Window openrmsstats(const float* measured, const float* calculated, int n, float* misfit, const char* title,
                          plat::Window owner) {
  for (int i = 0; i < n; ++i) misfit[i] = statmisfitof(measured[i], calculated[i]);
  statmisfit = misfit;
  statcount = n;
  stattitle = title;
  // The window sets every flag to 1 when it opens and to its cutoff after
  // each move; the save after it reads them.
  keepflags.assign(static_cast<size_t>(n), 1);
  return openstatrmswindow(owner);
}

int rmsstatscommand(DisplayWindowState& w, plat::Window hwnd) {
  if (rmsstatsrefused(w.niter, w.mdata, hwnd)) return 0;
  clearpaint(hwnd);
  mainframe.splicekept = 0;
  w.curcmd = kCmdRmsStatistics;
  w.iteration = readresistivity(w, hwnd, w.niter);
  const size_t base = static_cast<size_t>(w.tindex) * static_cast<size_t>(w.mdata);
  w.hstat = openrmsstats(w.obsres.data() + base, w.calcres.data() + base, w.mdata, w.absmisfit.data(), w.titleline, hwnd);
  return 0;
}
