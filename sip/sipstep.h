// The step length of a spectral-IP iteration: trial steps along the change
// of ln of the model after the full step, and the parabola through them.
#pragma once

#include <functional>

// Labels of the trials (the diagnostic file numbers the calls the same way).
enum SipTrialLabel : int {
  kSipFullStep = 1,
  kSipShorter = 2,   // r1 > r0: r0 / (r0 + r1)
  kSipShorter2 = 3,  // then r0 a2 / (r0 + r2)
  kSipBackward = 4,  // then -a2
  kSipDouble = 5,    // r1 <= r0: 2
  kSipFourfold = 6,  // then 4
  kSipParabola = 7,
};

// The trial calls of the search: try models the step a and returns its
// misfit (or, negative, a failed modelling, which ends the search);
// keepbest takes the model of the last trial as the best of the iteration.
struct SipStepTrials {
  std::function<float(float a, int label)> tryat;
  std::function<void()> keepbest;
};

// The search after the full step (misfit r1) from the model of misfit r0;
// best is the best misfit of the iteration (r0 on entry), lowered with each
// model kept. a1, r1, a2, r2 come back as the points that parabstep takes
// with (0, r0). false when a trial failed.
struct SipStepPoints {
  float a1 = 1, r1 = 0, a2 = 0, r2 = 0;
};
bool sipsteplength(float r0, float r1, float& best, const SipStepTrials& t, SipStepPoints& out);
