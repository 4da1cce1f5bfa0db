// The step length of a spectral-IP iteration.
#include "sip/sipstep.h"

// Shortens the step after a rise in misfit and lengthens it otherwise; on success out holds the
// last two steps tried, counting the full step.
bool sipsteplength(float r0, float r1, float& best, const SipStepTrials& t, SipStepPoints& out) {
  out = SipStepPoints{};
  out.r1 = r1;
  float a2 = 0, r2 = 0;
  if (r1 > r0) {
    // With r0 = 1 and r1 = 3 this tries 0.25; a misfit of 1.5 there makes the next step 0.1.
    a2 = r0 / (r0 + r1);
    if ((r2 = t.tryat(a2, kSipShorter)) < 0) return false;
    if (!(r2 < best)) {
      out.a1 = a2;
      out.r1 = r2;
      a2 = r0 * a2 / (r0 + r2);
      if ((r2 = t.tryat(a2, kSipShorter2)) < 0) return false;
      if (r2 > r0) {
        out.a1 = a2;
        out.r1 = r2;
        a2 = -a2;
        if ((r2 = t.tryat(a2, kSipBackward)) < 0) return false;
      }
    }
    if (r2 < best) {
      best = r2;
      t.keepbest();
    }
  } else {
    best = r1;
    t.keepbest();
    a2 = 2;
    if ((r2 = t.tryat(a2, kSipDouble)) < 0) return false;
    if (r2 < best) {
      best = r2;
      t.keepbest();
    }
    // Compares with out.r1, still the full step's misfit, because best may already equal r2.
    if (r2 < out.r1) {
      out.a1 = 2;
      out.r1 = r2;
      a2 = 4;
      if ((r2 = t.tryat(a2, kSipFourfold)) < 0) return false;
      if (r2 < best) {
        best = r2;
        t.keepbest();
      }
    }
  }
  out.a2 = a2;
  out.r2 = r2;
  return true;
}
