// IP value conversion and rounding through printed text.
#include "data/ipconvert.h"

#include <cmath>
#include <cstdio>

#include "data/survey.h"
#include "data/textscan.h"

// Cases 1, 2 and 4 are undone by the matching cases of chgtoip, so a change to a factor here must
// be made there too.
float iptochg(float v, float ares, int iptype, float ipparam1, float ipparam2, float ipscale) {
  switch (iptype) {
    case 1:
    case 4:
      return static_cast<float>(double{v} / ipscale);
    case 2:
      return static_cast<float>(double{v} * ares / 100000.0);
    case 3: {
      const float p = static_cast<float>(0.01 * v);
      // These tests keep the logarithm's argument positive and its divisor above zero. Otherwise
      // the frequency-free form below applies: 25 percent gives 0.25 / 1.25 = 0.2.
      if (ipparam1 > 0 && ipparam2 > ipparam1 && 1.0f + p > 0)
        return static_cast<float>(1.32 * std::log(1.0 + p) / std::log(double{ipparam2} / ipparam1));
      return static_cast<float>(double{p} / (1.0 + p));
    }
    default:
      return v;
  }
}

float chgtoip(float m, float ares, int iptype, float ipparam1, float ipparam2, float ipscale) {
  switch (iptype) {
    case 1:
    case 4:
      return static_cast<float>(double{m} * ipscale);
    case 2:
      // Needs a non-zero ares, which iptochg only multiplies by.
      return static_cast<float>(double{m} * 100000.0 / ares);
    case 3: {
      if (ipparam1 > 0 && ipparam2 > ipparam1) {
        // Solves iptochg's logarithmic form for the percentage: with a frequency ratio of 10, m =
        // 1.32 gives q = 1 and 100 * (10 - 1) = 900.
        const float q = static_cast<float>(m / 1.32);
        const float r = ipparam2 / ipparam1;
        // The bounds keep the power below 200^10, about 1e23, which still fits a float after the
        // factor of 100.
        if (q < 10 && r < 200) return static_cast<float>(100.0 * (std::pow(double{r}, double{q}) - 1.0));
        return static_cast<float>(100.0 * m / (1.0 - m));
      }
      // At m = 1 the divisor would be zero, and above it the sign would flip.
      if (m < 1) return static_cast<float>(100.0 * m / (1.0 - m));
      return kIpNoValue;
    }
    default:
      return m;
  }
}

float iptochg(float v, float ares, int iptype, float ipparam1, float ipparam2) {
  return iptochg(v, ares, iptype, ipparam1, ipparam2, survey.ipscale);
}

float chgtoip(float m, float ares, int iptype, float ipparam1, float ipparam2) {
  return chgtoip(m, ares, iptype, ipparam1, ipparam2, survey.ipscale);
}

namespace {

// Rounding follows the float's exact binary value: 0.05f is stored slightly above 0.05, so round1
// gives 0.1.
float roundprinted(float x, const char* format) {
  if (!std::isfinite(x)) return x;
  // %.4f of a float stays below 60 characters (largest float ~ 3.4e38).
  char text[64];
  std::snprintf(text, sizeof text, format, double{x});
  return static_cast<float>(decimalvalue(text));
}

}  // namespace

float round1(float x) { return roundprinted(x, "%.1f"); }
float round3(float x) { return roundprinted(x, "%.3f"); }
float round4(float x) { return roundprinted(x, "%.4f"); }
