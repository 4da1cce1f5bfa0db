// The flatness filter's diagonal balanced against its rows, and the Cholesky
// solves that take it: where the data hold only the mean of the model, and
// that weakly, every solve finds the uniform change the data alone decide.
#include "lsq/filterdiag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/membudget.h"
#include "lsq/choldisk.h"
#include "lsq/flatfilter.h"
#include "lsq/lsqsolve.h"
#include "lsq/normeq.h"
#include "lsq/packed.h"
#include "lsq/sipsolve.h"
#include "lsqtestutil.h"
#include "state/inversionsettings.h"

namespace {

// A block model of four layers (boundaries in electrode numbers, open edges
// -29 and 40): two layers of unit blocks over blocks three wide, over blocks
// two wide, so that rows link a block to one, two and three blocks below.
struct Model {
  std::vector<std::vector<int>> layers = {{-29, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40},
                                          {-29, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40},
                                          {-29, 3, 6, 9, 40},
                                          {-29, 2, 4, 6, 8, 10, 40}};
  std::vector<int> xblock, nblay;
  std::vector<float> zd;
  int stride = 14, n = 0;

  Model() {
    xblock.assign(static_cast<size_t>(stride) * layers.size(), 0);
    for (size_t l = 0; l < layers.size(); ++l) {
      for (size_t e = 0; e < layers[l].size(); ++e) xblock[l * stride + e] = layers[l][e];
      nblay.push_back(static_cast<int>(layers[l].size()) - 1);
      n += nblay.back();
    }
    for (size_t l = 0; l <= layers.size(); ++l) zd.push_back(0.5f * static_cast<float>(l));
  }

  // The filter of the surface arrays in the form of lsqmethod (above 4 the
  // lower triangle), with robust weights from model values when given.
  FlatFilter filter(int lsqmethod, const std::vector<float>* robust = nullptr) const {
    FlatFilter f;
    f.allot(n, 12);
    EXPECT_EQ(flatfil(0, nullptr, robust ? robust->data() : nullptr, robust ? 0.05f : 0.0f, robust ? 1 : 0,
                      lsqmethod, xblock.data(), nblay.data(), f.fval.data(), f.frow.data(), f.fcol.data(), n,
                      zd.data(), static_cast<int>(layers.size()), 1.0f, stride, &f.fcap),
              0);
    return f;
  }
};

// Per row of the symmetric filter (both triangles): the sum of its entries
// with diag in place of the stored diagonal (stored ones when diag is null),
// and the sum of their magnitudes, in long double.
void rowsums(const FlatFilter& f, int n, const double* diag, std::vector<long double>& sum,
             std::vector<long double>& magnitude) {
  sum.assign(static_cast<size_t>(n), 0.0L);
  magnitude.assign(static_cast<size_t>(n), 0.0L);
  for (int i = 1; i <= n; ++i)
    for (int k = f.frow[i - 1]; k < f.frow[i]; ++k) {
      const int c = f.fcol[k - 1];
      const long double v = c == i && diag ? diag[i - 1] : f.fval[k - 1];
      sum[i - 1] += v;
      magnitude[i - 1] += std::fabs(v);
      if (c != i) {
        sum[c - 1] += v;
        magnitude[c - 1] += std::fabs(v);
      }
    }
}

class FilterDiagonal : public ::testing::Test {
 protected:
  void SetUp() override {
    invset.dampdepth = 1.0f;
    invset.dampdepthauto = 0;
    invset.refdamp = 0.0f;
  }
  lsqtest::SettingsGuard settings_;
  Model model_;
};

TEST_F(FilterDiagonal, RowsOfDifferencesSumToZeroAndReferenceTermsStay) {
  std::vector<float> values(static_cast<size_t>(model_.n));
  for (int i = 0; i < model_.n; ++i) values[i] = 1.0f + 0.37f * static_cast<float>(i % 7);
  struct Case {
    const char* id;
    int lsqmethod;
    bool robust;
  };
  for (const Case& c : {Case{"upper form", 1, false}, Case{"lower form", 5, false}, Case{"robust weights", 1, true}}) {
    SCOPED_TRACE(c.id);
    const FlatFilter f = model_.filter(c.lsqmethod, c.robust ? &values : nullptr);
    plat::WorkBuffer<double> diag;
    ASSERT_TRUE(filterdiagonal(model_.n, f.fval.data(), f.frow.data(), f.fcol.data(), diag));
    std::vector<long double> stored, balanced, magnitude;
    rowsums(f, model_.n, nullptr, stored, magnitude);
    rowsums(f, model_.n, diag.data(), balanced, magnitude);
    int rounded = 0;  // rows whose float32 values do not sum to 0
    for (int i = 0; i < model_.n; ++i) {
      rounded += stored[i] != 0.0L;
      EXPECT_LE(std::fabs(stored[i]), kFilterRowRounding * magnitude[i]) << "row " << i + 1;
      EXPECT_LE(std::fabs(balanced[i]), 1e-15L * magnitude[i]) << "row " << i + 1;
    }
    EXPECT_GT(rounded, 0) << "the float32 rows should show their rounding";
  }

  // The reference model's term on every diagonal is no rounding: kept.
  invset.refdamp = 0.01f;
  FlatFilter f;
  f.allot(model_.n, 12);
  ASSERT_EQ(flatfilsip(0, nullptr, 0.0f, nullptr, 0.0f, 0, 1, model_.xblock.data(), model_.nblay.data(),
                       f.fval.data(), f.frow.data(), f.fcol.data(), model_.n, model_.zd.data(), 4, 1.0f,
                       model_.stride, &f.fcap),
            0);
  plat::WorkBuffer<double> diag;
  ASSERT_TRUE(filterdiagonal(model_.n, f.fval.data(), f.frow.data(), f.fcol.data(), diag));
  for (int i = 1; i <= model_.n; ++i) EXPECT_EQ(diag[i - 1], f.fval[f.frow[i - 1] - 1]) << "row " << i;
}

// The normal equations of a single datum that sees every block alike, c 1 1^T:
// the data hold the mean of the model with the curvature c n, far below the
// filter's other eigenvalues, and the right-hand side c n delta 1 asks for a
// uniform change delta. The filter has no roughness for that change, so the
// damped system solves to delta in every parameter; a filter whose rows do
// not sum to 0 adds its rounding to the mean, which here outweighs the data.
class WeakMean : public FilterDiagonal {
 protected:
  static constexpr float kLambda = 0.1f;
  static constexpr double kDelta = 0.5;

  void SetUp() override {
    FilterDiagonal::SetUp();
    n_ = model_.n;
    const float root = 2e-6f;  // the Jacobian value of every block
    c_ = static_cast<double>(root) * root;
    std::vector<float> jacobian(static_cast<size_t>(n_), root);
    normal_.assign(static_cast<size_t>(packedsize(n_)), 0.0);
    ASSERT_EQ(calnormeq(nullptr, 0, normal_.data(), n_, jacobian.data(), 1, hesspath_.c_str()), 0);
    rhs_.assign(static_cast<size_t>(n_), c_ * n_ * kDelta);
    model_values_.assign(static_cast<size_t>(n_), 1000.0f);
    upper_ = model_.filter(1);
    lower_ = model_.filter(5);
    robusttime_ = model_.filter(1, &model_values_);
    memlimit = int64_t{1} << 30;
    memused = 0;
  }

  LsqSystem system(std::vector<double>& matrix, const FlatFilter& f) {
    LsqSystem s;
    s.n = n_;
    s.fmarq = kLambda;
    s.matrix = matrix.data();
    s.rhs = rhs_.data();
    s.dx = dx_.data();
    s.fval = f.fval.data();
    s.frow = f.frow.data();
    s.fcol = f.fcol.data();
    s.model = model_values_.data();
    return s;
  }

  int n_ = 0;
  double c_ = 0;
  std::vector<double> normal_, rhs_;
  std::vector<float> model_values_, dx_;
  FlatFilter upper_, lower_, robusttime_;
  lsqtest::TempFolder dir_;
  std::string hesspath_ = dir_.file("hessian.dat");
};

TEST_F(WeakMean, EverySolveFindsTheUniformChange) {
  // The filter's rounding along the mean, against the data's curvature
  // there: the test means something only while it is the larger.
  long double mean = 0;
  for (int i = 1; i <= n_; ++i)
    for (int k = upper_.frow[i - 1]; k < upper_.frow[i]; ++k)
      mean += (upper_.fcol[k - 1] == i ? 1 : 2) * static_cast<long double>(upper_.fval[k - 1]);
  ASSERT_GT(std::fabs(kLambda * mean / n_), 0.1L * c_ * n_);

  struct Case {
    const char* id;
    int filtertype = 0, useasm = 0, timetype = -1, level = 0;
    bool barrier = false;
  };
  const Case cases[] = {
      {"lsqsolve, row loop"},
      {"lsqsolve, kernel", 0, 1},
      {"lsqsolve, roughness of a uniform model", 1},
      {"lsqcholtl, no time term", 0, 0, 0},
      {"lsqcholtl, smoothness of the changes", 0, 0, 2},
      {"lsqcholsip", 1, 0, -1, 0, true},
      {"out of core, level 4", 0, 0, -1, 4},
      {"out of core, level 5", 0, 0, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    invset.useasm = c.useasm;
    std::vector<double> matrix = normal_;
    dx_.assign(static_cast<size_t>(n_), 99.0f);
    LsqSystem s = system(matrix, c.level == 5 ? lower_ : upper_);
    s.filtertype = c.filtertype;
    int code = -1;
    if (c.level == 4) {
      code = lsqcholdisk(s, hesspath_.c_str());
    } else if (c.level == 5) {
      // c 1 1^T reads the same in the lower form.
      code = lsqcholdiskw(s, hesspath_.c_str());
    } else if (c.barrier) {
      code = lsqcholsip(s, LsqBarrier{});
    } else if (c.timetype >= 0) {
      // The reference series is the model itself: no change to tie, and the
      // time filter adds only its own rounding.
      LsqTimeConstraint tc;
      tc.timeweight = 1.0f;
      tc.timetype = c.timetype;
      tc.timefilter = robusttime_.fval.data();
      tc.refseries = model_values_.data();
      code = lsqcholtl(s, tc);
    } else {
      code = lsqsolve(s, LsqIncomplete{});
    }
    EXPECT_EQ(code, 0);
    if (code != 0) continue;
    for (int i = 0; i < n_; ++i) EXPECT_NEAR(dx_[i], kDelta, 1e-4 * kDelta) << "parameter " << i + 1;
  }
}

}  // namespace
