// The incomplete Gauss-Newton solve: against the direct solve within its
// convergence limit, with the Jacobian kept whole or streamed from its file,
// its damping on every row, the limit clamp and the iteration limit.
#include "lsq/cgsolve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/membudget.h"
#include "data/progress.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "lsq/lsqsolve.h"
#include "lsq/workfiles.h"
#include "solveproblem.h"
#include "state/inversionsettings.h"

namespace {

using lsqtest::SolveProblem;

// Both helpers go through lsqsolve with the same LsqSystem and differ in the LsqIncomplete they
// pass, so a test can compare the iterative answer with the direct one. The memory budget and the
// convergence limit are globals that the tests change.
class LsqConjugateGradient : public ::testing::Test {
 protected:
  void SetUp() override {
    savedlimit_ = memlimit;
    // This equals the floor that ConvergenceLimitIsRaisedToItsFloor checks, so the solves run with
    // exactly this limit.
    invset.cg_convlim = 0.005f;
  }
  void TearDown() override { memlimit = savedlimit_; }
  // Free budget that keeps d rows of mdata data for the streamed levels.
  void keeprows(int64_t d, int n, int mdata) {
    // Seven eighths of the last term is d * mdata * 4 bytes, d rows of floats, and the + 6 rounds
    // the division up. With d = 6 and mdata = 40 it is 7686 / 7 = 1098, of which seven eighths is
    // 960.75, just enough for the 960 bytes.
    memlimit = memused + 256 * int64_t{n} + (d * 32 * mdata + 6) / 7;
  }

  // Solves the problem by conjugate gradients through lsqsolve.
  std::vector<float> cgsolve(const SolveProblem& p, const LsqSystem& base, int lsqmethod, int robust = 0,
                             const float* dataweights = nullptr, int* code = nullptr) {
    const std::string path = dir_.file("gradarra.dat");
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a vector.
    EXPECT_EQ(savejacob(path.c_str(), p.jac.data(), p.mdata, p.n), 0);
    std::vector<float> dx(p.n, 0.0f);
    LsqSystem s = base;
    s.dx = dx.data();
    s.matrix = nullptr;  // the conjugate-gradient form never reads it
    LsqIncomplete cg{2, robust, dataweights, lsqmethod, path.c_str(), p.mdata};
    const int result = lsqsolve(s, cg);
    // A caller that passes code judges the result itself; without it anything but 0 fails the
    // test.
    if (code) *code = result;
    else EXPECT_EQ(result, 0);
    return dx;
  }
  // The system comes by value, so the matrix and dx pointers set here, which point into locals, do
  // not reach the caller's copy.
  std::vector<float> directsolve(const SolveProblem& p, LsqSystem s) {
    std::vector<double> matrix = p.normal();
    std::vector<float> dx(p.n);
    s.matrix = matrix.data();
    s.dx = dx.data();
    EXPECT_EQ(lsqsolve(s, LsqIncomplete{}), 0);
    return dx;
  }

  lsqtest::SettingsGuard settings_;
  int64_t savedlimit_ = 0;
  lsqtest::TempFolder dir_;
};

// Euclidean length of a - b over that of b, the reference: a = (3, 4.5) against b = (3, 4) gives
// sqrt(0.25 / 25) = 0.1. An all-zero b that a matches gives NaN, which fails every EXPECT_LT.
double relativedistance(const std::vector<float>& a, const std::vector<float>& b) {
  double num = 0, den = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    num += (a[i] - b[i]) * static_cast<double>(a[i] - b[i]);
    den += static_cast<double>(b[i]) * b[i];
  }
  return std::sqrt(num / den);
}

// The cases fill these fields by position and leave the rest at their defaults, so a new field
// belongs at the end.
struct CgCase {
  const char* id;
  int marqoccam = 0, marqlev = 0, last = 0, filtertype = 0;
  bool weighted = false;
};

TEST_F(LsqConjugateGradient, AgreesWithTheDirectSolveWithinItsLimit) {
  // Fewer data than parameters: only the damping makes the system definite,
  // so a row without its damping would show at once.
  const CgCase cases[] = {
      {"filter"},
      {"combined 1 and weights", 1, 0, 0, 0, true},
      {"smoothing, combined 2", 2, 0, 0, 1},
      {"Marquardt-Levenberg", 0, 1},
      {"last parameter", 0, 0, 1, 1},
  };
  for (const CgCase& c : cases) {
    SCOPED_TRACE(c.id);
    SolveProblem p(40, 30, 23);
    // This one is a global setting, not a field of the system, so it is written for every case;
    // otherwise the 1 of the fourth case would carry over into the fifth.
    invset.marqlev = c.marqlev;
    std::vector<double> unused;
    std::vector<float> unuseddx;
    // The two vectors only satisfy the call: directsolve and cgsolve each put in their own matrix
    // and dx pointers.
    LsqSystem s = p.system(unused, unuseddx, 0.5f);
    s.marqoccam = c.marqoccam;
    s.lastswitch = c.last;
    s.lastfactor = 40.0f;
    s.filtertype = c.filtertype;
    s.weights = c.weighted ? p.weights.data() : nullptr;
    const std::vector<float> direct = directsolve(p, s);
    const std::vector<float> cg = cgsolve(p, s, 1);
    // The solver limits the residual, not the error of x, which can be larger by up to the
    // condition number of the matrix; hence 0.05 beside a limit of 0.005.
    EXPECT_LT(relativedistance(cg, direct), 0.05);
  }
}

TEST_F(LsqConjugateGradient, ResidualFallsBelowTheLimit) {
  SolveProblem p(30, 60, 8);
  std::vector<double> unused;
  std::vector<float> unuseddx;
  const LsqSystem s = p.system(unused, unuseddx, 0.2f);
  const std::vector<float> cg = cgsolve(p, s, 1);
  // The damping must be the 0.2 given to p.system, or the residual would be taken against another
  // matrix.
  const Eigen::MatrixXd m = p.densenormal() + p.densefilter(p.fval, [](int) { return 0.2f; });
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(p.rhs.data(), p.n);
  Eigen::VectorXd x(p.n);
  for (int i = 0; i < p.n; ++i) x[i] = cg[i];
  // The extra 1 % leaves room for rounding, as x comes back in single precision.
  EXPECT_LT((m * x - b).norm() / b.norm(), 0.005 * 1.01);
}

TEST_F(LsqConjugateGradient, RobustDataWeightsEnterTheOperator) {
  SolveProblem p(20, 50, 12);
  const std::vector<float> w = lsqtest::randomfloats(p.mdata, 13, 0.2f, 5.0f);
  std::vector<double> unused;
  std::vector<float> unuseddx;
  const LsqSystem s = p.system(unused, unuseddx, 0.3f);
  const std::vector<float> cg = cgsolve(p, s, 1, 1, w.data());
  // Built by hand because directsolve takes the normal matrix without data weights. p.jac holds
  // the mdata values of one parameter together, so its row i becomes column i here.
  Eigen::MatrixXd j(p.mdata, p.n);
  for (int i = 0; i < p.n; ++i)
    for (int k = 0; k < p.mdata; ++k) j(k, i) = p.jac[i * p.mdata + k];
  Eigen::VectorXd wv(p.mdata);
  for (int k = 0; k < p.mdata; ++k) wv[k] = w[k];
  const Eigen::MatrixXd m = j.transpose() * wv.asDiagonal() * j + p.densefilter(p.fval, [](int) { return 0.3f; });
  // The weights enter the matrix only; the right-hand side is p.rhs as it stands.
  const Eigen::VectorXd expect = lsqtest::densesolve(m, Eigen::Map<const Eigen::VectorXd>(p.rhs.data(), p.n));
  std::vector<float> e(expect.data(), expect.data() + p.n);
  EXPECT_LT(relativedistance(cg, e), 0.05);
}

TEST_F(LsqConjugateGradient, StreamedRowsGiveTheSameSolution) {
  SolveProblem p(25, 40, 31);
  std::vector<double> unused;
  std::vector<float> unuseddx;
  const LsqSystem s = p.system(unused, unuseddx, 0.2f);
  const std::vector<float> whole = cgsolve(p, s, 1);
  struct Case { const char* id; int64_t rows; };
  // 6 rows: 3 kept, 3 streamed at a time; a budget below one row still keeps
  // one row to stream through; more than enough keeps n rows, half streamed.
  for (const Case& c : {Case{"six rows", 6}, Case{"no room", 0}, Case{"all rows", 1000}}) {
    SCOPED_TRACE(c.id);
    keeprows(c.rows, p.n, p.mdata);
    // The floats are compared exactly, so a change in the order in which streamed rows are summed
    // can fail this even if the solution is just as good.
    for (int level : {3, 5}) EXPECT_EQ(cgsolve(p, s, level), whole) << "level " << level;
  }
}

TEST_F(LsqConjugateGradient, ConvergenceLimitIsRaisedToItsFloor) {
  SolveProblem p(10, 20, 4);
  std::vector<double> unused;
  std::vector<float> unuseddx;
  invset.cg_convlim = 0.001f;
  cgsolve(p, p.system(unused, unuseddx, 0.2f), 1);
  // The solve writes the raised limit back into the global setting; a limit above the floor, such
  // as 0.02 below, stays.
  EXPECT_EQ(invset.cg_convlim, 0.005f);
  invset.cg_convlim = 0.02f;
  cgsolve(p, p.system(unused, unuseddx, 0.2f), 1);
  EXPECT_EQ(invset.cg_convlim, 0.02f);
  // Both values equal n / 30, yet HardCaseStopsAtTheIterationLimit expects 400 for only 450
  // unknowns, so small systems do not get fewer steps.
  EXPECT_EQ(cgiterationlimit(12000), 400);
  EXPECT_EQ(cgiterationlimit(30000), 1000);
}

// A Jacobian that cannot be read, or rows that cannot be had: the result 1,
// x untouched, and the failure written in green on the Status window.
TEST_F(LsqConjugateGradient, FailuresGiveOneInGreenOnTheStatusWindow) {
  plat::headless::reset();
  plat::WindowClass wc;
  wc.name = "CgTestMain";
  wc.proc = &plat::defwindowproc;
  ASSERT_TRUE(plat::registerclass(wc));
  ASSERT_TRUE(registerprogressclasses());
  const plat::Window main = plat::createwindow("CgTestMain", "main", plat::kStyleOverlappedWindow, 0, 0, 800, 600);
  // The failure text is looked for on the Status window, so the windows must exist before the
  // first solve.
  ASSERT_TRUE(createprogresswindows(main));
  SolveProblem p(5, 8, 4);
  std::vector<double> b(p.rhs), x(p.n, 0.0);
  std::vector<float> dvals(p.fval.size(), 1.0f);
  const std::string missing = dir_.file("missing.dat");
  const std::string present = dir_.file("present.dat");
  ASSERT_EQ(savejacob(present.c_str(), p.jac.data(), p.mdata, p.n), 0);
  struct Case {
    int level;
    bool failrows;
    const char* text;
  };
  for (const Case& c : {Case{1, false, "Error in loading Jacobian matrix."},
                        Case{3, false, "Error in loading Jacobian matrix."},
                        Case{1, true, "Error in setting Jacobian matrix."}}) {
    SCOPED_TRACE(c.text + std::to_string(c.level));
    // The first two cases expect the same text; without clearing, the entry of the first would
    // satisfy the second.
    plat::headless::cleartranscript();
    keeprows(2, p.n, p.mdata);
    // This case reads the file that exists, so the refused allocation is the only cause of
    // failure. The -1 after the call ends the refusal before the checks allocate.
    if (c.failrows) plat::failonealloc(0);
    EXPECT_EQ(Solve_A_CGJD(1, 0, nullptr, c.level, c.failrows ? present.c_str() : missing.c_str(), p.mdata, p.n,
                           b.data(), x.data(), dvals.data(), p.frow.data(), p.fcol.data(), nullptr),
              1);
    plat::failonealloc(-1);
    EXPECT_EQ(x, std::vector<double>(p.n, 0.0));
    // Window, text and colour must all match in one and the same entry.
    bool green = false;
    for (const plat::TranscriptEntry& e : plat::headless::entries(plat::EventKind::text))
      green = green || (e.window == statuswnd.wnd && e.text == c.text && e.colour == plat::rgb(0, 255, 0));
    EXPECT_TRUE(green);
  }
  destroyprogresswindows();
  plat::destroywindow(main);
}

TEST_F(LsqConjugateGradient, HardCaseStopsAtTheIterationLimit) {
  // A diagonal operator with 450 eigenvalues spread over twelve decades and a
  // right-hand side in every one of them: far more than 400 steps needed.
  const int n = 450;
  std::vector<float> jac(static_cast<size_t>(n) * n, 0.0f);
  std::vector<double> b(n), x(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // The entries run from 1 down to 1e-6; the operator squares them, which gives eigenvalues from
    // 1 to 1e-12.
    jac[static_cast<size_t>(i) * n + i] = static_cast<float>(std::pow(10.0, -6.0 * i / (n - 1)));
    // With b equal to the diagonal entry d, the solution is d / d^2 = 1 / d, up to 1e6 in the last
    // component.
    b[i] = jac[static_cast<size_t>(i) * n + i];
  }
  const std::string path = dir_.file("hard.dat");
  ASSERT_EQ(savejacob(path.c_str(), jac.data(), n, n), 0);
  // Equal row starts mean that every filter row is empty, so the filter values and columns can be
  // null.
  std::vector<int> frow(n + 1, 1);
  invset.cg_convlim = 0.005f;
  // Stopping at the iteration limit still counts as success, hence 0.
  EXPECT_EQ(Solve_A_CGJD(0, 0, nullptr, 1, path.c_str(), n, n, b.data(), x.data(), nullptr, frow.data(),
                         nullptr, nullptr),
            0);
  // rfind from position 0 tests the start of the text, and the blank after 400 keeps a longer
  // number from matching.
  EXPECT_EQ(std::string(currentstatustext()).rfind("Least-squares solution iteration 400 ", 0), 0u)
      << currentstatustext();
}

}  // namespace
