// One iteration of deconsip's spectral-IP stage: the group Jacobian, the
// damped solve, the step length, the results block, the schedule of the
// groups and the stop rules.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/paths.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "lsq/linesearch.h"
#include "lsq/normeq.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"
#include "settings/questions.h"
#include "sip/cylsipfail.h"
#include "sip/lsqchol.h"
#include "sip/sipjacobian.h"
#include "sip/sipstep.h"
#include "sip/colecoleblock.h"
#include "sip/colecolestage.h"

namespace {

size_t groups(const SpectralWork& w) { return static_cast<size_t>(w.ninvert) * static_cast<size_t>(w.n); }

// The model at step a from the start of the iteration: each inverted value
// exp(ln v + a dv).
void stepmodel(SpectralWork& w, float a) {
  float* p = w.model();
  for (size_t k = 0; k < groups(w); ++k) p[k] = std::exp(std::log(w.previous[k]) + a * w.change[k]);
}

// The model and response of the iteration's best, kept and put back.
void keepbest(SpectralWork& w) {
  std::memcpy(w.bestmodel(), w.model(), 4 * static_cast<size_t>(w.n) * sizeof(float));
  sipsaveresponse(w);
}
void restorebest(SpectralWork& w) {
  std::memcpy(w.model(), w.bestmodel(), 4 * static_cast<size_t>(w.n) * sizeof(float));
  siprestoreresponse(w);
}

// The model of the full step: rho0, m, tau and c of every block.
void tracemodel(SpectralWork& w) {
  if (traceflag != 1) return;
  const size_t n = static_cast<size_t>(w.n);
  const float* p = w.model();
  tracelogf(traceflag, "SIP model iteration %d\n", w.run.iter);
  for (size_t j = 0; j < n; ++j)
    tracelogf(traceflag, "%3d %12.5f %12.6f %12.5f %12.6f\n", static_cast<int>(j) + 1,
              static_cast<double>(p[kSipRho0 * n + j]), static_cast<double>(p[kSipM * n + j]),
              static_cast<double>(p[kSipTau * n + j]), static_cast<double>(p[kSipC * n + j]));
}

// The complex forward of the present model for the call label; a failed
// cylinder modelling leaves the diagnostic file. -1 on a failure.
float trial(SpectralWork& w, int label) {
  if (sipforward(w, w.model(), label) == 0) return w.rms;
  if (w.cylinder) {
    const DriverRun& run = w.run;
    writecylsipfail(datafilepath("cylsipfail.txt"), label, 2 * run.iss, run.nlayers,
                    run.call.data->freq[static_cast<size_t>(w.failedfreq)], w.model(), w.n);
  }
  return -1.0f;
}

// The Jacobian, its right-hand side and normal equations, and the solve.
int solve(SpectralWork& w) {
  DriverRun& run = w.run;
  const SurveyData& s = *run.call.data;
  const int np = static_cast<int>(groups(w)), width = 2 * w.nf * w.m;
  const size_t n = static_cast<size_t>(w.n);
  showstatus("Calculating SIP Jacobian");
  if (w.ninvert > 3) tracelogf(traceflag, "ninvert>3\n");
  sipjacobian(w.ninvert, w.n, w.m, w.nf, s.freq.data(), w.model(), w.dcjac.data(), w.rhodc.data(), w.jac.data());
  tracelogf(traceflag, "gradfip\n");
  if (savejacob(run.ipjacfile.c_str(), w.jac.data(), width, np) != 0) return 1;
  tracelogf(traceflag, "ca 1\n");
  if (calrhs(nullptr, run.set.datacutoff, 0, run.ipjacfile.c_str(), np, width, w.jac.data(), w.resid.data(),
             w.rhs.data(), drivermemfree(run)) != 0)
    return 1;
  tracelogf(traceflag, "ca 2\n");
  if (calnormeq(nullptr, 0, w.normeq.data(), np, w.jac.data(), width, run.call.hessfile.c_str()) != 0) return 1;
  const float* p = w.model();
  for (int g = 0; g < 4; ++g) {
    double sum = 0;
    for (size_t j = 0; j < n; ++j) sum += std::log(static_cast<double>(p[g * n + j]));
    std::fill_n(w.reference.data() + g * n, n, static_cast<float>(sum / static_cast<double>(n)));
  }
  tracelogf(traceflag, "end flatfil\n");
  tracelogf(traceflag, "lsqchol\n");
  const int mode = w.cylinder && run.iter >= 2 ? 0 : 2;
  const int filtertype = run.iter >= 2 ? run.set.filtertype : 0;
  const int rc = lsqchol(w.weight.data(), w.reference.data(), mode, w.ones.data(), w.ones.data(), np,
                         w.change.data(), w.fmarq, w.fval.data(), w.frow.data(), w.fcol.data(), w.normeq.data(),
                         w.rhs.data(), filtertype, w.model(), run.call.hwnd);
  tracelogf(traceflag, "end lsqchol\n");
  if (rc != 0) {
    plat::messagebox(run.call.hwnd, strf("Error %d!", rc).c_str(), "Message", plat::kMbOk | plat::kMbIconWarning);
    return 1;
  }
  return 0;
}

// The full step, the trials and the step of the parabola; the best model of
// the iteration stays when the last is worse. false after a failed modelling.
bool linesearch(SpectralWork& w, float r0) {
  stepmodel(w, 1.0f);
  tracemodel(w);
  const float r1 = trial(w, kSipFullStep);
  if (r1 < 0) return false;
  SipStepTrials t;
  t.tryat = [&w](float a, int label) {
    stepmodel(w, a);
    return trial(w, label);
  };
  t.keepbest = [&w] { keepbest(w); };
  SipStepPoints pts;
  tracelogf(traceflag, "gs\n");
  if (!sipsteplength(r0, r1, w.best, t, pts)) return false;
  tracelogf(traceflag, "end gs\n");
  const float a = parabstep(r0, pts.a1, pts.r1, pts.a2, pts.r2);
  stepmodel(w, a);
  if (trial(w, kSipParabola) < 0) return false;
  if (w.rms > w.best) {
    tracelogf(traceflag, "restore\n");
    // The best model comes back with its own response and residuals.
    restorebest(w);
    w.rms = w.best;
  }
  return true;
}

// After iterations 2 and 3 one more group is inverted.
int schedule(SpectralWork& w) {
  const int iter = w.run.iter;
  if (iter != 2 && iter != 3) return 0;
  tracelogf(traceflag, iter == 2 ? "iter 2\n" : "iter 3 changesip 1\n");
  w.ninvert = iter + 1;
  const int rc = sipbuildfilter(w);
  if (iter == 3 && w.cylinder) tracelogf(traceflag, "iter 3 changesip 1 flatfilcmixcyl\n");
  if (iter == 3) tracelogf(traceflag, "iter 3 changesip 1 setflatfil\n");
  return rc;
}

// The damping and the stop rules; kSipGoOn when the next iteration follows.
int stoprules(SpectralWork& w, float r0) {
  DriverRun& run = w.run;
  tracelogf(traceflag, "test rms\n");
  if (w.rms < r0 || run.iter <= 2) {
    w.fmarq *= w.rms < r0 ? 0.5f : 0.8f;
  } else {
    const int answer = plat::messagebox(run.call.hwnd,
                                        "No improvement in the RMS error in\nthe last 2 iterations.\nDo you want to "
                                        "continue with the inversion?",
                                        "Convergence Warning", plat::kMbYesNo | plat::kMbIconQuestion);
    if (answer != plat::kIdYes) return kSipEnded;
    w.fmarq *= 0.5f;
  }
  w.fmarq = std::max(w.fmarq, w.floor);
  if (sipstopasked(run)) return kSipEnded;
  run.questionasked = 0;
  if (run.iter >= w.limit) {
    run.questionasked = 1;
    if (!askmoreiterations(run.call.hwnd, w.limit)) return kSipEnded;
  }
  return kSipGoOn;
}

}  // namespace

int sipiteration(SpectralWork& w) {
  DriverRun& run = w.run;
  const float r0 = w.rms;
  tracelogf(traceflag, "SIP iter %d\n", run.iter);
  ++run.iter;
  std::memcpy(w.previous.data(), w.model(), 4 * static_cast<size_t>(w.n) * sizeof(float));
  keepbest(w);
  w.best = r0;
  if (solve(w) != 0) return kSipEnded;
  if (!linesearch(w, r0)) return kSipEnded;
  if (sipiterationblock(w) != 0) {
    resultswritefailed(run, diskerrortext(run));
    return kSipEnded;
  }
  if (schedule(w) != 0) return kSipEnded;
  return stoprules(w, r0);
}
