// The spectral-IP stage's results-file sections, display, stop test and end.
#include "sip/colecoleblock.h"

#include <algorithm>

#include "data/progress.h"
#include "data/textscan.h"
#include "platform/platform.h"
#include "sip/resultssip.h"

namespace {

// The Cole-Cole model of the stage as the results file takes it.
ColeColeModel colemodel(SpectralWork& w) {
  const SurveyData& s = *w.run.call.data;
  const float* p = w.model();
  const size_t n = static_cast<size_t>(w.n);
  ColeColeModel c;
  c.nblocks = w.n;
  c.tau.assign(p, p + n);
  c.c.assign(p + n, p + 2 * n);
  c.m.assign(p + 2 * n, p + 3 * n);
  c.rho0.assign(p + 3 * n, p + 4 * n);
  c.nfreq = w.nf;
  c.freq.assign(s.freq.begin(), s.freq.begin() + w.nf);
  c.componentmode = s.sipform;
  return c;
}

PrintResSipCall resultscall(SpectralWork& w, const ColeColeModel& model) {
  DriverRun& run = w.run;
  PrintResSipCall p;
  p.path = run.resultpath.c_str();
  p.s = run.call.data;
  p.g = run.call.model;
  p.model = &model;
  p.ipflag = run.call.data->iptype;
  p.datfac = w.cylinder ? run.a.datfac.data() : nullptr;
  return p;
}

}  // namespace

int sipdatapart(SpectralWork& w) {
  const ColeColeModel model = colemodel(w);
  PrintResSipCall p = resultscall(w, model);
  p.iteration = 0;
  p.rms = w.run.ip.rmslogip;
  return printressip(p);
}

int sipiterationblock(SpectralWork& w) {
  DriverRun& run = w.run;
  const SurveyData& s = *run.call.data;
  if (run.set.showsections == 1 && s.earray2 != 0 && run.set.invvariable != 1) {
    clearpaint(run.call.hwnd);
    plat::textout(run.call.hdc, 8, 12, strf("%s - SIP model", s.title).c_str());
  }
  const ColeColeModel model = colemodel(w);
  PrintResSipCall p = resultscall(w, model);
  const size_t fm = static_cast<size_t>(w.nf) * static_cast<size_t>(w.m);
  p.iteration = run.iter;
  p.calc = w.rhodc.data();
  p.calcre = run.a.sipcalc.data();
  p.calcim = run.a.sipcalc.data() + fm;
  // One frequency has no components: its normalised in-phase value stands
  // for the calculated IP value.
  p.calcip = w.norm.data();
  p.rms = run.rmslog;
  p.sipmisfit = w.rms;
  return printressip(p);
}

bool sipstopasked(DriverRun& run) {
  if (quitflag != 0) {
    run.road = kRoadStop;
    return true;
  }
  return nextflag != 0;
}

void sipfinish(SpectralWork& w) {
  DriverRun& run = w.run;
  const size_t n = static_cast<size_t>(w.n);
  if (run.a.sipmodel.size() < 4 * n || n == 0) return;
  const float* p = w.model();
  std::copy(p + 3 * n, p + 4 * n, run.a.model.data());
  if (run.ip.ipchg.size() >= n) std::copy(p + 2 * n, p + 3 * n, run.ip.ipchg.data());
  run.sipmisfit = w.rms;
}
