// Right-hand side: robust reweighting by hand, and the streamed path against
// the in-memory path and a naive sum.
#include "lsq/rhs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/progress.h"
#include "lsq/workfiles.h"
#include "lsqtestutil.h"

namespace {

using lsqtest::TempFolder;

// g(i) = sum over j of J(i, j) r(j) in extended precision, the plain way.
std::vector<double> naiverhs(const std::vector<float>& jac, const std::vector<float>& r, int n, int mdata) {
  std::vector<double> g(n);
  for (int i = 0; i < n; ++i) {
    long double s = 0;
    for (int j = 0; j < mdata; ++j) s += static_cast<long double>(jac[i * mdata + j]) * r[j];
    g[i] = static_cast<double>(s);
  }
  return g;
}

TEST(LsqCalrhs, RobustWeightsByHand) {
  // Two parameters, three data; eps = 0.3 and residuals 0.4, 0, -0.3:
  // w = 1 / sqrt(0.09 + r^2) = 2, 1/0.3, 1/sqrt(0.18); r w = 0.8, 0, -1/sqrt(2)
  const std::vector<float> jac{1, 2, 3, -1, 0.5f, 2};
  const std::vector<float> r{0.4f, 0.0f, -0.3f};
  std::vector<float> w(3, -5);
  std::vector<double> g(2);
  ASSERT_EQ(calrhs(w.data(), 0.3f, 1, "", 2, 3, jac.data(), r.data(), g.data(), 0), 0);
  EXPECT_NEAR(w[0], 2.0f, 1e-6f);
  EXPECT_NEAR(w[1], 1.0f / 0.3f, 1e-5f);
  EXPECT_NEAR(w[2], 1.0f / std::sqrt(0.18f), 1e-5f);
  const double rw2 = -1.0 / std::sqrt(2.0);
  EXPECT_NEAR(g[0], 1 * 0.8 + 3 * rw2, 1e-6);
  EXPECT_NEAR(g[1], -1 * 0.8 + 2 * rw2, 1e-6);
  EXPECT_EQ(r[0], 0.4f);  // the caller's residuals are not changed
}

TEST(LsqCalrhs, ZeroCutoffTurnsResidualsIntoSigns) {
  const std::vector<float> jac{1, 10, 100, 1000};
  const std::vector<float> r{0.25f, -4.0f, 0.0f, 2.0f};
  std::vector<float> w(4);
  std::vector<double> g(1);
  ASSERT_EQ(calrhs(w.data(), 0.0f, 1, "", 1, 4, jac.data(), r.data(), g.data(), 0), 0);
  EXPECT_EQ(w[0], 4.0f);
  EXPECT_EQ(w[1], 0.25f);
  EXPECT_EQ(w[3], 0.5f);
  // The exactly fitted datum has no direction: weight 1, nothing added.
  EXPECT_EQ(w[2], 1.0f);
  EXPECT_EQ(g[0], 1.0 - 10.0 + 0.0 + 1000.0);
}

TEST(LsqCalrhs, PlainResidualsLeaveTheWeightsAlone) {
  const std::vector<float> jac{2, 3};
  const std::vector<float> r{1.5f, -1};
  std::vector<float> w{7, 7};
  std::vector<double> g(1);
  ASSERT_EQ(calrhs(w.data(), 0.05f, 0, "", 1, 2, jac.data(), r.data(), g.data(), 0), 0);
  EXPECT_EQ(w, (std::vector<float>{7, 7}));
  EXPECT_EQ(g[0], 0.0);
}

TEST(LsqCalrhs, BlockRowsFollowTheFreeMemory) {
  EXPECT_EQ(rhsblockrows(16777216, 1000, 100000), 3144);
  EXPECT_EQ(rhsblockrows(16777216, 1000, 500), 500);
  EXPECT_EQ(rhsblockrows(16777216, 1000, 10), 32);
  EXPECT_EQ(rhsblockrows(0, 1000, 100000), 32);
  // A budget beyond 32 bits sizes the block without wrapping.
  EXPECT_EQ(rhsblockrows(int64_t{6} << 30, 1000, 10000000), 1207958);
}

TEST(LsqCalrhs, StreamedEqualsInMemoryBeyondTheBudget) {
  TempFolder dir;
  const std::string path = dir.file("gradarra.dat");
  struct Case {
    const char* id;
    int n, mdata;
    int64_t freebytes;  // the memory budget the call may use
    int robust;
  };
  // 10936 bytes give blocks of 40 rows of 50 data: two full blocks and 20 rows,
  // for a Jacobian of 20000 bytes; n below 32 is read as one remainder.
  const Case cases[] = {
      {"blocks and remainder", 100, 50, 10936, 0},
      {"blocks, robust", 100, 50, 10936, 1},
      {"exact blocks", 80, 50, 10936, 0},
      {"fewer rows than a block", 20, 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<float> jac = lsqtest::randomfloats(static_cast<size_t>(c.n) * c.mdata, c.n + c.mdata);
    const std::vector<float> r = lsqtest::randomfloats(c.mdata, 3);
    ASSERT_EQ(savejacob(path.c_str(), jac.data(), c.mdata, c.n), 0);
    std::vector<float> w1(c.mdata), w2(c.mdata);
    std::vector<double> inmemory(c.n), streamed(c.n, -7.0);
    ASSERT_EQ(calrhs(w1.data(), 0.1f, c.robust, path.c_str(), c.n, c.mdata, jac.data(), r.data(),
                     inmemory.data(), c.freebytes), 0);
    ASSERT_EQ(calrhs(w2.data(), 0.1f, c.robust, path.c_str(), c.n, c.mdata, nullptr, r.data(),
                     streamed.data(), c.freebytes), 0);
    EXPECT_EQ(streamed, inmemory);
    EXPECT_EQ(std::string(currentstatustext()), "Calculation of RHS vector completed.");
    if (!c.robust) {
      EXPECT_EQ(inmemory, naiverhs(jac, r, c.n, c.mdata));
    } else {
      std::vector<float> rw(c.mdata);
      for (int j = 0; j < c.mdata; ++j) rw[j] = r[j] * w1[j];
      EXPECT_EQ(inmemory, naiverhs(jac, rw, c.n, c.mdata));
    }
  }
}

TEST(LsqCalrhs, MissingOrShortFileGivesOne) {
  TempFolder dir;
  const std::string path = dir.file("gradarra.dat");
  const int n = 40, mdata = 10;
  std::vector<float> r(mdata, 1.0f), w(mdata);
  std::vector<double> g(n, 3.0);
  EXPECT_EQ(calrhs(w.data(), 0, 0, path.c_str(), n, mdata, nullptr, r.data(), g.data(), 0), 1);
  EXPECT_EQ(std::string(currentstatustext()), "Calculation of RHS vector completed.");
  EXPECT_EQ(g, std::vector<double>(n, 3.0));

  // 39 rows of 40: the second block comes up short.
  std::vector<float> jac(39 * mdata, 1.0f);
  lsqtest::writebytes(path, jac.data(), jac.size() * 4);
  EXPECT_EQ(calrhs(w.data(), 0, 0, path.c_str(), n, mdata, nullptr, r.data(), g.data(), 0), 1);
}

}  // namespace
