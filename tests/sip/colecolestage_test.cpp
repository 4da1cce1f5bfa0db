// deconsip's spectral-IP stage: the step length, the group Jacobian against
// finite differences, the trial grid, the iterations on data of a
// homogeneous Cole-Cole model (a 12-electrode line and a cylinder of 8
// electrodes, 2 frequencies), the group schedule, the questions, the results
// blocks, restores and failed modellings. Where a check is about the stage's
// rules rather than its numbers, the modelling seams stand in for the
// complex modellings; the whole stage on larger data is in bench/.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/paths.h"
#include "invert/resultsscan.h"
#include "platform/system.h"
#include "platform/workerthreads.h"
#include "settings/questions.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/deconsiptestutil.h"
#include "sip/sipjacobian.h"
#include "sip/sipstep.h"
#include "sip/colecoletestutil.h"
#include "sip/colecoleblock.h"
#include "sip/colecolestage.h"

namespace {

namespace hl = plat::headless;

// ---- the step length ----------------------------------------------------------------------
struct StepCase {
  const char* id;
  float r0, r1;
  std::vector<float> misfits;  // of the trials in order
  std::vector<float> steps;    // the steps expected to be tried
  int kept;                    // models taken as the best
  float best;
  SipStepPoints points;
};

TEST(SipStepLength, TriesTheStepsTheMisfitsCallFor) {
  const float a2 = 1.0f / 4.0f;           // r0 / (r0 + r1) with r0 1, r1 3
  const float a3 = 1.0f * a2 / (1 + 2);   // r0 a2 / (r0 + r2) with r2 2
  const StepCase cases[] = {
      {"worse, the first shorter step is better", 1, 3, {0.5f}, {a2}, 1, 0.5f, {1, 3, a2, 0.5f}},
      {"worse, the second shorter step is better", 1, 3, {2, 0.9f}, {a2, a3}, 1, 0.9f, {a2, 2, a3, 0.9f}},
      {"worse, the second is worse than the start", 1, 3, {2, 1.5f, 0.8f}, {a2, a3, -a3}, 1, 0.8f,
       {a3, 1.5f, -a3, 0.8f}},
      {"worse, nothing better", 1, 3, {2, 1.5f, 1.2f}, {a2, a3, -a3}, 0, 1.0f, {a3, 1.5f, -a3, 1.2f}},
      {"better, 2 is no better", 1, 0.8f, {0.9f}, {2}, 1, 0.8f, {1, 0.8f, 2, 0.9f}},
      {"better, 2 is better, 4 is not", 1, 0.8f, {0.6f, 0.7f}, {2, 4}, 2, 0.6f, {2, 0.6f, 4, 0.7f}},
      {"better, 4 best", 1, 0.8f, {0.6f, 0.5f}, {2, 4}, 3, 0.5f, {2, 0.6f, 4, 0.5f}},
      {"a tie with the start is not better", 1, 1, {1}, {2}, 1, 1.0f, {1, 1, 2, 1}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<float> tried;
    size_t next = 0;
    int kept = 0;
    SipStepTrials t;
    t.tryat = [&](float a, int) {
      tried.push_back(a);
      return next < c.misfits.size() ? c.misfits[next++] : 99.0f;
    };
    t.keepbest = [&] { ++kept; };
    float best = c.r0;
    SipStepPoints p;
    ASSERT_TRUE(sipsteplength(c.r0, c.r1, best, t, p));
    ASSERT_EQ(tried.size(), c.steps.size());
    for (size_t k = 0; k < tried.size(); ++k) EXPECT_FLOAT_EQ(tried[k], c.steps[k]) << k;
    EXPECT_EQ(kept, c.kept);
    EXPECT_FLOAT_EQ(best, c.best);
    EXPECT_FLOAT_EQ(p.a1, c.points.a1);
    EXPECT_FLOAT_EQ(p.r1, c.points.r1);
    EXPECT_FLOAT_EQ(p.a2, c.points.a2);
    EXPECT_FLOAT_EQ(p.r2, c.points.r2);
  }
}

TEST(SipStepLength, AFailedTrialEndsTheSearch) {
  int tries = 0;
  SipStepTrials t;
  t.tryat = [&](float, int) { return ++tries == 1 ? -1.0f : 0.1f; };
  t.keepbest = [] {};
  float best = 1;
  SipStepPoints p;
  EXPECT_FALSE(sipsteplength(1, 3, best, t, p));
  EXPECT_EQ(tries, 1);
}

// ---- the group Jacobian of a linear modelling -----------------------------------------------
using Cd = std::complex<double>;

using colecoletest::colecoleref;

TEST(SipJacobian, RowsAreTheDerivativesOfTheNormalisedResponseOfALinearModelling) {
  // rho_a(w) = sum_j S(j, i) rho_j(w): the DC sensitivity is S itself and
  // the rows are exact to the finite difference's error.
  const int n = 3, m = 4, nf = 2;
  const float freq[nf] = {0.5f, 4.0f};
  std::vector<float> sens(n * m), params = {0.2f, 1.5f, 0.05f, 0.3f, 0.5f, 0.6f,
                                            0.1f, 0.2f, 0.05f, 50.0f, 120.0f, 80.0f};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) sens[j * m + i] = 0.1f + 0.3f * static_cast<float>((i + 2 * j) % 3);
  std::vector<float> rhodc(m, 0.0f);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) rhodc[i] += sens[j * m + i] * params[3 * n + j];
  auto response = [&](const std::vector<double>& p) {
    std::vector<double> out(2 * nf * m);
    for (int k = 0; k < nf; ++k)
      for (int i = 0; i < m; ++i) {
        Cd a = 0;
        for (int j = 0; j < n; ++j) a += double(sens[j * m + i]) * colecoleref(p[3 * n + j], p[2 * n + j], p[j], p[n + j], freq[k]);
        out[k * m + i] = 1.0 - a.real() / rhodc[i];
        out[nf * m + k * m + i] = -a.imag() / rhodc[i];
      }
    return out;
  };
  std::vector<float> jac(4 * n * 2 * nf * m, 0.0f);
  sipjacobian(4, n, m, nf, freq, params.data(), sens.data(), rhodc.data(), jac.data());
  const double h = 1e-4;
  for (int row = 0; row < 4 * n; ++row) {
    std::vector<double> up(params.begin(), params.end()), down = up;
    up[row] *= std::exp(h);
    down[row] *= std::exp(-h);
    const std::vector<double> ru = response(up), rd = response(down);
    for (int col = 0; col < 2 * nf * m; ++col)
      EXPECT_NEAR(jac[row * 2 * nf * m + col], (ru[col] - rd[col]) / (2 * h), 2e-4) << row << " " << col;
  }
  // Fewer groups leave the later rows alone.
  std::vector<float> two(jac.size(), -9.0f);
  sipjacobian(2, n, m, nf, freq, params.data(), sens.data(), rhodc.data(), two.data());
  EXPECT_EQ(two[2 * n * 2 * nf * m], -9.0f);
}

// ---- the stage on modelled data ---------------------------------------------------------------
using colecoletest::kC;
using colecoletest::kCharge;
using colecoletest::kFreq;
using colecoletest::kRho0;
using colecoletest::kTau;

class SpectralStage : public colecoletest::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    invset.showsections = 0;
    kalhome = std::make_unique<servicestest::ScratchFolder>();
    setenv("KALVORIN_HOME", kalhome->path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KALVORIN_HOME");
    StageTest::TearDown();
  }

  // The seam that leaves every complex modelling out: the trial keeps the
  // response of the last one modelled.
  static int leftout(int, int) { return kSipModelLeftOut; }

  // A Wenner line of 12 electrodes over a 4-layer model.
  void surface() { twelveline("SIP line", kRho0); }
  // Wenner data round a cylinder of 8 electrodes, 3 rings; the measured
  // resistances are those of kRho0 by the driver's own cylinder modelling
  // (its first linearisation finds kRho0 as its mean ratio).
  void cylinder() {
    SurveyData& s = line.s;
    line.head("Core", kWenner, 1.0f, 0.0f);
    std::vector<resultstest::StdDatum> data;
    for (int a = 1; a <= 2; ++a)
      for (int x = 1; x <= 8; x += a) data.push_back({x, a, 1, {1.0f}});
    line.standard(data);
    s.iss = 8;
    s.cylflag = 1;
    s.cylradius = 1.0f;
    ModelGeometry& g = line.g;
    // The rings of the model (a run leaves its marks in the table).
    const auto rings = [&g] {
      g.stride = 2 * 8 + 1;
      g.nlayers =
          setmodelcyl(0.5f, 1.025f, g.xblockf.data(), g.stride, &g.nblocks, g.nblay.data(), 8, g.zd.data(), 3);
    };
    rings();
    blocksens.assign(2 * static_cast<size_t>(g.nblocks), 0.0f);
    invset.nodesper = 2;
    cylresist.clear();
    const int saved = s.sipform;
    s.sipform = 0;
    // The stage's DC modelling of kRho0 gives the values the data are
    // scaled to: measured = modelled at kRho0, so rho_a,dc = measured.
    sipstages.stages = [this](DriverRun& run) {
      std::vector<float> model(static_cast<size_t>(run.nblocks), kRho0);
      cylresist.assign(static_cast<size_t>(run.mdata), 0.0f);
      EXPECT_EQ(cylmodelblocks(run, model.data(), 0, cylresist.data()), 0);
    };
    for (int i = 0; i < s.mdata; ++i) s.ares[static_cast<size_t>(i)] = 1.0f;
    s.ares[0] = 1.0f;
    deconsip(batchcall());
    s.sipform = saved;
    rings();
    ASSERT_EQ(cylresist.size(), static_cast<size_t>(s.mdata));
    for (int i = 0; i < s.mdata; ++i) s.ares[static_cast<size_t>(i)] = cylresist[static_cast<size_t>(i)];
  }
  // Spectral data of the homogeneous Cole-Cole model (kRho0, kCharge, tau, c).
  void spectral(float tau, float c) { colecoletest::homogeneous(line.s, tau, c); }
  void geometry(bool cyl) {
    // The cylinder is laid out after the line, as a session reads one data
    // set after another.
    surface();
    if (cyl) cylinder();
  }
  // (tau, c) of every block, and whether they are all alike.
  static std::pair<float, float> uniform(SpectralWork& w) {
    const size_t n = static_cast<size_t>(w.n);
    const float* p = w.model();
    for (size_t j = 1; j < n; ++j) {
      EXPECT_EQ(p[j], p[0]) << j;
      EXPECT_EQ(p[n + j], p[n]) << j;
    }
    return {p[0], p[n]};
  }

  // The stage up to its iterations with every block at (tau, c), the grid
  // left out.
  static void ready(SpectralWork& w, float tau, float c) {
    ASSERT_EQ(sipstagesetup(w), kSipGoOn);
    const size_t n = static_cast<size_t>(w.n);
    std::fill_n(w.model(), n, tau);
    std::fill_n(w.model() + n, n, c);
    ASSERT_EQ(sipforward(w, w.model(), 0), 0);
    ASSERT_EQ(sipprepare(w), kSipGoOn);
  }

  void gridcase(bool cyl);
  void jacobiancase(bool cyl);
  void recovercase(bool cyl);

  std::unique_ptr<servicestest::ScratchFolder> kalhome;
  // The modellings on the calling thread: on meshes this small the threads
  // and buffers they make per call cost more than they save (most of all
  // under the sanitizers).
  servicestest::WorkerThreads threads{1};
  std::vector<float> cylresist;
};

void SpectralStage::gridcase(bool cyl) {
    geometry(cyl);
    spectral(kTau, kC);
    std::pair<float, float> found, equal;
    float rms = -1;
    run([&](DriverRun& r) {
      SpectralWork w(r);
      ASSERT_EQ(sipstagesetup(w), kSipGoOn);
      ASSERT_EQ(sipgrid(w), kSipGoOn);
      found = uniform(w);
      rms = w.rms;
      if (cyl) return;
      sipmisfithook = [](int, float) { return 0.25f; };
      sipmodelhook = leftout;
      ASSERT_EQ(sipgrid(w), kSipGoOn);
      equal = uniform(w);
      sipmisfithook = nullptr;
      sipmodelhook = nullptr;
    });
    EXPECT_NEAR(found.first, kTau, 1e-4f);
    EXPECT_NEAR(found.second, kC, 1e-4f);
    EXPECT_LT(rms, 0.002f);  // the modelling's own error on the normalised values
    if (cyl) return;
    EXPECT_NEAR(equal.first, 0.1f, 1e-6f);
    EXPECT_NEAR(equal.second, 0.2f, 1e-6f);
}

TEST_F(SpectralStage, TheGridPicksTheTrueModelAndKeepsTheFirstOnEqualMisfits) { gridcase(false); }
TEST_F(SpectralStage, TheGridPicksTheTrueModelOfACylinder) { gridcase(true); }

void SpectralStage::jacobiancase(bool cyl) {
  // At the homogeneous model the complex sensitivities are the DC ones. On
  // the line every row (all four groups) agrees with the finite difference
  // of the complex modelling (steps of 0.05 in ln v) to within 15 % of the
  // row's largest entry: the real modelling whose Jacobian the rows use and
  // the complex modelling differ in their wavenumbers, which shows as a
  // nearly uniform 12 %. On the cylinder the rho0 rows agree within 5 %.
  geometry(cyl);
  spectral(kTau, kC);
  run([&](DriverRun& r) {
    SpectralWork w(r);
    ready(w, kTau, kC);
    const size_t n = static_cast<size_t>(w.n);
    float* p = w.model();
    const size_t width = 2 * static_cast<size_t>(w.nf * w.m);
    sipjacobian(4, w.n, w.m, w.nf, r.call.data->freq.data(), p, w.dcjac.data(), w.rhodc.data(), w.jac.data());
    const std::vector<float> jac(w.jac.data(), w.jac.data() + 4 * n * width);
    const float h = 0.05f;
    for (const size_t j : {size_t{0}, n / 2})
      for (size_t g = cyl ? 3 : 0; g < 4; ++g) {
        SCOPED_TRACE(testing::Message() << "block " << j << " group " << g);
        const size_t at = g * n + j;
        const float v = p[at];
        p[at] = v * std::exp(h);
        ASSERT_EQ(sipforward(w, p, 0), 0);
        const std::vector<float> up(w.norm.data(), w.norm.data() + width);
        p[at] = v * std::exp(-h);
        ASSERT_EQ(sipforward(w, p, 0), 0);
        p[at] = v;
        const float* row = jac.data() + at * width;
        float scale = 0;
        for (size_t d = 0; d < width; ++d) scale = std::max(scale, std::fabs(row[d]));
        ASSERT_GT(scale, 0.0f);
        float worst = 0;
        for (size_t d = 0; d < width; ++d)
          worst = std::max(worst, std::fabs(row[d] - (up[d] - w.norm[d]) / (2 * h)) / scale);
        EXPECT_LT(worst, cyl ? 0.05f : 0.15f);
      }
  });
}

TEST_F(SpectralStage, JacobianRowsMatchFiniteDifferencesOfTheModellingOnALine) { jacobiancase(false); }
TEST_F(SpectralStage, JacobianRowsMatchFiniteDifferencesOfTheModellingOnACylinder) { jacobiancase(true); }

// True model (tau 0.5, c 0.45) between grid points; the iterations start
// from the grid point nearest it (0.316228, 0.5), as the grid leaves them
// (the grid's choice is tested above). Three iterations, the third with
// the chargeabilities inverted too, come within 3 % in tau and c (found:
// within 1 % from the second on).
void SpectralStage::recovercase(bool cyl) {
  const float tau = 0.5f, c = 0.45f;
  geometry(cyl);
  spectral(tau, c);
  std::vector<float> model;
  float rms = -1;
  run([&](DriverRun& r) {
    SpectralWork w(r);
    ready(w, kTau, 0.5f);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(sipiteration(w), kSipGoOn) << k;
    model.assign(w.model(), w.model() + 4 * static_cast<size_t>(w.n));
    rms = w.rms;
  });
  ASSERT_FALSE(model.empty());
  const size_t n = model.size() / 4;
  double lt = 0, lc = 0;
  for (size_t j = 0; j < n; ++j) {
    lt += std::log(model[j]);
    lc += model[n + j];
  }
  EXPECT_NEAR(std::exp(lt / n), tau, 0.03f * tau);
  EXPECT_NEAR(lc / n, c, 0.03f * c);
  EXPECT_LT(rms, 0.003f);
}

TEST_F(SpectralStage, IterationsRecoverTauAndCFromOffTheGrid) { recovercase(false); }
TEST_F(SpectralStage, IterationsRecoverTauAndCOfACylinder) { recovercase(true); }

// The whole stage with the modellings left out after the first trial of
// the grid and misfits that fall every iteration: it runs to the limit,
// asks for more (answered with none), writes every iteration's block
// (sections off) and deletes its Jacobian file.
TEST_F(SpectralStage, TheWholeStageRunsToTheLimitAndWritesEveryBlock) {
  surface();
  spectral(kTau, kC);
  hl::cleartranscript();
  std::vector<float> model;
  int iterations = 0, asked = 0, result = -1;
  std::string ipjac;
  run([&](DriverRun& r) {
    int calls = 0;
    sipmodelhook = [&calls](int, int) { return ++calls <= 2 ? 0 : kSipModelLeftOut; };
    sipmisfithook = [&r](int, float) { return 1.0f - 0.05f * static_cast<float>(r.iter); };
    result = spectralstage(r);
    sipmodelhook = nullptr;
    sipmisfithook = nullptr;
    model.assign(r.a.sipmodel.data(), r.a.sipmodel.data() + 4 * static_cast<size_t>(r.nblocks));
    iterations = r.iter;
    asked = r.questionasked;
    ipjac = r.ipjacfile;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(iterations, 9);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(hl::entries(plat::EventKind::dialog).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(ipjac));
  // Every iteration wrote its block, read back with its Cole-Cole values.
  const resultsscan::Scan s = resultsscan::scanfile(out.file("job.inv"));
  EXPECT_TRUE(s.results) << s.error;
  ASSERT_EQ(s.iterations.size(), static_cast<size_t>(iterations));
  for (size_t k = 0; k < s.iterations.size(); ++k) EXPECT_EQ(s.iterations[k].number, static_cast<int>(k + 1));
  const size_t n = model.size() / 4;
  const resultsscan::Block& last = s.iterations.back();
  ASSERT_EQ(last.tau.size(), n);
  for (size_t j = 0; j < n; ++j) EXPECT_NEAR(last.tau[j], model[j], 0.0005f * model[j] + 1e-5f) << j;
  std::ifstream f(out.file("job.inv"));
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find("MODEL RESISTIVITY AND COLE-COLE PARAMETERS"), std::string::npos);
}

TEST_F(SpectralStage, GroupsJoinAfterIterationsTwoAndThree) {
  surface();
  spectral(kTau, kC);
  std::vector<int64_t> rows;
  run([&](DriverRun& r) {
    SpectralWork w(r);
    ready(w, kTau, kC);
    // Every trial equally good: the iterations go on without a question.
    sipmodelhook = leftout;
    sipmisfithook = [&r](int, float) { return 1.0f - 0.01f * static_cast<float>(r.iter); };
    const int64_t width = 2 * int64_t{w.nf} * w.m * 4;
    for (int k = 0; k < 5; ++k) {
      ASSERT_EQ(sipiteration(w), kSipGoOn);
      rows.push_back(plat::filesize(r.ipjacfile.c_str()) / width / w.n);
    }
  });
  EXPECT_EQ(rows, (std::vector<int64_t>{2, 2, 3, 4, 4}));
}

TEST_F(SpectralStage, NoImprovementAsks) {
  surface();
  spectral(kTau, kC);
  struct Case {
    const char* id;
    int answer;
    int iterations;
    float fmarq;  // over the starting value
  };
  // A misfit that never falls: 0.8 in iterations 1 and 2, then the question.
  const Case cases[] = {{"yes", plat::kIdYes, -1, 0.8f * 0.8f * 0.5f}, {"no", plat::kIdNo, 3, 0.8f * 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    float start = 0, fmarq = 0;
    int iterations = 0, asked = 0;
    run([&](DriverRun& r) {
      SpectralWork w(r);
      ready(w, kTau, kC);
      start = w.fmarq;
      sipmisfithook = [](int, float) { return 0.5f; };
      sipmodelhook = leftout;
      hl::answermessagebox(c.answer);
      int step = kSipGoOn;
      for (int k = 0; k < 3 && step == kSipGoOn; ++k) step = sipiteration(w);
      fmarq = w.fmarq;
      iterations = step == kSipEnded ? r.iter : -1;
      sipmisfithook = nullptr;
      sipmodelhook = nullptr;
      asked = r.questionasked;
    });
    EXPECT_EQ(iterations, c.iterations);
    EXPECT_FLOAT_EQ(fmarq, c.fmarq * start);
    EXPECT_EQ(asked, 0);
    int boxes = 0;
    for (const auto& b : this->boxes())
      if (b.caption == std::string("Convergence Warning")) {
        ++boxes;
        EXPECT_EQ(b.text,
                  "No improvement in the RMS error in\nthe last 2 iterations.\nDo you want to continue with the "
                  "inversion?");
        EXPECT_EQ(b.flags, plat::kMbYesNo | plat::kMbIconQuestion);
      }
    EXPECT_EQ(boxes, 1);
  }
}

TEST_F(SpectralStage, ARestoreBringsBackTheBestModelWithItsResponseAndResiduals) {
  surface();
  spectral(0.5f, 0.45f);
  run([&](DriverRun& r) {
    SpectralWork w(r);
    ready(w, kTau, kC);
    // The parabola's step is the worst of all: the best trial comes back.
    sipmisfithook = [](int label, float rms) { return label == kSipParabola ? 10.0f : rms; };
    ASSERT_EQ(sipiteration(w), kSipGoOn);
    sipmisfithook = nullptr;
    const size_t width = 2 * static_cast<size_t>(w.nf * w.m);
    const std::vector<float> norm(w.norm.data(), w.norm.data() + width);
    const std::vector<float> resid(w.resid.data(), w.resid.data() + width);
    const float rms = w.rms;
    EXPECT_LT(rms, 10.0f);
    // A fresh modelling of the model in place gives the same response.
    ASSERT_EQ(sipforward(w, w.model(), 0), 0);
    EXPECT_FLOAT_EQ(w.rms, rms);
    for (size_t d = 0; d < width; ++d) {
      EXPECT_FLOAT_EQ(norm[d], w.norm[d]) << d;
      EXPECT_FLOAT_EQ(resid[d], w.obs[d] - w.norm[d]) << d;
    }
  });
}

TEST_F(SpectralStage, AFailedModellingInAnIterationEndsTheStage) {
  struct Case {
    const char* id;
    int label;
    const char* head;  // the label line of the diagnostic file
    bool wide;         // the full step's decimals
  };
  const Case cases[] = {
      {"full step", kSipFullStep, "1 le 16  ne 3\nfreq 3.00000\n", true},
      {"parabola", kSipParabola, "7 le 16  ne 3\n", false},
  };
  const std::string diag = datafilepath("cylsipfail.txt");
  for (const bool cyl : {false, true}) {
    SCOPED_TRACE(cyl ? "cylinder" : "line");
    geometry(cyl);
    spectral(kTau, kC);
    std::vector<std::string> files;
    int n = 0;
    run([&](DriverRun& r) {
      SpectralWork w(r);
      ready(w, kTau, kC);
      n = w.n;
      for (const Case& c : cases) {
        std::filesystem::remove(diag);
        // The second frequency of the call fails.
        sipmodelhook = [&c](int label, int freq) { return label == c.label && freq == 1 ? 5 : 0; };
        EXPECT_EQ(sipiteration(w), kSipEnded) << c.id;
        sipmodelhook = nullptr;
        std::ifstream f(diag);
        std::stringstream text;
        text << f.rdbuf();
        files.push_back(std::filesystem::exists(diag) ? text.str() : "");
      }
    });
    const resultsscan::Scan s = resultsscan::scanfile(out.file("job.inv"));
    EXPECT_TRUE(s.iterations.empty());
    ASSERT_EQ(files.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      const Case& c = cases[k];
      SCOPED_TRACE(c.id);
      const std::string& all = files[k];
      if (!cyl) {
        EXPECT_EQ(all, "");
        continue;
      }
      ASSERT_EQ(all.rfind(c.head, 0), 0u) << all;
      const std::regex row(c.wide ? R"( *\d+  +\d+\.\d{5}  +\d+\.\d{6}  +\d+\.\d{5}  +\d+\.\d{6})"
                                  : R"( *\d+  +\d+\.\d{5}  +\d+\.\d{5}  +\d+\.\d{5}  +\d+\.\d{5})");
      std::istringstream lines(all.substr(std::string(c.head).size()));
      std::string l;
      int count = 0;
      while (std::getline(lines, l)) {
        EXPECT_TRUE(std::regex_match(l, row)) << l;
        EXPECT_EQ(std::stoi(l), ++count);
      }
      EXPECT_EQ(count, n);
    }
  }
}

}  // namespace
