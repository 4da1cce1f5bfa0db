// Flatness filter: against a dense Cv^T W Cv + Ch^T W Ch built here from the
// block layout, the hand-worked interior block, both storage forms, and the
// capacity failure.
#include "lsq/flatfilter.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/survey.h"
#include "flatfiltertest.h"
#include "lsqtestutil.h"
#include "state/inversionsettings.h"

namespace {

// A block layout: per layer the boundaries of its blocks (electrode numbers),
// first -29 and last iss + 30 as the model table holds them.
struct Layout {
  std::vector<std::vector<int>> layers;
  std::vector<int> xblock, nblay;
  std::vector<float> zd;
  int stride = 0, n = 0;

  explicit Layout(std::vector<std::vector<int>> bounds) : layers(std::move(bounds)) {
    for (const auto& l : layers) stride = std::max(stride, static_cast<int>(l.size()) + 1);
    xblock.assign(stride * layers.size(), 0);
    for (size_t l = 0; l < layers.size(); ++l) {
      for (size_t e = 0; e < layers[l].size(); ++e) xblock[l * stride + e] = layers[l][e];
      nblay.push_back(static_cast<int>(layers[l].size()) - 1);
      n += nblay.back();
    }
    for (size_t l = 0; l <= layers.size(); ++l) zd.push_back(0.5f * l * (l + 1) / 2.0f);
  }
  int nlayers() const { return static_cast<int>(layers.size()); }
  int first(int layer) const {  // 0-based number of the first block of a 0-based layer
    int b = 0;
    for (int l = 0; l < layer; ++l) b += nblay[l];
    return b;
  }
};

// The reference of tests/lsq/flatfiltertest.h with the surface arrays' rules.
using Weighting = flattest::DenseRules;
using flattest::unpack;

Eigen::MatrixXd densefilter(const Layout& g, const Weighting& wt) {
  flattest::DenseLayout d;
  for (const auto& l : g.layers) d.bounds.emplace_back(l.begin(), l.end());
  return flattest::densefilter(d, wt).total();
}

class LsqFlatFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    invset.dampdepth = 1.0f;
    invset.dampdepthauto = 0;
  }
  lsqtest::SettingsGuard settings_;

  FlatFilter build(const Layout& g, float vhratio, int lsqmethod, const FlatFilterWeights& wt = {}) {
    FlatFilter f;
    f.allot(g.n);
    result_ = flatfil(wt.regioncount, wt.regweight, wt.model, wt.cutoff, wt.robusttype, lsqmethod,
                      g.xblock.data(), g.nblay.data(), f.fval.data(), f.frow.data(), f.fcol.data(), g.n,
                      g.zd.data(), g.nlayers(), vhratio, g.stride, &f.fcap);
    return f;
  }
  int result_ = -1;
};

// Six blocks over three wider ones over two: some blocks have two below.
const Layout kMixed({{-29, 2, 4, 6, 8, 10, 40}, {-29, 3, 6, 9, 40}, {-29, 5, 40}});

TEST_F(LsqFlatFilter, MatchesTheDenseProductInBothForms) {
  std::vector<float> model(kMixed.n), region(kMixed.n);
  for (int i = 0; i < kMixed.n; ++i) {
    model[i] = std::log(10.0f + 7.0f * ((i * 5) % 11));
    region[i] = 1.0f + 0.5f * (i % 3);
  }
  struct Case {
    const char* id;
    float vhratio, dampdepth;
    FlatFilterWeights wt;
    Weighting dense;
  };
  const Case cases[] = {
      {"plain", 1.0f, 1.0f, {}, {1.0, 1.0}},
      {"vertical ratio 2, damping with depth", 2.0f, 1.21f, {}, {2.0, 1.21f}},
      {"robust 1", 0.5f, 1.0f, {0, nullptr, model.data(), 0.05f, 1}, {0.5, 1.0, 1, 0.05f, &model}},
      {"robust 2", 1.0f, 1.0f, {0, nullptr, model.data(), 0.05f, 2}, {1.0, 1.0, 2, 0.05f, &model}},
      {"region weights", 1.0f, 1.0f, {1, region.data(), model.data(), 0, 0}, {1.0, 1.0, 0, 0, nullptr, &region}},
      {"region count 2 leaves them out", 1.0f, 1.0f, {2, region.data(), model.data(), 0, 0}, {1.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    invset.dampdepth = c.dampdepth;
    const Eigen::MatrixXd expect = densefilter(kMixed, c.dense);
    for (int method : {1, 5}) {
      SCOPED_TRACE(method);
      const FlatFilter f = build(kMixed, c.vhratio, method, c.wt);
      ASSERT_EQ(result_, 0);
      const Eigen::MatrixXd got = unpack(f, kMixed.n, method == 5);
      EXPECT_LT((got - expect).cwiseAbs().maxCoeff(), 1e-5 * expect.cwiseAbs().maxCoeff());
      // Every non-zero of F is stored (the robust rows are formed in single
      // precision, so their small residuals carry a relative error).
      for (int i = 0; i < kMixed.n; ++i)
        for (int j = 0; j < kMixed.n; ++j)
          if (std::fabs(expect(i, j)) > 1e-9) {
            EXPECT_NE(got(i, j), 0.0) << i << "," << j;
          }
    }
  }
}

TEST_F(LsqFlatFilter, UpperAndLowerFormsStoreTheSameEntries) {
  const FlatFilter up = build(kMixed, 1.0f, 1);
  const FlatFilter low = build(kMixed, 1.0f, 5);
  ASSERT_EQ(up.klnz(), low.klnz());
  // Column i of the upper form, read down the rows, is row i of the lower form.
  for (int i = 1; i <= kMixed.n; ++i) {
    std::vector<std::pair<int, float>> column;
    for (int r = 1; r <= i; ++r)
      for (int k = up.frow[r - 1]; k < up.frow[r]; ++k)
        if (up.fcol[k - 1] == i) column.push_back({r, up.fval[k - 1]});
    std::vector<std::pair<int, float>> row;
    for (int k = low.frow[i - 1]; k < low.frow[i]; ++k) row.push_back({low.fcol[k - 1], low.fval[k - 1]});
    ASSERT_EQ(column.size(), row.size()) << "row " << i;
    for (size_t e = 0; e < row.size(); ++e) {
      EXPECT_EQ(column[e].first, row[e].first);
      EXPECT_FLOAT_EQ(column[e].second, row[e].second);
    }
  }
  EXPECT_EQ(low.fcol[low.frow[1] - 2], 1);  // the diagonal ends a lower row
}

TEST_F(LsqFlatFilter, InteriorBlockOfRegularLayers) {
  // Three layers of twelve equal blocks: block 6 of layer 2 (number 18) has
  // side factor 1 in all its rows and those of its neighbours.
  std::vector<int> bounds{-29};
  for (int e = 2; e <= 12; ++e) bounds.push_back(e);
  bounds.push_back(43);
  const Layout g({bounds, bounds, bounds});
  const FlatFilter f = build(g, 1.0f, 1);
  ASSERT_EQ(result_, 0);
  const Eigen::MatrixXd m = unpack(f, g.n, false);
  EXPECT_NEAR(m(17, 17), 2.0, 1e-6);
  EXPECT_NEAR(m(17, 18), -0.5, 1e-6);  // right-hand neighbour
  EXPECT_NEAR(m(17, 29), -0.5, 1e-6);  // the block below
  EXPECT_EQ(f.fcol[f.frow[17] - 1], 18);  // the diagonal begins an upper row

  // Without a vertical part the entry towards the block below is not stored.
  const FlatFilter flat = build(g, 0.0f, 1);
  const Eigen::MatrixXd mh = unpack(flat, g.n, false);
  EXPECT_EQ(mh(17, 29), 0.0);
  EXPECT_NEAR(mh(17, 17), 2.0, 1e-6);  // both horizontal rows at full weight
}

TEST_F(LsqFlatFilter, TwoBlocksBelowShareTheVerticalRow) {
  // Block 2 of layer 2 ([3, 6), side factor 1) lies over both blocks of layer 3
  // ([-29, 5) and [5, 40)): its row links them with (a_v / 2)^2 = 1/8, beside
  // their own horizontal row -(1.2 a_h)^2 = -0.72.
  const FlatFilter f = build(kMixed, 1.0f, 1);
  const Eigen::MatrixXd m = unpack(f, kMixed.n, false);
  EXPECT_NEAR(m(10, 11), -0.72 + 0.125, 1e-6);
  // and its own entries towards them are half of its diagonal entry's size
  EXPECT_NEAR(m(7, 10), -0.25, 1e-6);
  EXPECT_NEAR(m(7, 11), -0.25, 1e-6);
}

TEST_F(LsqFlatFilter, CapacityIsCheckedWithoutWritingBeyondIt) {
  const FlatFilter full = build(kMixed, 1.0f, 1);
  const int entries = full.klnz() - 1;
  for (int method : {1, 5}) {
    SCOPED_TRACE(method);
    struct Case { int fcap; int result; };
    for (const Case& c : {Case{entries + 2, 0}, Case{entries + 1, 1}, Case{entries / 2, 1}, Case{3, 1}}) {
      SCOPED_TRACE(c.fcap);
      // Arrays of exactly fcap positions: a write beyond them is caught.
      std::vector<float> fval(c.fcap);
      std::vector<int> fcol(c.fcap), frow(kMixed.n + 1, -1);
      int fcap = c.fcap;
      EXPECT_EQ(flatfil(0, nullptr, nullptr, 0, 0, method, kMixed.xblock.data(), kMixed.nblay.data(),
                        fval.data(), frow.data(), fcol.data(), kMixed.n, kMixed.zd.data(), kMixed.nlayers(),
                        1.0f, kMixed.stride, &fcap),
                c.result);
      const int stored = frow[kMixed.n] - 1;
      EXPECT_EQ(fcap, stored + 2);
      for (int i = 1; i <= kMixed.n; ++i) EXPECT_LE(frow[i - 1], frow[i]);
      if (c.result == 1) {
        EXPECT_LE(stored, c.fcap);
        EXPECT_EQ(std::string(currentstatustext()), "Insufficient space for flatness filter.");
      } else {
        EXPECT_EQ(stored, entries);
      }
    }
  }
}

TEST_F(LsqFlatFilter, LayerWeightFromTheMeanDepth) {
  // One column of three layers; with the automatic depth damping the vertical
  // row of layer 2 is weighted by 1 + 0.025 (zd[0] + zd[1]) / (2 psdepthmin).
  const Layout g({{-29, 40}, {-29, 40}, {-29, 40}});
  invset.dampdepthauto = 1;
  const float savedpsd = survey.psdmin;
  survey.psdmin = 0.25f;
  const FlatFilter f = build(g, 1.0f, 1);
  survey.psdmin = savedpsd;
  const Eigen::MatrixXd m = unpack(f, g.n, false);
  const double d2 = 1 + 0.025 * (g.zd[0] + g.zd[1]) / (2 * 0.25);
  const double av = 1.1 * std::sqrt(0.5);  // a one-block layer has the end factor
  EXPECT_NEAR(m(1, 2), -(av * d2) * (av * d2), 1e-6);
  EXPECT_NEAR(m(0, 1), -av * av, 1e-6);
}

}  // namespace
