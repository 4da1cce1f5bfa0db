// The cylinder filter against HᵀW_H H + VᵀW_V V built densely from the ring
// rules, and the block-diagonal filter of several parameter sets.
#include "sip/cylfilter.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>
#include <vector>

#include "data/progress.h"
#include "state/inversionsettings.h"

namespace {

// The saved_ member copies invset when gtest constructs the fixture, before SetUp changes it, so
// TearDown can put back the whole settings object and not just dampdepth.
class SipCylFilter : public ::testing::Test {
 protected:
  // The square root of this value scales every row of the reference, so each product of two row
  // entries carries 1.44 itself (1.2 * 1.2).
  void SetUp() override { invset.dampdepth = 1.44f; }
  void TearDown() override { invset = saved_; }
  InversionSettings saved_ = invset;
};

// A cylinder of rings x s blocks with its boundary table and a model.
struct Cylinder {
  // Each ring takes stride = s + 1 entries of xb, one more than its blocks; the constructor leaves
  // that last entry 0 and the tests expect the filter to fill it.
  int rings, s, n, stride;
  std::vector<float> xb, model;
  std::vector<int> nblay;
  std::vector<float> fval;
  std::vector<int> frow, fcol;
  int fcap = 0;
  Cylinder(int r, int blocks) : rings(r), s(blocks), n(r * blocks), stride(blocks + 1) {
    xb.assign(static_cast<size_t>(stride * rings), 0);
    for (int l = 0; l < rings; ++l)
      for (int j = 1; j <= s; ++j) xb[static_cast<size_t>(l * stride + j - 1)] = -0.25f + 0.5f * (j - 1);
    nblay.assign(static_cast<size_t>(rings), s);
    // The step of 5 modulo 11 scatters the resistivities: blocks 0, 1, 2, 3 get 10, 45, 80, 38
    // before the logarithm. Neighbours therefore differ, and the robust weights vary from row to
    // row.
    for (int i = 0; i < n; ++i) model.push_back(std::log(10.0f + 7.0f * static_cast<float>((i * 5) % 11)));
  }
  int build(int robust, int storage, float cutoff, int capacity, float ratio = 0.7f) {
    fval.assign(static_cast<size_t>(capacity) + 4, 0);
    fcol.assign(static_cast<size_t>(capacity) + 4, 0);
    frow.assign(static_cast<size_t>(n) + 1, 0);
    // Capacity goes in and the space needed comes back through the same variable, so it must be
    // set anew before each call.
    fcap = capacity;
    return flatfilcmixcyl(model.data(), cutoff, robust, storage, xb.data(), stride, nblay.data(), fval.data(),
                          frow.data(), fcol.data(), n, rings, ratio, &fcap);
  }
  // The stored triangle as a dense matrix (zeros elsewhere).
  Eigen::MatrixXd dense() const {
    Eigen::MatrixXd f = Eigen::MatrixXd::Zero(n, n);
    for (int i = 1; i <= n; ++i)
      for (int k = frow[static_cast<size_t>(i - 1)]; k < frow[static_cast<size_t>(i)]; ++k)
        f(i - 1, fcol[static_cast<size_t>(k - 1)] - 1) += fval[static_cast<size_t>(k - 1)];
    return f;
  }
};

// The filter from the ring rules: V couples a block with the block below it,
// H with the next block round its ring; robust rows weighted by
// 1 / sqrt(c^2 + (row . m)^2).
Eigen::MatrixXd reference(const Cylinder& c, bool robust, float cutoff, float ratio) {
  const double r = static_cast<double>(ratio) * ratio, depth = std::sqrt(1.44);
  // The squares of the two weights share out dampdepth: for ratio 0.7, r is 0.49, cv^2 is about
  // 0.474 and ch^2 about 0.966, together 1.44.
  const double cv = std::sqrt(r / (1 + r)) * depth, ch = std::sqrt(1 / (1 + r)) * depth;
  Eigen::MatrixXd v = Eigen::MatrixXd::Zero(c.n, c.n), h = Eigen::MatrixXd::Zero(c.n, c.n);
  for (int l = 0; l < c.rings; ++l)
    for (int k = 0; k < c.s; ++k) {
      const int b = l * c.s + k;
      h(b, b) = -ch;
      // The modulo joins the last block of a ring to its first one.
      h(b, l * c.s + (k + 1) % c.s) = ch;
      // The lowest ring has no block below it, so its rows of V stay zero.
      if (l + 1 < c.rings) {
        v(b, b) = -cv;
        v(b, b + c.s) = cv;
      }
    }
  Eigen::VectorXd m(c.n);
  for (int i = 0; i < c.n; ++i) m[i] = c.model[static_cast<size_t>(i)];
  auto weights = [&](const Eigen::MatrixXd& d) {
    Eigen::VectorXd w = Eigen::VectorXd::Ones(c.n);
    if (robust) {
      const Eigen::VectorXd res = d * m;
      // The weight enters the product once, not squared. The zero rows of V have a residual of 0
      // and get 1 / cutoff, so a robust reference needs a non-zero cutoff.
      for (int i = 0; i < c.n; ++i) w[i] = 1 / std::sqrt(static_cast<double>(cutoff) * cutoff + res[i] * res[i]);
    }
    return w;
  };
  const Eigen::VectorXd wh = weights(h), wv = weights(v);
  return Eigen::MatrixXd(h.transpose() * wh.asDiagonal() * h + v.transpose() * wv.asDiagonal() * v);
}

TEST_F(SipCylFilter, MatchesTheDenseProductInBothFormsWithAndWithoutRobustWeights) {
  struct Case {
    int rings, s, robust, storage;
  };
  // Forms 1 and 2 are expected as the upper triangle and form 5 as the lower; the case with a
  // single ring has no vertical coupling.
  const Case cases[] = {{3, 6, 0, 1}, {3, 6, 1, 1}, {3, 6, 0, 5}, {3, 6, 1, 5}, {1, 8, 0, 1}, {4, 4, 1, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rings << " rings of " << k.s << ", robust " << k.robust << ", form "
                                    << k.storage);
    Cylinder c(k.rings, k.s);
    ASSERT_EQ(c.build(k.robust, k.storage, 0.05f, 20 * c.n), 0);
    const int stored = c.frow[static_cast<size_t>(c.n)] - 1;
    EXPECT_EQ(c.fcap, stored + 2);
    const Eigen::MatrixXd want = reference(c, k.robust != 0, 0.05f, 0.7f);
    const Eigen::MatrixXd got = c.dense();
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < c.n; ++j) {
        const bool stores = k.storage > 4 ? j <= i : j >= i;
        const double expect = stores ? want(i, j) : 0.0;
        EXPECT_NEAR(got(i, j), expect, 1e-5 * (1 + std::fabs(expect))) << i << " " << j;
        if (stores && std::fabs(want(i, j)) < 1e-12) {
          EXPECT_EQ(got(i, j), 0.0);  // zero sums not stored
        }
      }
    // Rows ascend within the triangle.
    for (int i = 1; i <= c.n; ++i)
      for (int q = c.frow[static_cast<size_t>(i - 1)] + 1; q < c.frow[static_cast<size_t>(i)]; ++q)
        EXPECT_LT(c.fcol[static_cast<size_t>(q - 2)], c.fcol[static_cast<size_t>(q - 1)]);
    // The entry after the last block of every ring.
    for (int l = 0; l < k.rings; ++l)
      EXPECT_EQ(c.xb[static_cast<size_t>(l * c.stride + k.s)], c.xb[static_cast<size_t>(k.s - 1)] + 31.0f);
  }
}

TEST_F(SipCylFilter, OneRingClosesOnItself) {
  Cylinder c(1, 8);
  ASSERT_EQ(c.build(0, 5, 0, 200), 0);
  const Eigen::MatrixXd f = c.dense();  // lower form
  // In the lower form the coupling of the last block with the first sits in the last row, at
  // column 0.
  EXPECT_NE(f(7, 0), 0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(f(7, 0)), static_cast<float>(f(1, 0)));
  EXPECT_FLOAT_EQ(static_cast<float>(f(7, 7)), static_cast<float>(f(0, 0)));
  EXPECT_EQ(f(5, 0), 0.0);
  // No vertical rows: the diagonal is twice the horizontal weight squared.
  const double r = 0.49;
  // Each block belongs to two horizontal rows, its own and its predecessor's, which gives about
  // 1.933 here.
  EXPECT_NEAR(f(0, 0), 2 * 1.44 / (1 + r), 1e-5);
}

TEST_F(SipCylFilter, CapacityShortfalls) {
  Cylinder c(3, 6);
  // A roomy first call finds the space needed. One triangle of this filter has 48 nonzeros: 18
  // diagonal, 18 round the rings and 12 between rings.
  ASSERT_EQ(c.build(0, 1, 0, 1000), 0);
  const int needed = c.fcap;  // stored + 2
  EXPECT_EQ(c.build(0, 1, 0, needed), 0);
  showstatus("");
  // One entry less than the reported need must already fail, which pins the limit exactly.
  EXPECT_EQ(c.build(0, 1, 0, needed - 1), 1);
  EXPECT_EQ(std::string(currentstatustext()), "Insufficient space for flatness filter.");
  EXPECT_LE(c.frow[static_cast<size_t>(c.n)] - 1, needed - 1);  // nothing stored past the capacity
  showstatus("");
  EXPECT_EQ(c.build(0, 5, 0, needed - 1), 1);
  EXPECT_EQ(std::string(currentstatustext()), "Insufficient space for flatness filter.");

  // Rings that claim more blocks than the model has.
  Cylinder bad(1, 6);
  bad.nblay[0] = 100;
  // The table is enlarged to hold the 100 claimed blocks and the closing entry at the new stride,
  // while n stays 6, so the mismatch with the model is what gets tested.
  bad.xb.resize(200, 0);
  bad.stride = 101;
  showstatus("");
  EXPECT_EQ(bad.build(0, 1, 0, 1000), 1);
  EXPECT_EQ(std::string(currentstatustext()), "Insufficient space for horizontal filter!");
}

TEST_F(SipCylFilter, SeveralSetsMakeABlockDiagonalFilter) {
  for (int p : {2, 3, 4}) {
    Cylinder c(2, 4);
    ASSERT_EQ(c.build(0, 1, 0, 200), 0);
    // The count and the dense copy of the single filter are taken before setflatfil extends the
    // arrays in place.
    const int k = c.frow[static_cast<size_t>(c.n)] - 1;
    const Eigen::MatrixXd one = c.dense();
    // Resizing keeps the first k entries, and room for four sets covers the largest p.
    c.fval.resize(static_cast<size_t>(4 * k));
    c.fcol.resize(static_cast<size_t>(4 * k));
    c.frow.resize(static_cast<size_t>(4 * c.n + 1));
    const float w1 = 1.5f, w2 = 2.0f, w3 = 3.0f, w4 = 5.0f;
    // The weight of the third set comes first in the argument list, before those of sets 1, 2 and
    // 4.
    setflatfil(p, c.n, k, c.frow.data(), c.fcol.data(), c.fval.data(), w3, w1, w2, w4);
    const int total = p * c.n;
    EXPECT_EQ(c.frow[static_cast<size_t>(total)], p * k + 1) << p;
    Eigen::MatrixXd got = Eigen::MatrixXd::Zero(total, total), want = got;
    // dense() covers just n rows, so the enlarged filter is expanded here over all p * n.
    for (int i = 1; i <= total; ++i)
      for (int q = c.frow[static_cast<size_t>(i - 1)]; q < c.frow[static_cast<size_t>(i)]; ++q)
        got(i - 1, c.fcol[static_cast<size_t>(q - 1)] - 1) += c.fval[static_cast<size_t>(q - 1)];
    const float w[] = {w1, w2, w3, w4};
    // Blocks off the diagonal stay zero in want, so any coupling between two sets would fail the
    // comparison too.
    for (int s = 0; s < p; ++s) want.block(s * c.n, s * c.n, c.n, c.n) = w[s] * one;
    EXPECT_LT((got - want).cwiseAbs().maxCoeff(), 1e-5) << p;
  }
}

}  // namespace
