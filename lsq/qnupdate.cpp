// Quasi-Newton (Broyden) update of the Jacobian, done in place on the loaded matrix.
#include "lsq/qnupdate.h"

#include <cmath>
#include <cstdio>

#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "platform/platform.h"

int qnupdate(char* msg, size_t msgsize, double scale, double* s, double* a, double* b, double* y,
             float* weights, float cutoff, int robust, const char* jacobianpath, int n, int mdata,
             float* jacobian, const float* residual, double* rhs, int64_t freebytes,
             plat::Window window, int* rhscode) {
  const int loaded = loadjacob(jacobianpath, jacobian, mdata, n);
  if (loaded != 0) return loaded;
  auto jac = [&](int i, int j) -> float& { return jacobian[static_cast<int64_t>(i) * mdata + j]; };

  // The prediction error e = y - J s.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < mdata; ++j) y[j] -= static_cast<double>(jac(i, j)) * s[i];

  // s' = s / (s^T s); without a finite s' there is nothing to update.
  bool secant = true;
  // The products are tested, not scale alone: a zero entry times an infinite scale gives NaN. All
  // are checked before any is stored, so s is either scaled whole or left alone.
  for (int i = 0; i < n && secant; ++i) secant = std::isfinite(s[i] * scale);
  if (secant)
    for (int i = 0; i < n; ++i) s[i] *= scale;

  long double ee = 0;
  for (int j = 0; j < mdata; ++j) ee += static_cast<long double>(y[j]) * y[j];
  const double u = static_cast<double>(ee);
  // Needs the old Jacobian, so it runs before the update below. With one parameter, J = (1, 2), s
  // = 2, y = (4, 4) and scale = 1/4: e = (2, 0), s' = 0.5, u = 4, a = 2, b = 4. J' becomes (2, 2),
  // which maps the unscaled s exactly onto the original y.
  for (int i = 0; i < n; ++i) {
    long double sum = 0;
    for (int j = 0; j < mdata; ++j) sum += static_cast<long double>(jac(i, j)) * y[j];
    a[i] = static_cast<double>(sum);
    b[i] = secant ? u * s[i] + a[i] : a[i];
  }
  if (secant)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < mdata; ++j) jac(i, j) = static_cast<float>(y[j] * s[i] + jac(i, j));

  // The file still holds the old matrix here, so calrhs must work from the array. A failure in it
  // does not keep the save from running.
  const int formed = calrhs(weights, cutoff, robust, jacobianpath, n, mdata, jacobian, residual, rhs, freebytes);
  if (rhscode) *rhscode = formed;
  if (!secant) return 0;

  const int saved = savejacob(jacobianpath, jacobian, mdata, n);
  if (saved != 0) {
    std::snprintf(msg, msgsize, "Error %d in saving Jacobian matrix after QN update!", saved);
    plat::messagebox(window, msg, "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  return saved;
}
