// Iteration extraction: the dialogs' answers brought into range, the columns copied for one and several time series, the time-lapse changes and the misfit forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/draw.h"
#include "frame/mainframe.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"
#include "tests/platform/uitest_fixture.h"

namespace {

constexpr int kBlocks = 3, kData = 4, kStride = 10, kLd = 5;

// Stores whose every value says where it came from: series t, iteration k,
// row i give 1000 t + 10 k + i (model) and 50000 + the same (calculated).
float modelcode(int t, int k, int i) { return static_cast<float>(1000 * t + 10 * k + i); }
float calccode(int t, int k, int i) { return 50000.0f + modelcode(t, k, i); }

struct Store {
  int nseries;
  std::vector<float> model, calc, measured, itermisfit;
  std::vector<float> desat, ratio, change, mout, cout, misfit;
  float itm = -1, refm = -1;
  IterStores st;
  IterOutputs out;

  explicit Store(int series, int niter) : nseries(series) {
    const size_t cols = static_cast<size_t>(series * kStride);
    model.assign(cols * kLd, 0.0f);
    calc.assign(cols * kLd, 0.0f);
    itermisfit.assign(cols, 0.0f);
    for (int t = 0; t < series; ++t)
      for (int k = 1; k <= kStride; ++k) {
        const int col = t * kStride + k;
        itermisfit[static_cast<size_t>(col - 1)] = static_cast<float>(col);
        for (int i = 1; i <= kLd; ++i) {
          model[static_cast<size_t>(cmidx(i, col, kLd))] = modelcode(t, k, i);
          calc[static_cast<size_t>(cmidx(i, col, kLd))] = calccode(t, k, i);
        }
      }
    measured.assign(static_cast<size_t>(series * kData), 1.0f);
    for (auto* v : {&desat, &ratio, &change, &mout}) v->assign(static_cast<size_t>(series * kBlocks), -7.0f);
    for (auto* v : {&cout, &misfit}) v->assign(static_cast<size_t>(series * kData), -7.0f);
    st = {model.data(), calc.data(), kLd, kBlocks, kData, niter, measured.data(), itermisfit.data()};
    out = {desat.data(), ratio.data(), change.data(), mout.data(), cout.data(), misfit.data(), &itm, &refm};
  }

  // The series and iteration the model output of series t came from.
  void expectcolumn(int t, int series, int k) const {
    for (int i = 1; i <= kBlocks; ++i)
      EXPECT_EQ(mout[static_cast<size_t>(t * kBlocks + i - 1)], modelcode(series, k, i)) << "series " << t;
    for (int i = 1; i <= kData; ++i)
      EXPECT_EQ(cout[static_cast<size_t>(t * kData + i - 1)], calccode(series, k, i)) << "series " << t;
  }
};

class ReadIter : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    registersettingstemplates();
    resvalues = 0;
  }
  void TearDown() override {
    dlgvalue = dlgvalue2 = lastiter = lastseries = 0;
    msgline1.clear(), msgline2.clear(), msgline3.clear();
    resvalues = 0;
    UiFixture::TearDown();
  }
  static void answer(const char* name, std::vector<std::pair<int, std::string>> texts, int press) {
    plat::DialogAnswer a;
    a.texts = std::move(texts);
    a.press = press;
    plat::headless::answerdialog(name, a);
  }
};

// One series: iteration 0 asks in ChooseIterBox; answers out of range are
// brought into range; a requested iteration above the count shows the last.
TEST_F(ReadIter, OneSeriesAsksAndBringsTheChoiceIntoRange) {
  struct Case {
    int requested;
    const char* typed;  // nullptr: no dialog expected
    int press;
    int shown;
  } cases[] = {
      {0, "3", plat::kIdOk, 3}, {0, "99", plat::kIdOk, 6}, {0, "0", plat::kIdOk, 1},
      {4, nullptr, 0, 4},       {9, nullptr, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.requested) + " " + (c.typed ? c.typed : "-"));
    Store s(1, 6);
    if (c.typed) answer("ChooseIterBox", {{860, c.typed}}, c.press);
    int series = -1;
    EXPECT_EQ(readiter(6, 0, 2.0f, kStride, 0, 1, &series, 0, c.requested, s.st, s.out, main), c.shown);
    EXPECT_EQ(plat::headless::pendinganswers(), 0) << "the dialog was not opened";
    EXPECT_EQ(series, 0);
    s.expectcolumn(0, 0, c.shown);
    EXPECT_EQ(s.itm, static_cast<float>(c.shown));
    EXPECT_EQ(s.refm, static_cast<float>(c.shown));
    if (c.typed) {
      EXPECT_EQ(msgline2, "Your data set has 6 iterations.");
      EXPECT_EQ(lastiter, std::max(std::atoi(c.typed), 1));
    }
  }
}

// Several series: ChooseIterTimeBox gives the iteration and series; the
// later series are compared with the first at the same iteration, or at its
// last with reflast.
TEST_F(ReadIter, SeveralSeriesAskForIterationAndSeries) {
  struct Case {
    const char* iter;
    const char* series;
    int reflast;
    int shown, chosen, firstcol, latercol, refcol;
  } cases[] = {
      {"2", "3", 0, 2, 2, 2, 2, 2},
      {"2", "3", 1, 2, 2, 6, 2, 6},
      {"50", "9", 0, 5, 2, 5, 5, 5},  // iteration past the later series' 5, series past the last
      {"4", "1", 0, 4, 0, 4, 4, 4},
      // The first series shown is shown at the iteration named with it, also
      // with reflast, and never past its own 6; beside it the later series
      // stop at their 5.
      {"2", "1", 1, 2, 0, 2, 2, 6},
      {"50", "1", 1, 6, 0, 6, 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.iter) + " " + c.series + " " + std::to_string(c.reflast));
    Store s(3, 6);
    answer("ChooseIterTimeBox", {{860, c.iter}, {862, c.series}}, plat::kIdOk);
    int series = -1;
    EXPECT_EQ(readiter(5, c.reflast, 2.0f, kStride, 1, 3, &series, 0, 0, s.st, s.out, main), c.shown);
    EXPECT_EQ(plat::headless::pendinganswers(), 0);
    EXPECT_EQ(msgline1, "There are 3 time series.");
    EXPECT_EQ(series, c.chosen);
    EXPECT_EQ(lastseries, std::atoi(c.series) - 1);
    s.expectcolumn(0, 0, c.firstcol);
    s.expectcolumn(1, 1, c.latercol);
    s.expectcolumn(2, 2, c.latercol);
    EXPECT_EQ(s.itm, static_cast<float>(c.chosen * kStride + c.shown));
    EXPECT_EQ(s.refm, static_cast<float>(c.refcol));
  }
}

// A sequential file whose later series hold more iterations (nit2 8) than
// the first (6), or none at all (nit2 0: its sections are missing): every
// series is held to what it holds, so the iteration returned, the model
// copied for the series shown and the misfit handed back all belong to one
// iteration that the file holds (the stores code series and iteration).
TEST_F(ReadIter, EachSeriesIsHeldToTheIterationsItHolds) {
  struct Case {
    const char* id;
    int nit2, asked, current;
    int shown, chosen;
  } cases[] = {
      {"first series past its 6", 8, 7, 0, 6, 0},
      {"first series within", 8, 3, 0, 3, 0},
      {"later series past the first's 6", 8, 7, 1, 7, 1},
      {"later series past its own 8", 8, 9, 2, 8, 2},
      {"later series without iterations", 0, 4, 2, 4, 0},
      {"later series without iterations, past the first's", 0, 7, 1, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Store s(3, 6);
    int series = -1;
    ASSERT_EQ(readiter(c.nit2, 1, 2.0f, kStride, c.current, 3, &series, 0, c.asked, s.st, s.out, main), c.shown);
    EXPECT_EQ(series, c.chosen);
    s.expectcolumn(c.chosen, c.chosen, c.shown);
    EXPECT_EQ(s.itm, static_cast<float>(c.chosen * kStride + c.shown));
    // The reference of the later series is the first at its last iteration.
    EXPECT_EQ(s.refm, 6.0f);
  }
}

// The dialog opens on the last series with the later series' iteration
// count (5, against the first series' 6): Cancel keeps both.
TEST_F(ReadIter, SeveralSeriesProposeTheLaterSeriesIterations) {
  Store s(3, 6);
  answer("ChooseIterTimeBox", {}, plat::kIdCancel);
  int series = -1;
  EXPECT_EQ(readiter(5, 0, 2.0f, kStride, 1, 3, &series, 0, 0, s.st, s.out, main), 5);
  EXPECT_EQ(msgline2, "Your data set has 6 iterations.");
  EXPECT_EQ(msgline3, "5");
  EXPECT_EQ(lastiter, 5);
  EXPECT_EQ(series, 2);
}

// A given iteration keeps the current series; above the count it shows the last.
TEST_F(ReadIter, GivenIterationKeepsTheCurrentSeries) {
  Store s(2, 6);
  int series = -1;
  EXPECT_EQ(readiter(6, 0, 2.0f, kStride, 1, 2, &series, 0, 8, s.st, s.out, main), 6);
  EXPECT_EQ(series, 1);
  s.expectcolumn(1, 1, 6);
  EXPECT_EQ(s.itm, static_cast<float>(kStride + 6));
}

// Changes against the first series: unchanged 0 / 100 / 0, doubled
// 100 / 200 / 100 (1 - 1/sqrt 2); difference mode gives differences and
// leaves the desaturation as it was.
TEST_F(ReadIter, TimeLapseChangesRatiosAndDesaturation) {
  for (int diff : {0, 1}) {
    SCOPED_TRACE(diff);
    Store s(3, 6);
    for (int i = 1; i <= kBlocks; ++i) {
      const float v = static_cast<float>(10 * i);
      s.model[static_cast<size_t>(cmidx(i, 2, kLd))] = v;
      s.model[static_cast<size_t>(cmidx(i, kStride + 2, kLd))] = v;
      s.model[static_cast<size_t>(cmidx(i, 2 * kStride + 2, kLd))] = 2 * v;
    }
    int series = -1;
    ASSERT_EQ(readiter(6, 0, 2.0f, kStride, 0, 3, &series, diff, 2, s.st, s.out, main), 2);
    for (int j = 0; j < kBlocks; ++j) {
      const float v = static_cast<float>(10 * (j + 1));
      EXPECT_EQ(s.change[static_cast<size_t>(j)], -7.0f) << "first series written";
      if (diff == 0) {
        EXPECT_FLOAT_EQ(s.change[static_cast<size_t>(kBlocks + j)], 0.0f);
        EXPECT_FLOAT_EQ(s.ratio[static_cast<size_t>(kBlocks + j)], 100.0f);
        EXPECT_FLOAT_EQ(s.desat[static_cast<size_t>(kBlocks + j)], 0.0f);
        EXPECT_FLOAT_EQ(s.change[static_cast<size_t>(2 * kBlocks + j)], 100.0f);
        EXPECT_FLOAT_EQ(s.ratio[static_cast<size_t>(2 * kBlocks + j)], 200.0f);
        EXPECT_NEAR(s.desat[static_cast<size_t>(2 * kBlocks + j)], 100.0 * (1.0 - 1.0 / std::sqrt(2.0)), 1e-4);
      } else {
        EXPECT_FLOAT_EQ(s.change[static_cast<size_t>(2 * kBlocks + j)], v);
        EXPECT_FLOAT_EQ(s.ratio[static_cast<size_t>(2 * kBlocks + j)], v);
        EXPECT_FLOAT_EQ(s.change[static_cast<size_t>(kBlocks + j)], 0.0f);
        for (float d : s.desat) EXPECT_EQ(d, -7.0f);
      }
    }
  }
}

// Misfit forms: logarithmic, resistance (one series only) and difference.
TEST_F(ReadIter, MisfitForms) {
  struct Case {
    const char* id;
    int nseries, diff, res;
    float m, c, misfit;
  } cases[] = {
      {"log", 1, 0, 0, 2.0f, 2.0f * std::exp(1.0f), 100.0f},
      {"resistance, opposite", 1, 0, 1, 5.0f, -5.0f, 200.0f},
      {"resistance, negative measured", 1, 0, 1, -5.0f, 5.0f, -200.0f},
      {"resistance, half", 1, 0, 1, 3.0f, 1.0f, 100.0f},
      {"difference", 1, 1, 1, 3.0f, 1.0f, -2.0f},
      {"series ignore resistance", 2, 0, 1, 2.0f, 2.0f * std::exp(-0.5f), -50.0f},
      {"series difference", 2, 1, 0, 3.0f, 7.5f, 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Store s(c.nseries, 6);
    resvalues = c.res;
    const int t = c.nseries - 1;
    s.measured[static_cast<size_t>(t * kData)] = c.m;
    s.calc[static_cast<size_t>(cmidx(1, t * kStride + 3, kLd))] = c.c;
    int series = -1;
    ASSERT_EQ(readiter(6, 0, 2.0f, kStride, t, c.nseries, &series, c.diff, 3, s.st, s.out, main), 3);
    EXPECT_NEAR(s.misfit[static_cast<size_t>(t * kData)], c.misfit, 1e-3);
  }
}

}  // namespace
