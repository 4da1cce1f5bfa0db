// The steps the cross-borehole drivers share.
#include "borehole/borerun.h"

#include <cmath>
#include <cstdio>

#include "borehole/deconbor.h"
#include "borehole/geofacbor.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "invert/driverrun.h"
#include "lsq/blocksens.h"
#include "lsq/misfit.h"
#include "platform/platform.h"

namespace {

// A stop request or a failed modelling ends the call.
bool stopped(int result) {
  // The flag is tested before the message pump, so a stop already asked for returns without
  // handling further messages, and again after it, because a message handled there may set it. The
  // modelling result counts only when neither asks for a stop.
  if (quitflag) return true;
  if (pumpmsg() != 0 || quitflag) return true;
  return result != 0;
}

}  // namespace


void screenline(BoreDriverRun& r, const std::string& text) {
  // Each call draws at the current row and then moves it down, so successive calls stack: from the
  // defaults 8 and 16 the lines land at 8, 24, 40.
  plat::textout(r.call.hdc, 8, r.textrow, text.c_str());
  r.textrow += r.lineheight;
}

std::string strfmt(const char* format, int a, int b) {
  // Longer text is cut to 255 characters. A format with a single conversion may be used with b
  // left at its default, since surplus arguments are ignored.
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

bool allocate(BoreDriverRun& r) {
  // The sizes come from r, so mdata, nblocks and the electrodes must be set before this call. The
  // first buffer that fails ends it; those already taken stay in r and are released with it.
  const size_t m = static_cast<size_t>(r.mdata), n = static_cast<size_t>(r.nblocks);
  for (auto* v : {&r.c1, &r.c2, &r.p1, &r.p2})
    if (!takebuffer(*v, m, 0)) return false;
  for (auto* v : {&r.geofac, &r.weight, &r.calc, &r.resid, &r.geocorr})
    if (!takebuffer(*v, m, 0.0f)) return false;
  // Block damping starts at the neutral factor 1, unlike the other arrays, which start at 0.
  return takebuffer(r.model, n, 0.0f) && takebuffer(r.blockdamp, n, 1.0f) &&
         takebuffer(r.zeros, static_cast<size_t>(r.e.isstop), 0.0f);
}

void nomemory(const BoreDriverRun& r) {
  msgbeep();
  plat::messagebox(r.call.hwnd, kBoreNoMemory, "Error Message", plat::kMbOk | plat::kMbIconWarning);
}

// Step 5: 1 / |value|, or 1 / (mean |value| + |value|) when some value is tiny.
void dataweights(BoreDriverRun& r) {
  // Log data leaves weight untouched.
  if (r.set.invvariable == 0) return;
  // Reading the first value, and dividing by mdata below, needs at least one datum.
  float smallest = std::fabs(r.s.ares[0]);
  double sum = 0;
  for (int i = 0; i < r.mdata; ++i) {
    const float a = std::fabs(r.s.ares[static_cast<size_t>(i)]);
    smallest = std::fmin(smallest, a);
    sum += a;
  }
  const float mean = static_cast<float>(sum / r.mdata);
  for (int i = 0; i < r.mdata; ++i) {
    const float a = std::fabs(r.s.ares[static_cast<size_t>(i)]);
    // The smallest value of the whole set picks the formula, so a single tiny datum changes every
    // weight. Values 0 and 2 have mean 1 and get weights 1 and 1/3; values 1 and 2 get 1 and 1/2.
    r.weight[static_cast<size_t>(i)] = smallest > 0.001f ? 1.0f / a : 1.0f / (mean + a);
  }
}

void statuslines(BoreDriverRun& r, const char* modeline, bool counts) {
  if (plat::getforegroundwindow() != r.call.hwnd) return;
  clearpaint(r.call.hwnd);
  plat::TextMetrics tm;
  // The real font height replaces the line step; if the query fails, the earlier step stays in
  // use.
  if (plat::gettextmetrics(r.call.hdc, &tm)) r.lineheight = tm.height;
  screenline(r, modeline);
  if (!counts) return;
  screenline(r, strfmt("Number of datum points and model parameters are %d and %d.", r.mdata, r.nblocks));
  screenline(r, strfmt("The number of surface electrodes is %d.", r.e.isstop));
  screenline(r, strfmt("The number of electrodes in each borehole is %d.", r.e.nborelec[0]));
}

// Step 9: the homogeneous start model and its misfit.
void startmodel(BoreDriverRun& r) {
  // The start resistivity sits one past the data, so ares must hold at least mdata + 1 values.
  const float rho0 = r.s.ares[static_cast<size_t>(r.mdata)];
  tracelogf(traceflag, "Starting model resistivity %.2f\n   ares   rm\n", rho0);
  const float rspac = r.s.unitspac != 0.0f ? 1.0f / r.s.unitspac : 1.0f;
  double sum = 0;
  for (int i = 0; i < r.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float value = r.s.ares[d];
    if (r.set.invvariable == 0) {
      r.calc[d] = rho0;
      // Both logarithms need positive arguments. A datum of 110 against a start value of 100 gives
      // ln 1.1, about 0.095.
      r.resid[d] = std::log(value) - std::log(rho0);
      sum += static_cast<double>(r.resid[d]) * r.resid[d];
    } else {
      // For resistance data the uniform resistivity becomes a resistance: rho0 100, factor 0.5 and
      // unit spacing 2 give 25.
      r.calc[d] = rho0 * r.geofac[d] * rspac;
      const float diff = value - r.calc[d];
      const float half = 0.5f * (std::fabs(value) + std::fabs(r.calc[d]));
      // Dividing by the mean of the two magnitudes keeps the residual between -2 and 2. With 30
      // measured and 25 calculated it is 5 / 27.5, about 0.18; when both are 0 it is 0 instead of
      // a division by zero.
      r.resid[d] = half > 0 ? diff / half : 0.0f;
      sum += std::fabs(r.resid[d]);
    }
  }
  r.misfit = static_cast<float>(r.set.invvariable != 0 ? sum / r.mdata : std::sqrt(sum / r.mdata));
  for (int b = 0; b < r.nblocks; ++b) r.model[static_cast<size_t>(b)] = rho0;
}

// The record borrows pointers into r instead of copying, so r and its buffers must stay in place
// while it is used. The calculated values go to r.calc, so each run replaces the previous ones,
// and sigma must be allocated and mapped from the same resist beforehand.
BoreholeForward modelling(BoreDriverRun& r, const float* resist, int jacreq) {
  BoreholeForward f;
  f.reduceside = r.set.reduceside;
  f.scale = r.s.unitspac != 0.0f ? 1.0f / r.s.unitspac : 1.0f;
  f.invvariable = r.set.invvariable;
  f.geofac = r.geofac.data();
  f.c1 = r.c1.data(), f.p1 = r.p1.data(), f.c2 = r.c2.data(), f.p2 = r.p2.data();
  f.nelec = r.s.nelec.data();
  f.blockleft = r.m.blockleft.data(), f.layertop = r.m.layertop.data(), f.nblay = r.m.nblay.data();
  f.nlayers = r.m.nlayers, f.nblocks = r.nblocks;
  f.resist = resist;
  f.appres = r.calc.data();
  f.mdata = r.mdata;
  f.jacpath = r.call.jacfile.c_str();
  f.hesspath = r.call.hessfile.c_str();
  f.jacreq = jacreq;
  f.ne = r.e.isstop + r.e.nborelectot();
  f.earray = r.s.earray;
  f.sigma = r.sigma.data();
  f.nodedepth = r.m.nodedepth.data(), f.colx = r.m.colx.data();
  f.ncol = r.m.ncol, f.nrow = r.m.nrow;
  // Without a positive setting the record keeps its own default; a setting of 6 gives 8.
  if (r.set.nwavenum > 0) f.nk = r.set.nwavenum + 2;
  f.elecnode = r.m.elecnode.data();
  f.mainwnd = r.call.hwnd;
  return f;
}

// Step 11. True when the run goes on; jacobian is set when the Jacobian file
// of the start model was written.
bool firstmodelling(BoreDriverRun& r, bool& jacobian, bool rho0scale, bool* shortmemory) {
  // The outputs are set first, so every early return leaves them defined.
  jacobian = false;
  if (shortmemory) *shortmemory = false;
  const bool compute = r.call.drawblocks != 1;
  const size_t n = static_cast<size_t>(r.nblocks);
  if (r.call.blocksens)
    for (size_t k = 0; k < 2 * n; ++k) r.call.blocksens[k] = 1.0f;
  for (int i = 0; i < r.mdata; ++i) r.geocorr[static_cast<size_t>(i)] = 1.0f;
  const bool regions = r.s.nregions > 0;
  plat::WorkBuffer<float> unit;
  // There is one cell between each pair of neighbouring node columns and rows, hence one less each
  // way: 31 columns of 20 nodes make 570 cells. The unit model is allocated only when the
  // correction run below needs it.
  if (!takebuffer(r.sigma, static_cast<size_t>(r.m.ncol - 1) * static_cast<size_t>(r.m.nrow - 1), 0.0f) ||
      (regions && r.set.invvariable == 0 && !takebuffer(unit, n, 1.0f))) {
    if (shortmemory) *shortmemory = true;
    nomemory(r);
    return false;
  }
  if (regions && r.set.invvariable == 0) {
    mapblocksbor(r.m.blockleft.data(), r.m.layertop.data(), r.m.ncol, unit.data(), r.m.nlayers, r.m.nblay.data(),
                 r.sigma.data());
    int result = 0;
    if (compute) {
      BoreholeForward f = modelling(r, unit.data(), 0);
      result = runboremodelling(f);
    }
    if (stopped(result)) return false;
    // The answer to a model of resistivity 1 should be 1, so its reciprocal is the datum's
    // correction: 0.98 gives about 1.02. It must be taken now, because the next modelling
    // overwrites calc.
    if (compute)
      for (int i = 0; i < r.mdata; ++i) r.geocorr[static_cast<size_t>(i)] = 1.0f / r.calc[static_cast<size_t>(i)];
  }
  // This refills the cells from the start model, replacing the unit model's, and also runs in the
  // layout mode, where nothing is modelled.
  mapblocksbor(r.m.blockleft.data(), r.m.layertop.data(), r.m.ncol, r.model.data(), r.m.nlayers, r.m.nblay.data(),
               r.sigma.data());
  int result = 0;
  BoreholeForward f = modelling(r, r.model.data(), 1);
  if (compute) result = runboremodelling(f);
  if (stopped(result)) return false;
  if (!compute) return true;
  // The request is read back from the record after the run, not assumed from the 1 passed in.
  jacobian = f.jacreq != 0;
  if (rho0scale && !regions && r.set.invvariable == 0) {
    const float rho0 = r.s.ares[static_cast<size_t>(r.mdata)];
    for (int i = 0; i < r.mdata; ++i) {
      const size_t d = static_cast<size_t>(i);
      // A calculated 98 with rho0 100 gets the factor 1.0204 and becomes 100 again. Nonzero values
      // thus return to rho0, apart from rounding, which is why the residuals and misfit of
      // startmodel need no update here.
      r.geocorr[d] = r.calc[d] != 0.0f ? rho0 / r.calc[d] : 1.0f;
      r.calc[d] *= r.geocorr[d];
    }
  }
  if (regions) {
    for (int i = 0; i < r.mdata; ++i) r.calc[static_cast<size_t>(i)] *= r.geocorr[static_cast<size_t>(i)];
    float percent = 0;
    // With fixed regions the corrected values can differ from the uniform start, so the misfit is
    // worked out again from them.
    r.misfit = calrms(r.weight.data(), r.set.invvariable, r.set.dataconstr, r.mdata, r.resid.data(),
                      r.s.ares.data(), r.calc.data(), &percent);
  }
  return true;
}

void sensitivities(BoreDriverRun& r, bool jacobian) {
  showstatus("Saving sensitivity information");
  if (!jacobian || !r.call.blocksens) return;
  float mean = 0;
  const int result = calblocksens(0.0f, nullptr, nullptr, nullptr, r.set.normsens, 0, r.misfit, &mean,
                                  r.call.jacfile.c_str(), r.call.blocksens, r.mdata, r.nblocks);
  // The mean is handed over even when the calculation reports a failure; only the computed mark
  // depends on success.
  if (r.call.avgsens) *r.call.avgsens = mean;
  if (result == 0 && r.call.senscomputed) *r.call.senscomputed = 1;
}

void boreentry() {
  setstatustext("Inversion status window");
  showprogresswindows(true);
  for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd})
    if (p->wnd) plat::updatewindow(p->wnd);
  // Cleared before the run begins, so a stop or next request left from an earlier run cannot end
  // this one.
  quitflag = 0;
  nextflag = 0;
}

bool borenotice(const BoreDriverRun& r, int iter, const double* itertime, RunEnd end, double stopseconds) {
  // A negative stopseconds means no stop cut a stretch short; zero or more still gives a notice
  // when no iteration was made.
  if (iter <= 0 && stopseconds < 0) return false;
  // The times are 1-based, so the array spans iter + 1 entries with entry 0 unused.
  return completionnotice(r.call.hwnd, r.call.batchjobs, end, runseconds(itertime, iter + 1, iter, stopseconds));
}

void boreexit(bool keependline) {
  plat::setcursor(plat::Cursor::arrow);
  if (keependline)
    keepprogresswindows();
  else
    hideprogresswindows();
  nextflag = 0;
  quitflag = 0;
}

bool geofactors(BoreDriverRun& r) {
  // A result of 0 means success; otherwise the user is told here and the caller only has to end
  // the run.
  if (geofacbor(r.geofac.data(), r.s.xc1.data(), r.s.zc1.data(), r.s.xc2.data(), r.s.zc2.data(), r.s.xp1.data(),
                r.s.zp1.data(), r.s.xp2.data(), r.s.zp2.data(), r.s.nelec.data(), r.mdata, r.set.invvariable) == 0)
    return true;
  msgbeep();
  plat::messagebox(r.call.hwnd, "One or more measurements has\nan infinite geometric factor!", "Error Message",
                   plat::kMbOk | plat::kMbIconWarning);
  return false;
}

ElectrodeCheckReport electrodereport(const BoreDriverRun& r, char* msg, size_t msgsize) {
  // The report borrows the measured values and the caller's text buffer, so both must outlive it.
  ElectrodeCheckReport report;
  report.unitspac = r.s.unitspac, report.xfirst = r.s.xfirst;
  report.ares = r.s.ares.data();
  report.msg = msg, report.msgsize = msgsize;
  report.owner = r.call.hwnd;
  return report;
}
