// Numeric helpers: the exact order of the index sorts (equal keys included),
// permutations, rounding, table offsets, extremes and interval search.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "data/numeric.h"

namespace {

// order is 1 for ascending and 0 for descending. perm counts from 1: perm[i] is the place in the
// input of the value that ended at index i, so {3, 1, 2} sorted upwards gives {2, 3, 1}.
struct SortCase {
  const char* id;
  int order;
  std::vector<float> in;
  std::vector<float> sorted;
  std::vector<int> perm;  // worked out by hand from the gap sequence
};

// The permutations of equal keys pin down an order that is not stable: equal keys are exchanged
// whenever they are compared. For {5, 3, 5, 3, 1} ascending, gap 2 leaves the input places as 5,
// 4, 3, 2, 1, and gap 1 then gives 5, 2, 4, 1, 3. A stable sort would return the same values but
// fail on perm.
TEST(NumericSort, FloatOrderAndPermutation) {
  const SortCase cases[] = {
      {"ascending", 1, {3, 1, 2}, {1, 2, 3}, {2, 3, 1}},
      {"descending", 0, {3, 1, 2}, {3, 2, 1}, {1, 3, 2}},
      {"three equal keys reverse", 1, {7, 7, 7}, {7, 7, 7}, {3, 2, 1}},
      {"equal keys ascending, gaps 2 and 1", 1, {5, 3, 5, 3, 1}, {1, 3, 3, 5, 5}, {5, 2, 4, 1, 3}},
      {"equal keys descending, gaps 2 and 1", 0, {5, 3, 5, 3, 1}, {5, 5, 3, 3, 1}, {1, 3, 2, 4, 5}},
      {"one element", 1, {4}, {4}, {1}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<float> a = c.in;
    std::vector<int> perm(a.size());
    sortfidx(c.order, a.data(), perm.data(), static_cast<int>(a.size()));
    EXPECT_EQ(a, c.sorted);
    EXPECT_EQ(perm, c.perm);
  }
}

TEST(NumericSort, IntEqualPairIsExchanged) {
  int a[] = {9, 9};
  int perm[2];
  sortiidx(1, a, perm, 2);
  EXPECT_EQ(perm[0], 2);
  EXPECT_EQ(perm[1], 1);
}

// INT_MIN has no positive counterpart in int, so a descending order made by negating or
// subtracting keys would overflow here; the keys have to be compared directly.
TEST(NumericSort, IntDescendingWithTheSmallestInt) {
  int a[] = {INT_MIN, 5, INT_MAX, -3};
  int perm[4];
  sortiidx(0, a, perm, 4);
  EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{INT_MAX, 5, -3, INT_MIN}));
  EXPECT_EQ(std::vector<int>(perm, perm + 4), (std::vector<int>{3, 2, 4, 1}));
}

// Random sets with many ties: the values come out in order and the
// permutation names where each one came from.
TEST(NumericSort, RandomSetsSortAndPermutationAgree) {
  // The fixed seed gives the same sets in each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 50; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 300);
    std::vector<float> orig(n);
    // 17 possible values from 0 to 8 make ties certain once n exceeds 17. Steps of 0.5 are exact
    // in float, so the comparisons below need no tolerance.
    for (float& v : orig) v = static_cast<float>(rng() % 17) * 0.5f;
    for (int order : {0, 1}) {
      std::vector<float> a = orig;
      std::vector<int> perm(n);
      sortfidx(order, a.data(), perm.data(), n);
      std::vector<float> want = orig;
      if (order == 1) std::sort(want.begin(), want.end());
      else std::sort(want.begin(), want.end(), std::greater<float>());
      ASSERT_EQ(a, want);
      std::vector<int> seen(n, 0);
      for (int i = 0; i < n; ++i) {
        // The range is checked first because perm[i] - 1 is used as an index right after.
        ASSERT_GE(perm[i], 1);
        ASSERT_LE(perm[i], n);
        ASSERT_EQ(orig[perm[i] - 1], a[i]);
        ++seen[perm[i] - 1];
      }
      // With ties, a permutation could name one source twice and still pass the value check above.
      // Counting each source exactly once rules that out.
      ASSERT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
    }
  }
}

TEST(NumericPermute, CarriedArraysFollowTheKeyAndScatterUndoesIt) {
  // Each carried value is ten times its key, plus 1 for the second key of 10. So 100 and 101 tell
  // the equal keys apart, and dividing by 10 and rounding down recovers the key: 101 gives 10.
  float key[] = {30, 10, 20, 10};
  const float orig[] = {300, 100, 200, 101};
  float carried[] = {300, 100, 200, 101};
  const int origints[] = {3, 1, 2, 4};
  int ints[] = {3, 1, 2, 4};
  int perm[4];
  float fscratch[4];
  int iscratch[4];
  sortfidx(1, key, perm, 4);
  permfloat(carried, fscratch, perm, 4);
  permint(ints, iscratch, perm, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(carried[i], orig[perm[i] - 1]);
    EXPECT_EQ(std::floor(carried[i] / 10), key[i]);  // each value stayed with its key
    EXPECT_EQ(ints[i], origints[perm[i] - 1]);
  }
  // The value at index i goes back to index perm[i] - 1. The key 30 sorts last, so perm[3] is 1
  // and its 300 returns from index 3 to index 0.
  scatfloat(fscratch, carried, perm, 4);
  EXPECT_EQ(std::vector<float>(carried, carried + 4), std::vector<float>(orig, orig + 4));
}

TEST(NumericRound, HalvesAwayFromZero) {
  const struct {
    float x;
    int want;
  } cases[] = {{0.49999f, 0}, {0.5f, 1}, {-0.5f, -1}, {2.5f, 3}, {-2.5f, -3}, {7.0f, 7},
               {-7.0f, -7}, {-0.49999f, 0}, {1.4999999f, 1}, {3e9f, INT_MAX}, {-3e9f, INT_MIN},
               {-2147483648.0f, INT_MIN}, {NAN, 0}, {INFINITY, INT_MAX}};
  // Values outside int are held at INT_MAX or INT_MIN and NaN gives 0, where a plain cast would be
  // undefined. 1.4999999f is stored just below 1.5 and must still give 1.
  for (const auto& c : cases) EXPECT_EQ(iround(c.x), c.want) << c.x;
}

TEST(NumericTables, ColumnMajorOffsetAndExtremes) {
  EXPECT_EQ(cmidx(1, 1, 7), 0);
  // Row and column count from 1 and the last argument is the column length: (2 - 1) * 10 + (3 - 1)
  // = 12.
  EXPECT_EQ(cmidx(3, 2, 10), 12);
  EXPECT_EQ(cmidx(1, 3, 10), 20);
  const float a[] = {2, 5, 1};
  float mx = 0;
  EXPECT_EQ(rminmax(3, a, mx), 1.0f);
  EXPECT_EQ(mx, 5.0f);
  const float one[] = {-4};
  // mx still holds 5 from the call before; it must be overwritten, not kept as a running maximum.
  EXPECT_EQ(rminmax(1, one, mx), -4.0f);
  EXPECT_EQ(mx, -4.0f);
  const float falling[] = {9, 8, 7};  // the largest must come from element 0
  EXPECT_EQ(rminmax(3, falling, mx), 7.0f);
  EXPECT_EQ(mx, 9.0f);
}

TEST(NumericTables, FindInterval) {
  const float up[] = {1, 2, 4};
  const float down[] = {4, 2, 1};
  const struct {
    const float* t;
    float x;
    int want;
  } cases[] = {{up, 1.5f, 1}, {up, 2, 1}, {up, 3, 2}, {up, 5, -9999}, {up, 1, 1}, {up, 4, 2},
               {up, 0.5f, -9999}, {down, 3, 1}, {down, 2, 1}, {down, 1.5f, 2}, {down, 4.5f, -9999}};
  // Three points bound two intervals, numbered from 1. A value on the inner point belongs to the
  // earlier interval in both directions, both end points count as inside, and anything beyond them
  // gives -9999.
  for (const auto& c : cases) EXPECT_EQ(findinterval(c.t, 3, c.x), c.want) << c.x;
}

TEST(NumericTables, Reverse) {
  std::vector<float> odd = {1, 2, 3, 4, 5}, even = {1, 2, 3, 4}, one = {8};
  reversef(5, odd.data());
  reversef(4, even.data());
  reversef(1, one.data());
  // A length of 0 must leave the array untouched.
  reversef(0, one.data());
  EXPECT_EQ(odd, (std::vector<float>{5, 4, 3, 2, 1}));
  EXPECT_EQ(even, (std::vector<float>{4, 3, 2, 1}));
  EXPECT_EQ(one, (std::vector<float>{8}));
}

}  // namespace
