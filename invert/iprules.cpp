// The rules of the IP step that decide from misfits alone: the damping
// trial, the line search and its step length, the convergence change of
// the main loop and the trial steps of the sequential stage.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "lsq/linesearch.h"

// With optdamp 1 the trial is wanted at every iteration, with a robust model alone only at
// iteration 2.
bool iptrialwanted(int optdamp, int robustmodel, int iter) {
  return optdamp == 1 || (iter == 2 && robustmodel > 0);
}

float iptrialdamping(float fmarqip, float rmslogip, float before) {
  // An unchanged misfit counts as no gain. From a factor of 0.1 the trial uses 0.045 after a gain
  // and 0.19 otherwise.
  return rmslogip < before ? fmarqip * 0.45f : fmarqip * 1.9f;
}

float iplinestep(const IpLineCase& c) {
  // A result of 0 means the full step already taken is kept. That needs all the conditions at
  // once: a minimum within 0.25 of 1, little left to gain, no rise over the start, an iteration
  // after the second and a search that is not forced. Otherwise xmin is limited, 1.4 becoming
  // 1.25.
  const bool stays = std::fabs(c.xmin - 1.0f) <= 0.25f && c.rmslogip - c.fmin <= 0.01f * c.lsrmschange &&
                     c.rmslogip <= c.startmisfit && c.iter > 2 && c.linesearch != 2;
  return stays ? 0.0f : std::clamp(c.xmin, 0.75f, 1.25f);
}

bool iplinesearchwanted(float rmslogip, float startmisfit, int optdamp, int linesearch, int iter) {
  // This test comes first, so a gain with optdamp 1 skips the search even when linesearch is 2 or
  // the iteration is one of the first two.
  if (rmslogip < startmisfit && optdamp == 1) return false;
  return linesearch == 2 || (linesearch == 1 && !(rmslogip < startmisfit)) || iter <= 2;
}

void iplinemodel(int iptransform, int n, const float* chg0, const float* par0, const float* dp, float x, float* chg,
                 float* par) {
  // Each call starts from chg0 and par0, so trials with different x do not add up. The square root
  // bounds the parameter itself at 0.9, which holds the chargeability to 0.81; the logarithm
  // bounds only the chargeability and leaves its parameter as it is.
  for (int j = 0; j < n; ++j) {
    if (iptransform == kIpLinear) {
      chg[j] = std::clamp(chg0[j] + x * dp[j], 0.0f, kIpChgMax);
      par[j] = chg[j];
    } else if (iptransform == kIpLog) {
      par[j] = par0[j] + x * dp[j];
      chg[j] = std::min(static_cast<float>(std::exp(double{par[j]})), kIpChgMax);
    } else {
      par[j] = std::min(par0[j] + x * dp[j], kIpChgMax);
      chg[j] = par[j] * par[j];
    }
  }
}

float ipconvergencechange(float rmspre, float rmslog, float rmspreip, float rmslogip, bool withip) {
  const float res = std::fabs(rmspre - rmslog) * 100.0f / rmspre;
  if (!withip || !(rmspreip > 0)) return res;
  // The resistivity change is absolute but this one keeps its sign, so a rising IP misfit cannot
  // raise the result. Misfits going from 10 to 9.5 and from 4 to 3.6 give 5 and 10 percent, and 10
  // is returned.
  const float ip = (rmspreip - rmslogip) * 100.0f / rmspreip;
  return std::max(res, ip);
}

float ipsequentialtrials(float rmspreip, float& rmslogip, int optdamp, const std::function<float(float)>& trial,
                         const std::function<void()>& adopt, const std::function<void()>& restore,
                         const std::function<void(const char*)>& trace) {
  char line[200];
  auto say = [&](const char* format, double a, double b) {
    if (!trace) return;
    std::snprintf(line, sizeof line, format, a, b);
    trace(line);
  };
  const float rms0 = rmspreip, a1 = 1.0f, rms1 = rmslogip;
  float a2 = 0.0f, rms2 = 0.0f;
  // The full step made the misfit worse, so a step of 0.3 is tried. If that does not beat the full
  // step, a2 goes back to 0, which also turns off the parabola below.
  if (rmslogip > rmspreip) {
    say("GS 1 rmslogip %.6f rmspreip %.6f\n", rmslogip, rmspreip);
    a2 = 0.3f;
    const float rms3 = trial(a2);
    rms2 = rms3;
    say("GS 2 rmslogip3 %.6f rmspreip %.6f\n", rms3, rmspreip);
    if (rms3 < rmslogip) {
      adopt();
      rmslogip = rms3;
    } else {
      a2 = 0.0f;
    }
    say("GS 3 rmslogip %.6f rmspreip %.6f\n", rmslogip, rmspreip);
  }
  if (a2 != 0.0f) {
    // The parabola gets the misfits at steps 0, 0.3 and 1. Its step is adopted only if it beats
    // the best so far: with 5.0 at the start, 6.0 at the full step and 4.8 at 0.3, it must come
    // below 4.8.
    const float aa = parabstep(rms0, a2, rms2, a1, rms1);
    if (trace) {
      std::snprintf(line, sizeof line, "rms0 %.6f,a1 %.6f rms1 %.6f,a2 %.6f rms2 %.6f, aa %.6f\n", double{rms0},
                    double{a1}, double{rms1}, double{a2}, double{rms2}, double{aa});
      trace(line);
    }
    say("q 1 rmslogip %.6f rmspreip %.6f\n", rmslogip, rmspreip);
    const float rms3 = trial(aa);
    say("q 2 rmslogip3 %.6f rmspreip %.6f\n", rms3, rmspreip);
    if (rms3 < rmslogip) {
      adopt();
      rmslogip = rms3;
    }
    say("q 3 rmslogip %.6f rmspreip %.6f\n", rmslogip, rmspreip);
  }
  // Even the best trial is worse than the start: the model goes back and rmslogip takes the
  // starting misfit, so that the two agree. The 2.2 tells the caller of this case, as the other
  // returns are 1.0 and 0.5.
  if (rmslogip > rmspreip) {
    restore();
    rmslogip = rmspreip;
    return 2.2f;
  }
  return optdamp == 1 ? 1.0f : 0.5f;
}
