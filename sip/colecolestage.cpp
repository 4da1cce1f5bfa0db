// deconsip's spectral-IP stage: set-up, trial grid, preparation of the
// iterations and the stage itself (the iteration is sip/colecoleiter.cpp).
#include "sip/colecolestage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/progress.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "invert/runmodelling.h"
#include "lsq/flatfilter.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"
#include "sip/cylfilter.h"
#include "sip/cylforward.h"
#include "sip/resultssip.h"
#include "sip/sipjacobian.h"
#include "sip/colecoleblock.h"
#include "sip/colecole.h"

namespace {

constexpr int kGridC = 6, kGridTau = 8;
constexpr float kFirstTau = 0.1f, kFirstC = 0.2f, kTauFactor = 3.16228f;

void textline(DriverRun& run, const std::string& text) { plat::textout(run.call.hdc, 8, 12, text.c_str()); }

// The starting chargeability of a block: the IP stage's model, or its
// starting value where that stage left none.
float startcharge(const DriverRun& run, size_t j) {
  return run.ip.ipchg.size() > j ? run.ip.ipchg[j] : 0.0001f;
}

}  // namespace

int sipstagesetup(SpectralWork& w) {
  DriverRun& run = w.run;
  const SurveyData& s = *run.call.data;
  tracelogf(traceflag, "SIP section\n");
  run.iter = 0;
  // The IP stage's work arrays make room for this stage's.
  run.ip.calcip.reset();
  run.ip.resid.reset();
  if (!sipallocate(w)) {
    arraysmissing(run);
    return kSipEnded;
  }
  const size_t n = static_cast<size_t>(w.n), fm = static_cast<size_t>(w.nf) * static_cast<size_t>(w.m);
  float* p = w.model();
  for (size_t j = 0; j < n; ++j) {
    p[kSipTau * n + j] = kFirstTau;
    p[kSipC * n + j] = kFirstC;
    p[kSipM * n + j] = startcharge(run, j);
    p[kSipRho0 * n + j] = run.a.model[j];
  }
  if (sipdatapart(w) != 0) {
    resultswritefailed(run, diskerrortext(run));
    return kSipEnded;
  }
  run.filestarted = 1;
  textline(run, strf("Inverting data set %s - SIP model", s.title));
  w.fmarq = run.set.dampinit;
  sipshowmeasured(w);

  // The DC response of the resistivity model, with its Jacobian in the
  // JacobianFile.
  int rc = 0;
  if (w.cylinder) {
    rc = cylmodelblocks(run, run.a.model.data(), 1, w.rhodc.data());
  } else {
    int jacreq = 1;
    rc = modelblocks(run, run.a.model.data(), jacreq, w.rhodc.data());
    if (rc == 0 && jacreq == 0) rc = 1;
  }
  // A failed modelling leaves no response to normalise by: the stage ends.
  if (rc != 0) return kSipEnded;
  chargesip(w.m, s.sipre.data(), s.sipim.data(), w.obs.data(), w.obs.data() + fm, s.ares.data(), w.nf);
  return kSipGoOn;
}

int sipgrid(SpectralWork& w) {
  DriverRun& run = w.run;
  const size_t n = static_cast<size_t>(w.n);
  float* p = w.model();
  float besttau = kFirstTau, bestc = kFirstC, bestrms = 0;
  float c = kFirstC;
  for (int ic = 1; ic <= kGridC; ++ic, c += 0.1f) {
    float tau = kFirstTau;
    for (int it = 1; it <= kGridTau; ++it, tau *= kTauFactor) {
      std::fill_n(p + kSipTau * n, n, tau);
      std::fill_n(p + kSipC * n, n, c);
      const auto progress = [&](int f) {
        textline(run, strf("Initial trial model %d/6 %d/8 %d/%d   ", ic, it, f + 1, w.nf));
      };
      if (sipforward(w, p, 0, progress) != 0) return kSipEnded;
      // A later trial of the same misfit leaves the earlier one the best.
      if ((ic == 1 && it == 1) || w.rms < bestrms) {
        bestrms = w.rms;
        besttau = tau;
        bestc = c;
      }
    }
  }
  std::fill_n(p + kSipTau * n, n, besttau);
  std::fill_n(p + kSipC * n, n, bestc);
  tracelogf(traceflag, "Best estimate tau %.2f c %.2f rms %.5f\n", static_cast<double>(besttau),
            static_cast<double>(bestc), static_cast<double>(bestrms));
  // A line shows the pseudosections of each frequency as it is modelled.
  const auto shown = [&w](int f) { sipshowfrequency(w, f); };
  if (sipforward(w, p, 0, nullptr, w.cylinder ? SipFreqProgress() : SipFreqProgress(shown)) != 0) return kSipEnded;
  return sipstopasked(run) ? kSipEnded : kSipGoOn;
}

int sipbuildfilter(SpectralWork& w) {
  DriverRun& run = w.run;
  ModelGeometry& g = *run.call.model;
  const InversionSettings& c = run.set;
  int fcap = static_cast<int>(w.fval.size() / 4);
  // The filter in the upper form that the solve reads (storage level 1).
  const int rc = w.cylinder ? flatfilcmixcyl(run.a.model.data(), c.modelcutoff, 0, 1, g.xblockf.data(), g.stride,
                                             g.nblay.data(), w.fval.data(), w.frow.data(), w.fcol.data(), w.n,
                                             run.nlayers, c.vhratio, &fcap)
                            : flatfil(0, nullptr, run.a.model.data(), c.modelcutoff, 0, 1, g.xblock.data(),
                                      g.nblay.data(), w.fval.data(), w.frow.data(), w.fcol.data(), w.n, g.zd.data(),
                                      run.nlayers, c.vhratio, g.stride, &fcap);
  if (rc != 0) return rc;
  w.filterentries = w.frow[static_cast<size_t>(w.n)] - 1;
  setflatfil(w.ninvert, w.n, w.filterentries, w.frow.data(), w.fcol.data(), w.fval.data(), 1, 1, 1, 1);
  return 0;
}

int sipprepare(SpectralWork& w) {
  DriverRun& run = w.run;
  const size_t n = static_cast<size_t>(w.n);
  const char* jacfile = run.call.jacfile.c_str();
  if (loadjacob(jacfile, w.dcjac.data(), w.m, w.n) != 0) return kSipEnded;
  // The cylinder modelling's Jacobian is of the apparent value itself; the
  // surface modelling's of its logarithm when ln rho_a is fitted.
  const bool logarithmic = !w.cylinder && run.set.invvariable == 0;
  sipdcsensitivity(w.n, w.m, run.a.model.data(), w.rhodc.data(), logarithmic ? 1 : 0, w.dcjac.data());
  if (savejacob(jacfile, w.dcjac.data(), w.m, w.n) != 0) return kSipEnded;

  const float r = w.rms;
  const float dampinit = run.set.dampinit;
  float t = 0, w1 = 1, w2 = 1, w3 = 0;
  if (w.cylinder) {
    t = 3.0f * r;
    w3 = 5.0f * dampinit / t;
  } else {
    t = 0.1f * r;
    w2 = 10.0f;
    w3 = std::max(dampinit / t, 20.0f);
  }
  const float groupweight[4] = {w1, w2, w3, 10.0f * w3};
  for (int g = 0; g < 4; ++g) std::fill_n(w.weight.data() + g * n, n, groupweight[g]);
  w.fmarq = t;
  w.floor = run.set.dampmin * t / dampinit;
  // From here on the run's floor is this stage's; the trailer reports it.
  run.set.dampmin = w.floor;
  w.ninvert = 2;
  if (sipbuildfilter(w) != 0) return kSipEnded;
  w.limit = 9;
  return kSipGoOn;
}

int spectralstage(DriverRun& run) {
  SpectralWork w(run);
  int step = sipstagesetup(w);
  if (step == kSipGoOn) step = sipgrid(w);
  if (step == kSipGoOn) step = sipprepare(w);
  while (step == kSipGoOn && run.iter < w.limit) step = sipiteration(w);
  sipfinish(w);
  dropworkfile(run.ipjacfile);
  return run.road == kRoadError ? 1 : 0;
}
