// Right-hand side of the normal equations, from memory or streamed from disk.
#include "lsq/rhs.h"

#include <cmath>
#include <cstdio>

#include "data/progress.h"
#include "lsq/engineservices.h"
#include "lsq/floatio.h"
#include "lsq/kernels.h"
#include "platform/memory.h"

int64_t rhsblockrows(int64_t freebytes, int mdata, int n) {
  if (freebytes < 0) freebytes = 0;
  // For 1000000 free bytes and mdata 1000: 250000 floats, three quarters are 187500, which hold
  // 187 rows, less one gives 186. With no free memory the result is -1, which the floor below
  // lifts to 32.
  int64_t rows = ((3 * (freebytes / 4)) / 4) / (mdata > 0 ? mdata : 1) - 1;
  if (rows > n) rows = n;
  // Applied after the cap at n, so a matrix of 10 rows still gets a block of 32; callers must not
  // take the result as a row count of the matrix.
  if (rows < 32) rows = 32;
  return rows;
}

namespace {

// g(i) = sum over the data of J(i, j) r(j) for rows first .. first + count - 1.
void rhsrows(const float* rows, int64_t count, int mdata, const float* r, double* g) {
  for (int64_t i = 0; i < count; ++i) g[i] = dotfloatsx(rows + i * mdata, r, mdata);
}

// The streamed path: reads the JacobianFile block by block.
int rhsfromfile(const char* path, int n, int mdata, const float* r, double* rhs, int64_t freebytes) {
  showstatus("Calculating RHS vector with disk buffer...");
  const int64_t rows = rhsblockrows(freebytes, mdata, n);
  plat::WorkBuffer<float> block(static_cast<size_t>(rows * mdata + 1));
  if (!block.ok()) {
    lsqbeep();
    showstatus("Error in memory allocation. Press Q to continue.");
    return 1;
  }
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    lsqbeep();
    showstatus("Jacobian matrix read error");
    return 1;
  }
  // With n = 70 and 32 rows per block there are 2 full blocks and a rest of 6, read in the extra
  // pass b = 2. With n = 64 that pass finds a rest of 0 and stops; with n = 10 it is the only
  // pass.
  const int64_t fullblocks = n / rows;
  const int64_t rest = n % rows;
  int result = 0;
  for (int64_t b = 0; b <= fullblocks && result == 0; ++b) {
    const int64_t count = b < fullblocks ? rows : rest;
    if (count == 0) break;
    if (b < fullblocks) {
      char text[80];
      std::snprintf(text, sizeof text, "Calculating RHS vector  %lld/%lld",
                    static_cast<long long>(b + 1), static_cast<long long>(fullblocks));
      showstatus(text);
    }
    // Blocks are read in sequence without seeking, so each must be consumed whole. A short read
    // leaves this block's part of rhs untouched, while earlier blocks have already stored theirs.
    if (lsqreadfloats(f, block.data(), count * mdata) != count * mdata) {
      lsqbeep();
      showstatus("Jacobian matrix read error");
      result = 1;
      break;
    }
    rhsrows(block.data(), count, mdata, r, rhs + b * rows);
  }
  std::fclose(f);
  return result;
}

}  // namespace

int calrhs(float* weights, float cutoff, int robust, const char* jacobianpath, int n, int mdata,
           const float* jacobian, const float* residual, double* rhs, int64_t freebytes) {
  int result = 0;
  plat::WorkBuffer<float> r(static_cast<size_t>(mdata > 0 ? mdata : 0));
  if (!r.ok()) {
    lsqbeep();
    showstatus("Error in memory allocation. Press Q to continue.");
    result = 1;
  } else {
    // The weighting works on this copy because the caller's residual must stay as it is.
    for (int j = 0; j < mdata; ++j) r[j] = residual[j];
    if (robust == 1) {
      const long double eps2 = static_cast<long double>(cutoff) * cutoff;
      for (int j = 0; j < mdata; ++j) {
        // Squared in extended precision, so small float values do not underflow to 0. For cutoff 3
        // and residual 4, s = 25, the weight is 0.2 and the reweighted residual 0.8.
        const long double s = eps2 + static_cast<long double>(r[j]) * r[j];
        // With neither residual nor cutoff there is nothing to weight: a datum
        // that fits exactly keeps weight 1 and adds nothing to the gradient.
        const float w = s > 0.0L ? static_cast<float>(1.0L / std::sqrt(s)) : 1.0f;
        weights[j] = w;
        r[j] = s > 0.0L ? r[j] * w : 0.0f;
      }
    }
    EnginePriority priority;
    if (jacobian) {
      showstatus("Calculating RHS vector.");
      rhsrows(jacobian, n, mdata, r.data(), rhs);
    } else {
      result = rhsfromfile(jacobianpath, n, mdata, r.data(), rhs, freebytes);
    }
  }
  showstatus("Calculation of RHS vector completed.");
  return result;
}
