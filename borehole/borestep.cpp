// The rules of one resistivity step of the cross-borehole inversion.
#include "borehole/borestep.h"

#include <algorithm>
#include <cmath>

#include "invert/iterstep.h"

// Stateless rules computed from the step state and a damping factor; nothing is kept between
// calls, so the caller carries each result forward.
bool borelinesearchwanted(const BoreStepState& s) {
  // A zero starting misfit counts as no change, which avoids the division and wants the search for
  // any positive convlimit.
  const float change =
      s.misfitstart > 0 ? std::fabs(s.misfitstart - s.misfit) * 100.0f / s.misfitstart : 0.0f;
  return change < s.convlimit || s.linesearch == 2 || (s.linesearch == 1 && s.misfit >= s.misfitstart) ||
         s.iter <= 2;
}

float borelinestep(const BoreStepState& s, float t, float predicted) {
  const bool applied = std::fabs(t - 1.0f) > 0.25f || s.misfit - predicted > s.lsrmschange / 100.0f ||
                       s.misfit > s.misfitstart || s.iter <= 2 || s.linesearch == 2;
  if (!applied) return 0.0f;
  if (s.negative) return std::clamp(t, 0.99f, 1.01f);
  // Not a plain clamp: 0.7 becomes 0.85, yet 0.82 passes unchanged.
  if (t < 0.8f) return 0.85f;
  return std::min(t, 1.2f);
}

float boretrialdamping(const BoreStepState& s, float fmarq) {
  if (s.negative) return std::max(5.0f * fmarq, 1.0f);
  // An unchanged misfit counts as not fallen: 0.1 rises to about 0.26.
  return s.misfit < s.misfitstart ? fmarq * kGoldenRatio : fmarq / kGoldenRatio;
}

float borenextdamping(float fmarq, float dampmin) { return std::max(0.4f * fmarq, dampmin); }
