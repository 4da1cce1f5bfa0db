// The damped solve of the spectral-IP iterations against Eigen's LLT of the
// damped system built densely from the damping rules.
#include "sip/lsqchol.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "data/progress.h"
#include "lsq/packed.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sip/cylfilter.h"
#include "state/inversionsettings.h"

namespace {

class SipLsqChol : public ::testing::Test {
 protected:
  // The tests overwrite fields of the shared invset, so the copy taken when the fixture is
  // constructed is put back here and no setting leaks into the next test.
  void TearDown() override { invset = saved_; }
  InversionSettings saved_ = invset;
};

// A filter of the upper form: a cylinder of two rings of six blocks.
struct Filter {
  std::vector<float> fval = std::vector<float>(400);
  std::vector<int> fcol = std::vector<int>(400), frow = std::vector<int>(13);
  Filter() {
    std::vector<float> xb(14 * 2, 0), model(12, 1);
    const int nblay[] = {6, 6};
    int cap = 400;
    EXPECT_EQ(flatfilcmixcyl(model.data(), 0, 0, 1, xb.data(), 7, nblay, fval.data(), frow.data(), fcol.data(), 12,
                             2, 1.0f, &cap),
              0);
  }
};

struct Case {
  const char* id;
  int mode, filtertype;
  // True sets one block of g to 80 among blocks of 50; together with mode and filtertype this
  // decides whether lambda is halved.
  bool jump;
  int marqlev, boredamp, useasm;
};

TEST_F(SipLsqChol, SolvesTheDampedSystemOfTheDampingRules) {
  const int n = 12;
  const Filter f;
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1, 1);
  Eigen::MatrixXd j(20, n);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < n; ++c) j(r, c) = u(gen);
  const Eigen::MatrixXd jtj = j.transpose() * j;
  Eigen::VectorXd b0(n);
  std::vector<float> v(n), s(n), w(n), q(n);
  for (int i = 0; i < n; ++i) {
    b0[i] = u(gen);
    v[static_cast<size_t>(i)] = static_cast<float>(1.2 + 0.3 * u(gen));
    // s stays between 1 and 3 because the damping divides by its square root. w lies between 0.5
    // and 2.5, so boredamp can lower a diagonal element as well as raise it.
    s[static_cast<size_t>(i)] = static_cast<float>(2.0 + u(gen));
    w[static_cast<size_t>(i)] = static_cast<float>(1.5 + u(gen));
    q[static_cast<size_t>(i)] = static_cast<float>(std::log(40.0) + 0.2 * u(gen));
  }
  const Case cases[] = {
      {"mode 0", 0, 0, false, 0, 0, 0},          {"mode 0 filter type, smooth", 0, 1, false, 0, 0, 0},
      {"mode 0 filter type, jump", 0, 1, true, 0, 0, 0}, {"mode 2", 2, 0, true, 0, 0, 0},
      {"mode 2 filter type, jump", 2, 1, true, 0, 0, 0}, {"mode 2 filter type, smooth", 2, 1, false, 0, 0, 0},
      {"marqlev", 2, 1, true, 1, 0, 0},          {"boredamp", 0, 1, true, 0, 1, 0},
      {"cholasm", 2, 1, true, 0, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    invset.marqlev = k.marqlev;
    invset.boredamp = k.boredamp;
    invset.useasm = k.useasm;
    invset.priority = 0;
    std::vector<float> g(n, 50.0f);
    if (k.jump) g[5] = 80.0f;
    const float lambda0 = 0.3f;

    // The reference: lambda, matrix and right-hand side from the rules.
    double lambda = lambda0;
    int mode = k.mode, ft = k.filtertype;
    // marqlev overrides the case's mode and filter type: lambda stays at 0.3 and goes on the
    // diagonal alone, with no filter term in the matrix or the right-hand side.
    if (k.marqlev == 1) {
      mode = 3;
      ft = 0;
    } else if (ft == 1 || mode > 0) {
      // With filter type 1, mode 0 keeps lambda for a smooth g and mode 2 keeps it for a g with a
      // jump. So with the jump, mode 2 stays at 0.3 while mode 0 drops to 0.15.
      const bool keep = (mode == 0 && ft == 1 && !k.jump) || (mode == 2 && ft == 1 && k.jump);
      if (!keep) lambda = 0.5f * lambda0;
    }
    Eigen::MatrixXd a = jtj;
    Eigen::VectorXd b = b0;
    for (int i = 0; i < n; ++i) {
      // Only the excess over 1 counts: at lambda 0.15 a weight of 2 adds 0.15 and a weight of 1
      // adds nothing.
      if (k.boredamp > 0) a(i, i) += lambda * (w[static_cast<size_t>(i)] - 1.0);
      if (mode == 3) a(i, i) += lambda;
    }
    Eigen::MatrixXd fd = Eigen::MatrixXd::Zero(n, n);  // the filter, symmetric
    // Row starts and columns count from 1, and the filter holds the upper triangle, so each value
    // is mirrored to make fd symmetric.
    for (int i = 1; i <= n; ++i)
      for (int p = f.frow[static_cast<size_t>(i - 1)]; p < f.frow[static_cast<size_t>(i)]; ++p) {
        const int c = f.fcol[static_cast<size_t>(p - 1)];
        fd(i - 1, c - 1) = fd(c - 1, i - 1) = f.fval[static_cast<size_t>(p - 1)];
      }
    if (k.marqlev != 1)
      for (int i = 0; i < n; ++i)
        for (int c = i; c < n; ++c) {
          if (fd(i, c) == 0) continue;
          // The scale comes from the row with the smaller index for both mirrored elements, which
          // keeps the matrix symmetric. With v = 1.2, s = 2.25 and lambda = 0.3 a filter value F
          // adds 0.3 * 1.2 / 1.5 * F = 0.24 F; in mode 2 the diagonal gains a further 0.036 F.
          double add = lambda * v[static_cast<size_t>(i)] * fd(i, c) / std::sqrt(static_cast<double>(s[static_cast<size_t>(i)]));
          if (mode == 2 && c == i) add += lambda * 0.1 * v[static_cast<size_t>(i)] * fd(i, c);
          a(i, c) += add;
          if (c != i) a(c, i) += add;
        }
    if (ft == 1) {
      // y = 0.2 diag(v) F_upper x + 0.2 (diag(v) F_strict_upper)^T x.
      Eigen::VectorXd x(n), y = Eigen::VectorXd::Zero(n);
      // For g = 50 and q = ln 40 this is ln 1.25, about 0.223.
      for (int i = 0; i < n; ++i) x[i] = std::log(static_cast<double>(g[static_cast<size_t>(i)])) - q[static_cast<size_t>(i)];
      for (int i = 0; i < n; ++i)
        for (int c = i; c < n; ++c) {
          const double t = 0.2 * v[static_cast<size_t>(i)] * fd(i, c);
          y[i] += t * x[c];
          // The diagonal is left out of the transposed part, or it would count twice.
          if (c != i) y[c] += t * x[i];
        }
      b -= lambda * y;
    }
    const Eigen::VectorXd want = a.llt().solve(b);

    // The solver gets the undamped matrix and lambda0, not the halved lambda, so it has to apply
    // the damping rules itself. Rebuilding packed keeps each case independent of what the last
    // solve left there.
    std::vector<double> packed(static_cast<size_t>(packedsize(n)));
    for (int i = 1; i <= n; ++i)
      for (int c = i; c <= n; ++c) packed[static_cast<size_t>(packedupper(i, c, n))] = jtj(i - 1, c - 1);
    std::vector<double> rhs(b0.data(), b0.data() + n);
    std::vector<float> dx(n, -7.0f);
    ASSERT_EQ(lsqchol(v.data(), q.data(), k.mode, s.data(), w.data(), n, dx.data(), lambda0, f.fval.data(),
                      f.frow.data(), f.fcol.data(), packed.data(), rhs.data(), k.filtertype, g.data(), nullptr),
              0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(dx[static_cast<size_t>(i)], want[i], 1e-5 * (1 + std::fabs(want[i]))) << i;
    // b is the caller's and stays as it was.
    for (int i = 0; i < n; ++i) EXPECT_EQ(rhs[static_cast<size_t>(i)], b0[i]);
  }
}

TEST_F(SipLsqChol, ZeroPivotLeavesTheUpdate) {
  invset.marqlev = 0;
  invset.boredamp = 0;
  invset.priority = 0;
  for (int useasm : {0, 1}) {
    invset.useasm = useasm;
    const int n = 4;
    // With mode 0, no boredamp and no filter entries, lambda adds nothing to the zero diagonal, so
    // the first pivot is 0.
    std::vector<double> a(static_cast<size_t>(packedsize(n)), 0.0), b(n, 1.0);
    // Equal row starts mean an empty filter, which is why its value and column arrays can be null.
    const std::vector<int> frow(n + 1, 1);
    const std::vector<float> ones(n, 1.0f);
    std::vector<float> dx(n, 7.0f);
    EXPECT_EQ(lsqchol(ones.data(), ones.data(), 0, ones.data(), ones.data(), n, dx.data(), 0.1f, nullptr, frow.data(),
                      nullptr, a.data(), b.data(), 0, ones.data(), nullptr),
              2);
    for (float x : dx) EXPECT_EQ(x, 7.0f);
    // A pivot that is not a number fails as well.
    std::vector<double> nan(static_cast<size_t>(packedsize(n)), 0.0);
    for (int i = 1; i <= n; ++i) nan[static_cast<size_t>(packeddiag(i, n))] = 1.0;
    // Pivot 1 is good and the failure comes at row 2, yet the result is 2 just as for the matrix
    // failing at row 1: it marks a failed solve, not the row.
    nan[static_cast<size_t>(packeddiag(2, n))] = std::nan("");
    EXPECT_EQ(lsqchol(ones.data(), ones.data(), 0, ones.data(), ones.data(), n, dx.data(), 0.1f, nullptr, frow.data(),
                      nullptr, nan.data(), b.data(), 0, ones.data(), nullptr),
              2);
    for (float x : dx) EXPECT_EQ(x, 7.0f);
  }
}

plat::LResult plainproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return plat::defwindowproc(w, msg, wp, lp);
}

TEST_F(SipLsqChol, ProgressOnlyForLargeSystemsWithTheWindowInFront) {
  plat::headless::reset();
  plat::WindowClass wc;
  wc.name = "SipLsqCholMain";
  wc.proc = &plainproc;
  wc.background = plat::stockbrush(plat::StockBrush::white);
  ASSERT_TRUE(plat::registerclass(wc));
  plat::Window win = plat::createwindow("SipLsqCholMain", "main", plat::kStyleOverlappedWindow, 0, 0, 600, 400);
  ASSERT_NE(win, nullptr);
  plat::setforegroundwindow(win);
  invset.marqlev = 0;
  invset.boredamp = 0;
  invset.useasm = 0;
  invset.priority = 0;
  struct Run {
    int n;
    bool window;
    const char* status;
  };
  // A system of 256 stays silent and one of 300 reports, but only when given the window. The last
  // text shown stops at 288, short of the 300 rows.
  const Run runs[] = {{300, true, "Solving least-squares equation 288/300"}, {256, true, "before"},
                      {300, false, "before"}};
  for (const Run& r : runs) {
    std::vector<double> a(static_cast<size_t>(packedsize(r.n)), 0.0), b(static_cast<size_t>(r.n), 2.0);
    for (int i = 1; i <= r.n; ++i) a[static_cast<size_t>(packeddiag(i, r.n))] = 4.0;
    const std::vector<int> frow(static_cast<size_t>(r.n) + 1, 1);
    const std::vector<float> ones(static_cast<size_t>(r.n), 1.0f);
    std::vector<float> dx(static_cast<size_t>(r.n), 0.0f);
    // A known text is set first, so a run that shows no progress leaves it in place.
    showstatus("before");
    ASSERT_EQ(lsqchol(ones.data(), ones.data(), 0, ones.data(), ones.data(), r.n, dx.data(), 0.0f, nullptr,
                      frow.data(), nullptr, a.data(), b.data(), 0, ones.data(), r.window ? win : nullptr),
              0);
    EXPECT_EQ(std::string(currentstatustext()), r.status) << r.n;
    // Diagonal 4 and right-hand side 2 with lambda 0 give 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(dx[0], 0.5f);
  }
  plat::destroywindow(win);
  plat::headless::reset();
}

}  // namespace
