// A line of floating electrodes over sea water ten unit spacings deep barely
// sees the ground: the data's hold on the mean of the model fades as the
// inversion drives the ground towards an insulator, and the solve must keep
// its pivots all the same.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "data/paths.h"
#include "frame/batchfixture.h"
#include "frame/supportfiles.h"
#include "frame/waterdata.h"
#include "invert/resultsscan.h"

namespace frametest {
namespace {

class FloatingMean : public BatchFixture {
 protected:
  // The dipole-dipole support file beside the others.
  static void SetUpTestSuite() {
    BatchFixture::SetUpTestSuite();
    addsupportfiles({"graddip.10"});
  }
  void SetUp() override {
    BatchFixture::SetUp();
    copysupportfiles({"graddip.10"});
  }
};

TEST_F(FloatingMean, ExactDataOverDeepSeaWaterInvertToTheEnd) {
  // Dipole-dipole, n = 1 to 6, on 12 floating electrodes 1 m apart over sea
  // water of 0.2 ohm.m 10 m deep, on ground of 5 ohm.m. By the third
  // iteration the ground is at 700 ohm.m and the data's curvature along the
  // mean of the 39 blocks is 1.2e-10, below the -5.1e-10 that the filter's
  // float32 rounding gave it there: the run ended with the least-squares
  // error, its last pivot -1.5e-8 of a diagonal of 0.057.
  const std::string data = home.file("deepsea.dat"), results = home.file("deepsea.inv");
  spit(data, waterdata::file(waterdata::Layout::floating, waterdata::Array::dipoledipole, 12, 1.0, 6, 0.2, 5, 10));
  EXPECT_EQ(commandline("1\n" + job("Deep sea", data, results, "No", "", 5, "0.1")), 0) << hl::transcripttext();
  EXPECT_EQ(hl::transcripttext().find("least-squares subroutine"), std::string::npos);
  const resultsscan::Scan scan = resultsscan::scanfile(results);
  ASSERT_TRUE(scan.ok) << scan.error;
  ASSERT_GE(scan.iterations.size(), 3u);
  const resultsscan::Block& last = scan.iterations.back();
  ASSERT_FALSE(last.misfit.empty());
  EXPECT_LT(last.misfit[0], 2.0f) << "RMS misfit, percent";
  // The ground itself is beyond what these data tell (the inversion takes it
  // towards an insulator), but every model value stays a positive number.
  ASSERT_FALSE(last.model.empty());
  for (float v : last.model[0]) EXPECT_TRUE(std::isfinite(v) && v > 0.0f) << v;
}

}  // namespace
}  // namespace frametest
