// Bounded IP stage: datum weights applied to and removed from the Jacobian
// file, the barrier objective and the barrier weight.
#include "lsq/ipstage.h"

#include <cmath>
#include <cstdint>

#include "data/tracelog.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"

namespace {

// Loads the whole Jacobian, applies op(value, weight of its datum) to every
// element and saves it again.
template <class Op>
int reweight(int nparam, int mdata, const float* weights, const char* path, Op op) {
  // The cast comes before the product: 50000 parameters times 100000 data would overflow an int.
  const int64_t count = static_cast<int64_t>(nparam) * mdata;
  plat::WorkBuffer<float> jac(static_cast<size_t>(count) + 1);
  if (!jac.ok()) return 2;
  const int loaded = loadjacob(path, jac.data(), mdata, nparam);
  if (loaded != 0) return loaded;
  for (int64_t i = 0; i < nparam; ++i)
    for (int j = 0; j < mdata; ++j) jac[i * mdata + j] = op(jac[i * mdata + j], weights[j]);
  return savejacob(path, jac.data(), mdata, nparam);
}

}  // namespace

// The file is rewritten first and the vectors are scaled only once that has succeeded, so after a
// nonzero result a and b still hold unscaled values. A second call applies the weights again.
int jacobscale(int nparam, int mdata, float* a, float* b, const char* path, const float* weights) {
  const int code = reweight(nparam, mdata, weights, path, [](float v, float w) { return v * w; });
  if (code != 0) return code;
  for (int j = 0; j < mdata; ++j) {
    a[j] *= weights[j];
    b[j] *= weights[j];
  }
  return 0;
}

// Restores the file only; vectors scaled by jacobscale stay scaled. Weights must be nonzero, since
// an element multiplied by 0 comes back as 0 / 0.
int jacobunscale(int nparam, int mdata, const float* weights, const char* path) {
  return reweight(nparam, mdata, weights, path, [](float v, float w) { return v / w; });
}

float objbarrier(int barrier, float gamma, float umax, float* objtot, float* objd, float* objm, int linear,
                 float c, int mdata, int n, int dataweighted, const float* dataweights, const float* residuals,
                 const float* model, const float* fval, const int* frow, const int* fcol) {
  auto xof = [&](int j) {
    return linear ? static_cast<double>(model[j]) : std::log(static_cast<double>(model[j]));
  };
  long double data = 0;
  for (int k = 0; k < mdata; ++k) {
    const long double r2 = static_cast<long double>(residuals[k]) * residuals[k];
    data += dataweighted ? r2 * dataweights[k] : r2;
  }
  // x^T F x from the stored triangle: an entry off the diagonal counts twice.
  double roughness = 0;
  // Stored entries F11 = 2, F12 = 1, F22 = 3 with x = (1, 2) give the terms 2, 2 x 2 and 12, so
  // roughness is 18.
  for (int i = 1; i <= n; ++i)
    for (int k = frow[i - 1]; k < frow[i]; ++k) {
      const int col = fcol[k - 1];
      const double term = fval[k - 1] * xof(i - 1) * xof(col - 1);
      roughness += col == i ? term : 2.0 * term;
    }
  *objd = static_cast<float>(data);
  *objm = static_cast<float>(roughness);
  double total = c * roughness + static_cast<double>(data);
  double penalty = 0;
  if (barrier == 1) {
    tracelogf(traceflag, "umax %.6f  gamma %10.4ef\n", umax, gamma);
    double sum = 0;
    for (int j = 0; j < n; ++j) {
      // x must lie strictly between 0 and umax, or a logarithm is infinite or undefined. At half
      // of umax the pair adds ln 0.25 = -1.386, so gamma 0.1 gives a penalty of 0.277.
      const double q = xof(j) / umax;
      sum += std::log(q) + std::log(1.0 - q);
    }
    penalty = -2.0 * gamma * sum;
    total += penalty;
  }
  *objtot = static_cast<float>(total);
  tracelogf(traceflag, "objtot %.6f  objd %.6f objm %.6f fmarq %.6f  barrier function %.6f\n", total,
            static_cast<double>(data), roughness, c, penalty);
  return *objtot;
}

// Chooses gamma so that -2 gamma sum equals objt for the same ratios, which makes the barrier term
// as large as the objective passed in. One value at half of umax with objt 10 gives sum -1.386 and
// gamma 3.607. The values are divided by umax as passed, with no logarithm taken first, and n must
// be at least 1.
float calgamma(int n, const float* model, float umax, float objt) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    tracelogf(traceflag, "%3d   %10.6f\n", i + 1, model[i]);
    sum += std::log(model[i] / umax) + std::log(1.0f - model[i] / umax);
  }
  const float gamma = -0.5f * objt / sum;
  tracelogf(traceflag, "umax %.6f  objt %.6f  gamma %10.4e\n", umax, objt, gamma);
  return gamma;
}
