// Floating electrodes over deep water stand on the water rows of the
// surface: exact data of a line over water 10 unit spacings deep invert to
// a close fit and to the ground under the water.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/batchfixture.h"
#include "frame/groundunder.h"
#include "frame/waterdata.h"
#include "invert/resultsscan.h"

namespace frametest {
namespace {

class FloatingRows : public BatchFixture {};

TEST_F(FloatingRows, ExactDataOverDeepWaterFitAndGiveTheGround) {
  // Wenner spacings 1 to 10 on 32 floating electrodes 1 m apart over water
  // of 20 ohm.m 10 m deep, on ground of 5 ohm.m. Rows finest at the water
  // bottom instead (the top row 3 m thick) fit these data to 16 % and make
  // the ground 0.0002 ohm.m.
  const std::string data = home.file("floating.dat"), results = home.file("floating.inv");
  spit(data, waterdata::file(waterdata::Layout::floating, waterdata::Array::wenner, 32, 1.0, 10, 20, 5, 10));
  EXPECT_EQ(commandline("1\n" + job("Floating", data, results, "No", "", 5, "0.1")), 0) << hl::transcripttext();
  const resultsscan::Scan scan = resultsscan::scanfile(results);
  ASSERT_TRUE(scan.ok) << scan.error;
  ASSERT_FALSE(scan.iterations.empty());
  const resultsscan::Block& last = scan.iterations.back();
  ASSERT_FALSE(last.misfit.empty());
  EXPECT_LT(last.misfit[0], 2.0f) << "RMS misfit, percent";
  // The block under the middle of the line (x = 15.5 m) in every layer of
  // the model, all of it ground under the water.
  const std::vector<float> ground = groundunder(last, 15.5f);
  for (size_t l = 0; l < ground.size(); ++l) EXPECT_NEAR(ground[l], 5.0f, 1.0f) << "layer " << l + 1;
}

}  // namespace
}  // namespace frametest
