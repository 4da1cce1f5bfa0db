// Data misfit (calrms and its IP relatives) and the model-vector routines,
// against hand-computed values.
#include "lsq/misfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test passes small vectors to a misfit or model-vector routine and compares the results with
// numbers that can be worked out by hand. The calrms cases are rows of this type, run by one loop
// that checks the misfit, the percentage and each residual. Values that come from rounding
// arithmetic are compared with a tolerance, while clamped or copied ones must match exactly.
// Several routines change their arguments in place, so the order of calls on a shared vector
// matters in those tests.
struct RmsCase {
  const char* id;
  // 0 compares logarithms, 1 scales each difference by the mean size of the two values, and 2
  // scales it by the calculated value.
  int form;
  // 0 takes the root of the mean square, 1 the mean of the absolute values.
  int norm;
  std::vector<float> observed, calculated, weights;
  float misfit;                   // hand-computed
  // Stored before the scaling of forms 1 and 2: the third resistance datum keeps (10 - 30) x 0.5 =
  // -10, although it enters the misfit as -0.5.
  std::vector<float> residual;    // hand-computed
  float percent;                  // hand-computed (-1 when a calculated value is not positive)
};

TEST(LsqCalrms, HandComputedCasesOfEveryForm) {
  const float ln2 = std::log(2.0f), ln4 = std::log(4.0f);
  const RmsCase cases[] = {
      // ln(2/1), ln(8/2), ln(1/1): sqrt((ln2^2 + ln4^2) / 3) and (ln2 + ln4) / 3
      {"log L2", 0, 0, {2, 8, 1}, {1, 2, 1}, {1, 1, 1}, 0.8948486f, {ln2, ln4, 0}, 89.48486f},
      {"log L1", 0, 1, {2, 8, 1}, {1, 2, 1}, {1, 1, 1}, 0.6931472f, {ln2, ln4, 0}, 69.31472f},
      // e = (d - c) w = (2, 0, -10); scaled by (|d| + |c|)/2 = (2, 0, 20): (1, 0, -0.5)
      {"resistance L2", 1, 0, {3, 0, 10}, {1, 0, 30}, {1, 1, 0.5f}, 0.6454972f, {2, 0, -10}, 64.54972f},
      {"resistance L1", 1, 1, {3, 0, 10}, {1, 0, 30}, {1, 1, 0.5f}, 0.5f, {2, 0, -10}, 50.0f},
      {"resistivity L2", 2, 0, {3, 0, 10}, {1, 0, 30}, {1, 1, 0.5f}, 5.887841f, {2, 0, -10}, 588.7841f},
      {"resistivity L1", 2, 1, {3, 0, 10}, {1, 0, 30}, {1, 1, 0.5f}, 4.0f, {2, 0, -10}, 400.0f},
      // a zero calculated value: relative difference (4 - 0) / 4 and percent -1
      {"log zero calculated", 0, 0, {2, 4}, {1, 0}, {1, 1}, 0.8603646f, {ln2, 1.0f}, -1.0f},
      // observed = e x calculated everywhere: misfit 1, 100 percent
      {"log e multiple", 0, 0, {2.7182817f * 3, 2.7182817f * 0.5f}, {3, 0.5f}, {1, 1}, 1.0f, {1, 1}, 100.0f},
  };
  for (const RmsCase& c : cases) {
    SCOPED_TRACE(c.id);
    const int count = static_cast<int>(c.observed.size());
    // The filler 99 matches no expected residual, so an entry that calrms did not write fails.
    std::vector<float> residual(count, 99.0f);
    float percent = 0;
    const float misfit = calrms(c.weights.data(), c.form, c.norm, count, residual.data(),
                                c.observed.data(), c.calculated.data(), &percent);
    // The tolerance is relative, because the expected misfits range from 0.5 to nearly 6 and the
    // percentages up to 589.
    EXPECT_NEAR(misfit, c.misfit, 2e-6f * std::fabs(c.misfit));
    EXPECT_NEAR(percent, c.percent, 2e-6f * std::fabs(c.percent));
    for (int i = 0; i < count; ++i) EXPECT_NEAR(residual[i], c.residual[i], 1e-6f) << "datum " << i;
  }
}

TEST(LsqCalrms, NoDataGivesZeroMisfit) {
  float percent = 5;
  // With a count of zero the null arrays must not be read, and no division by the count may reach
  // the result. The percentage is still written: 5 becomes 0.
  EXPECT_EQ(calrms(nullptr, 0, 0, 0, nullptr, nullptr, nullptr, &percent), 0.0f);
  EXPECT_EQ(percent, 0.0f);
  EXPECT_EQ(calrmsdiff(1, 0, nullptr, nullptr, nullptr), 0.0f);
}

TEST(LsqCalrms, DifferenceMisfit) {
  const std::vector<float> value{1, 2, 3}, target{2, 2, 1};
  std::vector<float> diff(3);
  // The difference is target minus value, (1, 0, -2), giving sqrt((1 + 0 + 4) / 3); with norm 1
  // below it is (1 + 0 + 2) / 3 = 1.
  EXPECT_NEAR(calrmsdiff(0, 3, value.data(), diff.data(), target.data()), std::sqrt(5.0f / 3), 1e-6f);
  EXPECT_EQ(diff, (std::vector<float>{1, 0, -2}));
  EXPECT_NEAR(calrmsdiff(1, 3, value.data(), diff.data(), target.data()), 1.0f, 1e-7f);
}

TEST(LsqCalrms, ApparentChargeabilityMisfits) {
  // m = 1 - rho_dc / rho_ip = (0.1, 0.5); residuals (0.1, 0)
  std::vector<float> rhoip{10, 20}, rhodc{9, 10}, observed{0.2f, 0.5f}, m(2), r(2);
  EXPECT_NEAR(calrmsipm(2, rhoip.data(), m.data(), rhodc.data(), r.data(), observed.data()),
              std::sqrt(0.01f / 2), 1e-6f);
  EXPECT_NEAR(m[0], 0.1f, 1e-7f);
  EXPECT_NEAR(m[1], 0.5f, 1e-7f);
  EXPECT_NEAR(r[0], 0.1f, 1e-7f);
  // The leading 1 selects the mean of absolute values: (0.1 + 0) / 2 = 0.05, where the root mean
  // square above gives about 0.071.
  EXPECT_NEAR(calrmsipm3(1, 2, rhoip.data(), m.data(), rhodc.data(), r.data(), observed.data()), 0.05f, 1e-7f);

  // The scaled form changes the caller's rho_ip: 5 x 2 and 10 x 2 give the case above.
  std::vector<float> scaled{5, 10}, scale{2, 2};
  EXPECT_NEAR(calrmsipm2(1, 0, 2, scaled.data(), scale.data(), m.data(), rhodc.data(), r.data(),
                         observed.data()),
              0.05f, 1e-7f);
  // The scaling stays in the caller's vector. Scaling a second time would give 20 and 40, which is
  // why the next call sets noscale.
  EXPECT_EQ(scaled, rhoip);
  calrmsipm2(0, 1, 2, scaled.data(), scale.data(), m.data(), rhodc.data(), r.data(), observed.data());
  EXPECT_EQ(scaled, rhoip);  // noscale leaves it alone
}

TEST(LsqModelVectors, ClampUpdateAndRoots) {
  std::vector<float> dx{-3, 3, -2, 1.5f};
  // Changes beyond the limit are cut to -2 or 2 with their sign kept; -2 itself and 1.5 pass
  // unchanged.
  clampchange(4, dx.data(), 2.0f);
  EXPECT_EQ(dx, (std::vector<float>{-2, 2, -2, 1.5f}));

  std::vector<float> m{0.85f, 0.05f, 0.3f}, dm{0.1f, -0.1f, 0.1f};
  // The sums 0.95, -0.05 and 0.4 are held between 0 and 0.9. The two limited results are compared
  // exactly, the free sum with a tolerance.
  ipupdate(3, m.data(), dm.data());
  EXPECT_EQ(m[0], 0.9f);
  EXPECT_EQ(m[1], 0.0f);
  EXPECT_NEAR(m[2], 0.4f, 1e-7f);

  std::vector<float> in{4, 0, -1}, out(3);
  // A negative entry is passed through, so -1 stays -1 and does not become NaN.
  sqrtpos(3, in.data(), out.data());
  EXPECT_EQ(out, (std::vector<float>{2, 0, -1}));

  std::vector<float> rho{100, 10}, ip{0.2f, 0}, eff(2);
  // The effective value is rho / (1 - ip): 100 / 0.8 = 125, and with ip = 0 it stays 10.
  resipeff(2, eff.data(), rho.data(), ip.data());
  EXPECT_NEAR(eff[0], 125.0f, 1e-4f);
  EXPECT_NEAR(eff[1], 10.0f, 1e-5f);
}

TEST(LsqModelVectors, LayerValues) {
  std::vector<float> out(4);
  EXPECT_EQ(setlayervals(4, out.data(), 6, 1, 3), 0);
  EXPECT_EQ(out, (std::vector<float>{2, 2, 3, 3}));
  // With zeros as the last two arguments the result is 1, and all four entries get the same 1.5,
  // which is 6 / 4.
  EXPECT_EQ(setlayervals(4, out.data(), 6, 0, 0), 1);
  EXPECT_EQ(out, (std::vector<float>{1.5f, 1.5f, 1.5f, 1.5f}));
  std::vector<float> two(2, -1);  // ends only: nothing written past n
  EXPECT_EQ(setlayervals(2, two.data(), 6, 1, 3), 0);
  EXPECT_EQ(two, (std::vector<float>{2, 2}));
}

TEST(LsqModelVectors, ModelDifferenceCountsSkippedReferences) {
  const std::vector<float> model{2.7182817f, 5}, reference{1, 0};
  float meanabs = 0;
  // Only the first entry contributes, with ln(e / 1) = 1, since a reference of 0 has no logarithm
  // ratio. The divisor is still 2, hence sqrt(1 / 2) and a mean of 1 / 2.
  EXPECT_NEAR(moddiff(2, model.data(), reference.data(), &meanabs), std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(meanabs, 0.5f, 1e-6f);
  const std::vector<float> same{3, 4};
  EXPECT_EQ(moddiff(2, same.data(), same.data(), &meanabs), 0.0f);
}

TEST(LsqModelVectors, TestModelBodies) {
  std::vector<float> out(300);
  testmodel(300, out.data(), 10.0f);
  struct Probe { int at; float value; };
  // The probes sit on both sides of the edges: 124 is still background and 125 the first entry of
  // a body, 137 its last and 138 background again. Entries 175 to 185 and 219 to 229 hold 500
  // between neighbours of 70.
  const Probe probes[] = {{0, 10}, {124, 10}, {125, 70}, {137, 70}, {138, 10}, {174, 70},
                          {175, 500}, {185, 500}, {186, 70}, {218, 70}, {219, 500}, {229, 500},
                          {230, 70}, {257, 10}, {258, 70}, {270, 70}, {271, 10}, {299, 10}};
  for (const Probe& p : probes) EXPECT_EQ(out[p.at], p.value) << "entry " << p.at;
  // A smaller model takes only the entries it has.
  std::vector<float> small(130);
  // The body that starts at entry 125 is cut by the end of the vector, so its last value here is
  // entry 129.
  testmodel(130, small.data(), 10.0f);
  EXPECT_EQ(small[124], 10.0f);
  EXPECT_EQ(small[129], 70.0f);
}

}  // namespace
