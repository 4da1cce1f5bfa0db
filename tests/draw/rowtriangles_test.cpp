// Triangles between rows of section points: hand-worked joins for rows of unequal length, ties kept on the earlier point, and a stop on request.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "draw/draw.h"

namespace {

using Tri = std::array<int, 3>;

std::vector<Tri> triangles(const std::vector<float>& fx, const std::vector<int>& counts) {
  std::vector<int> start = {1};
  for (size_t r = 1; r < counts.size(); ++r) start.push_back(start.back() + counts[r - 1]);
  std::vector<Tri> out;
  rowtriangles(fx.data(), start.data(), counts.data(), static_cast<int>(counts.size()), [&](int a, int b, int c) {
    out.push_back({a, b, c});
    return true;
  });
  return out;
}

TEST(RowTriangles, JoinsWorkedByHand) {
  struct Case {
    const char* id;
    std::vector<float> fx;
    std::vector<int> counts;
    std::vector<Tri> want;
  };
  const Case cases[] = {
      // Upper row 0..4 at x 0..4, lower row 5, 6 at x 1.2 and 2.9: the match
      // moves to 6 at the third segment, and point 2 takes the pair 5-6.
      {"long upper row",
       {0, 1, 2, 3, 4, 1.2f, 2.9f},
       {5, 2},
       {{0, 1, 5}, {1, 2, 5}, {2, 3, 6}, {2, 5, 6}, {3, 4, 6}}},
      // Lower row longer; at the second segment (mid-point 1.5) both upper
      // points are equally near and the earlier stays.
      {"long lower row", {1, 2, 0, 1, 2, 3}, {2, 4}, {{2, 3, 0}, {3, 4, 0}, {4, 5, 1}, {4, 0, 1}}},
      // Short-row points before the first match hang from the first point of
      // the long row; the match then jumps two points at once.
      {"short row before the long one",
       {-2, -1, 3, 0, 1, 2, 4, 5},
       {3, 5},
       {{3, 4, 1}, {4, 5, 2}, {4, 1, 2}, {5, 6, 2}, {6, 7, 2}, {3, 0, 1}}},
      // Short-row points after the last match hang from its last point.
      {"short row after the long one", {0, 1, 2, 3, 1, 8, 9}, {4, 3}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 5}, {3, 5, 6}}},
      {"a row of one point", {0, 1, 2, 1}, {3, 1}, {{0, 1, 3}, {1, 2, 3}}},
      {"no triangles without two points in the long row", {0, 1}, {1, 1}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(triangles(c.fx, c.counts), c.want) << c.id;
}

TEST(RowTriangles, StopsWhenAsked) {
  const std::vector<float> fx = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  const std::vector<int> counts = {3, 3, 3}, start = {1, 4, 7};
  int n = 0;
  EXPECT_FALSE(rowtriangles(fx.data(), start.data(), counts.data(), 3, [&](int, int, int) { return ++n < 3; }));
  EXPECT_EQ(n, 3);
  n = 0;
  EXPECT_TRUE(rowtriangles(fx.data(), start.data(), counts.data(), 3, [&](int, int, int) { return ++n > 0; }));
  EXPECT_EQ(n, 8);
}

}  // namespace
