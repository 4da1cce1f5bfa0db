// Block sensitivity and uncertainty on hand-worked rows, both reading paths,
// and the range-limit weight at the documented points.
#include "lsq/blocksens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/membudget.h"
#include "lsq/workfiles.h"
#include "lsqtestutil.h"
#include "platform/workerthreads.h"

namespace {

using lsqtest::TempFolder;

// Chooses the reading path through the free memory budget.
class LsqBlockSens : public ::testing::Test {
 protected:
  void SetUp() override {
    savedlimit_ = memlimit;
    savedcommitted_ = memused;
  }
  void TearDown() override {
    memlimit = savedlimit_;
    memused = savedcommitted_;
  }
  void wholepath() { memlimit = memused + (int64_t{1} << 30); }
  void streamedpath() { memlimit = memused; }
  int64_t savedlimit_ = 0, savedcommitted_ = 0;
  TempFolder dir_;
};

TEST_F(LsqBlockSens, HandWorkedRowsOnBothPaths) {
  // Rows (3, -4): |3| + |-4| = 7, u = 0.05 / 5 = 0.01; (1e-3, 0): u = 50 -> capped;
  // (0, 2): 2, u = 0.025; (1, 1): 2, u = 0.05 / sqrt(2); (-6, 8): 14, u = 0.005.
  const int n = 5, mdata = 2;
  const std::vector<float> jac{3, -4, 1e-3f, 0, 0, 2, 1, 1, -6, 8};
  const std::string path = dir_.file("gradarra.dat");
  ASSERT_EQ(savejacob(path.c_str(), jac.data(), mdata, n), 0);
  const float sens[5] = {7, 1e-3f, 2, 2, 14};
  const double raw[5] = {0.01, 4.605, 0.025, 0.05 / std::sqrt(2.0), 0.005};
  const int empty[6] = {1, 1, 1, 1, 1, 1};
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole" : "streamed");
    whole ? wholepath() : streamedpath();
    std::vector<float> out(2 * n, -1);
    float mean = 0;
    ASSERT_EQ(calblocksens(0, nullptr, empty, nullptr, 0, 1, 0.05f, &mean, path.c_str(), out.data(), mdata, n), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(out[i], sens[i], 1e-6f) << "row " << i;
      EXPECT_NEAR(out[n + i], raw[i], 1e-6) << "row " << i;
    }
    EXPECT_NEAR(mean, 25.001f / 5, 1e-5f);
    // In percent: 100 (e^u - 1); normalised by the mean.
    ASSERT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 0, 0.05f, &mean, path.c_str(), out.data(), mdata, n), 0);
    EXPECT_NEAR(out[n + 0], 100 * (std::exp(0.01) - 1), 1e-4);
    EXPECT_NEAR(out[n + 1], 9898.3, 0.1);
    EXPECT_NEAR(out[0], 7 / mean, 1e-5f);
  }
}

TEST_F(LsqBlockSens, ThreadedRowsGiveTheStreamedValuesBitForBit) {
  // 200 rows: several blocks of rows per thread, and a mean added in order.
  const int n = 200, mdata = 70;
  std::vector<float> jac = lsqtest::randomfloats(static_cast<size_t>(n) * mdata, 31);
  for (size_t v = 0; v < jac.size(); v += 7) jac[v] *= 1e3f;
  const std::string path = dir_.file("gradarra.dat");
  ASSERT_EQ(savejacob(path.c_str(), jac.data(), mdata, n), 0);
  const int empty[201] = {};
  streamedpath();
  std::vector<float> streamed(2 * n);
  float streamedmean = 0;
  ASSERT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 0, 0.05f, &streamedmean, path.c_str(), streamed.data(),
                         mdata, n),
            0);
  wholepath();
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    servicestest::WorkerThreads use(threads);
    std::vector<float> out(2 * n, -1);
    float mean = 0;
    ASSERT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 0, 0.05f, &mean, path.c_str(), out.data(), mdata, n), 0);
    EXPECT_EQ(out, streamed);
    EXPECT_EQ(mean, streamedmean);
  }
}

TEST_F(LsqBlockSens, DampingEntersThroughTheDiagonalFilterEntry) {
  // Row 1: (0.001, 0) with a diagonal filter entry 2 and fmarqlast 0.5:
  // S = 1e-6 + 1 -> u = 0.05; row 2 has only an off-diagonal entry: S = 1e-6.
  const int n = 2, mdata = 2;
  const std::vector<float> jac{1e-3f, 0, 0, 1e-3f};
  const std::string path = dir_.file("gradarra.dat");
  ASSERT_EQ(savejacob(path.c_str(), jac.data(), mdata, n), 0);
  const float fval[2] = {2.0f, -1.0f};
  const int fcol[2] = {1, 2};
  const int frow[3] = {1, 3, 3};
  std::vector<float> out(2 * n);
  float mean = 0;
  struct Case { bool whole; double row2; };
  // The whole-Jacobian path caps the raw 50 of row 2; the streamed path
  // caps only without damping.
  for (const Case& c : {Case{true, 4.605}, Case{false, 50.0}}) {
    SCOPED_TRACE(c.whole);
    c.whole ? wholepath() : streamedpath();
    ASSERT_EQ(calblocksens(0.5f, fval, frow, fcol, 0, 1, 0.05f, &mean, path.c_str(), out.data(), mdata, n), 0);
    EXPECT_NEAR(out[n], 0.05 / std::sqrt(1.000001), 1e-7);
    EXPECT_NEAR(out[n + 1], c.row2, 1e-4);
  }
}

TEST_F(LsqBlockSens, FailuresAndEmptyInput) {
  const int empty[3] = {1, 1, 1};
  std::vector<float> out(4, -1);
  float mean = 9;
  EXPECT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 1, 0.05f, &mean, "", out.data(), 0, 2), 1);
  EXPECT_EQ(mean, 0.0f);
  const std::string missing = dir_.file("missing.dat");
  wholepath();
  EXPECT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 1, 0.05f, &mean, missing.c_str(), out.data(), 2, 2), 2);
  streamedpath();
  EXPECT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 1, 0.05f, &mean, missing.c_str(), out.data(), 2, 2), 1);
  // A short file on the streamed path is not taken for a whole one.
  const std::string shortfile = dir_.file("short.dat");
  const float three[3] = {1, 2, 3};
  lsqtest::writebytes(shortfile, three, sizeof three);
  EXPECT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 1, 0.05f, &mean, shortfile.c_str(), out.data(), 2, 2), 1);
  // An all-zero Jacobian is not normalised by its mean of 0.
  const std::string zeros = dir_.file("zeros.dat");
  const float nothing[4] = {0, 0, 0, 0};
  lsqtest::writebytes(zeros, nothing, sizeof nothing);
  ASSERT_EQ(calblocksens(0, nullptr, empty, nullptr, 1, 1, 0.05f, &mean, zeros.c_str(), out.data(), 2, 2), 0);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(mean, 0.0f);
}

TEST(LsqLimitWeight, DocumentedPoints) {
  struct Case { float x; float weight; float tol; };
  const Case cases[] = {{1, 0.0025f, 1e-5f}, {5, 0.78f, 0.005f}, {100, 199.68f, 0.005f},
                        {0.01f, 199.68f, 0.005f}, {20, 100.0f, 0.01f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The weight depends on value / reference only.
    EXPECT_NEAR(limitweight(20, 0.05f, 1, c.x), c.weight, c.tol);
    EXPECT_NEAR(limitweight(20, 0.05f, 40, 40 * c.x), c.weight, c.tol);
  }
}

}  // namespace
