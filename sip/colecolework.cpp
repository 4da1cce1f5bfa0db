// The spectral-IP stage's arrays and its complex forward modelling.
#include "sip/colecolework.h"

#include <algorithm>
#include <cstring>

#include "data/tracelog.h"
#include "forward/calresis.h"
#include "invert/runmodelling.h"
#include "sip/calresissip.h"
#include "sip/colecole.h"
#include "sip/cylforward.h"
#include "sip/mapxczlsip.h"

// Takes a trial Cole-Cole model to its normalised complex response and its misfit against the
// observed data. For one frequency after another, sipforward writes each block's complex
// resistivity into w.rhore and w.rhoim, and modelfrequency reads these and puts raw values into
// run.a.sipcalc. After the last frequency the raw values are normalised into w.norm, compared with
// w.obs and reduced to w.rms. sipallocate has to run first, as it sets the sizes that the rest
// relies on, and w.obs and w.rhodc must be filled before a misfit means anything. The save and
// restore pair lets a caller go back to an earlier response without modelling it again.
std::function<float(int, float)> sipmisfithook;
std::function<int(int, int)> sipmodelhook;

namespace {

// The complex modelling of one frequency into appre, appim (m each).
int modelfrequency(SpectralWork& w, float* appre, float* appim) {
  DriverRun& run = w.run;
  if (w.cylinder) {
    const CylForward c = cylforwardcall(run, 0, nullptr);
    const int rc = calresfemcylsip(c, w.rhore.data(), w.rhoim.data(), appre, appim);
    // A failed modelling returns before the sign change, so its output is left as it came. With a
    // sign other than 1 both parts are negated together, which keeps their ratio.
    if (rc != 0 || run.cylsign == 1) return rc;
    // The run's modelling sign, as its real modelling takes it.
    for (int i = 0; i < w.m; ++i) {
      appre[i] = -appre[i];
      appim[i] = -appim[i];
    }
    return 0;
  }
  // The cell conductivities have to be rebuilt at each frequency, because w.rhore and w.rhoim are
  // overwritten for the next one and calresissip reads just the cells.
  mapxczlsip(run.mesh, *run.call.model, run.call.data->earray, 0, w.rhore.data(), w.rhoim.data(), w.sigre.data(),
             w.sigim.data());
  const FwdCall c = runfwdcall(run, run.a.model.data(), 0, appre);
  return calresissip(c, w.sigre.data(), w.sigim.data(), appre, appim);
}

}  // namespace

bool sipallocate(SpectralWork& w) {
  DriverRun& run = w.run;
  w.n = run.nblocks;
  w.m = run.mdata;
  w.nf = run.nfreq;
  w.cylinder = run.call.data->cylflag != 0;
  const size_t n = static_cast<size_t>(w.n), fm = static_cast<size_t>(w.nf) * static_cast<size_t>(w.m);
  const size_t p = 4 * n;
  // Room for the largest one-group filter (the driver's 6 n per group).
  const size_t filter = 4 * (6 * n + 2);
  // Cylinder data use no mesh cells, so one element stands in for them. For surface data 41 by 11
  // nodes give 40 by 10 = 400 cells; the lower bound of 1 keeps a node count of 1 or less from
  // giving a zero or, once cast, a huge size.
  const size_t cells = w.cylinder ? 1
                                  : static_cast<size_t>(std::max(run.mesh.nodex - 1, 1)) *
                                        static_cast<size_t>(std::max(run.mesh.nodez - 1, 1));
  // Two models share sipmodel: with n = 100 the present one takes 0..399 and the best one 404..803
  // of the 808 values.
  bool ok = commit(run, run.a.sipmodel, 8 * (n + 1)) && commit(run, run.a.sipcalc, 2 * fm);
  // The chain stops at the first buffer that cannot be had, so after a false result the later ones
  // are not allocated. The packed normal equations dominate for many blocks: n = 100 gives p = 400
  // and 80201 doubles.
  ok = ok && w.obs.allocate(2 * fm, true) && w.norm.allocate(2 * fm, true) && w.resid.allocate(2 * fm, true) &&
       w.saved.allocate(6 * fm, true) && w.rhodc.allocate(static_cast<size_t>(w.m), true) &&
       w.dcjac.allocate(n * static_cast<size_t>(w.m), true) && w.jac.allocate(p * 2 * fm, true) &&
       w.previous.allocate(p, true) && w.change.allocate(p, true) && w.weight.allocate(p, true) &&
       w.reference.allocate(p, true) && w.ones.allocate(p, true) && w.rhs.allocate(p + 1, true) &&
       w.normeq.allocate(p * (p + 1) / 2 + 1, true) && w.fval.allocate(filter, true) &&
       w.fcol.allocate(filter, true) && w.frow.allocate(p + 1, true) && w.rhore.allocate(n, true) &&
       w.rhoim.allocate(n, true) && w.sigre.allocate(cells, true) && w.sigim.allocate(cells, true);
  if (ok) std::fill_n(w.ones.data(), p, 1.0f);
  return ok;
}

int sipforward(SpectralWork& w, const float* params, int label, const SipFreqProgress& progress,
               const SipFreqProgress& modelled) {
  const SurveyData& s = *w.run.call.data;
  const size_t n = static_cast<size_t>(w.n), m = static_cast<size_t>(w.m), fm = static_cast<size_t>(w.nf) * m;
  float* calre = w.run.a.sipcalc.data();
  float* calim = calre + fm;
  tracelogf(traceflag, "fm\n");
  for (int f = 0; f < w.nf; ++f) {
    if (progress) progress(f);
    const float freq = s.freq[static_cast<size_t>(f)];
    for (size_t j = 0; j < n; ++j) {
      float im = 0, amp = 0, phase = 0, sre = 0, sim = 0;
      // The four groups lie n apart: with n = 100, block 7 takes tau from 7, c from 107, m from
      // 207 and rho0 from 307. The real part is the return value and the imaginary part comes
      // through im; the other outputs are not used here.
      w.rhore[j] = colecole(params[kSipRho0 * n + j], params[kSipM * n + j], params[kSipTau * n + j],
                            params[kSipC * n + j], freq, &im, &amp, &phase, &sre, &sim);
      w.rhoim[j] = im;
    }
    // Each frequency owns m values of both halves: with m = 50, frequency 2 starts at 100. The
    // left-out code becomes success and keeps what those values held; another non-zero code ends
    // the call as a modelling failure would.
    const int hooked = sipmodelhook ? sipmodelhook(label, f) : 0;
    const int rc = hooked == kSipModelLeftOut ? 0
                   : hooked != 0              ? hooked
                                              : modelfrequency(w, calre + f * m, calim + f * m);
    if (rc != 0) {
      // By now the raw values of the frequencies before f belong to the new model, while w.norm,
      // w.resid and w.rms still belong to the former one. A caller that goes on needs
      // siprestoreresponse or a full new call.
      w.failedfreq = f;
      return rc;
    }
    // Only the raw values are up to date inside this callback; w.norm and w.resid follow after the
    // loop.
    if (modelled) modelled(f);
  }
  tracelogf(traceflag, "chargesip\n");
  // Normalising comes before the misfit, which reads w.norm. The divisor stays the DC response in
  // w.rhodc even when params holds other rho0 values, since this function does not model it again.
  chargesip(w.m, calre, calim, w.norm.data(), w.norm.data() + fm, w.rhodc.data(), w.nf);
  tracelogf(traceflag, "calrmsip\n");
  const float rms = calrmsip(w.m, w.nf, w.obs.data(), w.obs.data() + fm, w.norm.data(), w.norm.data() + fm,
                             w.resid.data());
  w.rms = sipmisfithook ? sipmisfithook(label, rms) : rms;
  return 0;
}

// Three runs of 2 F m values lie end to end: with 4 frequencies of 50 data they start at 0, 400
// and 800. The model and w.rms are not part of the copy, so the caller keeps them in step.
void sipsaveresponse(SpectralWork& w) {
  const size_t twofm = 2 * static_cast<size_t>(w.nf) * static_cast<size_t>(w.m);
  std::memcpy(w.saved.data(), w.run.a.sipcalc.data(), twofm * sizeof(float));
  std::memcpy(w.saved.data() + twofm, w.norm.data(), twofm * sizeof(float));
  std::memcpy(w.saved.data() + 2 * twofm, w.resid.data(), twofm * sizeof(float));
}

// Reads the layout that sipsaveresponse wrote, so a save must have come first.
void siprestoreresponse(SpectralWork& w) {
  const size_t twofm = 2 * static_cast<size_t>(w.nf) * static_cast<size_t>(w.m);
  std::memcpy(w.run.a.sipcalc.data(), w.saved.data(), twofm * sizeof(float));
  std::memcpy(w.norm.data(), w.saved.data() + twofm, twofm * sizeof(float));
  std::memcpy(w.resid.data(), w.saved.data() + 2 * twofm, twofm * sizeof(float));
}
