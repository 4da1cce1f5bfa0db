// Extracting one iteration of the window's resistivity results.
#include "display/windowiter.h"

#include "draw/draw.h"

namespace {

// Archie's exponent for the desaturation of the time-lapse arrays; the
// window's own setting replaces it once the window offers one.
constexpr float kArchieExponent = 2.0f;

}  // namespace

int resistivityiter(DisplayWindowState& w, plat::Window hwnd, int asked) {
  IterStores st;
  st.model = w.modeliter.data();
  st.calculated = w.caliter.data();
  st.ld = w.maxdata;
  st.nblocks = w.geom.nblocks;
  st.ndata = w.mdata;
  st.niter = w.niter;
  st.measured = w.obsres.data();
  st.itermisfit = w.rmsiter.data();
  IterOutputs out;
  out.desaturation = w.desat.data();
  out.ratio = w.ratio100.data();
  out.change = w.pctchange.data();
  out.model = w.modelres.data();
  out.calculated = w.calcres.data();
  out.misfit = w.misfit.data();
  out.itermisfit = &w.rmsshown;
  out.refmisfit = &w.rmsfirst;
  w.iteration = readiter(w.nit2, w.seqinv, kArchieExponent, w.itslots, w.tindex, w.ntimes, &w.tindex, 0, asked,
                         st, out, hwnd);
  return w.iteration;
}
