// Independent checks of a quasi-Newton update: the normal equations formed
// directly from a Jacobian, the secant identity J'^T dm = d, and the
// right-hand side J^T r, each summed in long double from the matrices alone.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lsq/packed.h"
#include "lsq/workfiles.h"

namespace qntest {

// The Jacobian of a work file (n rows of mdata values).
inline std::vector<float> jacobianof(const std::string& path, int n, int mdata) {
  std::vector<float> j(static_cast<size_t>(n) * mdata);
  EXPECT_EQ(loadjacob(path.c_str(), j.data(), mdata, n), 0);
  return j;
}

// The packed matrix of a HessianFile.
inline std::vector<double> matrixof(const std::string& path, int n) {
  std::vector<double> h(static_cast<size_t>(packedsize(n)));
  EXPECT_EQ(loadhess(path.c_str(), h.data(), n), 0);
  return h;
}

// J J^T packed in the upper form (rows i..n) or the lower form (rows 1..i);
// with sizes, the sums of |J(i, j) J(k, j)| in the same places.
inline std::vector<double> normalmatrix(const std::vector<float>& jac, int n, int mdata, bool lower,
                                        std::vector<double>* sizes = nullptr) {
  std::vector<double> h(static_cast<size_t>(packedsize(n)));
  if (sizes) sizes->assign(h.size(), 0);
  for (int i = 1; i <= n; ++i)
    for (int k = lower ? 1 : i; k <= (lower ? i : n); ++k) {
      long double sum = 0, size = 0;
      for (int j = 0; j < mdata; ++j) {
        const long double t = static_cast<long double>(jac[(i - 1) * mdata + j]) * jac[(k - 1) * mdata + j];
        sum += t;
        size += std::fabs(t);
      }
      const int64_t at = lower ? packedlower(i, k) : packedupper(i, k, n);
      h[at] = static_cast<double>(sum);
      if (sizes) (*sizes)[at] = static_cast<double>(size);
    }
  return h;
}

// The corrected matrix against J'J'^T of the updated Jacobian: each element
// within float rounding of J' (2^-22 of the sum of its terms' sizes).
inline void expectnormalequations(const std::vector<double>& h, const std::vector<float>& jnew, int n, int mdata,
                                  bool lower) {
  std::vector<double> sizes;
  const std::vector<double> want = normalmatrix(jnew, n, mdata, lower, &sizes);
  ASSERT_EQ(h.size(), want.size());
  for (size_t e = 0; e < h.size(); ++e)
    EXPECT_NEAR(h[e], want[e], 2.4e-7 * sizes[e] + 1e-12) << "packed element " << e << (lower ? " (lower)" : "");
}

// sum over i of J'(i, j) dm(i) = d(j) to float precision.
inline void expectsecant(const std::vector<float>& jnew, const std::vector<double>& dm, const std::vector<double>& d,
                         int n, int mdata) {
  for (int j = 0; j < mdata; ++j) {
    long double js = 0, size = 0;
    for (int i = 0; i < n; ++i) {
      js += static_cast<long double>(jnew[i * mdata + j]) * dm[i];
      size += std::fabs(static_cast<long double>(jnew[i * mdata + j]) * dm[i]);
    }
    EXPECT_NEAR(static_cast<double>(js), d[j], 2.4e-7 * static_cast<double>(size) + 1e-12) << "datum " << j;
  }
}

// J^T r.
inline std::vector<double> gradient(const std::vector<float>& jac, const std::vector<float>& r, int n, int mdata) {
  std::vector<double> g(n);
  for (int i = 0; i < n; ++i) {
    long double sum = 0;
    for (int j = 0; j < mdata; ++j) sum += static_cast<long double>(jac[i * mdata + j]) * r[j];
    g[i] = static_cast<double>(sum);
  }
  return g;
}

}  // namespace qntest
