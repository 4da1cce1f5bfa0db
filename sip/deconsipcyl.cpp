// deconsip on cylinder data: the mesh tables, the start and the first
// linearisation.
#include "sip/deconsipcyl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "forward/calresis.h"
#include "invert/startmodel.h"
#include "lsq/ipstage.h"
#include "lsq/misfit.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"
#include "sip/cylelec.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/resultssip.h"

namespace {

// True when the model is the ring layout of this data set: rings of 2 iss
// blocks each and nothing else, with a radius for every ring. The mesh
// tables are written ring by ring, so any other model (the layer count of an
// earlier surface layout, a layout for fewer electrodes) would overrun them.
bool ringlayout(const DriverRun& run, const ModelGeometry& g) {
  const long long sectors = 2LL * run.iss, rings = run.nlayers;
  if (run.iss < 1 || rings < 1 || rings > static_cast<long long>(std::min(g.zd.size(), g.nblay.size()))) return false;
  if (sectors * rings != run.nblocks) return false;
  for (long long l = 0; l < rings; ++l)
    if (g.nblay[static_cast<size_t>(l)] != sectors) return false;
  return true;
}

int endwith(DriverRun& run, const char* text) {
  msgbeep();
  plat::messagebox(run.call.hwnd, text, "Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

int nomemory(DriverRun& run) { return endwith(run, "Insufficient memory to use this option."); }

// A scaling of the JacobianFile that failed: its own message came from the
// file routines, except for a Jacobian that does not fit in memory.
int scalefailed(DriverRun& run, int rc) {
  if (rc == 2) return nomemory(run);
  run.road = kRoadError;
  return 1;
}

// The mean ratio of measured to modelled values.
double meanratio(const float* measured, const float* modelled, int m) {
  double sum = 0;
  for (int i = 0; i < m; ++i) sum += static_cast<double>(measured[i]) / static_cast<double>(modelled[i]);
  return m > 0 ? sum / m : 0.0;
}

}  // namespace

int cylsetup(DriverRun& run) {
  SurveyData& s = *run.call.data;
  ModelGeometry& g = *run.call.model;
  if (!ringlayout(run, g))
    return endwith(run, "The model blocks do not fit the cylinder data set.\nPlease read in the data file again.");
  const int sectors = 2 * run.iss, rings = run.nlayers;
  // Sized from the sectors and rings the tables are written with (the
  // polygons are the model's blocks, as checked above).
  const size_t m = static_cast<size_t>(run.mdata);
  const size_t n = static_cast<size_t>(sectors) * static_cast<size_t>(rings);
  const size_t E = static_cast<size_t>(run.iss);
  const size_t nodes = static_cast<size_t>(sectors) * static_cast<size_t>(3 * rings - 1) + 1;
  DriverArrays& a = run.a;
  const bool ok = commit(run, a.datfac, m) && commit(run, a.cylelec, 4 * m) && commit(run, a.cylfactor, m) &&
                  commit(run, a.cylnodex, nodes) && commit(run, a.cylnodey, nodes) &&
                  commit(run, a.cylmarkx, 2 * E) && commit(run, a.cylmarky, 2 * E) &&
                  commit(run, a.cylpolyx, 8 * n) && commit(run, a.cylpolyy, 8 * n) && commit(run, a.cylnvert, n);
  if (!ok) return arraysmissing(run);
  run.layerstride = g.stride;
  for (size_t i = 0; i < m; ++i) {
    a.datfac[i] = 1.0f;
    a.obs[i] = s.ares[i];
  }
  cylcorners(a.cylmarky.data(), a.cylmarkx.data(), a.cylpolyy.data(), a.cylpolyx.data(), a.cylnvert.data(), sectors,
             rings, 2, a.cylnodey.data(), a.cylnodex.data(), g.zd.data());
  cylelec(s.earray, run.mdata, s.firstelec.data(), s.spacunits.data(), s.nfac.data(), a.cylelec.data(),
          a.cylfactor.data());
  return kOk;
}

void cylstart(DriverRun& run) {
  run.sumrt = geometricmean(run.a.obs.data(), run.mdata);
  for (int b = 0; b < run.nblocks; ++b) {
    run.a.model[static_cast<size_t>(b)] = run.sumrt;
    run.a.blockweight[static_cast<size_t>(b)] = 1.0f;
  }
}

int cylfirstjacobian(DriverRun& run, int& rhsresult) {
  rhsresult = 0;
  const int m = run.mdata, n = run.nblocks;
  DriverArrays& a = run.a;
  const char* jacfile = run.call.jacfile.c_str();
  release(run, a.jacobian);
  release(run, a.normeq);
  for (int b = 0; b < n; ++b) a.model[static_cast<size_t>(b)] = 1.0f;
  if (cylmodelblocks(run, a.model.data(), 1, a.calc.data()) != 0) return nomemory(run);

  // Data of reversed polarity (negative where the modelling's resistances
  // are positive) turn the modelling round for the whole run.
  const double qraw = meanratio(a.obs.data(), a.calc.data(), m);
  run.cylsign = qraw < 0 ? -1 : 1;
  const float q = static_cast<float>(run.cylsign * qraw);
  if (!(q > 0) || !std::isfinite(q)) {
    msgbeep();
    apperrmsg(run.call.batchjobs != 0, run.call.hwnd, statuswnd.wnd);
    run.road = kRoadError;
    return 1;
  }
  const float sign = static_cast<float>(run.cylsign);
  if (run.call.data->sipform == 0)
    for (int i = 0; i < m; ++i) a.datfac[static_cast<size_t>(i)] = 1.0f / (sign * a.calc[static_cast<size_t>(i)]);
  for (int b = 0; b < n; ++b) a.model[static_cast<size_t>(b)] = q;
  // The values and the Jacobian of 1 ohm.m scale with the model: both at q
  // (and with the run's sign), then in the data's scale.
  const std::vector<float> atq(static_cast<size_t>(m), sign * q);
  int rc = jacobscale(n, m, a.calc.data(), a.calcwork.data(), jacfile, atq.data());
  if (rc == 0) rc = jacobscale(n, m, a.obs.data(), a.calc.data(), jacfile, a.datfac.data());
  if (rc != 0) return scalefailed(run, rc);
  run.set.invvariable = kMisfitResistivity;
  const float obsmin = *std::min_element(a.obs.data(), a.obs.data() + m);
  const float calcmin = *std::min_element(a.calc.data(), a.calc.data() + m);
  if (obsmin > 0.01f && calcmin > 0.01f) {
    rc = jacobunscale(n, m, a.calc.data(), jacfile);
    if (rc != 0) return scalefailed(run, rc);
    run.set.invvariable = kMisfitLogResistivity;
  }
  float percent = 0;
  run.rmslog = calrms(a.dataweight.data(), run.set.invvariable, run.meanabs, m, a.resid.data(), a.obs.data(),
                      a.calc.data(), &percent);

  const size_t nn = static_cast<size_t>(n);
  if (run.lsqmethod == 1 && !commit(run, a.normeq, (nn + nn * nn) / 2 + 1)) return levelonemissing(run, false);
  if (run.lsqmethod <= 2) {
    if (!commit(run, a.jacobian, static_cast<size_t>(m) * nn + 1)) return levelonemissing(run, true);
    if (loadjacob(jacfile, a.jacobian.data(), m, n) != 0) {
      run.road = kRoadError;  // loadjacob reported it
      return 1;
    }
  }
  rhsresult = firstrhs(run, a.obs.data());
  return kOk;
}

int cylresults(DriverRun& run, int iteration) {
  // The writer shows each measured value divided by its factor: it is given
  // the scaled values, and the file the resistances as measured.
  SurveyData scaled = *run.call.data;
  for (int i = 0; i < run.mdata; ++i) scaled.ares[static_cast<size_t>(i)] = run.a.obs[static_cast<size_t>(i)];
  ColeColeModel model;
  model.nfreq = 1;  // spectral-IP data get theirs from the spectral-IP stage
  model.nblocks = run.nblocks;
  model.rho0.assign(run.a.model.data(), run.a.model.data() + run.nblocks);
  PrintResSipCall p;
  p.path = run.resultpath.c_str();
  p.iteration = iteration;
  p.s = &scaled;
  p.g = run.call.model;
  p.model = &model;
  p.ipflag = scaled.iptype;
  p.calc = run.a.calc.data();
  p.datfac = run.a.datfac.data();
  p.rms = run.rmslog;
  return printressip(p);
}
