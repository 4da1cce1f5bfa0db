// Cholesky solves out of core: levels 4 and 5 against lsqsolve and against a
// dense solve of their own system, term by term; groups, single rows, phases
// and blocks forced by the budget; pivots, stops and every failure through
// the hooks, with no scratch file left behind.
#include "lsq/choldisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "data/chunkio.h"
#include "data/escatpump.h"
#include "data/membudget.h"
#include "data/paths.h"
#include "data/progress.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/workfiles.h"
#include "lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "solveproblem.h"
#include "state/inversionsettings.h"

namespace {

using lsqtest::SolveProblem;

// The free budget that gives the level-5 buffer exactly `values` values.
int64_t budgetfor(int64_t values) { return (values * 32 + 2) / 3; }

class LsqCholeskyOutOfCore : public ::testing::Test {
 protected:
  // A stop asked for by a test before this one (in the same process) must
  // not stop these solves.
  void SetUp() override {
    plat::headless::reset();
    quitflag = 0;
    nextflag = 0;
  }
  void TearDown() override {
    plat::failallocsafter(-1);
    chunkfailafter(-1);
  }

  // The problem with its upper-form HessianFile from calnormeq and its
  // lower-form one from calnormeqdiskw, and the filter in both forms.
  void make(int n, int mdata, unsigned seed) {
    p_ = std::make_unique<SolveProblem>(n, mdata, seed);
    ASSERT_EQ(savejacob(jacpath_.c_str(), p_->jac.data(), mdata, n), 0);
    std::vector<double> matrix(packedsize(n));
    ASSERT_EQ(calnormeq(nullptr, 0, matrix.data(), n, p_->jac.data(), mdata, upperpath_.c_str()), 0);
    memlimit = int64_t{1} << 30;
    memused = 0;
    ASSERT_EQ(calnormeqdiskw(nullptr, 0, n, mdata, lowerpath_.c_str(), jacpath_.c_str()), 0);
    p_->lowerfilter(lval_, lrow_, lcol_);
    dx_.assign(n, 99.0f);
    minimalbudget();
  }
  // The smallest budget level 5 accepts: 16 n values.
  void minimalbudget() {
    memlimit = budgetfor(16 * int64_t{p_->n}) + 5000;
    memused = 5000;
  }
  // The system of the problem at a level: the filter in that level's form.
  LsqSystem system(int level, float fmarq) {
    LsqSystem s = p_->system(unused_, dx_, fmarq);
    s.matrix = nullptr;
    if (level == 5) {
      s.fval = lval_.data();
      s.frow = lrow_.data();
      s.fcol = lcol_.data();
    }
    return s;
  }
  int solve(int level, const LsqSystem& s, const char* hess = nullptr) {
    if (!hess) hess = (level == 4 ? upperpath_ : lowerpath_).c_str();
    return level == 4 ? lsqcholdisk(s, hess) : lsqcholdiskw(s, hess);
  }
  static bool scratchleft() {
    return std::filesystem::exists(workfilepath("cholarr1.xxx")) || std::filesystem::exists(workfilepath("cholarrb.xxx"));
  }
  static std::vector<std::string> texts(plat::EventKind kind) { return plat::headless::texts(kind); }

  // dx against a double solution: float32 rounding of each value, with room
  // for the double rounding of the two routes.
  void expectclose(const Eigen::VectorXd& x, const char* what) const {
    const double scale = x.cwiseAbs().maxCoeff();
    for (int i = 0; i < p_->n; ++i)
      EXPECT_NEAR(dx_[i], x[i], std::ldexp(std::fabs(x[i]), -23) + 1e-9 * scale) << what << " parameter " << i + 1;
  }

  lsqtest::SettingsGuard settings_;
  servicestest::BudgetGuard budget_;
  lsqtest::TempFolder dir_;
  std::string jacpath_ = dir_.file("gradarra.dat"), upperpath_ = dir_.file("hessupper.dat"),
              lowerpath_ = dir_.file("hesslower.dat");
  std::unique_ptr<SolveProblem> p_;
  std::vector<float> lval_, dx_;
  std::vector<int> lrow_, lcol_;
  std::vector<double> unused_;
};

TEST_F(LsqCholeskyOutOfCore, BothLevelsGiveLsqsolvesUpdate) {
  // n = 68: level 4 factorises four groups of 16 rows and four single rows;
  // level 5 with 16 n values factorises rows 1 to 46 in memory (1,081 values)
  // and then three blocks of fewer than 544 values: rows 47 to 56, 57 to 64
  // and 65 to 68.
  make(68, 100, 5);
  invset.marqlev = 0;
  invset.boredamp = 0;
  for (int limitres : {0, 1}) {
    SCOPED_TRACE(limitres ? "range limit" : "filter only");
    std::vector<double> matrix = p_->normal();
    std::vector<float> expect(p_->n, 99.0f);
    LsqSystem ref = p_->system(matrix, expect, 0.3f);
    ref.limitres = limitres;
    ASSERT_EQ(lsqsolve(ref, LsqIncomplete{}), 0);
    Eigen::VectorXd x(p_->n);
    for (int i = 0; i < p_->n; ++i) x[i] = expect[i];
    for (int level : {4, 5}) {
      SCOPED_TRACE(level);
      plat::headless::cleartranscript();
      LsqSystem s = system(level, 0.3f);
      s.limitres = limitres;
      ASSERT_EQ(solve(level, s), 0);
      expectclose(x, "against lsqsolve");
      EXPECT_FALSE(scratchleft());
    }
    // The blocks of level 5, after the rows in memory.
    const std::vector<std::string> lines = texts(plat::EventKind::status);
    std::set<std::string> ends;
    for (const std::string& t : lines)
      if (!t.empty() && t.back() == 'r') ends.insert(t.substr(t.rfind('/') + 1));
    EXPECT_EQ(ends, (std::set<std::string>{"56r", "64r", "68r"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Solving least-squares equation.. % completed   69.1  47/56r"),
              lines.end());
  }
}

TEST_F(LsqCholeskyOutOfCore, EachTermAgreesWithTheDenseSystem) {
  make(52, 80, 9);
  struct Case {
    const char* id;
    bool weights = false;
    int marqoccam = 0, limitres = 0, filtertype = 0, linear = 0;
  };
  const Case cases[] = {
      {"filter only"},
      {"parameter weights", true},
      {"combined Marquardt and Occam", false, 1},
      {"combined type 2 adds nothing", false, 2},
      {"range limit", false, 0, 1},
      {"model filter of ln m", false, 0, 0, 1, 0},
      {"model filter of m", false, 0, 0, 1, 1},
      {"all together", true, 1, 1, 1, 0},
  };
  for (const Case& c : cases)
    for (int level : {4, 5}) {
      SCOPED_TRACE(std::string(c.id) + ", level " + std::to_string(level));
      LsqSystem s = system(level, 0.4f);
      s.weights = c.weights ? p_->weights.data() : nullptr;
      s.marqoccam = c.marqoccam;
      s.limitres = c.limitres;
      s.filtertype = c.filtertype;
      s.linear = c.linear;
      ASSERT_EQ(solve(level, s), 0);
      expectclose(lsqtest::densesolve(*p_, s), "against the dense system");
    }
  // With a model of ones the model filter of ln m adds nothing.
  std::fill(p_->model.begin(), p_->model.end(), 1.0f);
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    LsqSystem s = system(level, 0.4f);
    ASSERT_EQ(solve(level, s), 0);
    const std::vector<float> without = dx_;
    s.filtertype = 1;
    ASSERT_EQ(solve(level, s), 0);
    EXPECT_EQ(dx_, without);
  }
}

TEST_F(LsqCholeskyOutOfCore, TwoDampingFactorsFromOneFile) {
  make(40, 60, 13);
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    const std::string path = level == 4 ? upperpath_ : lowerpath_;
    const std::vector<unsigned char> before = lsqtest::filebytes(path);
    std::vector<float> first;
    for (float fmarq : {0.05f, 2.0f}) {
      const LsqSystem s = system(level, fmarq);
      ASSERT_EQ(solve(level, s), 0);
      expectclose(lsqtest::densesolve(*p_, s), fmarq < 1 ? "lambda 0.05" : "lambda 2");
      if (first.empty()) first = dx_;
    }
    EXPECT_NE(first, dx_);
    EXPECT_EQ(lsqtest::filebytes(path), before) << "the HessianFile is only read";
  }
}

TEST_F(LsqCholeskyOutOfCore, SixteenRowGroupsAndSingleRows) {
  // n = 20: one group of 16 rows and four single rows.
  make(20, 40, 21);
  LsqSystem s = system(4, 0.2f);
  s.marqoccam = 1;
  ASSERT_EQ(solve(4, s), 0);
  expectclose(lsqtest::densesolve(*p_, s), "n = 20");
}

TEST_F(LsqCholeskyOutOfCore, TooLittleMemoryForLevelFive) {
  make(30, 40, 3);
  memlimit = budgetfor(16 * 30 - 1) + 100;
  memused = 100;
  ASSERT_EQ(choldiskwbuffer(memavailable(), 30), 16 * 30 - 1);
  EXPECT_EQ(solve(5, system(5, 0.3f)), 1);
  EXPECT_EQ(std::string(currentstatustext()), "CB - Too little memory!");
  EXPECT_EQ(dx_, std::vector<float>(30, 99.0f));
  // More than enough memory is cut to a third of the packed matrix (but never
  // below 16 n, which a small matrix would go under).
  EXPECT_EQ(choldiskwbuffer(int64_t{1} << 30, 300), 300 * 301 / 6 - 1);
  EXPECT_EQ(choldiskwbuffer(int64_t{1} << 30, 30), 16 * 30);
  EXPECT_EQ(choldiskwbuffer(-100, 30), 0);
}

TEST_F(LsqCholeskyOutOfCore, ZeroDiagonalNamesItsRow) {
  struct Case {
    const char* id;
    int level, n, row;
    const char* text;  // the status line, up to the pivot
  };
  const Case cases[] = {
      {"level 4, row of a group", 4, 20, 5, "Matrix not positive definite"},
      {"level 4, single row", 4, 20, 18, "  18    205   0.0000   Matrix not positive definite"},
      {"level 5, rows in memory", 5, 52, 5, "CB-Matrix not positive definite 1 :-    5     15   0.0000   0.0000"},
      {"level 5, block row", 5, 52, 50, "CB-Matrix not positive definite 2 :-   50  1275   0.0000   0.0000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The row's parameter has no sensitivity, and nothing damps it.
    p_ = std::make_unique<SolveProblem>(c.n, c.n + 20, 31);
    std::fill(p_->jac.begin() + (c.row - 1) * p_->mdata, p_->jac.begin() + c.row * p_->mdata, 0.0f);
    ASSERT_EQ(savejacob(jacpath_.c_str(), p_->jac.data(), p_->mdata, c.n), 0);
    std::vector<double> matrix(packedsize(c.n));
    ASSERT_EQ(calnormeq(nullptr, 0, matrix.data(), c.n, p_->jac.data(), p_->mdata, upperpath_.c_str()), 0);
    memlimit = int64_t{1} << 30;
    ASSERT_EQ(calnormeqdiskw(nullptr, 0, c.n, p_->mdata, lowerpath_.c_str(), jacpath_.c_str()), 0);
    minimalbudget();
    const std::vector<int> norow(c.n + 1, 1);
    dx_.assign(c.n, 99.0f);
    LsqSystem s = p_->system(unused_, dx_, 0.3f);
    s.frow = norow.data();
    plat::headless::cleartranscript();
    EXPECT_EQ(solve(c.level, s), 2);
    EXPECT_EQ(std::string(currentstatustext()), c.text);
    EXPECT_EQ(texts(plat::EventKind::beep).size(), c.level == 4 ? 1u : 0u);
    EXPECT_EQ(dx_, std::vector<float>(c.n, 99.0f));
    EXPECT_FALSE(scratchleft());
  }
}

// A right-hand side that is not all finite numbers is not solved at either
// level; the change stays unwritten and no scratch file is left.
TEST_F(LsqCholeskyOutOfCore, NonFiniteRightHandSideIsNotSolved) {
  make(20, 40, 5);
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    for (double bad : {std::nan(""), static_cast<double>(INFINITY)}) {
      p_->rhs[11] = bad;
      EXPECT_EQ(solve(level, system(level, 0.3f)), kLsqNotFinite);
      EXPECT_EQ(dx_, std::vector<float>(20, 99.0f));
      EXPECT_FALSE(scratchleft());
    }
  }
}

TEST_F(LsqCholeskyOutOfCore, EveryFailureLeavesDxAndNoScratchFile) {
  make(52, 80, 17);
  const std::vector<float> untouched(52, 99.0f);
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    const LsqSystem s = system(level, 0.3f);
    // Each work buffer in turn cannot be had.
    std::set<int> codes;
    for (long k = 0;; ++k) {
      plat::failallocsafter(k);
      const int result = solve(level, s);
      plat::failallocsafter(-1);
      if (result == 0) break;
      codes.insert(result);
      ASSERT_EQ(dx_, untouched) << "allocation " << k;
      ASSERT_FALSE(scratchleft()) << "allocation " << k;
    }
    EXPECT_EQ(codes, (level == 4 ? std::set<int>{1} : std::set<int>{1, 5, 6}));
    dx_ = untouched;

    // Each piece transfer in turn moves nothing: the copy, the factor rows
    // read and written, the substitutions.
    codes.clear();
    std::set<std::string> boxes;
    for (long k = 0;; ++k) {
      plat::headless::cleartranscript();
      chunkfailafter(k);
      const int result = solve(level, s);
      chunkfailafter(-1);
      if (result == 0) break;
      codes.insert(result);
      ASSERT_EQ(dx_, untouched) << "piece " << k;
      ASSERT_FALSE(scratchleft()) << "piece " << k;
      const std::vector<std::string> shown = texts(plat::EventKind::messagebox);
      ASSERT_EQ(shown.size(), 1u) << "piece " << k;
      boxes.insert(shown[0].substr(0, shown[0].find('\n')));
    }
    EXPECT_EQ(codes, (std::set<int>{level == 4 ? 2 : 3}));
    const std::set<std::string> expect =
        level == 4 ? std::set<std::string>{"Error in reading temporary file", "Error 1 in saving to temporary file",
                                           "Error 1 in reading temporary file", "Error 2 in saving to temporary file",
                                           "Error 3 in reading temporary file", "Error 3 in saving to temporary file",
                                           "Error 4 in reading to temporary file", "Error 4 in saving to temporary file"}
                   : std::set<std::string>{"Error 1 in reading temporary file", "Error 1 in saving to temporary file",
                                           "Error 2 in reading temporary file", "Error 2 in saving to temporary file",
                                           "Error 4 in reading temporary file", "Error 3 in saving to temporary file",
                                           "Error 5 in reading temporary file", "Error 4 in saving to temporary file"};
    EXPECT_EQ(boxes, expect);
    dx_ = untouched;

    // A HessianFile that cannot be opened.
    plat::headless::cleartranscript();
    const std::string missing = dir_.file("missing.dat");
    EXPECT_EQ(solve(level, s, missing.c_str()), 2);
    const std::vector<std::string> shown = texts(plat::EventKind::messagebox);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(level == 4 ? "Error in opening temporary file\n" : "Error in accessing temporary file\n") +
                            missing + ".");
    EXPECT_EQ(dx_, untouched);
    EXPECT_FALSE(scratchleft());
  }
}

TEST_F(LsqCholeskyOutOfCore, StopsAtEveryProgressPoint) {
  make(52, 80, 23);
  for (int level : {4, 5})
    for (int filtertype : {0, 1}) {
      SCOPED_TRACE("level " + std::to_string(level) + (filtertype ? ", model filter" : ""));
      LsqSystem s = system(level, 0.3f);
      s.filtertype = filtertype;
      // Level 4 shows its copying lines without a stop check: a stop asked
      // there finds the flag set as the factorisation starts, and gives 1.
      const int early = level == 4 ? 1 + filtertype : 0;
      quitflag = 1;
      EXPECT_EQ(solve(level, s), level == 4 ? 1 : 113);
      quitflag = 0;
      int pumps = 0;
      {
        servicestest::EscAtPump count(0);
        ASSERT_EQ(solve(level, s), 0);
        pumps = count.pumps();
      }
      const std::vector<float> solved = dx_;
      dx_.assign(52, 99.0f);
      for (int at = 1; at <= pumps; ++at) {
        SCOPED_TRACE("Esc in pump " + std::to_string(at));
        servicestest::EscAtPump esc(at);
        EXPECT_EQ(solve(level, s), at <= early ? 1 : 113);
        quitflag = 0;
        EXPECT_EQ(dx_, std::vector<float>(52, 99.0f));
        EXPECT_FALSE(scratchleft());
      }
      EXPECT_GT(pumps, early + 4) << "the factorisation and both substitutions pump";
      EXPECT_NE(solved, dx_);
    }
}

}  // namespace
