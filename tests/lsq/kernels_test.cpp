// The extended sums of the engine: the double-double sum against the exact
// sum (quadruple precision) and against long double, and the tile kernel of
// every build this machine runs against the one-lane sum, bit for bit.
#include "lsq/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "lsq/dottile.h"

namespace {

using Quad = __float128;

// Rows of floats with 24-bit random mantissas, random signs and exponents
// from -12 to 12: every product has at most 48 significant bits within 2^48
// of each other, so that the quadruple-precision sum of up to 2^17 of them is
// exact.
std::vector<float> widefloats(size_t count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> mant(1 << 23, (1 << 24) - 1), expo(-12, 12), sign(0, 1);
  std::vector<float> v(count);
  for (float& x : v) x = std::ldexp(static_cast<float>(mant(gen)), expo(gen) - 23) * (sign(gen) ? -1.0f : 1.0f);
  return v;
}

Quad exactdot(const float* a, const float* b, int64_t m) {
  Quad s = 0;
  for (int64_t l = 0; l < m; ++l) s += static_cast<Quad>(static_cast<double>(a[l]) * b[l]);
  return s;
}

Quad distance(double x, Quad exact) {
  const Quad d = static_cast<Quad>(x) - exact;
  return d < 0 ? -d : d;
}

TEST(LsqExtendedSums, DoubleDoubleIsAtLeastAsCloseAsLongDoubleToTheExactSum) {
  struct Case {
    const char* id;
    int m;
    bool cancel;       // the second half nearly cancels the first
    bool wellrounded;  // the double-double sum must be the exact sum rounded
  };
  const Case cases[] = {
      {"short", 3, false, true},         {"wide magnitudes", 1000, false, true},
      {"long", 20000, false, true},      {"cancelling", 1000, true, false},
      {"cancelling long", 9000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int closer = 0, rounded = 0;
    const int trials = 40;
    for (int trial = 0; trial < trials; ++trial) {
      std::vector<float> a = widefloats(c.m, 100 + trial), b = widefloats(c.m, 900 + trial);
      if (c.cancel) {
        // a[l + h] b[l + h] = -a[l] b[l], except for a few slightly changed terms.
        const int h = c.m / 2;
        for (int l = 0; l < h; ++l) {
          a[l + h] = a[l];
          b[l + h] = -b[l];
          if (l % 97 == 0) b[l + h] = std::nextafter(b[l + h], 0.0f);
        }
      }
      const Quad exact = exactdot(a.data(), b.data(), c.m);
      const double dd = dotfloatsdd(a.data(), b.data(), c.m);
      const double ld = dotfloatsx(a.data(), b.data(), c.m);
      ASSERT_LE(distance(dd, exact), distance(ld, exact)) << "trial " << trial;
      closer += distance(dd, exact) < distance(ld, exact);
      rounded += dd == static_cast<double>(exact);
    }
    if (c.wellrounded) {
      EXPECT_EQ(rounded, trials);
    }
    std::printf("%s: double-double closer than long double in %d of %d sums, exactly rounded in %d\n", c.id, closer,
                trials, rounded);
  }
}

TEST(LsqExtendedSums, SmallTermBetweenTwoLargeOnesSurvives) {
  // 2^30 + 2^-40 - 2^30: long double keeps 64 bits and loses the middle
  // term; the double-double sum keeps it whole.
  const float a[] = {32768.0f, std::ldexp(1.0f, -20), -32768.0f};
  const float b[] = {32768.0f, std::ldexp(1.0f, -20), 32768.0f};
  EXPECT_EQ(dotfloatsx(a, b, 3), 0.0);
  EXPECT_EQ(dotfloatsdd(a, b, 3), std::ldexp(1.0, -40));
  // An infinite term gives an infinite sum, as in long double.
  const float inf[] = {1.0f, INFINITY, 2.0f};
  EXPECT_EQ(dotfloatsdd(inf, b, 3), INFINITY);
}

TEST(LsqExtendedSums, EveryTileBuildGivesTheOneLaneSumsBitForBit) {
  const char* const* builds = dottilevariants();
  ASSERT_NE(builds[0], nullptr);
  const int64_t ld = 300;  // rows further apart than their length
  for (int k = 0; builds[k]; ++k) {
    SCOPED_TRACE(builds[k]);
    ASSERT_TRUE(dottileforce(builds[k]));
    for (int64_t m : {int64_t{1}, int64_t{5}, int64_t{257}}) {
      std::vector<float> left = widefloats(kDotRows * ld, 7 + m), right = widefloats(kDotCols * ld, 8 + m);
      left[2 * ld + m / 2] = INFINITY;  // row 2 sums to infinity where it meets a non-zero value
      std::vector<float> panel(kDotCols * m);
      for (int nleft = 1; nleft <= kDotRows; ++nleft)
        for (int count = 1; count <= kDotCols; count += 3) {
          dotpack(m, right.data(), ld, count, panel.data());
          double tile[kDotRows * kDotCols];
          std::memset(tile, 0xff, sizeof tile);
          dottile(m, left.data(), ld, nleft, panel.data(), tile);
          for (int r = 0; r < nleft; ++r)
            for (int c = 0; c < count; ++c) {  // the lanes of missing rows are never stored
              const double want = dotfloatsdd(left.data() + r * ld, right.data() + c * ld, m);
              const double got = tile[r * kDotCols + c];
              ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                  << "m " << m << " rows " << nleft << " lanes " << count << " at " << r << ", " << c << ": " << got
                  << " against " << want;
            }
        }
    }
  }
  dottileforce(nullptr);
  EXPECT_FALSE(dottileforce("no such build"));
}

}  // namespace
