// The spectral-IP stage's results-file sections, display, stop test and end.
#include "sip/colecoleblock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/numeric.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "invert/sectiondisplay.h"
#include "sip/resultssip.h"
#include "sip/sipdrawing.h"

namespace {

// The Cole-Cole model of the run as the results file takes it.
ColeColeModel colemodel(const DriverRun& run) {
  const SurveyData& s = *run.call.data;
  const float* p = run.a.sipmodel.data();
  const size_t n = static_cast<size_t>(run.nblocks);
  ColeColeModel c;
  c.nblocks = run.nblocks;
  // sipmodel holds four runs of n values in the order tau, c, m, rho0: with 3 blocks, tau is at 0
  // to 2, c at 3 to 5, m at 6 to 8 and rho0 at 9 to 11. sipfinish relies on the same order.
  c.tau.assign(p, p + n);
  c.c.assign(p + n, p + 2 * n);
  c.m.assign(p + 2 * n, p + 3 * n);
  c.rho0.assign(p + 3 * n, p + 4 * n);
  c.nfreq = run.nfreq;
  // Only the first nfreq frequencies are taken, so freq must hold at least that many.
  c.freq.assign(s.freq.begin(), s.freq.begin() + run.nfreq);
  c.componentmode = s.sipform;
  return c;
}

// The call only points into run and model, so both must stay alive and unchanged until printressip
// returns; the callers therefore keep the model in a local variable.
PrintResSipCall resultscall(const DriverRun& run, const ColeColeModel& model) {
  PrintResSipCall p;
  p.path = run.resultpath.c_str();
  p.s = run.call.data;
  p.g = run.call.model;
  p.model = &model;
  p.ipflag = run.call.data->iptype;
  p.datfac = run.call.data->cylflag != 0 ? run.a.datfac.data() : nullptr;
  return p;
}

// |re + i im| of the m values of frequency f of a frequency-major complex
// vector (F m real parts, then F m imaginary parts).
void amplitudes(const float* re, const float* im, int m, int f, float* out) {
  // f is 0-based: with 200 data, frequency 1 reads positions 200 to 399 of each part.
  const size_t at = static_cast<size_t>(f) * static_cast<size_t>(m);
  for (size_t i = 0; i < static_cast<size_t>(m); ++i) out[i] = std::hypot(re[at + i], im[at + i]);
}

}  // namespace

int sipdatapart(SpectralWork& w) {
  const ColeColeModel model = colemodel(w.run);
  PrintResSipCall p = resultscall(w.run, model);
  // Iteration 0 asks for the data part and header; no calculated values are set, as there is no
  // spectral response to report yet.
  p.iteration = 0;
  p.rms = w.run.ip.rmslogip;
  return printressip(p);
}

int sipresultsblock(DriverRun& run, int iteration, const float* rhodc, const float* norm, float sipmisfit) {
  const ColeColeModel model = colemodel(run);
  PrintResSipCall p = resultscall(run, model);
  // Length of the real half of sipcalc, and so the offset at which its imaginary half starts.
  const size_t fm = static_cast<size_t>(run.nfreq) * static_cast<size_t>(run.mdata);
  p.iteration = iteration;
  p.calc = rhodc;
  p.calcre = run.a.sipcalc.data();
  p.calcim = run.a.sipcalc.data() + fm;
  // One frequency has no components: its normalised in-phase value stands
  // for the calculated IP value.
  p.calcip = norm;
  p.rms = run.rmslog;
  p.sipmisfit = sipmisfit;
  // A failed write leaves both the block count and sipblocklast as they were, so they describe
  // only blocks that were written.
  if (printressip(p) != 0) return 1;
  ++run.blockswritten;
  run.sipblocklast = iteration;
  return 0;
}

int sipiterationblock(SpectralWork& w) {
  DriverRun& run = w.run;
  const SurveyData& s = *run.call.data;
  // The conditions govern the drawing alone; the results block below is written whether or not the
  // sections are shown.
  if (run.set.showsections == 1 && s.earray2 != 0 && run.set.invvariable != 1) {
    tracelogf(traceflag, "showsec sip\n");
    sipdrawcolecole(run, w.model(), run.iter, w.rms);
    tracelogf(traceflag, "end showsec sip\n");
  }
  return sipresultsblock(run, run.iter, w.rhodc.data(), w.norm.data(), w.rms);
}

void sipshowmeasured(SpectralWork& w) {
  DriverRun& run = w.run;
  const SurveyData& s = *run.call.data;
  // The levels stay in run.levels for the later displays, so this must run before
  // sipshowfrequency, which computes none of its own.
  siplevels(run, run.mdata, s.ares.data(), kLogLevels, run.levels.data());
  run.ndisp = 1;
  run.sectionopt = {1, 0, 0};
  clearpaint(run.call.hwnd);
  // A cylinder leaves here with its levels and display options set and the window cleared, but no
  // section drawn.
  if (w.cylinder) return;
  RunSections what;
  what.shown = run.sectionopt;
  what.ndisp = run.ndisp;
  what.drawer = sipsectionsdrawer;
  drawrunsections(run, what);
}

void sipshowfrequency(SpectralWork& w, int f) {
  DriverRun& run = w.run;
  const SurveyData& s = *run.call.data;
  const size_t m = static_cast<size_t>(w.m), fm = static_cast<size_t>(w.nf) * m;
  plat::WorkBuffer<float> shown;
  // Without memory the display is skipped and the run goes on with its previous display options.
  if (!shown.allocate(2 * m)) return;
  amplitudes(s.sipre.data(), s.sipim.data(), w.m, f, shown.data());
  // The second half of the buffer takes the calculated amplitudes, the first half the measured
  // ones; the buffer must outlive the drawing call, which gets pointers into it.
  amplitudes(run.a.sipcalc.data(), run.a.sipcalc.data() + fm, w.m, f, shown.data() + m);
  run.ndisp = 2;
  run.sectionopt = {1, 1, 0};
  clearpaint(run.call.hwnd);
  RunSections what;
  what.shown = run.sectionopt;
  what.measured = shown.data();
  what.calculated = shown.data() + m;
  what.ndisp = run.ndisp;
  what.drawer = sipsectionsdrawer;
  drawrunsections(run, what);
}

bool sipstopasked(DriverRun& run) {
  // Stop is tested before next, so it wins when both flags are set. Next ends the stage but leaves
  // run.road alone.
  if (quitflag != 0) {
    run.road = kRoadStop;
    return true;
  }
  return nextflag != 0;
}

void sipfinish(SpectralWork& w) {
  DriverRun& run = w.run;
  const size_t n = static_cast<size_t>(w.n);
  // Without a complete model nothing is copied or moved, and run keeps its earlier model and
  // misfit.
  if (run.a.sipmodel.size() < 4 * n || n == 0) return;
  const float* p = w.model();
  std::copy(p + 3 * n, p + 4 * n, run.a.model.data());
  // The chargeabilities are copied only where ipchg already has room for every block; it is not
  // enlarged here.
  if (run.ip.ipchg.size() >= n) std::copy(p + 2 * n, p + 3 * n, run.ip.ipchg.data());
  run.sipmisfit = w.rms;
  // What a block of the final sections reads.
  run.a.sipdc = std::move(w.rhodc);
  // Both responses are moved out of w, so this must come after the last sipiterationblock, which
  // reads them.
  run.a.sipnorm = std::move(w.norm);
}
