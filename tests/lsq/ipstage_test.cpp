// Bounded IP stage: the barrier weight, the objective worked by hand, and the
// datum weights applied to and removed from the Jacobian file.
#include "lsq/ipstage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lsq/workfiles.h"
#include "lsqtestutil.h"
#include "platform/memory.h"

namespace {

// Expected values come from short closed formulas, and the file checks from a round trip through
// one small Jacobian file. The barrier is -2 gamma times the sum of ln(x/umax) + ln(1 - x/umax),
// so a parameter at umax/2 adds 4 gamma ln 2. The weight sought makes the whole barrier equal
// objt: n = 5 and objt = 3 give 3 / (20 ln 2) = 0.2164. Unscaling needs the weights used for the
// scaling before it.
TEST(LsqIpStage, BarrierWeightAtHalfTheBound) {
  struct Case { int n; float umax, objt; };
  for (const Case& c : {Case{5, 0.8f, 3.0f}, Case{40, 120.0f, 0.25f}}) {
    const std::vector<float> model(c.n, c.umax / 2);
    const double want = c.objt / (4 * c.n * std::log(2.0));
    EXPECT_NEAR(calgamma(c.n, model.data(), c.umax, c.objt), want, 1e-6 * want) << c.n;
  }
}

TEST(LsqIpStage, ObjectiveWorkedByHand) {
  // F = [2 -1; -1 1] (upper form), x = (0.25, 0.5): F x = (0, 0.25), objm =
  // 0.125. Residuals (1, 2, -1): objd 6, or 0.5 + 4 + 2 = 6.5 with the datum
  // weights (0.5, 1, 2). c = 0.5. Barrier with umax 1 and gamma 0.1:
  // -0.2 (ln 0.25 + ln 0.75 + ln 0.5 + ln 0.5) = -0.2 ln 0.046875.
  const float fval[] = {2, -1, 1};
  // Rows, columns and entries count from 1: row 1 owns entries 1 and 2, row 2 owns entry 3, and
  // the closing 4 is one past the end.
  const int frow[] = {1, 3, 4}, fcol[] = {1, 2, 2};
  const float residuals[] = {1, 2, -1}, weights[] = {0.5f, 1, 2};
  const float values[] = {0.25f, 0.5f};
  // With linear 0 the model holds exponentials whose logarithms are the same x, so objm and the
  // barrier must not change.
  const float logs[] = {std::exp(0.25f), std::exp(0.5f)};
  const double barrier = -0.2 * std::log(0.046875);
  struct Case { const char* id; int barrier, weighted, linear; const float* model; double objd, objtot; };
  // The total is objd + 0.5 objm, here 6 + 0.0625, plus about 0.6121 where the barrier is on.
  const Case cases[] = {
      {"plain", 0, 0, 1, values, 6, 6.0625},
      {"datum weights", 0, 1, 1, values, 6.5, 6.5625},
      {"barrier", 1, 0, 1, values, 6, 6.0625 + barrier},
      {"barrier, datum weights, logarithms", 1, 1, 0, logs, 6.5, 6.5625 + barrier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    float objtot = 0, objd = 0, objm = 0;
    const float got = objbarrier(c.barrier, 0.1f, 1.0f, &objtot, &objd, &objm, c.linear, 0.5f, 3, 2, c.weighted,
                                 weights, residuals, c.model, fval, frow, fcol);
    EXPECT_NEAR(objm, 0.125, 1e-6);
    EXPECT_NEAR(objd, c.objd, 1e-6);
    EXPECT_NEAR(objtot, c.objtot, 1e-6);
    EXPECT_EQ(got, objtot);
  }
}

class LsqJacobScale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(savejacob(path.c_str(), jac.data(), mdata, n), 0);
    // A power of two changes the exponent of a float and not its mantissa, so barring overflow and
    // underflow the products can be undone bit for bit. The byte comparison after unscaling
    // depends on that.
    for (int d = 0; d < mdata; ++d) weights[d] = std::ldexp(1.0f, d % 5 - 2);  // 1/4 .. 4
  }
  static constexpr int n = 5, mdata = 9;
  lsqtest::TempFolder dir;
  // dir must stay declared before path, because members are initialised in order of declaration.
  std::string path = dir.file("gradarra.dat");
  std::vector<float> jac = lsqtest::randomfloats(n * mdata, 4);
  std::vector<float> weights = std::vector<float>(mdata);
  std::vector<float> va = lsqtest::randomfloats(mdata, 5), vb = lsqtest::randomfloats(mdata, 6);
};

TEST_F(LsqJacobScale, ScaleThenUnscaleRestoresTheFile) {
  const std::vector<unsigned char> before = lsqtest::filebytes(path);
  std::vector<float> a = va, b = vb;
  ASSERT_EQ(jacobscale(n, mdata, a.data(), b.data(), path.c_str(), weights.data()), 0);
  std::vector<float> scaled(n * mdata);
  ASSERT_EQ(loadjacob(path.c_str(), scaled.data(), mdata, n), 0);
  for (int i = 0; i < n; ++i)
    for (int d = 0; d < mdata; ++d) EXPECT_EQ(scaled[i * mdata + d], jac[i * mdata + d] * weights[d]);
  for (int d = 0; d < mdata; ++d) {
    EXPECT_EQ(a[d], va[d] * weights[d]);
    EXPECT_EQ(b[d], vb[d] * weights[d]);
  }
  ASSERT_EQ(jacobunscale(n, mdata, weights.data(), path.c_str()), 0);
  EXPECT_EQ(lsqtest::filebytes(path), before);
}

TEST_F(LsqJacobScale, TooLittleMemoryLeavesTheFile) {
  const std::vector<unsigned char> before = lsqtest::filebytes(path);
  std::vector<float> a = va, b = vb;
  // Both codes are stored and the setting is put back to -1 before anything is checked; the copies
  // to compare with were made beforehand.
  plat::failallocsafter(0);
  const int scaled = jacobscale(n, mdata, a.data(), b.data(), path.c_str(), weights.data());
  const int unscaled = jacobunscale(n, mdata, weights.data(), path.c_str());
  plat::failallocsafter(-1);
  EXPECT_EQ(scaled, 2);
  EXPECT_EQ(unscaled, 2);
  EXPECT_EQ(lsqtest::filebytes(path), before);
  EXPECT_EQ(a, va);
  EXPECT_EQ(b, vb);
}

}  // namespace
