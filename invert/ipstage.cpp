// The IP stage of kalvrn7: the start (effective model, its forward modelling
// and misfit) and the IP iterations (the IP Jacobian, the damped linear
// solve, the update with its one shortened step, the display and the IP
// block of the results file).
#include "invert/ipstage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/textscan.h"
#include "draw/draw.h"
#include "forward/calgeofac.h"
#include "forward/calresis.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "lsq/lsqsolve.h"
#include "lsq/messages.h"
#include "lsq/misfit.h"
#include "lsq/normeq.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

float ipstartvalue(int count, const float* observed) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum = static_cast<int>(static_cast<float>(sum) + observed[i]);
  const int mean = count > 0 ? sum / count : 0;
  return mean < 0 ? 0.0f : static_cast<float>(mean);
}

void ipjacobian(int nblocks, int mdata, float* jacobian, const float* appres, const float* appresip) {
  for (int i = 0; i < mdata; ++i) {
    const float ratio = appres[i] / appresip[i];
    const float factor = ratio * ratio;
    for (int64_t j = 0; j < nblocks; ++j) jacobian[j * mdata + i] *= factor;
  }
}

namespace {

// A missing reading of the first series of a time-lapse set: its IP value
// is left out of the stage as the reading is left out of the resistivity
// iterations (not in the start value, the misfit, the right-hand side or the
// normal equations).
bool missingat(const DriverRun& run, int i) { return !readingpresent(run, 0, i); }

// Largest chargeability the water layer is given: the bound ipupdate keeps
// the blocks within, so that its effective resistivity stays finite and
// positive.
constexpr float kWaterChargeabilityCap = 0.9f;

// The state of one stage.
struct IpState {
  float beforestep = 0;  // misfit before the last step
  float damp = 0;        // IP damping factor of the next solve
};


void green(const DriverRun& run, const char* text) {
  if (run.call.hdc) textgreen(text, run.call.hdc);
}

// The water's resistivity under the IP effect: rwater / (1 - its chargeability).
float waterfactor(const DriverRun& run) {
  const float m = std::min(run.call.data->ipwater, kWaterChargeabilityCap);
  return 1.0f / (1.0f - m);
}

// The per-block and per-datum arrays of the stage. False (after the report
// that ends the run) when one cannot be had.
bool allocatestage(DriverRun& run) {
  DriverArrays& a = run.a;
  const size_t n = static_cast<size_t>(run.nblocks) + 1, m = static_cast<size_t>(run.mdata) + 1;
  for (plat::WorkBuffer<float>* b : {&a.ipmodel, &a.iproot, &a.ipmodelsaved, &a.iprootsaved, &a.ipchange,
                                     &a.ipeffres, &a.ipmodelshown})
    if (!commit(run, *b, n)) return arraysmissing(run), false;
  for (plat::WorkBuffer<float>* b : {&a.ipcalc, &a.ipcalcsaved, &a.ipeffapp, &a.ipresid, &a.ipobsshown,
                                     &a.ipcalcshown, &a.ipinvgeofac})
    if (!commit(run, *b, m)) return arraysmissing(run), false;
  return true;
}

// The effective resistivities of the present chargeabilities, their forward
// modelling and the misfit of the apparent chargeabilities. kOk; kStopped
// after a user stop; another value when the modelling failed (its message
// shown on the status line).
int modeleffective(DriverRun& run) {
  DriverArrays& a = run.a;
  resipeff(run.nblocks, a.ipeffres.data(), a.model.data(), a.ipmodel.data());
  int jacreq = 0;
  const int rc = modelblocks(run, a.ipeffres.data(), jacreq, a.ipeffapp.data(), nullptr, waterfactor(run));
  if (rc != kOk) return rc;
  if (stoprequested()) return kStopped;
  const float* observed = run.call.data->ipdata.data();
  run.ipmisfit = calrmsipm(run.mdata, a.ipeffapp.data(), a.ipcalc.data(), a.calc.data(), a.ipresid.data(), observed);
  if (missingreadings(run, 0) == 0) return kOk;
  // The IP values of missing readings take no part: their residuals are 0,
  // so that they add nothing to the right-hand side, and the misfit is that
  // of the IP values the set has.
  std::vector<float> rhoip, rhodc, obs;
  for (int i = 0; i < run.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    if (missingat(run, i)) {
      a.ipresid[d] = 0.0f;
      continue;
    }
    rhoip.push_back(a.ipeffapp[d]);
    rhodc.push_back(a.calc[d]);
    obs.push_back(observed[d]);
  }
  std::vector<float> ma(obs.size()), resid(obs.size());
  run.ipmisfit = calrmsipm(static_cast<int>(obs.size()), rhoip.data(), ma.data(), rhodc.data(), resid.data(),
                           obs.data());
  return kOk;
}

// A modelling that failed for another reason than a stop: its message, and
// the run ends without trailer.
int modellingfailed(DriverRun& run) {
  msgbeep();
  apperrmsg(run.call.batchjobs != 0 ? 1 : 0, run.call.hwnd, statuswnd.wnd);
  run.road = kRoadError;
  return 1;
}

// The stage ends after a user stop; the trailer follows.
int stagestopped(DriverRun& run) {
  notestop(run);
  run.road = kRoadStop;
  return 1;
}

// The colour levels over the range of the chargeabilities given (count of
// them, shown x 1000) and the sections, or text as the caller gives it when
// the sections are not shown.
void showipstate(DriverRun& run, const float* range, int count, const char* text) {
  if (count > 0 && (run.contouropt == kLinearLevels || run.contouropt == kLogLevels) && run.nlevels > 0) {
    float vmax = 0;
    const float vmin = rminmax(count, range, vmax);
    colorlim(run.nlevels, run.levels.data(), run.contouropt, 1000.0f * vmax, 1000.0f * vmin, run.call.hwnd);
  }
  if (run.set.showsections == 1) {
    clearpaint(run.call.hwnd);
    if (run.drawsections) run.drawsections(true);
  } else {
    progressline(run, text);
  }
}

// ---- the start of the stage ------------------------------------------------------------------
int beginstage(DriverRun& run, IpState& st) {
  DriverArrays& a = run.a;
  const SurveyData& s = *run.call.data;
  if (run.call.hwnd) clearpaint(run.call.hwnd);
  green(run, "IP 1");
  setforgood(run, &InversionSettings::iptransform, 0);
  setforgood(run, &InversionSettings::ipdamp, 1.0f);
  // The start is the mean of the IP values the set has.
  std::vector<float> present;
  for (int i = 0; i < run.mdata; ++i)
    if (!missingat(run, i)) present.push_back(s.ipdata[static_cast<size_t>(i)]);
  const float start = ipstartvalue(static_cast<int>(present.size()), present.data());

  green(run, "IP 2");
  if (!allocatestage(run)) return 1;

  green(run, "IP 3");
  // The reciprocal geometric factors of the standard arrays; a general-array
  // datum has its own factor with its electrode positions.
  if (s.earray != kGeneralArray)
    calinvgeofac(a.ipinvgeofac.data(), run.mdata, s.firstelec.data(), s.spacunits.data(), s.nfac.data(), s.earray,
                 s.dipolelen / s.unitspac);
  green(run, "IP 3.1");
  std::fill(a.ipmodel.data(), a.ipmodel.data() + run.nblocks, start);
  green(run, "IP 3.2");
  sqrtpos(run.nblocks, a.ipmodel.data(), a.iproot.data());

  green(run, "IP 4");
  resipeff(run.nblocks, a.ipeffres.data(), a.model.data(), a.ipmodel.data());

  green(run, "IP 5");
  const std::string text = strf("Iteration %d : RMS Error %6.2f", run.iter, static_cast<double>(100.0f * run.rmslog));
  if (mainwindowinfront(run)) {
    showipstate(run, s.ipdata.data(), run.mdata, text.c_str());
  } else {
    showstatus(text.c_str());
  }

  const int rc = modeleffective(run);
  if (rc == kStopped) return stagestopped(run);
  if (rc != kOk) return modellingfailed(run);
  st.damp = run.set.ipdamp * run.set.dampinit;
  return kOk;
}

// ---- one IP iteration ----------------------------------------------------------------------------
// Steps 2 and 3: the IP Jacobian saved to its own file, the right-hand side
// from the chargeability residuals and, for the standard solution, the
// normal equations. kOk, or 1 on the error or stop road.
int ipnormeq(DriverRun& run, bool matrix) {
  DriverArrays& a = run.a;
  const InversionRun& c = run.call;
  const int n = run.nblocks, m = run.mdata;
  if (!commit(run, a.jacobian, static_cast<size_t>(n) * static_cast<size_t>(m) + 1)) return arraysmissing(run);
  // Every iteration starts again from the Jacobian of the resistivity model.
  int code = loadjacob(c.jacfile.c_str(), a.jacobian.data(), m, n);
  if (code == kOk) {
    ipjacobian(n, m, a.jacobian.data(), a.calc.data(), a.ipeffapp.data());
    // The rows of missing IP values are 0: they take no part in the normal
    // equations or the solve.
    for (int i = 0; i < m; ++i)
      if (missingat(run, i))
        for (int64_t j = 0; j < n; ++j) a.jacobian[static_cast<size_t>(j * m + i)] = 0.0f;
    code = savejacob(run.ipjacfile.c_str(), a.jacobian.data(), m, n);
  }
  const int robust = run.set.dataconstr > 0 ? 1 : 0;
  float* weights = robust && a.robustweight.size() >= static_cast<size_t>(m) ? a.robustweight.data() : nullptr;
  const int weighted = weights ? robust : 0;
  if (code == kOk)
    code = calrhs(weights, run.set.datacutoff, weighted, run.ipjacfile.c_str(), n, m, a.jacobian.data(),
                  a.ipresid.data(), a.rhs.data(), drivermemfree(run));
  if (code == kOk && matrix) {
    if (!commit(run, a.normeq, static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1)) {
      release(run, a.jacobian);
      return arraysmissing(run);
    }
    code = calnormeq(weights, weighted, a.normeq.data(), n, a.jacobian.data(), m, run.iphessfile.c_str());
  }
  release(run, a.jacobian);
  if (code == kStopped) return userstop(run);
  if (code != kOk) {
    // The routine that failed showed its message.
    release(run, a.normeq);
    run.road = kRoadError;
    return 1;
  }
  return kOk;
}

// Step 5: the damped linear solve for the change of the chargeabilities.
int ipsolve(DriverRun& run, const IpState& st, bool matrix) {
  DriverArrays& a = run.a;
  const InversionSettings& set = run.set;
  LsqSystem s;
  s.n = run.nblocks;
  s.fmarq = st.damp;
  s.matrix = matrix ? a.normeq.data() : nullptr;
  s.rhs = a.rhs.data();
  s.dx = a.ipchange.data();
  s.fval = a.filterval.data();
  s.frow = a.filterrow.data();
  s.fcol = a.filtercol.data();
  s.model = a.ipmodel.data();
  s.filtertype = set.filtertype;
  s.linear = 1;
  // The range limit is one of resistivities: its factors go with the call,
  // its damping stays off for chargeabilities.
  s.upperlimit = set.upperlimit;
  s.lowerlimit = set.lowerlimit;
  s.marqoccam = set.marqoccam;
  s.weights = a.blockweight.size() >= static_cast<size_t>(run.nblocks) ? a.blockweight.data() : nullptr;
  LsqIncomplete cg;
  cg.incomplete_solve = set.incomplete_solve;
  cg.robust = set.dataconstr > 0 ? 1 : 0;
  cg.dataweights = a.robustweight.size() >= static_cast<size_t>(run.mdata) ? a.robustweight.data() : nullptr;
  if (!cg.dataweights) cg.robust = 0;
  cg.lsqmethod = kLsqInMemory;
  cg.jacobianpath = run.ipjacfile.c_str();
  cg.mdata = run.mdata;
  showstatus("Solving IP least-squares equation.");
  const int rc = lsqsolve(s, cg);
  release(run, a.normeq);
  if (rc == kStopped || stoprequested()) return stagestopped(run);
  if (rc != kOk) return solverfailed(run);
  return kOk;
}

// Steps 7 to 9: the change applied, its forward modelling and misfit, and
// once shortened when the misfit rose.
int ipupdatestep(DriverRun& run, IpState& st) {
  DriverArrays& a = run.a;
  const int n = run.nblocks;
  ipupdate(n, a.ipmodel.data(), a.ipchange.data());
  sqrtpos(n, a.ipmodel.data(), a.iproot.data());
  int rc = modeleffective(run);
  if (rc == kStopped) return stagestopped(run);
  if (rc != kOk) return modellingfailed(run);
  ++run.ipiterations;
  if (run.ipmisfit <= st.beforestep) return kOk;

  // The step raised the misfit: a shorter one from the same start stands,
  // whatever its misfit.
  msgbeep();
  for (int j = 0; j < n; ++j) a.ipchange[static_cast<size_t>(j)] *= kGoldenRatio;
  std::copy(a.ipmodelsaved.data(), a.ipmodelsaved.data() + n, a.ipmodel.data());
  ipupdate(n, a.ipmodel.data(), a.ipchange.data());
  sqrtpos(n, a.ipmodel.data(), a.iproot.data());
  rc = modeleffective(run);
  if (rc == kStopped) return userstop(run);
  if (rc != kOk) return modellingfailed(run);
  showstatus(strf("Iteration %d  RMS error %6.2f", run.ipiterations, static_cast<double>(1000.0f * run.ipmisfit)).c_str());
  return kOk;
}

// Steps 11 and 12: the display of the new IP model and its IP block. kOk to
// go on, 1 when the Next key ends the stage.
int endipiteration(DriverRun& run) {
  DriverArrays& a = run.a;
  const double shown = static_cast<double>(1000.0f * run.ipmisfit);
  if (mainwindowinfront(run)) {
    showipstate(run, a.ipmodel.data(), run.nblocks, strf("Iteration %d : RMS Error %6.2f", run.iter, shown).c_str());
  } else {
    showstatus(strf("IP Iteration %d : RMS Error %6.2f", run.ipiterations, shown).c_str());
  }
  if (nextflag != 0) return 1;
  const SurveyData& s = *run.call.data;
  const ModelGeometry& g = *run.call.model;
  // A block that cannot be written is passed over; the stage goes on (the
  // readers drop these blocks; a disk that stays full fails the trailer,
  // which ends the run by an error).
  if (writeipres(run.resultpath.c_str(), g.xblock.data(), g.nblay.data(), s.xfirst, s.earray, s.unitspac,
                 s.firstelec.data(), s.spacunits.data(), s.nfac.data(), run.mdata, a.ipcalc.data(), run.ipmisfit,
                 run.iter, run.nlayers, a.ipmodel.data(), g.zd.data(), run.layerstride) == 0)
    ++run.blockswritten;
  return kOk;
}

int ipiteration(DriverRun& run, IpState& st) {
  DriverArrays& a = run.a;
  const int n = run.nblocks, m = run.mdata;
  const bool matrix = run.set.incomplete_solve < 2;
  if (ipnormeq(run, matrix) != kOk) return 1;
  std::copy(a.ipcalc.data(), a.ipcalc.data() + m, a.ipcalcsaved.data());
  std::copy(a.ipmodel.data(), a.ipmodel.data() + n, a.ipmodelsaved.data());
  std::copy(a.iproot.data(), a.iproot.data() + n, a.iprootsaved.data());
  if (ipsolve(run, st, matrix) != kOk) return 1;
  st.beforestep = run.ipmisfit;
  if (ipupdatestep(run, st) != kOk) return 1;
  st.damp = std::max(0.4f * st.damp, run.set.ipdamp * run.dampfloor);
  return endipiteration(run);
}

}  // namespace

void ipstage(DriverRun& run) {
  if (run.kind != DriverKind::resistivity || run.call.data->iptype <= 0 || run.road != kRoadEnd) return;
  IpState st;
  if (beginstage(run, st) != kOk) return;
  while (run.ipiterations < run.set.niter && run.ipiterations < kMaxIpIterations)
    if (ipiteration(run, st) != kOk) return;
}
