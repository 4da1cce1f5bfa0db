// The merge of a repeated datum point into the datum it repeats, for the standard arrays and the general array.
#include <cmath>

#include "data/readstate.h"

void mergerepeat(SurveyData& s, size_t keep, size_t drop, bool geometriclater) {
  const size_t n = static_cast<size_t>(s.mdata);
  for (int k = 0; k < s.ntime; ++k) {
    const size_t at = static_cast<size_t>(k) * n;
    float& a = s.ares[at + keep];
    float& ip = s.ipdata[at + keep];
    const float b = s.ares[at + drop];
    // A 0 of a time-lapse set is a missing reading, no value: the reading
    // of the other repeat (if any) stands for both, with its IP value.
    if (s.ntime > 1 && (a == 0 || b == 0)) {
      if (a == 0) {
        a = b;
        ip = s.ipdata[at + drop];
      }
      continue;
    }
    const bool geometric = (k == 0 || geometriclater) && a > 0 && b > 0;
    a = geometric ? static_cast<float>(std::sqrt(double{a} * b)) : 0.5f * (a + b);
    ip = 0.5f * (ip + s.ipdata[at + drop]);
  }
  for (int k = 0; k < s.nfreq; ++k) {
    const size_t at = static_cast<size_t>(k) * n;
    s.sipre[at + keep] = 0.5f * (s.sipre[at + keep] + s.sipre[at + drop]);
    s.sipim[at + keep] = 0.5f * (s.sipim[at + keep] + s.sipim[at + drop]);
  }
}
