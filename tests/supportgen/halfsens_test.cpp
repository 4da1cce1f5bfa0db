// The point sensitivity of the half-space against a brute-force integral along the strike.
#include <cmath>

#include <gtest/gtest.h>

#include "pointsens_reference.h"
#include "supportgen/supportgen.h"

namespace {

struct PointCase {
  const char* id;
  double x, z, r;
};

// Between the electrodes, beside them, deep under them, midway and far out.
const PointCase kPoints[] = {
    {"between, shallow", 0.3, 0.2, 1},      {"near the potential electrode", 0.7, 0.1, 1},
    {"outside the pair", 5, 3, 1},           {"left of the current electrode", -5, 1, 3},
    {"deep under a short pair", 0.5, 100, 1}, {"deep, off the middle", 3, 150, 1},
    {"wide pair", 60, 20, 65},               {"widest pair, shallow", 100, 2, 130},
    {"midway (equal distances)", 0.5, 0.5, 1}, {"midway, wide pair", 32.5, 4, 65},
    {"a thousandth beside midway", 0.501, 0.4, 1},
};

}  // namespace

TEST(SupportgenKernel, MatchesTheStrikeIntegralOfThePointSensitivity) {
  // The elliptic form is exact; what remains is the float result and the
  // seven-digit value of pi the kernel uses, so a few parts in 1e7. Exactly
  // midway the elliptic form would divide zero by zero and the kernel takes
  // its elementary form instead.
  for (const PointCase& c : kPoints) {
    SCOPED_TRACE(c.id);
    const long double reference = pdref::pointsens(c.x, c.z, c.r, 200000);
    EXPECT_NEAR(halfsens(c.x, c.z, c.r) / reference, 1.0, 3e-7);
  }
}

TEST(SupportgenKernel, IsSymmetricAboutTheMiddleOfThePair) {
  // Swapping the roles of the two electrodes mirrors the kernel; for mirror
  // points that are exact in binary the two values are the same float.
  for (double r : {1.0, 3.0, 65.0})
    for (double x : {-7.25, -0.5, 0.125, 0.75, 2.5, 40.0})
      for (double z : {0.0625, 1.0, 30.0}) {
        SCOPED_TRACE(testing::Message() << "x " << x << " z " << z << " r " << r);
        EXPECT_EQ(halfsens(x, z, r), halfsens(r - x, z, r));
      }
}
