// A time-lapse line of two series with IP values, inverted through the
// inversion command: such data go to kalvrn7, whose IP stage follows the
// sequential stage and fits the first data set's chargeabilities with the
// first data set's final resistivity model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "invert/resultstestutil.h"
#include "invert/timelapsetestutil.h"
#include "lsq/lsqtestutil.h"
#include "settings/dialogs.h"

namespace timelapsetest {
namespace {

// Chargeability (mV/V) of the Wenner datum with first electrode first and
// spacing a (unit spacings of 2 m): a smooth anomaly over a chargeable body
// at x = centre metres that grows with the depth of investigation, over a
// background of 2 mV/V.
float bodyanomaly(int first, int a, double centre) {
  const double mid = 2.0 * (first - 1) + 3.0 * a;
  return static_cast<float>(2.0 + 35.0 * std::exp(-std::pow((mid - centre) / 7.0, 2)) * (1.0 - std::exp(-a / 2.0)));
}

// The time-lapse method (0 simultaneous, 1 sequential) is the parameter.
class TimeLapseIpRun : public TimeLapseRun, public testing::WithParamInterface<int> {
 protected:
  // Two series from the ground of the time-lapse runs, the second with block
  // A at a quarter; the chargeable body under x = 16 m in the first series,
  // under x = 32 m in the second.
  void readipline() {
    const std::vector<float> base = layeredground();
    std::vector<float> two = base;
    two[static_cast<size_t>(blocka)] *= 0.25f;
    for (const auto& [first, a] : linepoints()) {
      first16.push_back(bodyanomaly(first, a, 16.0));
      second32.push_back(bodyanomaly(first, a, 32.0));
    }
    readline(modelled({base, two}), {first16, second32});
    hl::cleartranscript();
  }

  std::vector<float> first16, second32;

 private:
  lsqtest::SettingsGuard settings_;  // the IP stage changes two settings for good
};

// RMS difference of two rows of values.
double rmsdifference(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::pow(double{a[i]} - double{b[i]}, 2);
  return std::sqrt(sum / static_cast<double>(a.size()));
}

TEST_P(TimeLapseIpRun, IpStageFitsTheFirstDataSetAfterTheTimeLapseIterations) {
  const int method = GetParam();
  ASSERT_NO_FATAL_FAILURE(readipline());
  ASSERT_EQ(survey.iptype, 1);
  invset.niter = 3;
  invset.timemethod = method;
  // The first modelling of the IP stage (the only part of the run with the
  // linear IP transform): the effective model of the starting
  // chargeabilities.
  std::vector<float> stagestart;
  forwardhook = [&](FwdCall& f) {
    if (invset.iptransform == 0 && stagestart.empty()) stagestart.assign(f.blockres, f.blockres + f.nblocks);
    return calresis(f);
  };
  // The questions at the end of the first data set's iterations and of the
  // sequential stage, answered with no more iterations.
  answernomoreiterations();
  answernomoreiterations();
  const std::string results = home.file("lapseip.inv");
  const resultsscan::Scan s = invert(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();

  // Three resistivity blocks (both series in a simultaneous run), the
  // sequential stage's five sections, then three IP blocks of the first
  // data set, each headed with the last resistivity iteration.
  ASSERT_EQ(s.iterations.size(), 6u) << hl::transcripttext();
  EXPECT_EQ(s.sequential.size(), method == 1 ? 5u : 0u);
  for (size_t k = 0; k < 6; ++k) {
    const resultsscan::Block& b = s.iterations[k];
    EXPECT_EQ(b.ipmodel, k >= 3) << k;
    EXPECT_EQ(b.number, k < 3 ? static_cast<int>(k) + 1 : 3) << k;
    EXPECT_EQ(b.model.size(), k < 3 && method == 0 ? 2u : 1u) << k;
  }

  // The stage starts from the first data set's final model with every
  // chargeability 0 (the observed values lie below 1 V/V), not from the
  // second series' model with its changed block.
  const std::vector<float>& final1 = s.iterations[2].model[0];
  ASSERT_EQ(stagestart.size(), final1.size());
  for (size_t b = 0; b < final1.size(); ++b) EXPECT_NEAR(stagestart[b], final1[b], 0.006f * final1[b]) << b;
  const std::vector<float>& final2 = method == 0 ? s.iterations[2].model[1] : s.sequential.back().model[0];
  EXPECT_LT(final2[static_cast<size_t>(blocka)], 0.7f * stagestart[static_cast<size_t>(blocka)]);

  // The IP misfit falls well below that of the start (the RMS of the first
  // series' chargeabilities, the start modelling none), and the calculated
  // chargeabilities follow the first series, not the second.
  double start = 0;
  for (float v : first16) start += double{v} * v;
  start = std::sqrt(start / static_cast<double>(first16.size()));
  for (size_t k = 3; k < 6; ++k) EXPECT_LT(s.iterations[k].misfit.at(0), 0.4 * start) << k;
  const std::vector<float>& calc = s.iterations[5].calc.at(0);
  EXPECT_LT(rmsdifference(calc, first16), 0.25 * rmsdifference(calc, second32));

  // The trailer follows, with the time-lapse settings of the run.
  const std::string rest = resultstest::filetext(results).substr(s.restat);
  EXPECT_NE(rest.find("INITIAL DAMPING FACTOR"), std::string::npos) << rest.substr(0, 200);
  EXPECT_NE(rest.find(method == 1 ? "Sequential inversion used for time-lapse data sets."
                                  : "Simultaneous inversion used for time-lapse data sets."),
            std::string::npos);
  EXPECT_FLOAT_EQ(invset.ipdamp, 1.0f);
  EXPECT_EQ(invset.iptransform, 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, TimeLapseIpRun, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& p) {
                           return std::string(p.param == 0 ? "Simultaneous" : "Sequential");
                         });

}  // namespace
}  // namespace timelapsetest
