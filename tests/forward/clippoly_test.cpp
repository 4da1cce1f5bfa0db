// Polygons of the fixed regions: clipped areas against hand-computed ones,
// orientation and area.
#include "forward/clippoly.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The block rectangle as the drivers give it: top left, bottom left, bottom
// right, top right (z downwards).
struct Block {
  float x[4], z[4];
  Block(float x0, float z0, float x1, float z1) : x{x0, x0, x1, x1}, z{z0, z1, z1, z0} {}
};

float clippedarea(const Block& b, std::vector<float> rx, std::vector<float> rz, int* count = nullptr) {
  const int n = static_cast<int>(rx.size());
  polyorient(n, rx.data(), rz.data());
  float ox[16], oz[16];
  const int k = clippoly(1, 4, b.x, b.z, n, rx.data(), rz.data(), ox, oz);
  if (count) *count = k;
  return k >= 3 ? polyarea(k, ox, oz) : 0.0f;
}

TEST(ModelPolygons, ClippedAreas) {
  const Block unit(0, 0, 1, 1);
  struct Case { const char* id; std::vector<float> rx, rz; float area; int count; };
  const Case cases[] = {
      {"triangle over half the square", {0, 1, 1}, {0, 0, 1}, 0.5f, 3},
      {"triangle cutting a corner (x + z >= 1.5)", {3, 3, -1.5f}, {-1.5f, 3, 3}, 0.125f, 3},
      {"rectangle over the right half", {0.5f, 0.5f, 3, 3}, {-1, 2, 2, -1}, 0.5f, 4},
      {"square inside the region", {-1, -1, 2, 2}, {-1, 2, 2, -1}, 1.0f, 4},
      {"region beside the square", {2, 2, 3, 3}, {0, 1, 1, 0}, 0.0f, 0},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_NEAR(clippedarea(unit, c.rx, c.rz, &count), c.area, 1e-6f) << c.id;
    if (c.count >= 3) {
      EXPECT_EQ(count, c.count) << c.id;
    } else {
      EXPECT_LT(count, 3) << c.id;
    }
  }
  // A block of 2 x 3 spacings under a triangle through its corners.
  EXPECT_NEAR(clippedarea(Block(4, 1, 6, 4), {4, 6, 4}, {1, 4, 4}), 3.0f, 1e-5f);
}

TEST(ModelPolygons, OrientationAndArea) {
  std::vector<float> x = {0, 1, 0}, z = {0, 0, 1};
  polyorient(3, x.data(), z.data());
  EXPECT_EQ(x, (std::vector<float>{0, 1, 0}));
  x = {0, 0, 1};
  z = {0, 1, 0};
  polyorient(3, x.data(), z.data());
  EXPECT_EQ(x, (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(z, (std::vector<float>{0, 0, 1}));
  x = {0, 0, 0.5f};  // turn -0.25 truncates to 0: left as it is
  z = {0, 0.5f, 0};
  polyorient(3, x.data(), z.data());
  EXPECT_EQ(x, (std::vector<float>{0, 0, 0.5f}));

  const float sx[] = {0, 1, 1, 0}, sz[] = {0, 0, 1, 1};
  const float rx[] = {0, 0, 1, 1}, rz[] = {0, 1, 1, 0};
  EXPECT_EQ(polyarea(4, sx, sz), 1.0f);
  EXPECT_EQ(polyarea(4, rx, rz), 1.0f);
  EXPECT_EQ(signtol(2e-6f), 1);
  EXPECT_EQ(signtol(-2e-6f), -1);
  EXPECT_EQ(signtol(5e-7f), 0);
}

}  // namespace
