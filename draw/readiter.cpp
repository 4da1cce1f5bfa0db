// Picks the iteration (and time series) a display window shows and copies its model, calculated data and misfits out of the column stores.
#include <algorithm>
#include <cmath>

#include "data/textscan.h"
#include "draw/draw.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "state/mainframe.h"

namespace {

// Column k (1-based) of a store with leading dimension ld.
const float* column(const float* store, int k, int ld) { return store + cmidx(1, k, ld); }

// Data misfit in percent of a calculated value c against the measured m.
float datamisfit(float m, float c, bool difference, bool resistance) {
  if (difference) return c - m;
  if (resistance) return static_cast<float>((double{m} - c) * 200.0 / (std::fabs(double{m}) + std::fabs(double{c})));
  return static_cast<float>(100.0 * std::log(double{c} / double{m}));
}

// One time series: the iteration asked for (or chosen in ChooseIterBox).
int oneseries(const IterStores& st, IterOutputs& out, int iteration, int diffmode, plat::Window window) {
  if (iteration == 0) {
    msgline2 = strf("Your data set has %d iterations.", st.niter);
    msgline3 = strf("%d", st.niter);
    dlgvalue = st.niter;
    if (settingsdialogbox("ChooseIterBox", window) == 0 && out.cancelled) *out.cancelled = 1;
    iteration = dlgvalue;
    lastiter = dlgvalue;
  }
  iteration = std::clamp(iteration, 1, std::max(st.niter, 1));
  const float* model = column(st.model, iteration, st.ld);
  const float* calc = column(st.calculated, iteration, st.ld);
  std::copy(model, model + st.nblocks, out.model);
  std::copy(calc, calc + st.ndata, out.calculated);
  for (int i = 0; i < st.ndata; ++i)
    out.misfit[i] = datamisfit(st.measured[i], calc[i], diffmode != 0, resvalues != 0);
  *out.itermisfit = st.itermisfit[iteration - 1];
  *out.refmisfit = st.itermisfit[iteration - 1];
  return iteration;
}

}  // namespace

int readiter(int nit2, int reflast, float archieexp, int iterstride, int currentseries, int nseries,
             int* chosenseries, int diffmode, int iteration, const IterStores& st, IterOutputs& out,
             plat::Window window) {
  if (out.cancelled) *out.cancelled = 0;
  if (nseries <= 1) {
    *chosenseries = 0;
    return oneseries(st, out, iteration, diffmode, window);
  }

  int series = currentseries;
  if (iteration == 0) {
    // The dialog proposes the last series, and so the iteration count of
    // the later series.
    const int proposed = nit2 > 0 ? nit2 : st.niter;
    msgline2 = strf("Your data set has %d iterations.", st.niter);
    msgline3 = strf("%d", proposed);
    msgline1 = strf("There are %d time series.", nseries);
    dlgvalue = proposed;
    dlgvalue2 = nseries;
    if (settingsdialogbox("ChooseIterTimeBox", window) == 0 && out.cancelled) *out.cancelled = 1;
    iteration = dlgvalue;
    series = dlgvalue2 - 1;
    lastiter = iteration;
    lastseries = series;
  }
  series = std::clamp(series, 0, nseries - 1);
  // Later series without an iteration of their own (a sequential file whose
  // sections are missing or cut before the first) have nothing to show: the
  // first series is shown instead.
  if (nit2 < 1) series = 0;
  // Each series is held to the iterations it holds: the first to its own,
  // the later ones to theirs; without reflast the first is compared at the
  // same iteration, so a later one is held to the first's as well.
  if (series == 0 || reflast == 0) iteration = std::min(iteration, st.niter);
  if (series > 0) iteration = std::min(iteration, nit2);
  iteration = std::max(iteration, 1);
  *chosenseries = series;

  // The reference of the changes: the first series at its last iteration
  // with reflast, else at the iteration shown. The first series itself is
  // shown at the iteration asked for when it is the series shown, so that
  // its model, data and misfit are those of the iteration named with them.
  const int refiter = reflast != 0 ? std::max(st.niter, 1) : iteration;
  const int firstiter = series == 0 ? iteration : refiter;
  // Beside the first, a later series takes its own last iteration when the
  // one asked for lies beyond it; without one of its own it is not copied.
  const int lateriter = std::clamp(iteration, 1, std::max(nit2, 1));
  const int withlater = nit2 >= 1 ? nseries : 1;
  for (int t = 0; t < withlater; ++t) {
    const int col = t == 0 ? firstiter : t * iterstride + lateriter;
    const float* model = column(st.model, col, st.ld);
    const float* calc = column(st.calculated, col, st.ld);
    const int64_t mb = int64_t{t} * st.nblocks, db = int64_t{t} * st.ndata;
    std::copy(model, model + st.nblocks, out.model + mb);
    std::copy(calc, calc + st.ndata, out.calculated + db);
    for (int i = 0; i < st.ndata; ++i)
      out.misfit[db + i] = datamisfit(st.measured[db + i], calc[i], diffmode != 0, false);
  }

  // Change of every later series against the reference, block by block.
  const float* reference = column(st.model, refiter, st.ld);
  for (int t = 1; t < withlater; ++t) {
    const int64_t mb = int64_t{t} * st.nblocks;
    for (int j = 0; j < st.nblocks; ++j) {
      const float first = reference[j], now = out.model[mb + j];
      if (diffmode != 0) {
        out.change[mb + j] = now - first;
        out.ratio[mb + j] = now - first;
        continue;
      }
      const double r = double{now} / double{first};
      out.change[mb + j] = static_cast<float>(100.0 * (r - 1.0));
      out.ratio[mb + j] = static_cast<float>(100.0 * r);
      out.desaturation[mb + j] = static_cast<float>(100.0 * (1.0 - std::pow(1.0 / r, 1.0 / double{archieexp})));
    }
  }

  *out.itermisfit = st.itermisfit[int64_t{series} * iterstride + iteration - 1];
  *out.refmisfit = st.itermisfit[refiter - 1];
  return iteration;
}
