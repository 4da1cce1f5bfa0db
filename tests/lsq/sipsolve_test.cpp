// The barrier solves of the spectral-IP inversion: without the barrier they are
// lsqsolve's matrix form bit for bit; with it they solve the system assembled
// here with its barrier terms.
#include "lsq/sipsolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/progress.h"
#include "platform/memory.h"
#include "solveproblem.h"
#include "state/inversionsettings.h"

namespace {

using lsqtest::SolveProblem;

class LsqSipSolve : public ::testing::Test {
 protected:
  lsqtest::SettingsGuard settings_;
};

// The settings of one call, set on the problem's system.
struct Forms {
  const char* id;
  int marqlev, marqoccam;
  void (*set)(LsqSystem& s, const SolveProblem& p);
};

const Forms kForms[] = {
    {"filter only", 0, 0, [](LsqSystem&, const SolveProblem&) {}},
    {"smoothing of logarithms, weights", 0, 0,
     [](LsqSystem& s, const SolveProblem& p) {
       s.filtertype = 1;
       s.weights = p.weights.data();
     }},
    {"smoothing of values, combined 1", 0, 1,
     [](LsqSystem& s, const SolveProblem&) {
       s.filtertype = 1;
       s.linear = 1;
     }},
    {"combined 2 (0.025 term), range limit", 0, 2,
     [](LsqSystem& s, const SolveProblem&) {
       s.filtertype = 1;
       s.limitres = 1;
     }},
    {"extra damping, last parameter", 0, 0,
     [](LsqSystem& s, const SolveProblem& p) {
       s.weights = p.weights.data();
       s.extraswitch = 1;
       s.lastswitch = 1;
       s.lastfactor = 40.0f;
     }},
    {"Marquardt-Levenberg", 1, 1, [](LsqSystem& s, const SolveProblem&) { s.filtertype = 1; }},
};

// The factor and the change of one solve.
struct Solved {
  int code = -1;
  std::vector<double> matrix;
  std::vector<float> dx;
  bool operator==(const Solved& o) const {
    return code == o.code && std::memcmp(matrix.data(), o.matrix.data(), matrix.size() * 8) == 0 &&
           std::memcmp(dx.data(), o.dx.data(), dx.size() * 4) == 0;
  }
};

template <class Solve>
Solved solve(const SolveProblem& p, const Forms& f, Solve call, void (*adjust)(LsqSystem&) = nullptr) {
  Solved r;
  r.matrix = p.normal();
  r.dx.assign(p.n, 99.0f);
  LsqSystem s = p.system(r.matrix, r.dx, 0.3f);
  s.marqoccam = f.marqoccam;
  f.set(s, p);
  if (adjust) adjust(s);
  r.code = call(s);
  return r;
}

TEST_F(LsqSipSolve, WithoutTheBarrierTheyAreLsqsolvesMatrixForm) {
  const SolveProblem p(14, 30, 23);
  LsqBarrier off;
  off.weight = 5.0f;  // not read while the barrier is off
  off.bound = 7.0f;
  for (const Forms& f : kForms) {
    for (int useasm : {0, 1}) {
      SCOPED_TRACE(std::string(f.id) + ", useasm " + std::to_string(useasm));
      invset.marqlev = f.marqlev;
      invset.useasm = useasm;
      const Solved plain = solve(p, f, [](const LsqSystem& s) { return lsqsolve(s, LsqIncomplete{}); });
      ASSERT_EQ(plain.code, 0);
      EXPECT_TRUE(solve(p, f, [&](const LsqSystem& s) { return lsqcholsip(s, off); }) == plain) << "lsqcholsip";

      // lsqcholbar: the linear switch, no range limit, and no 0.025 term; it
      // reads neither its system's range limit nor its linear switch.
      if (f.marqoccam == 2) continue;
      const Solved linear = solve(p, f, [](const LsqSystem& s) { return lsqsolve(s, LsqIncomplete{}); },
                                  [](LsqSystem& s) {
                                    s.linear = 1;
                                    s.limitres = 0;
                                  });
      ASSERT_EQ(linear.code, 0);
      const Solved bar = solve(p, f, [&](const LsqSystem& s) { return lsqcholbar(s, off); }, [](LsqSystem& s) {
        s.linear = 0;
        s.limitres = 1;
      });
      EXPECT_TRUE(bar == linear) << "lsqcholbar";
    }
  }
}

TEST_F(LsqSipSolve, BarrierTermsSolveTheStatedSystem) {
  // (A + lambda F/sqrt(w) + barrier) x = g - lambda F r + barrier, with
  // lambda = fmarq / 2 (smoothing of a model that is not uniform) or fmarq
  // (combined type 2), r the roughness variables of the solve.
  const float fmarq = 0.3f;
  struct Case {
    const char* id;
    bool bar;
    int linear, marqoccam;
    float bound, offset;
    double lambda;
  };
  const Case cases[] = {
      {"sip, logarithms", false, 0, 0, 8.0f, 0, 0.15},
      {"sip, linear values", false, 1, 0, 600.0f, 0, 0.15},
      {"bar, offset 2.5, combined 2 without its 0.025 term", true, 0, 2, 600.0f, 2.5f, 0.3},
      {"bar, offset 0", true, 0, 0, 550.0f, 0, 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const SolveProblem p(12, 30, 31);
    const bool logs = !c.bar && c.linear == 0;
    Eigen::MatrixXd m = p.densenormal() + p.densefilter(p.fval, [&](int i) {
                          return c.lambda / std::sqrt(static_cast<double>(p.weights[i - 1]));
                        });
    Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(p.rhs.data(), p.n);
    Eigen::VectorXd r(p.n);
    for (int i = 0; i < p.n; ++i)
      r[i] = logs ? std::log(static_cast<double>(p.model[i])) : static_cast<double>(p.model[i]) - c.offset;
    b -= c.lambda * p.densefilter(p.fval, [](int) { return 1.0; }) * r;
    p.addbarrier(logs, 2.0, c.bound, m, b);
    const Eigen::VectorXd expect = lsqtest::densesolve(m, b);

    std::vector<double> matrix = p.normal();
    std::vector<float> dx(p.n);
    LsqSystem s = p.system(matrix, dx, fmarq);
    s.filtertype = 1;
    s.linear = c.linear;
    s.marqoccam = c.marqoccam;
    s.weights = p.weights.data();
    const LsqBarrier barrier{1, 2.0f, c.bound, c.offset};
    ASSERT_EQ(c.bar ? lsqcholbar(s, barrier) : lsqcholsip(s, barrier), 0);
    // Bound: the solves' float32 barrier terms and model change.
    for (int i = 0; i < p.n; ++i) EXPECT_NEAR(dx[i], expect[i], 2e-5 * (1 + std::fabs(expect[i]))) << i;
  }
}

TEST_F(LsqSipSolve, FailuresAsLsqsolve) {
  const SolveProblem p(6, 10, 2);
  const LsqBarrier barrier{1, 1.0f, 8.0f, 0};
  std::vector<double> matrix = p.normal();
  std::vector<float> dx(p.n, 7.0f);
  matrix[0] = -1.0e6;  // the barrier's few units do not make row 1 positive
  invset.useasm = 0;
  EXPECT_EQ(lsqcholsip(p.system(matrix, dx, 0.1f), barrier), 2);
  EXPECT_EQ(std::string(currentstatustext()).rfind("j 1  a[] ", 0), 0u);

  // No memory for the work vectors or the barrier terms.
  for (long succeed : {0, 1, 2}) {
    matrix = p.normal();
    plat::failallocsafter(succeed);
    const int code = lsqcholsip(p.system(matrix, dx, 0.1f), barrier);
    plat::failallocsafter(-1);
    EXPECT_EQ(code, 1) << succeed;
  }

  matrix = p.normal();
  quitflag = 1;
  EXPECT_EQ(lsqcholbar(p.system(matrix, dx, 0.1f), LsqBarrier{1, 1.0f, 600.0f, 0}), 113);
  quitflag = 0;
  EXPECT_EQ(dx, std::vector<float>(p.n, 7.0f));
}

}  // namespace
