// Line search: predicted misfit, bracketing, Brent's refinement and the
// closed-form parabola steps, on functions with known minima.
#include "lsq/linesearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(LsqLineSearch, PredictedMisfitMatchesTheEndResiduals) {
  const std::vector<float> r0{0.3f, -0.2f, 0.1f}, r1{0.1f, 0.05f, -0.02f}, t{-0.25f, 0.2f, -0.1f};
  EXPECT_NEAR(rmsstep(0, 3, r0.data(), r1.data(), t.data()), std::sqrt((0.09f + 0.04f + 0.01f) / 3), 1e-7f);
  EXPECT_NEAR(rmsstep(1, 3, r0.data(), r1.data(), t.data()), std::sqrt((0.01f + 0.0025f + 0.0004f) / 3), 1e-7f);
  // At x = 2: r0 + 2t + 4(r1 - r0 - t)
  float sum = 0;
  for (int j = 0; j < 3; ++j) {
    float p = r0[j] + 2 * t[j] + 4 * (r1[j] - r0[j] - t[j]);
    sum += p * p;
  }
  EXPECT_NEAR(rmsstep(2, 3, r0.data(), r1.data(), t.data()), std::sqrt(sum / 3), 1e-6f);
}

struct SearchCase {
  const char* id;
  std::vector<float> r0, r1, t;
  float xmin;  // minimum of the predicted misfit, worked out by hand
  float fmin;
};

TEST(LsqLineSearch, BracketThenBrentFindsKnownMinima) {
  const SearchCase cases[] = {
      // (1 - 0.5x)^2: minimum 0 at x = 2
      {"beyond the trial step", {1}, {0.25f}, {-1}, 2.0f, 0.0f},
      // residuals 1 - x and 1 - 2x: mean square (2 - 6x + 5x^2) / 2, minimum at 0.6
      {"inside the trial step", {1, 1}, {0, -1}, {-1, -2}, 0.6f, std::sqrt(0.1f)},
      // (1 + 0.5x)^2 rises from 0: the search turns round to negative steps, minimum at -2
      {"negative step", {1}, {2.25f}, {1}, -2.0f, 0.0f},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.id);
    const int count = static_cast<int>(c.r0.size());
    float a = 0, b = 1, cc, fa, fb, fc;
    mnbrak(&a, &b, &cc, &fa, &fb, &fc, count, c.r0.data(), c.r1.data(), c.t.data());
    EXPECT_LE(fb, fa);
    EXPECT_LE(fb, fc);
    EXPECT_LE(std::fmin(a, cc), c.xmin);
    EXPECT_GE(std::fmax(a, cc), c.xmin);
    EXPECT_EQ(fa, rmsstep(a, count, c.r0.data(), c.r1.data(), c.t.data()));
    float xmin = 0;
    const float tol = 0.01f;
    const float f = brent(a, b, cc, tol, &xmin, count, c.r0.data(), c.r1.data(), c.t.data());
    EXPECT_NEAR(xmin, c.xmin, 2 * (tol * std::fabs(c.xmin) + 1e-3f));
    EXPECT_NEAR(f, c.fmin, 1e-3f);
    EXPECT_EQ(f, rmsstep(xmin, count, c.r0.data(), c.r1.data(), c.t.data()));
  }
}

TEST(LsqLineSearch, BracketReturnsAtOnceWhenTheThirdPointRises) {
  // 1 - x + 0.5x^2: f(0) = 1, f(1) = 0.5, f(2.618034) = 1.8090
  const std::vector<float> r0{1}, r1{0.5f}, t{-1};
  float a = 0, b = 1, c, fa, fb, fc;
  mnbrak(&a, &b, &c, &fa, &fb, &fc, 1, r0.data(), r1.data(), t.data());
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, 1.0f + 1.618034f);
  EXPECT_NEAR(fb, 0.5f, 1e-7f);
}

struct StepCase {
  const char* id;
  float y0, x1, y1, x2, y2;
  float expect;
};

TEST(LsqLineSearch, ParabolaStepClampsAndOrdering) {
  const StepCase cases[] = {
      {"vertex 4.5 clamped to 2 x2", 1.0f, 1, 0.6f, 2, 0.3f, 4.0f},
      {"vertex -0.75 clamped to -x1", 1.0f, 0.5f, 1.2f, 1.0f, 1.5f, -0.5f},
      {"vertex inside", 1.0f, 1, 0.5f, 2, 0.4f, 1.75f},
      {"descending order", 1.0f, 2, 0.4f, 1, 0.5f, 1.75f},
      {"descending order clamped", 1.0f, 2, 0.3f, 1, 0.6f, 4.0f},
      {"collinear falling: lowest point", 1.0f, 1, 0.8f, 2, 0.6f, 2.0f},
      {"collinear rising: lowest point", 1.0f, 1, 1.5f, 2, 2.0f, 0.0f},
      {"flat: the current model", 1.0f, 1, 1.0f, 2, 1.0f, 0.0f},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_NEAR(parabstep(c.y0, c.x1, c.y1, c.x2, c.y2), c.expect, 1e-5f);
  }
}

TEST(LsqLineSearch, ParabolaVertexThroughThreePoints) {
  // y = 2 (x - 1.5)^2 + 3 at x = 0, 1, 4
  auto y = [](float x) { return 2 * (x - 1.5f) * (x - 1.5f) + 3; };
  EXPECT_NEAR(parabmin(y(0), 0, y(1), 1, y(4), 4), 1.5f, 1e-6f);
  EXPECT_NEAR(parabmin(y(4), 4, y(0), 0, y(1), 1), 1.5f, 1e-6f);
  // y = -(x - 2)^2: the maximum is returned alike
  EXPECT_NEAR(parabmin(-4, 0, -1, 1, 0, 2), 2.0f, 1e-6f);
  // collinear: the lowest of the points
  EXPECT_EQ(parabmin(3, 0, 2, 1, 1, 2), 2.0f);
}

}  // namespace
