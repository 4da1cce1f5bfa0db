// The damped solve in memory against a dense solve of the system the engine
// states, assembled here term by term; the damping-factor rules; the kernel
// factorisation against the row loop; pivot failures and stops.
#include "lsq/lsqsolve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/progress.h"
#include "lsq/cholesky.h"
#include "platform/memory.h"
#include "solveproblem.h"
#include "state/inversionsettings.h"

namespace {

using lsqtest::SolveProblem;

// The main tests solve small random problems twice, with the engine and densely in Eigen, and
// compare the parameter changes. A test copies the packed normal matrix, points an LsqSystem at
// the copy and at a change vector, and calls lsqsolve or lsqcholtl. lsqsolve leaves its factor in
// that copy, so a further solve needs a fresh one. Settings reach the engine both through
// LsqSystem and through the globals invset and quitflag, and both must match the case before the
// call. A failed solve must return its code and leave the change vector as it was.
class LsqSolve : public ::testing::Test {
 protected:
  lsqtest::SettingsGuard settings_;
};

// One setting of the damping options, filled by position in kCases, so the order of the fields
// matters. uniform does not enter assemble: it makes the test level the model, which alters the
// damping factor expected in factor.
struct DampCase {
  const char* id;
  int filtertype = 0, marqoccam = 0, marqlev = 0, linear = 0;
  bool uniform = false, weighted = false, limitres = false, extra = false, last = false;
  double factor = 1.0;  // the damping factor used, as a multiple of fmarq
};

// The damped system of the case: (A + lambda B) x = g - lambda F u.
void assemble(const SolveProblem& p, const DampCase& c, double lambda, Eigen::MatrixXd& m, Eigen::VectorXd& b) {
  const int n = p.n;
  m = p.densenormal();
  b = Eigen::Map<const Eigen::VectorXd>(p.rhs.data(), n);
  // Weights divide the filter by their square root on the matrix side alone. The filter term on
  // the right-hand side below stays unweighted.
  auto w = [&](int i) { return c.weighted ? static_cast<double>(p.weights[i - 1]) : 1.0; };
  for (int i = 1; i <= n; ++i) {
    double d = 0;
    if (c.extra) d += lambda * (p.extra[i - 1] - 1.0);
    // limitweight is called here, not worked out again, so the range limit case checks where the
    // weight enters the diagonal and not the weight itself.
    if (c.limitres) d += lambda * limitweight(20, 0.05f, p.reference[i - 1], p.model[i - 1]);
    if (c.marqoccam == 1 || c.marqlev) d += lambda;
    if (c.marqlev) d += lambda;  // the Marquardt-Levenberg setting adds it twice
    // The last parameter gets 40 lambda on its diagonal in place of its filter row, which skiprow
    // drops from the matrix and from the right-hand side. The 40 must equal lastfactor in
    // casesystem.
    if (c.last && i == n) d += lambda * 40.0;
    m(i - 1, i - 1) += d;
  }
  const bool skiprow = c.last;
  if (!c.marqlev) {
    m += p.densefilter(p.fval, [&](int i) { return skiprow && i == n ? 0.0 : lambda / std::sqrt(w(i)); });
    // Combined damping 2 adds 2.5 percent of the filter's own diagonal entry: with lambda 0.3 and
    // an entry of 2 that is 0.015. The test on fcol picks out the diagonal, as a row also holds
    // entries to its right.
    if (c.marqoccam == 2)
      for (int i = 1; i <= n; ++i)
        for (int k = p.frow[i - 1]; k < p.frow[i]; ++k)
          if (p.fcol[k - 1] == i && !(skiprow && i == n)) m(i - 1, i - 1) += 0.025 * lambda * p.fval[k - 1];
  }
  // Smoothing acts on the model after the change, not on the change alone, so lambda F u moves to
  // the right-hand side. u is the logarithm of the model unless linear is set.
  if (c.filtertype == 1 && !c.marqlev) {
    Eigen::VectorXd x(n);
    for (int i = 0; i < n; ++i) x[i] = c.linear ? p.model[i] : std::log(static_cast<double>(p.model[i]));
    b -= lambda * p.densefilter(p.fval, [&](int i) { return skiprow && i == n ? 0.0 : 1.0; }) * x;
  }
}

// The system holds pointers into matrix and dx, so both must outlive it. marqlev is not a field
// here and has to be set in invset by the caller.
LsqSystem casesystem(const SolveProblem& p, const DampCase& c, std::vector<double>& matrix,
                     std::vector<float>& dx, float fmarq) {
  LsqSystem s = p.system(matrix, dx, fmarq);
  s.filtertype = c.filtertype;
  s.marqoccam = c.marqoccam;
  s.linear = c.linear;
  s.weights = c.weighted ? p.weights.data() : nullptr;
  s.limitres = c.limitres ? 1 : 0;
  s.extraswitch = c.extra ? 1 : 0;
  s.lastswitch = c.last ? 1 : 0;
  s.lastfactor = 40.0f;
  return s;
}

// The expected factor is one over a count that starts at 1 and grows by 1 for combined 1 and by 1
// for smoothing of a model that is not uniform. Both together give 1/3, so fmarq 0.3 becomes 0.1.
// Combined 2 and Marquardt-Levenberg keep the full factor.
const DampCase kCases[] = {
    {"filter only"},
    {"parameter weights", 0, 0, 0, 0, false, true},
    {"combined 1 without smoothing: halved", 0, 1, 0, 0, false, false, false, false, false, 0.5},
    {"combined 2 with smoothing, not uniform: kept", 1, 2, 0, 0, false, false, false, false, false, 1.0},
    {"smoothing, uniform: kept", 1, 0, 0, 0, true, false, false, false, false, 1.0},
    {"smoothing, not uniform: halved", 1, 0, 0, 0, false, false, false, false, false, 0.5},
    {"smoothing, combined 1, not uniform: a third", 1, 1, 0, 0, false, false, false, false, false, 1.0 / 3},
    {"smoothing, combined 1, uniform: halved", 1, 1, 0, 0, true, false, false, false, false, 0.5},
    {"smoothing of linear values", 1, 0, 0, 1, false, false, false, false, false, 0.5},
    {"range limit", 0, 0, 0, 0, false, false, true},
    {"extra damping", 0, 0, 0, 0, false, false, false, true},
    {"last parameter", 1, 0, 0, 0, false, true, false, false, true, 0.5},
    {"Marquardt-Levenberg", 1, 2, 1, 0, false, false, false, false, false, 1.0},
};

TEST_F(LsqSolve, SolvesTheStatedDampedSystem) {
  const float fmarq = 0.3f;
  for (const DampCase& c : kCases) {
    SCOPED_TRACE(c.id);
    SolveProblem p(12, 30, 17);
    // The values alternate between 100 and 100.04, close enough to count as uniform though not
    // equal. This has to come before assemble, which reads the model.
    if (c.uniform)
      for (int i = 0; i < p.n; ++i) p.model[i] = 100.0f * (1.0f + 0.0004f * (i % 2));
    invset.marqlev = c.marqlev;
    Eigen::MatrixXd m;
    Eigen::VectorXd b;
    assemble(p, c, static_cast<double>(fmarq * static_cast<float>(c.factor)), m, b);
    const Eigen::VectorXd expect = lsqtest::densesolve(m, b);

    std::vector<std::vector<double>> factors;
    std::vector<std::vector<float>> results;
    for (int useasm : {0, 1}) {
      invset.useasm = useasm;
      std::vector<double> matrix = p.normal();
      // A start value of 99 shows up any parameter the solve fails to write.
      std::vector<float> dx(p.n, 99.0f);
      ASSERT_EQ(lsqsolve(casesystem(p, c, matrix, dx, fmarq), LsqIncomplete{}), 0) << "useasm " << useasm;
      // The tolerance is absolute for small changes and relative for large ones: an expected 3
      // allows 8e-5.
      for (int i = 0; i < p.n; ++i)
        EXPECT_NEAR(dx[i], expect[i], 2e-5 * (1 + std::fabs(expect[i]))) << "useasm " << useasm << " parameter " << i;
      factors.push_back(matrix);
      results.push_back(dx);
    }
    // The kernel leaves exactly the factor of the row loop.
    EXPECT_EQ(std::memcmp(factors[0].data(), factors[1].data(), factors[0].size() * 8), 0);
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST_F(LsqSolve, KernelFactorEqualsTheRowLoopAcrossBlocks) {
  // Order 130 spans several blocks of the kernel and two progress lines.
  SolveProblem p(130, 150, 3);
  std::vector<std::vector<double>> factors;
  for (int useasm : {0, 1}) {
    invset.useasm = useasm;
    std::vector<double> matrix = p.normal();
    std::vector<float> dx(p.n);
    ASSERT_EQ(lsqsolve(p.system(matrix, dx, 0.05f), LsqIncomplete{}), 0);
    factors.push_back(matrix);
  }
  // Comparing bytes demands the same rounding in both paths, a stricter test than closeness. The
  // product check below is still needed, since two equal factors could both be wrong.
  EXPECT_EQ(std::memcmp(factors[0].data(), factors[1].data(), factors[0].size() * 8), 0);
  // U^T U gives back the damped matrix.
  const Eigen::MatrixXd a = p.densenormal() + p.densefilter(p.fval, [](int) { return 0.05; });
  Eigen::MatrixXd u = Eigen::MatrixXd::Zero(p.n, p.n);
  for (int i = 1; i <= p.n; ++i)
    for (int k = i; k <= p.n; ++k) u(i - 1, k - 1) = factors[1][packedupper(i, k, p.n)];
  EXPECT_LT((u.transpose() * u - a).cwiseAbs().maxCoeff(), 1e-10 * a.cwiseAbs().maxCoeff());
}

TEST_F(LsqSolve, SingleParameterIsOneDivision) {
  std::vector<double> matrix{4.0};
  const std::vector<double> rhs{2.0};
  std::vector<float> dx{0};
  // Equal row starts mean an empty filter row, so no damping reaches the matrix and the answer is
  // 2 / 4.
  const int frow[2] = {1, 1};
  LsqSystem s;
  s.n = 1;
  s.matrix = matrix.data();
  s.rhs = rhs.data();
  s.dx = dx.data();
  s.frow = frow;
  const float model = 10;
  s.model = &model;
  EXPECT_EQ(lsqsolve(s, LsqIncomplete{}), 0);
  EXPECT_EQ(dx[0], 0.5f);
}

TEST_F(LsqSolve, NonPositivePivotGivesTwo) {
  SolveProblem p(8, 20, 5);
  // Parameter 4 has no sensitivity and no filter entry of its own: pivot 0.
  for (int j = 0; j < p.mdata; ++j) p.jac[3 * p.mdata + j] = 0;
  std::vector<float> fval;
  // With all row starts at 1 the filter has no entries, so nothing can lift the zero pivot. The
  // elimination subtracts only zero products from it, which keeps it exactly 0.
  std::vector<int> frow(p.n + 1, 1), fcol;
  struct Case { int useasm; std::string text; };
  // The row loop names the failing row and its packed position counted from 1, hence the + 1 on
  // the index; the kernel reports the failure without a place.
  const Case cases[] = {{0, "j 4  a[] 0.0000  jj " + std::to_string(packeddiag(4, 8) + 1)},
                        {1, "Matrix not positive definite."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.useasm);
    invset.useasm = c.useasm;
    std::vector<double> matrix = p.normal();
    std::vector<float> dx(p.n, 7.0f);
    LsqSystem s = p.system(matrix, dx, 0.1f);
    s.fval = fval.data();
    s.frow = frow.data();
    s.fcol = fcol.data();
    EXPECT_EQ(lsqsolve(s, LsqIncomplete{}), 2);
    EXPECT_EQ(std::string(currentstatustext()), c.text);
    EXPECT_EQ(dx, std::vector<float>(p.n, 7.0f));
  }
  // A negative pivot in row 1 fails at once.
  std::vector<double> matrix = p.normal();
  // A damping factor of 0 keeps the filter from raising this pivot, so the text shows -1.0000
  // unchanged. useasm goes back to 0 because the loop above left it at 1, and the text expected is
  // that of the row loop.
  matrix[0] = -1.0;
  std::vector<float> dx(p.n, 7.0f);
  invset.useasm = 0;
  EXPECT_EQ(lsqsolve(p.system(matrix, dx, 0.0f), LsqIncomplete{}), 2);
  EXPECT_EQ(std::string(currentstatustext()), "j 1  a[] -1.0000  jj 1");
}

TEST_F(LsqSolve, StopRequestLeavesTheChangeUnwritten) {
  SolveProblem p(6, 10, 2);
  std::vector<double> matrix = p.normal();
  std::vector<float> dx(p.n, 7.0f);
  // The flag is still set when lsqcholtl runs below, which is what shows that the time-lapse solve
  // ignores it.
  quitflag = 1;
  EXPECT_EQ(lsqsolve(p.system(matrix, dx, 0.1f), LsqIncomplete{}), 113);
  EXPECT_EQ(std::string(currentstatustext()), "Solving least-squares equation.");
  EXPECT_EQ(dx, std::vector<float>(p.n, 7.0f));
  // The time-lapse solve does not stop.
  matrix = p.normal();
  EXPECT_EQ(lsqcholtl(p.system(matrix, dx, 0.1f), LsqTimeConstraint{}), 0);
}

// A NaN or an infinity in the right-hand side or the matrix is not solved:
// both in-memory solves give kLsqNotFinite and leave the change unwritten.
TEST_F(LsqSolve, NonFiniteSystemsAreNotSolved) {
  SolveProblem p(6, 10, 2);
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    const char* what;
    bool inrhs;
    size_t at;
    double value;
  };
  const Case cases[] = {{"NaN right-hand side", true, 2, nan},
                        {"infinite right-hand side", true, 5, -inf},
                        {"NaN matrix", false, 7, nan},
                        {"infinite matrix diagonal", false, 0, inf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool timelapse : {false, true}) {
      std::vector<double> matrix = p.normal();
      std::vector<float> dx(p.n, 7.0f);
      // p.rhs is changed in place, before the system is built, and restored at the end of the
      // pass. Otherwise a bad value would carry over and hide whether the next case is detected by
      // itself.
      const std::vector<double> rhs = p.rhs;
      (c.inrhs ? p.rhs : matrix)[c.at] = c.value;
      const LsqSystem s = p.system(matrix, dx, 0.1f);
      EXPECT_EQ(timelapse ? lsqcholtl(s, LsqTimeConstraint{}) : lsqsolve(s, LsqIncomplete{}), kLsqNotFinite);
      EXPECT_EQ(dx, std::vector<float>(p.n, 7.0f));
      p.rhs = rhs;
    }
  }
}

TEST_F(LsqSolve, NoMemoryForWorkVectorsGivesOne) {
  SolveProblem p(6, 10, 2);
  std::vector<double> matrix = p.normal();
  std::vector<float> dx(p.n, 7.0f);
  // The problem and its vectors are built first, so the failing allocation is one made by the
  // solve. Allocation is restored before the checks run.
  plat::failallocsafter(0);
  const int code = lsqsolve(p.system(matrix, dx, 0.1f), LsqIncomplete{});
  plat::failallocsafter(-1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(dx, std::vector<float>(p.n, 7.0f));
}

struct TimeCase {
  const char* id;
  int type = 0, marqlev = 0, filtertype = 0, marqoccam = 0;
  double factor = 1.0;  // damping factor used, as a multiple of fmarq
};

TEST_F(LsqSolve, TimeLapseConstraintTerms) {
  const float fmarq = 0.2f, tau = 5.0f;
  const TimeCase cases[] = {
      {"changes damped", 1},
      {"smooth changes", 2},
      {"robust smooth changes", 3},
      {"robust changes", 4},
      {"smoothing, not uniform: halved", 2, 0, 1, 0, 0.5},
      {"combined 1, not uniform: a third", 1, 0, 1, 1, 1.0 / 3},
      {"combined 1 alone: halved", 1, 0, 0, 1, 0.5},
      {"Marquardt-Levenberg: lambda once", 1, 1, 1, 0, 1.0},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.id);
    SolveProblem p(10, 25, 41);
    // The time filter has as many values as fval because it shares the row and column lists of the
    // smoothing filter.
    const std::vector<float> timefilter = lsqtest::randomfloats(p.fval.size(), 9, 0.1f, 0.4f);
    const std::vector<float> refseries = lsqtest::randomfloats(p.n, 10, 5.0f, 500.0f);
    invset.marqlev = c.marqlev;
    const double lambda = fmarq * static_cast<float>(c.factor);
    // Types above 1 take half the time weight: lambda 0.1 and tau 5 give 0.25 for type 2, against
    // 0.5 for type 1. Type 4 does not use it.
    const double taue = lambda * tau / (c.type > 1 ? 2.0 : 1.0);
    const bool smoothing = c.filtertype == 1 && !c.marqlev;

    // (A + lambda F + time terms) x = g - lambda F ln m + time terms.
    Eigen::MatrixXd m = p.densenormal();
    Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(p.rhs.data(), p.n);
    Eigen::VectorXd d(p.n), lnm(p.n);
    for (int i = 0; i < p.n; ++i) {
      // d is the change in ln model that would reach the reference series. A time term on both
      // sides therefore pulls x towards d, and not towards zero.
      d[i] = std::log(static_cast<double>(refseries[i]) / p.model[i]);
      lnm[i] = std::log(static_cast<double>(p.model[i]));
    }
    // Marquardt-Levenberg adds lambda once here, while assemble adds it twice for lsqsolve.
    if (c.marqoccam == 1 || c.marqlev) m.diagonal().array() += lambda;
    if (!c.marqlev) m += p.densefilter(p.fval, [&](int) { return lambda; });
    if (smoothing) b -= lambda * p.densefilter(p.fval, [](int) { return 1.0; }) * lnm;
    if (c.type == 1) {
      m.diagonal().array() += taue;
      b += taue * d;
    } else if (c.type == 2 || c.type == 3) {
      const Eigen::MatrixXd t = p.densefilter(timefilter, [](int) { return 1.0; });
      if (!c.marqlev) m += taue * t;
      b += taue * t * d;
    } else if (c.type == 4) {
      for (int i = 0; i < p.n; ++i) {
        // The weight falls as the change grows: about 1000 at d = 0 and about 1 at d = 1. The 1e-6
        // avoids a division by zero, and lambda stands here without tau.
        const double omega = 1 / std::sqrt(d[i] * d[i] + 1e-6);
        m(i, i) += lambda * omega;
        b[i] += lambda * omega * d[i];
      }
    }
    const Eigen::VectorXd expect = lsqtest::densesolve(m, b);

    std::vector<double> matrix = p.normal();
    std::vector<float> dx(p.n);
    LsqSystem s = p.system(matrix, dx, fmarq);
    s.filtertype = c.filtertype;
    s.marqoccam = c.marqoccam;
    LsqTimeConstraint tc{tau, timefilter.data(), c.type, refseries.data()};
    ASSERT_EQ(lsqcholtl(s, tc), 0);
    for (int i = 0; i < p.n; ++i)
      EXPECT_NEAR(dx[i], expect[i], 2e-5 * (1 + std::fabs(expect[i]))) << "parameter " << i;
  }
}

}  // namespace
