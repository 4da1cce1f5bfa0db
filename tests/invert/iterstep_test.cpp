// One resistivity iteration: the step on data forward-modelled from a known
// model at every storage level, the clamp, the damping trial and the
// shortened step, the line search and its limits, the iteration limit, a
// failing solve, failing or stopped modelling, implausible calculated
// values, and the differences of kalvrn8.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "forward/calresis.h"
#include "invert/drivertestutil.h"
#include "invert/iterstep.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "lsq/flatfilter.h"
#include "lsq/lsqsolve.h"
#include "lsq/messages.h"
#include "lsq/misfit.h"
#include "lsq/normeq.h"
#include "lsq/normeqdisk.h"
#include "lsq/rhs.h"
#include "lsq/workfiles.h"
#include "settings/dialogs.h"
#include "data/servicestestutil.h"

namespace {

namespace hl = plat::headless;
using drivertest::DriverTest;
using drivertest::ScratchFolder;

// Two layers: 100 ohm.m in the top model layer, 20 ohm.m below it.
float twolayer(int block) { return block < 4 ? 100.0f : 20.0f; }
float uniform(int) { return 100.0f; }

// The forward modelling of blocks into calc, with the Jacobian when jacreq is 1.
int modelled(DriverRun& run, const float* blocks, float* calc, int jacreq = 0) {
  return modelblocks(run, blocks, jacreq, calc);
}

class IterStep : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    hl::usefakeclock(1000);
  }
  void TearDown() override {
    forwardhook = nullptr;
    if (run_) driverexit(*run_);
    hl::userealclock();
    DriverTest::TearDown();
  }

  // A run as the starting-model stage leaves it: data forward-modelled from
  // truth (one resistivity per block), the homogeneous start, the first
  // Jacobian by forward modelling with its calculated values and misfit,
  // the flatness filter, the right-hand side and the normal equations of
  // storage level `level`.
  DriverRun& begin(DriverKind kind, int level, float (*truth)(int), bool modelledstart = false) {
    forwardhook = nullptr;
    InversionRun c = call();
    c.batchjobs = 2;  // the results file is named; nobody is asked
    resultfile = out.file("step.inv");
    run_ = std::make_unique<DriverRun>(kind, c);
    DriverRun& run = *run_;
    driverentry(run);
    EXPECT_EQ(driversetup(run), kOk);
    run.call.batchjobs = 0;
    findsepmax(run);
    const int n = run.nblocks, m = run.mdata;
    truemodel.resize(static_cast<size_t>(n));
    for (int b = 0; b < n; ++b) truemodel[static_cast<size_t>(b)] = truth(b);
    observed.assign(static_cast<size_t>(m), 0.0f);
    EXPECT_EQ(modelled(run, truemodel.data(), observed.data()), 0);
    std::copy(observed.begin(), observed.end(), line.s.ares.begin());
    homogeneousstart(run);

    // The Jacobian of the homogeneous start by forward modelling; the
    // logarithmic inversion of a standard array on a flat line keeps the
    // homogeneous model's own values beside it unless asked otherwise.
    std::vector<float> startcalc(static_cast<size_t>(m));
    EXPECT_EQ(modelled(run, run.a.model.data(), startcalc.data(), 1), 0);
    if (modelledstart) std::copy(startcalc.begin(), startcalc.end(), run.a.calc.data());
    run.rmslog = calrms(nullptr, 0, run.meanabs, m, run.a.resid.data(), observed.data(), run.a.calc.data(),
                        &run.rmspercent);
    ModelGeometry& g = line.g;
    int fcap = 6 * n;
    EXPECT_EQ(flatfil(0, nullptr, nullptr, 0.0f, 0, level, g.xblock.data(), g.nblay.data(), run.a.filterval.data(),
                      run.a.filterrow.data(), run.a.filtercol.data(), n, g.zd.data(), run.nlayers,
                      run.set.vhratio, run.layerstride, &fcap),
              0);
    EXPECT_EQ(calrhs(nullptr, 0.0f, 0, run.call.jacfile.c_str(), n, m, nullptr, run.a.resid.data(),
                     run.a.rhs.data(), int64_t{1} << 30),
              0);
    run.lsqmethod = level;
    if (level <= 3) {
      std::vector<float> jac(static_cast<size_t>(n) * static_cast<size_t>(m));
      EXPECT_EQ(loadjacob(run.call.jacfile.c_str(), jac.data(), m, n), 0);
      EXPECT_TRUE(commit(run, run.a.normeq, static_cast<size_t>(n) * (n + 1) / 2 + 1));
      EXPECT_EQ(calnormeq(nullptr, 0, run.a.normeq.data(), n, jac.data(), m, run.call.hessfile.c_str()), 0);
    } else if (level == 4) {
      EXPECT_EQ(calnormeqdisk(nullptr, 0, n, m, run.call.hessfile.c_str(), run.call.jacfile.c_str()), 0);
    } else {
      EXPECT_EQ(calnormeqdiskw(nullptr, 0, n, m, run.call.hessfile.c_str(), run.call.jacfile.c_str()), 0);
    }
    return run;
  }

  // The modelling from here on through the seam: act gets the call and its
  // number (0 first); every model handed to the modelling is kept.
  void script(std::function<int(FwdCall&, int)> act) {
    models.clear();
    forwardhook = [this, act](FwdCall& c) {
      models.emplace_back(c.blockres, c.blockres + c.nblocks);
      return act(c, static_cast<int>(models.size()) - 1);
    };
  }
  // The observed values times f as the modelling's answer.
  void answer(FwdCall& c, float f) const {
    for (int i = 0; i < c.mdata; ++i) c.appres[i] = observed[static_cast<size_t>(i)] * f;
  }

  // RMS of ln(model / truth) over the blocks of the top three layers (the
  // first ten), which the data resolve.
  double modelerror(const float* model) const {
    double s = 0;
    for (size_t b = 0; b < 10; ++b) {
      const double d = std::log(model[b] / truemodel[b]);
      s += d * d;
    }
    return std::sqrt(s / 10.0);
  }
  std::vector<float> vec(const plat::WorkBuffer<float>& b, size_t n) const { return {b.data(), b.data() + n}; }
  static std::vector<std::string> statuses() { return hl::texts(plat::EventKind::status); }
  static bool shown(const std::string& text) {
    for (const std::string& s : statuses())
      if (s == text) return true;
    return false;
  }

  std::unique_ptr<DriverRun> run_;
  std::vector<float> truemodel, observed;
  std::vector<std::vector<float>> models;
};

// ---- the step on modelled data ---------------------------------------------------------------------
// A model value that is not a positive number is not modelled, and values
// the modelling gives that are not finite numbers fail it: kModelNotFinite.
TEST_F(IterStep, ModellingRefusesWhatIsNotANumber) {
  DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  int calls = 0;
  float planted = 0;
  forwardhook = [&](FwdCall& c) {
    ++calls;
    std::fill(c.appres, c.appres + m, 100.0f);
    c.appres[m / 2] = planted;
    return 0;
  };
  std::vector<float> calc(m);
  for (float bad : {0.0f, -5.0f, std::nanf(""), INFINITY}) {
    SCOPED_TRACE(bad);
    std::vector<float> model(n, 100.0f);
    model[n - 1] = bad;
    EXPECT_EQ(modelled(run, model.data(), calc.data()), kModelNotFinite);
  }
  EXPECT_EQ(calls, 0);
  const std::vector<float> model(n, 100.0f);
  for (float bad : {std::nanf(""), -INFINITY}) {
    planted = bad;
    EXPECT_EQ(modelled(run, model.data(), calc.data()), kModelNotFinite);
  }
  planted = -3.0f;  // a negative value is a number
  EXPECT_EQ(modelled(run, model.data(), calc.data()), 0);
  EXPECT_EQ(calls, 3);
}

TEST_F(IterStep, FirstIterationLowersTheMisfitAndMovesTowardTheTruthAtEveryLevel) {
  struct Case {
    DriverKind kind;
    int level;
  };
  const Case cases[] = {{DriverKind::resistivity, 1}, {DriverKind::resistivity, 3}, {DriverKind::resistivity, 4},
                        {DriverKind::resistivity, 5}, {DriverKind::ip, 2}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << tc.level << (tc.kind == DriverKind::ip ? " kalvrn8" : ""));
    if (run_) driverexit(*run_);
    DriverRun& run = begin(tc.kind, tc.level, twolayer);
    const float start = run.rmslog;
    const double before = modelerror(run.a.model.data());
    ASSERT_GT(start, 0.05f);
    EXPECT_EQ(iterationstep(run), kOk);
    EXPECT_EQ(run.iter, 1);
    EXPECT_EQ(run.road, kRoadEnd);
    EXPECT_LT(run.rmslog, 0.6f * start);
    EXPECT_LT(modelerror(run.a.model.data()), 0.8 * before);
    // The misfit and residuals are those of the model that stands.
    std::vector<float> calc(static_cast<size_t>(run.mdata)), resid(calc.size());
    ASSERT_EQ(modelled(run, run.a.model.data(), calc.data()), 0);
    float percent;
    EXPECT_NEAR(calrms(nullptr, 0, 0, run.mdata, resid.data(), observed.data(), calc.data(), &percent), run.rmslog,
                1e-6f);
    for (size_t i = 0; i < calc.size(); ++i) EXPECT_NEAR(run.a.resid[i], resid[i], 1e-6f) << i;
    // The model is the start of the iteration moved along the change.
    for (int b = 0; b < run.nblocks; ++b)
      EXPECT_NEAR(run.a.model[b], run.a.modelwork[b] * std::exp(run.linestep * run.a.dmodel[b]),
                  1e-4f * run.a.model[b]);
    EXPECT_EQ(run.a.normeq.size(), 0u);  // freed after the solve
  }
}

TEST_F(IterStep, HalfSpaceDataKeepAUniformModel) {
  // Start and Jacobian both from the forward modelling, so that the
  // residuals are a uniform offset of the start from the data's value.
  DriverRun& run = begin(DriverKind::resistivity, 1, uniform, true);
  ASSERT_EQ(iterationstep(run), kOk);
  // The blocks of the top three layers, which the data resolve, within 1 %;
  // the poorly resolved deep ones within 1.5 %.
  for (int b = 0; b < run.nblocks; ++b) EXPECT_NEAR(run.a.model[b], 100.0f, b < 10 ? 1.0f : 1.5f) << b;
}

TEST_F(IterStep, ChangesBeyondLn75AreAppliedAsLn75) {
  DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
  // A right-hand side 300 times as large asks for changes of several units
  // of ln(resistivity); the same solve done here without the clamp tells
  // which blocks go beyond ln 75.
  const int n = run.nblocks;
  for (int i = 0; i < n; ++i) run.a.rhs[i] *= 300.0;
  std::vector<double> matrix(run.a.normeq.data(), run.a.normeq.data() + run.a.normeq.size());
  std::vector<float> dx(static_cast<size_t>(n)), start = vec(run.a.model, static_cast<size_t>(n));
  LsqSystem s;
  s.n = n;
  s.fmarq = run.fmarq;
  s.matrix = matrix.data();
  s.rhs = run.a.rhs.data();
  s.dx = dx.data();
  s.fval = run.a.filterval.data();
  s.frow = run.a.filterrow.data();
  s.fcol = run.a.filtercol.data();
  s.model = start.data();
  s.weights = run.a.blockweight.data();
  ASSERT_EQ(lsqsolve(s, LsqIncomplete{}), 0);
  int beyond = 0;
  for (float d : dx) beyond += std::fabs(d) > std::log(75.0f);
  ASSERT_GT(beyond, 0);

  script([](FwdCall& c, int) { return calresis(c); });
  iterationstep(run);
  ASSERT_GE(models.size(), 1u);
  for (int b = 0; b < n; ++b) {
    const float applied = std::log(models[0][b] / start[b]);
    const float want = std::fabs(dx[b]) > std::log(75.0f) ? std::copysign(std::log(75.0f), dx[b]) : dx[b];
    EXPECT_NEAR(applied, want, 2e-5f) << b;
  }
}

// ---- the damping trial and the shortened step --------------------------------------------------------
TEST_F(IterStep, NonPositiveValueRaisesTheDampingTriesFiveTimesThatAndShortensUnlessTheTrialHelps) {
  struct Case {
    const char* what;
    float trialfactor;  // the trial's values: observed x this
    bool trialnegative; // and its first value negative
    bool shortened;
  };
  const Case cases[] = {
      {"trial positive and below the start: it stands", 1.001f, false, false},
      {"trial with a negative value too", 1.001f, true, true},
      {"trial positive but above the start", 2.0f, false, true},
      {"trial worse than the step: the step and its negative value stay", 6.0f, false, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    if (run_) driverexit(*run_);
    // kalvrn8: it checks no calculated values, so a negative one reaches the misfit.
    DriverRun& run = begin(DriverKind::ip, 3, twolayer);
    ASSERT_LT(run.rmslog, 0.6f);  // below the misfit of twice the data
    run.iter = 4;  // no line search after iteration 2 with these settings
    run.set.linesearch = 0;
    run.set.convlimit = 0;
    run.jacmode = 0;
    run.set.optdamp = 0;
    const float f0 = run.fmarq;
    script([&](FwdCall& c, int k) {
      if (k == 0) {  // worse than the start, and one value negative
        answer(c, 3.0f);
        c.appres[3] = -1.0f;
      } else if (k == 1) {
        answer(c, tc.trialfactor);
        if (tc.trialnegative) c.appres[0] = -2.0f;
      } else {
        answer(c, 1.002f);
      }
      return 0;
    });
    ASSERT_EQ(iterationstep(run), kOk);
    ASSERT_GE(models.size(), 2u);
    // The trial solve used 5 x 2.1 x fmarq; when it won fmarq is that now.
    const bool won = tc.trialfactor < 3.0f;
    EXPECT_FLOAT_EQ(run.fmarq, won ? f0 * 2.1f * 5.0f : f0 * 2.1f);
    EXPECT_EQ(models.size(), tc.shortened ? 3u : 2u);
    if (tc.shortened) {
      // The third model is the trial's change times 0.381966.
      const std::vector<float>& kept = won ? models[1] : models[0];
      for (int b = 0; b < run.nblocks; ++b)
        EXPECT_NEAR(std::log(models[2][b] / run.a.modelwork[b]), 0.381966f * std::log(kept[b] / run.a.modelwork[b]),
                    2e-5f);
    }
  }
}

TEST_F(IterStep, RisingMisfitWithoutTrialShortensTheChange) {
  DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
  run.set.optdamp = 0;
  script([&](FwdCall& c, int k) {
    answer(c, k == 0 ? 3.0f : 1.0f);  // the full step does worse than the start
    return 0;
  });
  ASSERT_EQ(iterationstep(run), kOk);
  ASSERT_GE(models.size(), 2u);  // the step, the shortened step (and the line search)
  for (int b = 0; b < run.nblocks; ++b) {
    const float full = std::log(models[0][b] / run.a.modelwork[b]);
    EXPECT_NEAR(run.a.dmodel[b], 0.381966f * full, 2e-6f) << b;
    EXPECT_NEAR(std::log(models[1][b] / run.a.modelwork[b]), run.a.dmodel[b], 2e-6f) << b;
  }
  EXPECT_TRUE(shown("Iteration 1  RMS error   0.00"));
}

TEST_F(IterStep, WinningTrialLowersTheFloorInKalvrn7Only) {
  struct Case {
    DriverKind kind;
    float fmarq;      // times dampmin
    bool trial;       // the trial runs
    float floorafter; // times dampmin
  };
  const Case cases[] = {
      {DriverKind::resistivity, 1.5f, true, 1.5f * 0.381966f},
      {DriverKind::resistivity, 1.0f, false, 1.0f},  // fmarq not above the floor: no trial
      {DriverKind::ip, 1.5f, true, 1.0f},            // kalvrn8 keeps dampmin
      {DriverKind::ip, 1.0f, true, 1.0f},            // and tries at the floor too
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(::testing::Message() << (tc.kind == DriverKind::ip ? "kalvrn8" : "kalvrn7") << " fmarq " << tc.fmarq);
    if (run_) driverexit(*run_);
    DriverRun& run = begin(tc.kind, 1, twolayer);
    run.iter = 4;
    run.set.linesearch = 0;
    run.set.convlimit = 0;
    run.jacmode = 0;
    run.set.optdamp = 1;
    const float dampmin = run.dampfloor;
    run.fmarq = tc.fmarq * dampmin;
    script([&](FwdCall& c, int k) {
      answer(c, k == 0 ? 1.01f : 1.001f);  // better than the start; the trial better still
      return 0;
    });
    ASSERT_EQ(iterationstep(run), kOk);
    EXPECT_EQ(models.size(), tc.trial ? 2u : 1u);
    EXPECT_FLOAT_EQ(run.dampfloor, tc.floorafter * dampmin);
    if (tc.trial) {
      EXPECT_FLOAT_EQ(run.fmarq, tc.fmarq * dampmin * 0.381966f);
    }
  }
}

// ---- the line search ------------------------------------------------------------------------------------
TEST(LineStep, BestStepIsLimitedAndNeedsAReason) {
  struct Case {
    const char* what;
    LineStepCase c;
    float used;
  };
  auto base = [](float s) {
    LineStepCase c;
    c.s = s;
    c.p = 0.0995f;
    c.rmslog = 0.1f;
    c.rmspre = 0.2f;
    c.iter = 5;
    c.linesearch = 1;
    c.jacmode = 0;
    c.lsrmschange = 1.0f;  // 0.01 x 1 percent: a gain of 0.0005 is not enough
    return c;
  };
  auto with = [&](float s, auto change) {
    LineStepCase c = base(s);
    change(c);
    return c;
  };
  const Case cases[] = {
      {"1.9 is used as 1.25", base(1.9f), 1.25f},
      {"0.3 is used as 0.75", base(0.3f), 0.75f},
      {"1.1 alone is not used", base(1.1f), 0.0f},
      {"1.1 with a large predicted gain", with(1.1f, [](LineStepCase& c) { c.p = 0.08f; }), 1.1f},
      {"1.1 when the step raised the misfit", with(1.1f, [](LineStepCase& c) { c.rmspre = 0.09f; }), 1.1f},
      {"1.1 in iteration 2", with(1.1f, [](LineStepCase& c) { c.iter = 2; }), 1.1f},
      {"1.1 with line search always", with(1.1f, [](LineStepCase& c) { c.linesearch = 2; }), 1.1f},
      {"1.1 with a recalculated Jacobian", with(1.1f, [](LineStepCase& c) { c.jacmode = 1; }), 1.1f},
      {"kalvrn8: the Jacobian mode is no reason",
       with(1.1f, [](LineStepCase& c) { c.jacmode = 1; c.jacmodecounts = false; }), 0.0f},
  };
  for (const Case& tc : cases) EXPECT_FLOAT_EQ(linestepchoice(tc.c), tc.used) << tc.what;
}

// The surface drivers' cap (at most n / 3) and the cross-borehole one (n / 2
// once the count exceeds n).
TEST(LineStep, BlockOfRowsIsAtLeastOne) {
  struct Case {
    int64_t bytes;
    int mdata, n;
    bool borehole;
    int64_t rows;
  };
  const Case cases[] = {
      {4 * 100 * 11, 100, 300, false, 10},   // (bytes / 4) / mdata - 1
      {4 * 100 * 500, 100, 300, false, 100}, // at most n / 3
      {4 * 100, 100, 300, false, 1},         // the formula gives 0
      {0, 100, 300, false, 1},               // no memory at all
      {int64_t{1} << 30, 100, 2, false, 1},  // n below 3
      {4 * 100 * 251, 100, 300, true, 250},  // 250 rows stand
      {4 * 100 * 301, 100, 300, true, 300},  // 300 is not above n
      {4 * 100 * 302, 100, 300, true, 150},  // 301 is: n / 2
      {4 * 100 - 4, 100, 300, true, 1},      // the formula gives -1
      {int64_t{1} << 30, 100, 1, true, 1},   // n / 2 is 0
  };
  for (const Case& c : cases) {
    const int64_t above = c.borehole ? c.n : c.n / 3, cap = c.borehole ? c.n / 2 : c.n / 3;
    EXPECT_EQ(linesearchrows(c.bytes, c.mdata, above, cap), c.rows) << c.bytes << " " << c.n << " " << c.borehole;
  }
}

TEST_F(IterStep, ProductOfTheStreamedJacobianEqualsTheOneInMemory) {
  DriverRun& run = begin(DriverKind::resistivity, 3, twolayer);
  const int n = run.nblocks, m = run.mdata;
  std::vector<float> change(static_cast<size_t>(n));
  for (int b = 0; b < n; ++b) change[static_cast<size_t>(b)] = 0.3f * std::sin(1.7f * static_cast<float>(b) + 0.2f);
  // By hand from the file.
  std::vector<float> jac(static_cast<size_t>(n) * static_cast<size_t>(m));
  ASSERT_EQ(loadjacob(run.call.jacfile.c_str(), jac.data(), m, n), 0);
  std::vector<double> want(static_cast<size_t>(m), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) want[j] += double(jac[size_t(i) * m + j]) * change[i];

  std::vector<float> inmemory(static_cast<size_t>(m)), streamed(inmemory.size());
  run.lsqmethod = 1;
  ASSERT_EQ(jacobianproduct(run, change.data(), inmemory.data()), kOk);
  run.lsqmethod = 3;
  memlimit = memused + 4 * int64_t{m} * 3;  // blocks of 2 rows, the last one shorter
  ASSERT_EQ(jacobianproduct(run, change.data(), streamed.data()), kOk);
  for (int j = 0; j < m; ++j) {
    EXPECT_EQ(streamed[j], inmemory[j]) << j;
    EXPECT_NEAR(streamed[j], want[j], 1e-5 * (1 + std::fabs(want[j]))) << j;
  }
  memlimit = int64_t{1} << 32;
  std::remove(run.call.jacfile.c_str());
  EXPECT_NE(jacobianproduct(run, change.data(), streamed.data()), kOk);
  EXPECT_EQ(run.road, kRoadError);
}

TEST_F(IterStep, LineSearchThatRaisesTheMisfitLeavesTheStepAsItWas) {
  DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
  run.set.optdamp = 0;
  std::vector<float> stepcalc;
  script([&](FwdCall& c, int k) {
    answer(c, k == 0 ? 1.01f : 5.0f);  // the step is good, its refinement bad
    if (k == 0) stepcalc.assign(c.appres, c.appres + c.mdata);
    return 0;
  });
  ASSERT_EQ(iterationstep(run), kOk);
  ASSERT_EQ(models.size(), 2u);  // the step and the line search's model
  const size_t m = static_cast<size_t>(run.mdata), n = static_cast<size_t>(run.nblocks);
  std::vector<float> resid(m);
  float percent;
  const float rms = calrms(nullptr, 0, run.meanabs, run.mdata, resid.data(), observed.data(), stepcalc.data(), &percent);
  EXPECT_EQ(0, std::memcmp(run.a.model.data(), models[0].data(), n * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(run.a.calc.data(), stepcalc.data(), m * sizeof(float)));
  EXPECT_EQ(0, std::memcmp(run.a.resid.data(), resid.data(), m * sizeof(float)));
  EXPECT_EQ(run.rmslog, rms);
  EXPECT_EQ(run.linestep, 1.0f);
  EXPECT_TRUE(shown("Line search failed!"));
}

// ---- the iteration limit ----------------------------------------------------------------------------------
TEST_F(IterStep, IterationsEndAtThirtyWhateverNiterSays) {
  struct Case {
    DriverKind kind;
    int niter, iter;
    bool runs;
  };
  const Case cases[] = {
      {DriverKind::resistivity, 40, 30, false}, {DriverKind::resistivity, 40, 29, true},
      {DriverKind::ip, 40, 30, false},          {DriverKind::ip, 3, 3, false},
      {DriverKind::ip, 3, 2, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(::testing::Message() << tc.niter << " " << tc.iter);
    if (run_) driverexit(*run_);
    DriverRun& run = begin(tc.kind, 1, twolayer);
    run.set.niter = tc.niter;
    run.iter = tc.iter;
    script([&](FwdCall& c, int) {
      answer(c, 1.01f);
      return 0;
    });
    EXPECT_EQ(iterationstep(run), tc.runs ? kOk : 1);
    EXPECT_EQ(run.iter, tc.runs ? tc.iter + 1 : tc.iter);
    EXPECT_EQ(run.road, kRoadEnd);
    EXPECT_EQ(models.empty(), !tc.runs);
  }
}

// ---- failures and stops -------------------------------------------------------------------------------------
TEST_F(IterStep, FailedSolveIsReportedByBatchModeAndWindowThenAborts) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  enum Where { interactive, batchfront, batchbehind };
  for (Where w : {interactive, batchfront, batchbehind}) {
    SCOPED_TRACE(w);
    if (run_) driverexit(*run_);
    DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
    // A matrix with a negative diagonal and no damping is not positive definite.
    for (size_t i = 0; i < run.a.normeq.size(); ++i) run.a.normeq[i] = 0.0;
    for (int i = 0, at = 0; i < run.nblocks; at += run.nblocks - i, ++i) run.a.normeq[at] = -1.0;
    run.fmarq = 0;
    run.call.batchjobs = w == interactive ? 0 : 3;
    hl::setforeground(w == batchbehind ? nullptr : main);
    const size_t boxes0 = boxes().size(), dialogs0 = hl::entries(plat::EventKind::dialog).size();
    msgline2.clear();
    const size_t statuses0 = statuses().size();
    const uint32_t t0 = plat::tickcount();
    script([](FwdCall& c, int) { return calresis(c); });
    EXPECT_EQ(iterationstep(run), 1);
    EXPECT_EQ(run.road, kRoadError);
    EXPECT_TRUE(models.empty());
    const auto shownboxes = boxes();
    EXPECT_EQ(shownboxes.size() - boxes0, w == interactive ? 1u : 0u);
    if (w == interactive) {
      EXPECT_EQ(shownboxes.back().caption, "Error Message");
      EXPECT_EQ(shownboxes.back().text.rfind("There has been an error in the\n", 0), 0u);
    }
    const auto st = statuses();
    EXPECT_EQ(std::count(st.begin() + long(statuses0), st.end(), "There has been an error in the least-squares subroutine."),
              w == batchfront ? 1 : 0);
    if (w == batchfront) {
      EXPECT_GE(plat::tickcount() - t0, 3000u);
    }
    EXPECT_EQ(hl::entries(plat::EventKind::dialog).size() - dialogs0, w == batchbehind ? 1u : 0u);
    if (w == batchbehind) {
      EXPECT_EQ(msgline2, "Error in least-squares subroutine.");
    }
  }
  hl::setforeground(main);
}

TEST_F(IterStep, StoppedOrFailedModellingKeepsTheStartModelWithItsValues) {
  struct Case {
    int rc;
    DriverRoad road;
    const char* box;
  };
  const Case cases[] = {{113, kRoadStop, "Inversion terminated by user!"}, {2, kRoadError, nullptr}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.rc);
    if (run_) driverexit(*run_);
    DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
    const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
    const std::vector<float> model = vec(run.a.model, n), calc = vec(run.a.calc, m);
    const size_t boxes0 = boxes().size();
    script([&](FwdCall& c, int) {
      for (int i = 0; i < c.mdata; ++i) c.appres[i] = 7.0f;  // whatever a broken call leaves
      return tc.rc;
    });
    EXPECT_EQ(iterationstep(run), 1);
    EXPECT_EQ(run.road, tc.road);
    EXPECT_EQ(vec(run.a.model, n), model);
    EXPECT_EQ(vec(run.a.calc, m), calc);
    const auto shownboxes = boxes();
    ASSERT_EQ(shownboxes.size(), boxes0 + 1);
    if (tc.box) {
      EXPECT_EQ(shownboxes.back().text, tc.box);
    } else {
      EXPECT_EQ(shownboxes.back().text.rfind("There has been an error in calculating the apparent\n", 0), 0u);
    }
  }
}

TEST_F(IterStep, StopRequestBeforeTheIteration) {
  DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
  quitflag = 1;
  EXPECT_EQ(iterationstep(run), 1);
  EXPECT_EQ(run.road, kRoadStop);
  EXPECT_EQ(run.iter, 0);
  EXPECT_EQ(boxes().back().text, "Inversion terminated by user!");
}

TEST_F(IterStep, ImplausibleValuesAreReportedDumpedAndTakenBack) {
  ScratchFolder home;
  const char* old = std::getenv("KALVORIN_HOME");
  const std::string oldhome = old ? old : "";
  setenv("KALVORIN_HOME", home.path().c_str(), 1);
  DriverRun& run = begin(DriverKind::resistivity, 1, twolayer);
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  const std::vector<float> startmodel = vec(run.a.model, n), startcalc = vec(run.a.calc, m);
  std::vector<float> bad;
  script([&](FwdCall& c, int) {
    answer(c, 1.0f);
    c.appres[1] = 0.0f;
    c.appres[3] = 2e8f;
    bad.assign(c.appres, c.appres + c.mdata);
    return 0;
  });
  EXPECT_EQ(iterationstep(run), 1);
  EXPECT_EQ(run.road, kRoadCheck);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back().text.rfind("Calculated apparent resistivity number 2 is too small!", 0), 0u);
  EXPECT_EQ(boxes().back().caption, "Message");
  EXPECT_EQ(vec(run.a.calc, m), startcalc);
  EXPECT_EQ(vec(run.a.model, n), startmodel);

  std::ifstream f(home.path() + "/dumpresis.txt");
  ASSERT_TRUE(f.good());
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  if (old) setenv("KALVORIN_HOME", oldhome.c_str(), 1); else unsetenv("KALVORIN_HOME");
  ASSERT_GE(lines.size(), 3 + m + n + 2);
  EXPECT_EQ(lines[0], "Check app. resis. 1");
  EXPECT_EQ(lines[1], "Calculated apparent resistivity");
  for (size_t j = 0; j < m; ++j) {
    char want[96];
    std::snprintf(want, sizeof want, "%5d %12.4f %12.4f %12.4f", int(j + 1), double(bad[j]), double(startcalc[j]),
                  double(observed[j]));
    EXPECT_EQ(lines[2 + j], want);
  }
  EXPECT_EQ(lines[2 + m], "Model resistivity");
  // Block lines with the markers of data 2 (too small) and 4 (too large).
  std::vector<std::string> rest(lines.begin() + 3 + long(m), lines.end());
  std::vector<std::string> want;
  for (size_t b = 0; b < n; ++b) {
    char l[64];
    std::snprintf(l, sizeof l, "%5d %12.4f", int(b + 1), double(models[0][b]));
    want.push_back(l);
    if (b == 1) want.push_back("**");
    if (b == 3) want.push_back("****");
  }
  want.push_back("");
  EXPECT_EQ(rest, want);
}

// ---- kalvrn8 ----------------------------------------------------------------------------------------------
TEST_F(IterStep, LineSearchResidualsAreLogarithmicInKalvrn8Always) {
  struct Case {
    DriverKind kind;
    int invvariable;
    bool logarithmic;
  };
  const Case cases[] = {{DriverKind::resistivity, 0, true},
                        {DriverKind::resistivity, 2, false},
                        {DriverKind::ip, 2, true},
                        {DriverKind::ip, 1, true}};
  for (const Case& tc : cases) {
    DriverRun run(tc.kind, call());
    run.set.invvariable = tc.invvariable;
    const size_t m = static_cast<size_t>(run.mdata);
    std::vector<float> calc(m), r(m);
    for (size_t j = 0; j < m; ++j) calc[j] = line.s.ares[j] * (0.5f + 0.05f * static_cast<float>(j));
    lineresiduals(run, calc.data(), r.data());
    for (size_t j = 0; j < m; ++j) {
      const float d = line.s.ares[j];
      EXPECT_NEAR(r[j], tc.logarithmic ? std::log(d / calc[j]) : d - calc[j], 1e-5f) << j;
    }
  }
}

TEST_F(IterStep, Kalvrn8ChecksNoCalculatedValues) {
  DriverRun& run = begin(DriverKind::ip, 1, twolayer);
  const size_t boxes0 = boxes().size();
  script([&](FwdCall& c, int k) {
    answer(c, 1.0f);
    if (k == 0) c.appres[1] = 1e-9f;  // too small for kalvrn7's check
    return 0;
  });
  EXPECT_EQ(iterationstep(run), kOk);
  EXPECT_EQ(boxes().size(), boxes0);
  EXPECT_GE(models.size(), 2u);
}

}  // namespace

namespace {

// ---- the trace ---------------------------------------------------------------------------------------------
TEST_F(IterStep, Kalvrn7TracesTheStepInOrderAndKalvrn8NotAtAll) {
  for (DriverKind kind : {DriverKind::resistivity, DriverKind::ip}) {
    if (run_) driverexit(*run_);
    DriverRun& run = begin(kind, 1, twolayer);
    run.set.optdamp = 0;
    tracefile = work.file(kind == DriverKind::ip ? "trace8.txt" : "trace7.txt");
    traceflag = 1;
    script([&](FwdCall& c, int k) {
      answer(c, k == 0 ? 1.01f : 1.001f);
      return 0;
    });
    ASSERT_EQ(iterationstep(run), kOk);
    traceflag = 0;
    std::ifstream f(tracefile);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    if (kind == DriverKind::ip) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    const std::vector<std::string> want = {
        "kalvrn7 1.8a",  "kalvrn7 1.8b",  "kalvrn7 1.8b1", "kalvrn7 1.8b2",      "kalvrn7 1.8b3",
        "kalvrn7 1.8b4", "Iteration 1 : RMS Error   1.00", "iter 1 min",         "iter 1 min rds",
        "iter 1 min rds", "iter 1 min mnbrak", "iter 1 min brent", "iter 1 min end brent", "iter 1 min free mem"};
    EXPECT_EQ(lines, want);
  }
}

}  // namespace
