// The IP stage of kalvrn8's sequential method: IP iterations on the final
// resistivity model, each with the trial steps and its own results block,
// until the IP iteration limit, convergence, an answer or a stop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "invert/iterstep.h"
#include "invert/stages.h"
#include "platform/platform.h"
#include "settings/questions.h"

namespace {

// Step 10: the trial steps after the full step, and the damping that follows.
int trials(DriverRun& run, IpStepRecord& w) {
  IPState& ip = run.ip;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  std::vector<float> chg(n), par(n), ma(m), resid(m), step(n);
  bool failed = false;
  auto trial = [&](float a) {
    if (failed) return std::numeric_limits<float>::infinity();
    for (size_t j = 0; j < n; ++j) step[j] = a * w.dp[j];
    std::copy(w.chg0.begin(), w.chg0.end(), chg.begin());
    std::copy(w.par0.begin(), w.par0.end(), par.begin());
    ipupdatep(ip.iptransform, run.nblocks, chg.data(), par.data(), step.data());
    if (ipforward(run, chg.data(), w.rhoip.data()) != kOk) {
      failed = true;
      return std::numeric_limits<float>::infinity();
    }
    const float misfit = ipmeasure(run, w.rhoip.data(), ma.data(), resid.data());
    char text[96];
    std::snprintf(text, sizeof text, "Iteration %d  RMS error %6.2f", run.iter, static_cast<double>(100.0f * misfit));
    showstatus(text);
    return misfit;
  };
  auto adopt = [&] {
    std::copy(chg.begin(), chg.end(), ip.ipchg.data());
    std::copy(par.begin(), par.end(), ip.ippar.data());
    std::copy(ma.begin(), ma.end(), ip.calcip.data());
    std::copy(resid.begin(), resid.end(), ip.resid.data());
  };
  auto restore = [&] {
    const float* obs = run.call.data->ipdata.data();
    std::copy(w.chg0.begin(), w.chg0.end(), ip.ipchg.data());
    std::copy(w.par0.begin(), w.par0.end(), ip.ippar.data());
    for (size_t i = 0; i < m; ++i) {
      ip.calcip[i] = w.ma0[i];
      ip.resid[i] = obs[i] - w.ma0[i];
    }
  };
  auto trace = [](const char* line) { tracelogf(traceflag, "%s", line); };
  const float factor = ipsequentialtrials(ip.rmspreip, ip.rmslogip, run.set.optdamp, trial, adopt, restore, trace);
  if (failed) return 1;
  run.fmarq *= factor;
  return kOk;
}

// The end of an IP iteration. kOk for the next one, 1 when the stage ends.
int endipiteration(DriverRun& run) {
  IPState& ip = run.ip;
  // A block that cannot be written ends the run as in the main loop.
  if (ipresultsblock(run, run.iter) != kOk) return 1;
  ipresultline(run);
  const size_t k = static_cast<size_t>(run.iter);
  if (k < ip.iterrms.size()) ip.iterrms[k] = ip.rmslogip;
  if (k < run.iterrms.size()) run.iterrms[k] = run.rmslog;
  if (k < run.a.itertime.size()) run.a.itertime[k] = static_cast<double>(plat::tickcount() - run.iterstart) / 1000.0;

  const bool batch = run.call.batchjobs != 0;
  if (!batch && run.iter >= ip.maxiter) {
    run.questionasked = 1;
    if (!askmoreiterations(run.call.hwnd, ip.maxiter)) return 1;
  }
  if (run.iter > 1 && run.iter < ip.maxiter) {
    // Signed: a rise of the IP misfit counts as below the limit.
    const float change = ip.rmspreip > 0 ? (ip.rmspreip - ip.rmslogip) * 100.0f / ip.rmspreip : 0.0f;
    if (change < run.set.convlimit) {
      if (batch) return 1;
      run.questionasked = 1;
      if (!askconvergence(run.call.hwnd, change, run.set.convlimit, false)) return 1;
    }
  }
  run.iterstart = plat::tickcount();
  return kOk;
}

}  // namespace

void sequentialipstage(DriverRun& run) {
  if (!ipdata(run) || run.set.ipmethod != 1 || run.road != kRoadEnd) return;
  IPState& ip = run.ip;
  nextflag = 0;
  // The IP iterations count in the time table from 1 again: the seconds of
  // the run so far (the resistivity iterations, the first holding the
  // set-up, and the work after the last of them) stay in the count of the
  // notice.
  run.earlierseconds = runseconds(run.a.itertime.data(), static_cast<int>(run.a.itertime.size()), run.iter, -1) +
                       static_cast<double>(plat::tickcount() - run.iterstart) / 1000.0;
  run.lastresiter = run.iter;
  run.iter = 0;
  ip.maxiter = 7;
  run.fmarq = run.set.dampinit;
  run.iterstart = plat::tickcount();
  while (run.iter < ip.maxiter) {
    ++run.iter;
    // The entry still holds a resistivity iteration's seconds: a stop before
    // this iteration's time is taken counts its stretch alone.
    if (static_cast<size_t>(run.iter) < run.a.itertime.size()) run.a.itertime[static_cast<size_t>(run.iter)] = 0;
    ip.rmspreip = ip.rmslogip;
    tracelogf(traceflag, "Start iter %d rmslogip %.5f rmspreip %.5f\n", run.iter, double{ip.rmslogip},
              double{ip.rmspreip});
    IpStepRecord w;
    if (ipstepcore(run, w, true) != kOk) return;
    if (trials(run, w) != kOk) return;
    // The display after the IP step: the IP sections replace what the main
    // window shows.
    if (run.set.showsections == 1 && run.call.hwnd && plat::getforegroundwindow() == run.call.hwnd)
      clearpaint(run.call.hwnd);
    if (endipiteration(run) != kOk) return;
  }
}
