// The rules of one resistivity step of the cross-borehole inversion: when the
// line search runs, which step it applies, the second damping factor to try
// and the damping factor of the next iteration.
#pragma once

// What the rules look at, after the step of iteration iter (1-based).
struct BoreStepState {
  int iter = 1;
  int linesearch = 0;        // 0 never, 1 sometimes, 2 always
  float misfitstart = 0;     // the misfit at the start of the iteration
  float misfit = 0;          // the misfit after the step
  float convlimit = 0;       // percent
  float lsrmschange = 0;     // percent
  bool negative = false;     // a calculated value was not positive in this iteration
};

// The line search runs when the relative change of the misfit (percent) is
// below convlimit, with linesearch 2, with linesearch 1 when the misfit did
// not fall, and in the first two iterations.
bool borelinesearchwanted(const BoreStepState& s);

// The step the line search applies for brent's t and predicted misfit, or 0
// when it applies none: applied when |t - 1| > 0.25, the predicted gain
// exceeds lsrmschange / 100, the misfit rose, in the first two iterations
// or with linesearch 2; after non-positive values t stays within 0.99 ..
// 1.01, otherwise a t below 0.8 becomes 0.85 and one above 1.2 becomes 1.2.
float borelinestep(const BoreStepState& s, float t, float predicted);

// The second damping factor of the damping trial: x 5 (at least 1.0) after
// non-positive values, x 0.381966 when the misfit fell, else / 0.381966.
float boretrialdamping(const BoreStepState& s, float fmarq);

// The damping factor of the next iteration: 0.4 x fmarq, at least dampmin.
float borenextdamping(float fmarq, float dampmin);
