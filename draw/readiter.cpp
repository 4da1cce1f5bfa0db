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
  iteration = std::max(iteration, 1);
  if (reflast == 0) iteration = std::min(iteration, st.niter);
  if (series > 0) iteration = std::min(iteration, nit2);
  series = std::clamp(series, 0, nseries - 1);
  // With reflast a first-series choice is not reduced to its iterations;
  // it still never reaches past the iterations any series holds.
  iteration = std::clamp(iteration, 1, std::max({st.niter, nit2, 1}));
  *chosenseries = series;

  const int refiter = reflast != 0 ? st.niter : iteration;
  for (int t = 0; t < nseries; ++t) {
    const int col = t == 0 ? refiter : t * iterstride + iteration;
    const float* model = column(st.model, col, st.ld);
    const float* calc = column(st.calculated, col, st.ld);
    const int64_t mb = int64_t{t} * st.nblocks, db = int64_t{t} * st.ndata;
    std::copy(model, model + st.nblocks, out.model + mb);
    std::copy(calc, calc + st.ndata, out.calculated + db);
    for (int i = 0; i < st.ndata; ++i)
      out.misfit[db + i] = datamisfit(st.measured[db + i], calc[i], diffmode != 0, false);
  }

  // Change of every later series against the first, block by block.
  for (int t = 1; t < nseries; ++t) {
    const int64_t mb = int64_t{t} * st.nblocks;
    for (int j = 0; j < st.nblocks; ++j) {
      const float first = out.model[j], now = out.model[mb + j];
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
