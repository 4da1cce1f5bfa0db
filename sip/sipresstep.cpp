// One iteration step of deconsip's resistivity stage: the damped solve from
// the model of the start of the iteration, the clamped update with its
// modelling and misfit, the second damping trial, the step reduction and the
// line search, whose modelling also gives the Jacobian of the next iteration.
//
// The iteration keeps, from its start to its end: a.modelwork the model of
// the start (ohm.m), a.calcwork its calculated values, a.dmodel the change
// of ln(resistivity) that made the present model, a.resid its residuals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "forward/calresis.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/startmodel.h"
#include "lsq/ipstage.h"
#include "lsq/messages.h"
#include "lsq/misfit.h"
#include "lsq/sipsolve.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"
#include "sip/cylforward.h"
#include "sip/sipresstage.h"
#include "sip/sipresstep.h"

bool siphasip(const DriverRun& run) { return run.call.data->iptype != 0 || run.call.data->sipform != 0; }

const float* sipobserved(const DriverRun& run) {
  return run.call.data->cylflag != 0 ? run.a.obs.data() : run.call.data->ares.data();
}

float sipmisfit(const DriverRun& run, const float* calc, float* resid, float* percent) {
  const bool cylinder = run.call.data->cylflag != 0;
  const float* w = run.a.dataweight.size() > 0 ? run.a.dataweight.data() : nullptr;
  const int form = cylinder ? run.set.invvariable : kMisfitLogResistivity;
  const int norm = !cylinder && run.iter == 1 ? run.meanabs : run.set.dataconstr;
  return calrms(w, form, norm, run.mdata, resid, sipobserved(run), calc, percent);
}

int sipmodel(DriverRun& run, const float* model, int& jacreq, float* calc, const char* jacpath) {
  if (run.call.data->cylflag == 0) {
    tracelogf(traceflag, "calresisfem\n");
    return modelblocks(run, model, jacreq, calc, jacpath);
  }
  const int rc = cylmodelblocks(run, model, jacreq, calc, jacpath);
  if (rc != 0) return rc;
  // The measured values and the first Jacobian are in the data's scale
  // (datfac): every later modelling is put in the same scale, or the misfit
  // would compare values of two scales.
  const int m = run.mdata;
  if (jacreq == 1) {
    std::vector<float> scratch(static_cast<size_t>(m));
    return jacobscale(run.nblocks, m, calc, scratch.data(), jacpath ? jacpath : run.call.jacfile.c_str(),
                      run.a.datfac.data()) == 0
               ? 0
               : 1;
  }
  for (int i = 0; i < m; ++i) calc[i] *= run.a.datfac[static_cast<size_t>(i)];
  return 0;
}

namespace {

bool cylinder(const DriverRun& run) { return run.call.data->cylflag != 0; }

void rmsstatus(const DriverRun& run, const char* format) {
  char text[96];
  std::snprintf(text, sizeof text, format, run.iter, static_cast<double>(100.0f * run.rmslog));
  showstatus(text);
}

size_t packedsize(int n) { return static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2 + 1; }

// The model of the start of the iteration with its values and misfit, after
// a modelling that was stopped or failed: what the run still writes shows a
// model with its own values.
void backtostart(DriverRun& run, SipStep& st) {
  DriverArrays& a = run.a;
  std::copy(a.modelwork.data(), a.modelwork.data() + run.nblocks, a.model.data());
  std::copy(a.calcwork.data(), a.calcwork.data() + run.mdata, a.calc.data());
  run.rmslog = sipmisfit(run, a.calc.data(), a.resid.data(), &st.percent);
}

// The solve with damping fmarq from the model of the start into dx. The
// normal equations come from the HessianFile when the last solve consumed
// them (the solve factorises them in place) and go after it. kOk, or 1 after
// a stop (the final sections follow) or a failure.
int solve(DriverRun& run, float fmarq, float* dx) {
  const int n = run.nblocks;
  DriverArrays& a = run.a;
  if (a.normeq.size() < packedsize(n)) {
    if (!commit(run, a.normeq, packedsize(n)) || loadhess(run.call.hessfile.c_str(), a.normeq.data(), n) != 0) {
      release(run, a.normeq);
      return solverfailed(run);
    }
  }
  const bool cyl = cylinder(run);
  std::vector<float> logmodel;
  if (!cyl) {
    logmodel.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) logmodel[static_cast<size_t>(i)] = std::log(a.modelwork[static_cast<size_t>(i)]);
  }
  const InversionSettings& c = run.set;
  LsqSystem s;
  s.n = n;
  s.fmarq = fmarq;
  s.matrix = a.normeq.data();
  s.rhs = a.rhs.data();
  s.dx = dx;
  s.fval = a.filterval.data();
  s.frow = a.filterrow.data();
  s.fcol = a.filtercol.data();
  s.model = cyl ? a.modelwork.data() : logmodel.data();
  s.filtertype = c.filtertype;
  s.limitres = c.limitres;
  s.upperlimit = c.upperlimit;
  s.lowerlimit = c.lowerlimit;
  s.reference = a.rangelimit.size() > 0 ? a.rangelimit.data() : nullptr;
  // The first iteration takes the combined method 2 whatever the setting.
  s.marqoccam = run.iter == 1 ? 2 : c.marqoccam;
  s.weights = a.blockweight.size() >= static_cast<size_t>(n) ? a.blockweight.data() : nullptr;
  LsqBarrier barrier;  // off: the resistivity stage has no bounds
  barrier.offset = run.refres;
  const int rc = cyl ? lsqcholsip(s, barrier) : lsqcholbar(s, barrier);
  release(run, a.normeq);
  if (rc == kStopped || stoprequested()) return userstop(run);
  if (rc != 0) return solverfailed(run);
  return kOk;
}

// The modelling of model into calc (with the Jacobian into gradnew.dat when
// jacreq is 1). A stop ends the stage after its box with the model of the
// start; a failure is reported and ends the run.
int forward(DriverRun& run, SipStep& st, const float* model, float* calc, int& jacreq) {
  const int rc = sipmodel(run, model, jacreq, calc, run.call.jacnewfile.c_str());
  if (rc == 0) return kOk;
  if (rc == kStopped) {
    plat::messagebox(run.call.hwnd, "Inversion terminated by user!", "Message", plat::kMbOk | plat::kMbIconWarning);
    backtostart(run, st);
    st.stageover = true;
    return 1;
  }
  msgbeep();
  apperrmsg(run.call.batchjobs != 0 ? 1 : 0, run.call.hwnd, statuswnd.wnd);
  run.road = kRoadError;
  return 1;
}

// The calculated values of a model fitted as ln(apparent resistivity) that
// msgappres rejects: traced, the values of the start back, the report
// outside batch jobs, and the cleanup.
int checkvalues(DriverRun& run) {
  if (cylinder(run) && run.set.invvariable != kMisfitLogResistivity) return kOk;
  const DriverArrays& a = run.a;
  char text[kLsqMessageSize];
  if (msgappres(run.call.data->farflag, run.set.robustmodel, run.mdata, a.calc.data(), text, sizeof text) == 0)
    return kOk;
  if (traceflag == 1) {
    tracelogf(traceflag, "Model resistivity values\n");
    for (int i = 0; i < run.nblocks; ++i) {
      const size_t k = static_cast<size_t>(i);
      tracelogf(traceflag, "%3d %12.4f %12.4f %12.8f\n", i + 1, static_cast<double>(a.model[k]),
                static_cast<double>(a.modelwork[k]), static_cast<double>(a.dmodel[k]));
    }
    tracelogf(traceflag, "Apparent resistivity values\n");
    for (int j = 0; j < run.mdata; ++j)
      tracelogf(traceflag, "%3d %12.4f %12.4f\n", j + 1, static_cast<double>(sipobserved(run)[j]),
                static_cast<double>(a.calc[static_cast<size_t>(j)]));
  }
  std::copy(a.calcwork.data(), a.calcwork.data() + run.mdata, run.a.calc.data());
  if (run.call.batchjobs == 0) plat::messagebox(run.call.hwnd, text, "Message", plat::kMbOk | plat::kMbIconWarning);
  run.road = kRoadError;
  return 1;
}

// The misfit of the present model; a calculated value at or below 0 beeps
// and raises the damping.
void measure(DriverRun& run, SipStep& st) {
  run.rmslog = sipmisfit(run, run.a.calc.data(), run.a.resid.data(), &st.percent);
  if (st.percent < 0) {
    msgbeep();
    run.fmarq *= 2.1f;
  }
}

// Steps 7 to 11: the first trial.
int firsttrial(DriverRun& run, SipStep& st) {
  DriverArrays& a = run.a;
  showstatus("Solving least-squares equation.");
  if (solve(run, run.fmarq, a.dmodel.data()) != kOk) return 1;
  showstatus("End solving least-squares equation.");
  clampchange(run.nblocks, a.dmodel.data(), run.logchangelimit);
  applychange(run.nblocks, a.modelwork.data(), a.dmodel.data(), 1.0f, a.model.data());
  int jacreq = 0;
  if (forward(run, st, a.model.data(), a.calc.data(), jacreq) != kOk) return 1;
  if (checkvalues(run) != kOk) return 1;
  measure(run, st);
  if (stoprequested()) return userstop(run);
  rmsstatus(run, "Iteration %d : RMS Error %6.2f");
  return kOk;
}

// Step 12: the second trial with the other damping factor.
int secondtrial(DriverRun& run, SipStep& st) {
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  DriverArrays& a = run.a;
  const float fmarq2 = trialdampingfactor(run.fmarq, run.rmslog < run.rmspre && st.percent > 0, st.percent);
  st.fmarq2 = fmarq2;
  if (run.set.limitres == 1 && run.set.reftype == 0) {
    const float mean = geometricmean(a.model.data(), run.nblocks);
    std::fill(a.rangelimit.data(), a.rangelimit.data() + n, mean);
  }
  showstatus("Solving resistivity least-squares equation.");
  std::vector<float> dx2(n), model2(n), calc2(m), resid2(m);
  if (solve(run, fmarq2, dx2.data()) != kOk) return 1;
  clampchange(run.nblocks, dx2.data(), run.logchangelimit);
  applychange(run.nblocks, a.modelwork.data(), dx2.data(), 1.0f, model2.data());
  int jacreq = 0;
  if (forward(run, st, model2.data(), calc2.data(), jacreq) != kOk) return 1;
  float percent2 = 0;
  const float rms2 = sipmisfit(run, calc2.data(), resid2.data(), &percent2);
  if (rms2 < run.rmslog) {
    std::copy(model2.begin(), model2.end(), a.model.data());
    std::copy(dx2.begin(), dx2.end(), a.dmodel.data());
    std::copy(calc2.begin(), calc2.end(), a.calc.data());
    std::copy(resid2.begin(), resid2.end(), a.resid.data());
    run.rmslog = rms2;
    st.percent = percent2;
    run.fmarq = fmarq2;
    rmsstatus(run, "Iteration %d : RMS Error %6.2f");
  }
  return kOk;
}

// Step 13: the step reduction when the misfit rose or a value was not positive.
int reducestep(DriverRun& run, SipStep& st) {
  if (!(run.rmslog > run.rmspre || st.percent <= 0)) return kOk;
  DriverArrays& a = run.a;
  for (int i = 0; i < run.nblocks; ++i) a.dmodel[static_cast<size_t>(i)] *= kGoldenRatio;
  applychange(run.nblocks, a.modelwork.data(), a.dmodel.data(), 1.0f, a.model.data());
  int jacreq = 0;
  if (forward(run, st, a.model.data(), a.calc.data(), jacreq) != kOk) return 1;
  measure(run, st);
  rmsstatus(run, "Iteration %d  RMS error %6.2f");
  st.reduced = true;
  return kOk;
}

// Step 15: the line search along dmodel, whose modelling brings the Jacobian
// of the next iteration.
int searchline(DriverRun& run, SipStep& st) {
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  DriverArrays& a = run.a;
  const float rmsbefore = run.rmslog;
  const float percentbefore = st.percent;
  std::vector<float> r0(m), r1(m), t(m);
  float unused = 0;
  calrms(nullptr, kMisfitLogResistivity, 0, run.mdata, r0.data(), sipobserved(run), a.calcwork.data(), &unused);
  calrms(nullptr, kMisfitLogResistivity, 0, run.mdata, r1.data(), sipobserved(run), a.calc.data(), &unused);
  if (jacobianproduct(run, a.dmodel.data(), t.data()) != kOk) return 1;

  float alpha = 1.0f;
  const float predicted = linesearchminimum(run.mdata, r0.data(), r1.data(), t.data(), &alpha);
  LineStepCase c;
  c.s = alpha;
  c.p = predicted;
  c.rmslog = run.rmslog;
  c.rmspre = run.rmspre;
  c.iter = run.iter;
  c.linesearch = run.set.linesearch;
  c.lsrmschange = run.set.lsrmschange;
  c.jacmodecounts = false;
  c.always = cylinder(run);
  const float step = linestepchoice(c);
  if (step <= 0.0f) return kOk;

  st.linestep = step;
  const std::vector<float> keptmodel(a.model.data(), a.model.data() + n);
  const std::vector<float> keptcalc(a.calc.data(), a.calc.data() + m);
  applychange(run.nblocks, a.modelwork.data(), a.dmodel.data(), step, a.model.data());
  int jacreq = run.jacmode != 0 ? 1 : 0;
  if (forward(run, st, a.model.data(), a.calc.data(), jacreq) != kOk) return 1;
  if (jacreq == 1 && cylinder(run) && run.set.invvariable == kMisfitLogResistivity &&
      jacobunscale(run.nblocks, run.mdata, a.calc.data(), run.call.jacnewfile.c_str()) != 0) {
    run.road = kRoadError;  // the file routines reported it
    return 1;
  }
  st.newjacobian = jacreq == 1;
  run.rmslog = sipmisfit(run, a.calc.data(), a.resid.data(), &st.percent);
  if (run.rmslog > rmsbefore) {
    msgbeep();
    showstatus("Line search failed!");
    std::copy(keptmodel.begin(), keptmodel.end(), a.model.data());
    std::copy(keptcalc.begin(), keptcalc.end(), a.calc.data());
    sipmisfit(run, a.calc.data(), a.resid.data(), &unused);
    run.rmslog = rmsbefore;
    st.percent = percentbefore;
    st.linestep = 1.0f;
  }
  return kOk;
}

}  // namespace

int sipstep(DriverRun& run, SipStep& st) {
  if (firsttrial(run, st) != kOk) return 1;
  if (secondtrial(run, st) != kOk) return 1;
  if (reducestep(run, st) != kOk) return 1;
  if (linesearchwanted(run) && searchline(run, st) != kOk) return 1;
  return kOk;
}
