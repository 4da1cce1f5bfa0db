// The negative apparent resistivity listing against text written by hand,
// and its box, also when the listing cannot be created.
#include "borehole/printnegres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/servicestestutil.h"
#include "invert/resultstestutil.h"
#include "platform/headless/headless.h"
#include "platform/uitest_fixture.h"

namespace {

namespace hl = plat::headless;

class PrintNegRes : public uitest::UiFixture {
 protected:
  servicestest::ScratchFolder work;
  // The expected box text with its fixed line breaks; the path goes in as passed, followed by a
  // full stop. Both tests use it, since the box must read the same whether or not the listing was
  // written.
  std::string boxtext(const std::string& path) const {
    return "Negative apparent resistivity values\nencountered! You need to increase\nthe cutoff value to filter "
           "out the\nmarginal resistivity measurements.\n\nA listing of the measured and\ncalculated apparent "
           "resistivity\nvalues and possible troublesome\ndata points have been saved in\nthe file " +
           path + ".\nYou can pick out these data\npoints by examining this file.";
  }
};

// 100/20 = 5 stays unmarked, 100/9 = 11.1 is marked, as are a negative
// ratio, a ratio that is not a number and a calculated 0.
TEST_F(PrintNegRes, ListingAndBox) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Six data, one per case. The last, 30/300 = 0.1, shows that a small positive ratio stays
  // unmarked although it is as far from 1 as a ratio of 10. The fifth divides by 0 and must be
  // listed as -9999 instead of an infinity.
  const float obs[] = {100, 100, 50, 100, 0.5f, 30};
  const float calc[] = {20, 9, -25, nan, 0, 300};
  const float g[] = {12.5f, -3.25f, 1000, 2, 0.0625f, 1};
  const std::string path = work.file("negres3.txt");
  // The answer has to be queued before the call, which shows the box and returns the button
  // chosen.
  hl::answermessagebox(plat::kIdOk);
  EXPECT_EQ(printnegres(path.c_str(), 6, obs, calc, g, main), plat::kIdOk);
  EXPECT_EQ(resultstest::filetext(path),
            "Possible troublesome data points are marked with ****\n"
            "No. Obs. App. Resis.  Cal. App. Resis.   Ratio  Geometric Factor\n"
            "   1       100.0000        20.0000         5.0000           12.5000\n"
            "   2       100.0000         9.0000        11.1111           -3.2500****\n"
            "   3        50.0000       -25.0000        -2.0000         1000.0000****\n"
            "   4       100.0000            nan            nan            2.0000****\n"
            "   5         0.5000         0.0000     -9999.0000            0.0625****\n"
            "   6        30.0000       300.0000         0.1000            1.0000\n");
  const auto boxes = hl::entries(plat::EventKind::messagebox);
  // One box for the whole listing, not one for each marked datum.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, boxtext(path));
  EXPECT_EQ(boxes[0].caption, "Error Message");
}

TEST_F(PrintNegRes, UncreatableListingStillShowsTheBox) {
  const float one[] = {1};
  // The parent folder does not exist, so creating the listing fails.
  const std::string path = work.file("missing/negres4.txt");
  printnegres(path.c_str(), 1, one, one, one, main);
  const auto boxes = hl::entries(plat::EventKind::messagebox);
  ASSERT_EQ(boxes.size(), 1u);
  // The text still names the path, although no file is there.
  EXPECT_EQ(boxes[0].text, boxtext(path));
  EXPECT_FALSE(plat::fileexists(path.c_str()));
}

}  // namespace
