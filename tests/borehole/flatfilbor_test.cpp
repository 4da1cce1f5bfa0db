// Borehole flatness filter: hand-worked small cases, a dense C^T W C the test
// forms from difference rows it writes itself (borehole factors, half-size
// positions, robust weights), the borehole factors, the capacity rule and
// the row-format status line.
#include "borehole/flatfilbor.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>
#include <vector>

#include "../lsq/flatfiltertest.h"
#include "data/progress.h"
#include "lsq/flatfilter.h"
#include "platform/headless/headless.h"

namespace {

struct Layout {
  int nlayers = 0, perlayer = 0;
  std::vector<int> nblay;
  int n() const { return nlayers * perlayer; }
  // Every layer gets the same number of blocks, which densefilter relies on when it takes block b
  // + perlayer as the one below b.
  Layout(int layers, int blocks) : nlayers(layers), perlayer(blocks), nblay(static_cast<size_t>(layers), blocks) {}
};

struct Options {
  float vhratio = 1;
  int boremodel = 0, boredamp = 0, robust = 0;
  float cutoff = 0;
  std::vector<int> xlocbor;
  // Not owned, so the vector must live through build() and densefilter(). It may stay null only
  // while robust is 0, because the robust weights read it.
  const std::vector<float>* model = nullptr;
};

class BoreholeFlatFilter : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::reset(); }

  FlatFilter build(const Layout& g, const Options& o, int lsqmethod, int perparam = 6) {
    FlatFilter f;
    f.allot(g.n(), perparam);
    // The capacity goes in through f.fcap and is written back by the call. The return code is kept
    // in result_, since the function's own return value is the filter.
    result_ = flatfilbor(o.model ? o.model->data() : nullptr, o.cutoff, o.robust, o.boremodel, o.boredamp,
                         static_cast<int>(o.xlocbor.size()), o.xlocbor.data(), lsqmethod, g.nblay.data(), g.n(),
                         g.nlayers, o.vhratio, f.fval.data(), f.frow.data(), f.fcol.data(), &f.fcap);
    return f;
  }
  int result_ = -1;
};

// The dense filter from difference rows written out here: a vertical row per
// block above the last layer, its factor from the block column beside the
// boreholes; a horizontal row per neighbour pair; robust weights per row.
Eigen::MatrixXd densefilter(const Layout& g, const Options& o) {
  const int n = g.n();
  const double h2 = double{o.vhratio} * o.vhratio;
  // The squares of the two factors add up to 1, so vhratio shifts weight between the directions: a
  // ratio of 1 gives 0.5 each, a ratio of 0.7 gives 0.49 / 1.49 = 0.329 vertically and 0.671
  // horizontally.
  const double av = std::sqrt(h2 / (h2 + 1)), ah = std::sqrt(1 / (h2 + 1));
  std::vector<Eigen::RowVectorXd> rows;
  for (int l = 0; l < g.nlayers; ++l)
    for (int q = 0; q < g.perlayer; ++q) {
      const int b = l * g.perlayer + q;
      if (l + 1 < g.nlayers) {
        double f = 1;
        // With half-size blocks two neighbouring positions share one block column, so q 4 and 5
        // both count as column 2 when compared with the borehole columns.
        const int y = o.boremodel ? q / 2 : q;
        for (int p : o.xlocbor) {
          // Factors of several boreholes multiply. With boreholes at columns 0 and 2, column 0
          // lies beside the first (1.4) and one further out from the second (sqrt 1.4), giving
          // about 1.66.
          if (o.boredamp && (y == p || y == p - 1)) f *= 1.4;
          if (o.boredamp && (y == p + 1 || y == p - 2)) f *= std::sqrt(1.4);
        }
        Eigen::RowVectorXd r = Eigen::RowVectorXd::Zero(n);
        r[b] = -f * av;
        r[b + g.perlayer] = f * av;
        rows.push_back(r);
      }
      if (q + 1 < g.perlayer) {
        Eigen::RowVectorXd r = Eigen::RowVectorXd::Zero(n);
        r[b] = -ah;
        r[b + 1] = ah;
        rows.push_back(r);
      }
    }
  Eigen::MatrixXd f = Eigen::MatrixXd::Zero(n, n);
  for (const auto& r : rows) {
    double w = 1;
    if (o.robust) {
      double g2 = 0;
      for (int j = 0; j < n; ++j) g2 += r[j] * (*o.model)[static_cast<size_t>(j)];
      // The difference is taken from the row already scaled by direction and borehole factor, so
      // those factors also change the weight. A cutoff above 0 keeps the weight finite for equal
      // neighbours: at 0.05 it is at most 20.
      w = 1 / std::sqrt(double{o.cutoff} * o.cutoff + g2 * g2);
    }
    // The row enters twice, so a borehole factor f appears as f squared in the product.
    f += w * r.transpose() * r;
  }
  return f;
}

void expectnear(const Eigen::MatrixXd& got, const Eigen::MatrixXd& want, double tol, const char* id) {
  ASSERT_EQ(got.rows(), want.rows());
  for (int i = 0; i < got.rows(); ++i)
    for (int j = 0; j < got.cols(); ++j)
      EXPECT_NEAR(got(i, j), want(i, j), tol * (1 + std::fabs(want(i, j)))) << id << " (" << i << ", " << j << ")";
}

TEST_F(BoreholeFlatFilter, HandWorkedSmallModels) {
  Eigen::MatrixXd row(3, 3), column(2, 2);
  // Sum of the products of the difference rows (-1, 1, 0) and (0, -1, 1): the middle block belongs
  // to two pairs and gets 2. The factor 0.5 in the cases is the squared direction factor at ratio
  // 1.
  row << 1, -1, 0, -1, 2, -1, 0, -1, 1;
  column << 1, -1, -1, 1;
  struct Case {
    const char* id;
    Layout g;
    Eigen::MatrixXd want;
  } cases[] = {{"one layer of three", Layout(1, 3), 0.5 * row}, {"two layers of one", Layout(2, 1), 0.5 * column}};
  for (const auto& c : cases)
    for (int method : {1, 5}) {
      const FlatFilter f = build(c.g, Options{}, method);
      EXPECT_EQ(result_, 0) << c.id;
      expectnear(flattest::unpack(f, c.g.n(), method > 4), c.want, 1e-6, c.id);
    }
}

TEST_F(BoreholeFlatFilter, BothTrianglesMatchTheDenseProduct) {
  const Layout g(3, 6);
  std::vector<float> model(static_cast<size_t>(g.n()));
  // The multiplier 5 modulo 11 keeps neighbours unequal, both along a layer (5 apart) and between
  // layers (30, or 8, apart), so every difference row has its own non-zero gradient for the robust
  // weight.
  for (int i = 0; i < g.n(); ++i) model[static_cast<size_t>(i)] = std::log(10.0f + 7.0f * ((i * 5) % 11));
  Options o;
  o.vhratio = 0.7f;
  o.boremodel = 1;
  o.boredamp = 1;
  o.robust = 1;
  o.cutoff = 0.05f;
  o.xlocbor = {0, 2};
  o.model = &model;
  const Eigen::MatrixXd want = densefilter(g, o);
  // Methods above 4 store the lower triangle and the others the upper one; both must unpack to the
  // same symmetric matrix.
  for (int method : {1, 2, 5}) {
    const FlatFilter f = build(g, o, method);
    EXPECT_EQ(result_, 0);
    expectnear(flattest::unpack(f, g.n(), method > 4), want, 2e-5, method > 4 ? "lower" : "upper");
  }
}

TEST_F(BoreholeFlatFilter, BoreholeFactorsScaleTheVerticalEntries) {
  // One borehole at block column 3 of a standard model: F(i, i + 6) is the
  // vertical term alone, so its ratio with and without the factors is f^2.
  const Layout g(2, 6);
  Options plain, damped;
  // Both runs know the borehole, so the ratio also shows that its position has no effect until
  // boredamp is set.
  plain.xlocbor = damped.xlocbor = {3};
  damped.boredamp = 1;
  const Eigen::MatrixXd a = flattest::unpack(build(g, plain, 1), g.n(), false);
  const Eigen::MatrixXd b = flattest::unpack(build(g, damped, 1), g.n(), false);
  // Columns 2 and 3 touch the borehole and get 1.4 squared = 1.96; columns 1 and 4 get sqrt(1.4)
  // squared = 1.4.
  const double ratio[6] = {1, 1.4, 1.96, 1.96, 1.4, 1};
  for (int q = 0; q < 6; ++q) EXPECT_NEAR(b(q, q + 6) / a(q, q + 6), ratio[q], 1e-5) << "column " << q;
  // Horizontal neighbours of the bottom layer carry no factor.
  for (int q = 0; q < 5; ++q) EXPECT_NEAR(b(6 + q, 7 + q), a(6 + q, 7 + q), 1e-7);
}

TEST_F(BoreholeFlatFilter, CapacityNeedsTheEntriesPlusTwo) {
  const Layout g(3, 4);
  for (int method : {1, 5}) {
    const FlatFilter whole = build(g, Options{}, method);
    ASSERT_EQ(result_, 0);
    // The row pointers count from 1, so the last one stands one past the final entry.
    const int nnz = whole.klnz() - 1;
    EXPECT_EQ(whole.fcap, nnz + 2);

    FlatFilter f;
    f.allot(g.n(), 6);
    f.fcap = nnz + 2;
    result_ = flatfilbor(nullptr, 0, 0, 0, 0, 0, nullptr, method, g.nblay.data(), g.n(), g.nlayers, 1.0f,
                         f.fval.data(), f.frow.data(), f.fcol.data(), &f.fcap);
    EXPECT_EQ(result_, 0) << method;

    plat::headless::cleartranscript();
    f.allot(g.n(), 6);
    // One short of the need. allot's arrays keep their size; only the capacity told to the filter
    // shrinks.
    f.fcap = nnz + 1;
    result_ = flatfilbor(nullptr, 0, 0, 0, 0, 0, nullptr, method, g.nblay.data(), g.n(), g.nlayers, 1.0f,
                         f.fval.data(), f.frow.data(), f.fcol.data(), &f.fcap);
    EXPECT_EQ(result_, 1) << method;
    EXPECT_EQ(std::string(currentstatustext()), "Insufficient space for flatness filter.");
    EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), 1u);
    EXPECT_EQ(f.frow[static_cast<size_t>(g.n())], nnz + 1);
    // On failure the capacity comes back as the size needed, and the entries computed so far match
    // those of the full run.
    EXPECT_EQ(f.fcap, nnz + 2);
    for (int k = 1; k < nnz + 1; ++k) EXPECT_EQ(f.fval[static_cast<size_t>(k - 1)], whole.fval[static_cast<size_t>(k - 1)]);
  }
}

TEST_F(BoreholeFlatFilter, RowFormatStatusOnlyForTheLowerForm) {
  const Layout g(2, 3);
  build(g, Options{}, 5);
  const auto lower = plat::headless::texts(plat::EventKind::status);
  ASSERT_FALSE(lower.empty());
  EXPECT_EQ(lower.front(), "Flatness filter in row format");
  // Without this the message of the first build would still be in the transcript and fail the loop
  // below.
  plat::headless::cleartranscript();
  build(g, Options{}, 3);
  for (const auto& t : plat::headless::texts(plat::EventKind::status)) EXPECT_NE(t, "Flatness filter in row format");
}

}  // namespace
