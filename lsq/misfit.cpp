// Data misfit of a model, IP misfits and the small model-vector routines.
#include "lsq/misfit.h"

#include <cmath>
#include <initializer_list>

namespace {

// Misfit from a single-precision sum over count terms.
float misfitfromsum(float sum, int norm, int count) {
  // Also keeps the division below from meeting a zero count.
  if (count <= 0) return 0.0f;
  float mean = sum / static_cast<float>(count);
  return norm == 0 ? std::sqrt(mean) : mean;
}

// Shared loop of the IP misfits: m = 1 - rho_dc / rho_ip, residual = observed - m.
float ipmisfit(int norm, int count, const float* rhoip, float* m, const float* rhodc,
               float* residual, const float* observed) {
  if (count <= 0) return 0.0f;
  // The long double sum keeps small terms from being lost over many data. It is narrowed to float
  // before the division, so the mean and the root are single precision, as in misfitfromsum.
  long double sum = 0.0L;
  for (int i = 0; i < count; ++i) {
    float ma = 1.0f - rhodc[i] / rhoip[i];
    float r = observed[i] - ma;
    m[i] = ma;
    residual[i] = r;
    sum += norm == 0 ? static_cast<long double>(r) * r : std::fabs(static_cast<long double>(r));
  }
  float total = static_cast<float>(sum);
  float mean = total / static_cast<float>(count);
  return norm == 0 ? std::sqrt(mean) : mean;
}

}  // namespace

float calrms(const float* weights, int form, int norm, int count, float* residual,
             const float* observed, const float* calculated, float* percent) {
  // Any non-negative start value serves, since it only marks that no datum has set -1 yet.
  float pct = 0.0001f;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float d = observed[i];
    const float c = calculated[i];
    float term;
    if (form == kMisfitLogResistivity) {
      float r;
      // The logarithm needs a positive ratio, so a calculated value of 0 or less falls back to the
      // relative difference: d = 10 and c = -2 give r = 1.2.
      if (c > 0.0f) {
        r = std::log(d / c);
      } else {
        pct = -1.0f;
        r = (d - c) / d;
      }
      residual[i] = r;
      term = r;
    } else {
      const float e = (d - c) * weights[i];
      residual[i] = e;
      if (form == kMisfitResistance) {
        // Only the summed term is scaled; residual keeps the unscaled e. With d = 12, c = 8 and
        // weight 1, e is 4, s is 10 and the term is 0.4. When both values are 0, s is 0 and the
        // term is set to 0 instead of dividing 0 by 0.
        const float s = (std::fabs(d) + std::fabs(c)) * 0.5f;
        term = s == 0.0f ? 0.0f : e / s;
      } else {
        term = e;
      }
    }
    sum += norm == 0 ? term * term : std::fabs(term);
  }
  const float misfit = misfitfromsum(sum, norm, count);
  if (pct >= 0.0f) pct = misfit * 100.0f;
  *percent = pct;
  return misfit;
}

float calrmsdiff(int norm, int count, const float* value, float* difference, const float* target) {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float r = target[i] - value[i];
    difference[i] = r;
    sum += norm == 0 ? r * r : std::fabs(r);
  }
  return misfitfromsum(sum, norm, count);
}

float calrmsipm(int count, const float* rhoip, float* m, const float* rhodc, float* residual,
                const float* observed) {
  return ipmisfit(0, count, rhoip, m, rhodc, residual, observed);
}

float calrmsipm2(int norm, int noscale, int count, float* rhoip, const float* scale, float* m,
                 const float* rhodc, float* residual, const float* observed) {
  // Repeated calls on the same array with noscale 0 scale it again each time; scale is not read
  // otherwise.
  if (noscale == 0)
    for (int i = 0; i < count; ++i) rhoip[i] *= scale[i];
  return ipmisfit(norm, count, rhoip, m, rhodc, residual, observed);
}

float calrmsipm3(int norm, int count, const float* rhoip, float* m, const float* rhodc,
                 float* residual, const float* observed) {
  return ipmisfit(norm, count, rhoip, m, rhodc, residual, observed);
}

void resipeff(int count, float* out, const float* rho, const float* m) {
  for (int i = 0; i < count; ++i) {
    // Works through the conductivity: rho = 100 and m = 0.2 give 0.01, then 0.008, then 125. An m
    // of 1 would make the last divisor 0; the 0.9 ceiling in ipupdate keeps m below that.
    const float conductivity = 1.0f / rho[i];
    const float reduced = (1.0f - m[i]) * conductivity;
    out[i] = 1.0f / reduced;
  }
}

void ipupdate(int count, float* m, const float* dm) {
  for (int i = 0; i < count; ++i) {
    float v = m[i] + dm[i];
    // Limits the sum, not the step: 0.85 + 0.2 becomes 0.9.
    if (v < 0.0f) v = 0.0f;
    if (v > 0.9f) v = 0.9f;
    m[i] = v;
  }
}

void sqrtpos(int count, const float* in, float* out) {
  // Zero and negative entries pass through unchanged, so no root of a negative number is taken.
  // Each element depends only on its own index, so in and out may be the same array.
  for (int i = 0; i < count; ++i) out[i] = in[i] > 0.0f ? std::sqrt(in[i]) : in[i];
}

void clampchange(int count, float* dx, float limit) {
  for (int i = 0; i < count; ++i)
    if (std::fabs(dx[i]) > limit) dx[i] = dx[i] > 0.0f ? limit : -limit;
}

int setlayervals(int n, float* out, float a, float b, float c) {
  // Nothing is written here, but the result still tells which case b + c selects.
  if (n <= 0) return b + c > 0.0f ? 0 : 1;
  if (b + c > 0.0f) {
    // With n = 5, a = 9, b = 1, c = 3 the values are 2, 2, 3, 3, 3. For n of 3 or more they add up
    // to a + b + c.
    const float end = (b + c) / 2.0f;
    for (int i = 0; i < n && i < 2; ++i) out[i] = end;
    // Guards the division by n - 2; with n of 2 or less, a is not used.
    if (n > 2) {
      const float inner = a / static_cast<float>(n - 2);
      for (int i = 2; i < n; ++i) out[i] = inner;
    }
    return 0;
  }
  const float even = (a + b + c) / static_cast<float>(n);
  for (int i = 0; i < n; ++i) out[i] = even;
  return 1;
}

float moddiff(int n, const float* model, const float* reference, float* meanabs) {
  long double squares = 0.0L;
  long double absolutes = 0.0L;
  for (int i = 0; i < n; ++i) {
    // Skipped entries still count in the divisor n: with n = 4 and a single usable entry of d =
    // 0.2, the RMS is 0.1 and meanabs 0.05.
    if (reference[i] > 0.0f) {
      const double d = std::log(static_cast<double>(model[i]) / reference[i]);
      squares += d * d;
      absolutes += std::fabs(d);
    }
  }
  if (n <= 0) {
    *meanabs = 0.0f;
    return 0.0f;
  }
  *meanabs = static_cast<float>(absolutes / n);
  return squares == 0.0L ? 0.0f : static_cast<float>(std::sqrt(static_cast<double>(squares / n)));
}

void testmodel(int n, float* out, float value) {
  // Both ends are inclusive, and the test against n cuts off ranges for short models. The
  // background must be set first, as it covers all entries.
  auto set = [&](int from, int to, float v) {
    for (int i = from; i <= to && i < n; ++i) out[i] = v;
  };
  set(0, n - 1, value);
  set(125, 137, 70.0f);
  set(258, 270, 70.0f);
  // These single entries sit on either side of the two 500.0 runs set below.
  for (int i : {174, 186, 218, 230}) set(i, i, 70.0f);
  set(175, 185, 500.0f);
  set(219, 229, 500.0f);
}
