// The rules of kalvrn8's IP step that decide from misfits alone: starting
// chargeability, damping trial, line-search step length and bounds, the
// convergence change, and the trial steps of the sequential stage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "invert/ipparam.h"
#include "invert/ipstep.h"
#include "lsq/linesearch.h"

namespace {

TEST(IpRules, StartingChargeabilityHasAFloor) {
  SurveyData s;
  s.ipdata = {0.0004f, -0.0006f, 0.0005f, 0.0005f};  // mean |IP| 0.0005
  EXPECT_FLOAT_EQ(startingip(s, 4), 0.001f);
  s.ipdata = {0.01f, -0.03f, 0.02f, 0.02f};          // mean |IP| 0.02
  EXPECT_FLOAT_EQ(startingip(s, 4), 0.02f);
}

TEST(IpRules, DampingTrialRunsWithOptdampOrInIterationTwoWithRobustModel) {
  struct Case { int optdamp, robust, iter; bool runs; };
  const Case cases[] = {
      {0, 0, 1, false}, {0, 0, 2, false}, {0, 1, 1, false}, {0, 1, 2, true},
      {0, 1, 3, false}, {1, 0, 1, true},  {1, 0, 5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(iptrialwanted(c.optdamp, c.robust, c.iter), c.runs) << c.optdamp << c.robust << c.iter;
  EXPECT_FLOAT_EQ(iptrialdamping(0.2f, 0.05f, 0.06f), 0.09f);   // lowered: x 0.45
  EXPECT_FLOAT_EQ(iptrialdamping(0.2f, 0.07f, 0.06f), 0.38f);   // raised: x 1.9
}

TEST(IpRules, LineSearchStepLength) {
  struct Case { const char* id; float xmin, fmin, rmslogip, start; int iter, linesearch; float want; };
  const Case cases[] = {
      {"short step used as 0.75", 0.1f, 0.04f, 0.05f, 0.06f, 3, 0, 0.75f},
      {"long step used as 1.25", 3.0f, 0.04f, 0.05f, 0.06f, 3, 0, 1.25f},
      {"near 1, little gain: stays", 1.1f, 0.04999f, 0.05f, 0.06f, 3, 0, 0.0f},
      {"near 1 but iteration 2", 1.1f, 0.04999f, 0.05f, 0.06f, 2, 0, 1.1f},
      {"near 1 but always", 1.1f, 0.04999f, 0.05f, 0.06f, 3, 2, 1.1f},
      {"near 1 but worse than start", 1.1f, 0.04999f, 0.07f, 0.06f, 3, 0, 1.1f},
      {"near 1 with a real gain", 0.9f, 0.03f, 0.05f, 0.06f, 3, 0, 0.9f},
  };
  for (const Case& c : cases) {
    IpLineCase l;
    l.xmin = c.xmin;
    l.fmin = c.fmin;
    l.rmslogip = c.rmslogip;
    l.startmisfit = c.start;
    l.iter = c.iter;
    l.linesearch = c.linesearch;
    l.lsrmschange = 0.5f;  // percent: a gain below 0.005 counts as none
    EXPECT_FLOAT_EQ(iplinestep(l), c.want) << c.id;
  }
  // Whether it runs: skipped after a better step with optdamp; else by the
  // setting, a worse step, or the first two iterations.
  EXPECT_FALSE(iplinesearchwanted(0.05f, 0.06f, 1, 2, 1));
  EXPECT_FALSE(iplinesearchwanted(0.05f, 0.06f, 0, 1, 3));
  EXPECT_TRUE(iplinesearchwanted(0.07f, 0.06f, 0, 1, 3));
  EXPECT_TRUE(iplinesearchwanted(0.05f, 0.06f, 0, 0, 2));
  EXPECT_TRUE(iplinesearchwanted(0.05f, 0.06f, 0, 2, 9));
}

TEST(IpRules, LineSearchModelKeepsTheBoundsOfEachTransform) {
  struct Case { const char* id; int transform; float chg0, par0, dp, x, wantchg, wantpar; };
  const Case cases[] = {
      {"sqrt held at 0.9", 1, 0.7225f, 0.85f, 0.1f, 1.0f, 0.81f, 0.9f},
      {"sqrt inside", 1, 0.04f, 0.2f, 0.1f, 1.0f, 0.09f, 0.3f},
      {"linear above", 0, 0.85f, 0.85f, 0.2f, 1.0f, 0.9f, 0.9f},
      {"linear below", 0, 0.05f, 0.05f, -0.2f, 1.0f, 0.0f, 0.0f},
      {"log above", 2, 0.5f, std::log(0.5f), 1.0f, 1.0f, 0.9f, std::log(0.5f) + 1.0f},
      {"log scaled", 2, 0.05f, std::log(0.05f), 0.4f, 1.25f, 0.05f * std::exp(0.5f), std::log(0.05f) + 0.5f},
  };
  for (const Case& c : cases) {
    float chg = 0, par = 0;
    iplinemodel(c.transform, 1, &c.chg0, &c.par0, &c.dp, c.x, &chg, &par);
    EXPECT_NEAR(chg, c.wantchg, 1e-6f) << c.id;
    EXPECT_NEAR(par, c.wantpar, 1e-6f) << c.id;
  }
}

TEST(IpRules, ConvergenceTestsTheLargerChange) {
  // Resistivity 3 %, IP 8 %: 8 is tested and is not below convlimit 5.
  EXPECT_NEAR(ipconvergencechange(0.10f, 0.097f, 0.05f, 0.046f, true), 8.0f, 1e-3f);
  // A rising IP misfit gives a negative change: the resistivity change decides.
  EXPECT_NEAR(ipconvergencechange(0.10f, 0.097f, 0.05f, 0.06f, true), 3.0f, 1e-3f);
  // Without the IP step in the iteration only the resistivity change counts.
  EXPECT_NEAR(ipconvergencechange(0.10f, 0.097f, 0.05f, 0.046f, false), 3.0f, 1e-3f);
}

// A fake trial: misfit of each trial step from a table, with the calls logged.
struct TrialLog {
  std::vector<float> steps;
  int adopted = 0, restored = 0;
};

TEST(IpRules, SequentialTrialSteps) {
  struct Case {
    const char* id;
    float rmspreip, full;     // misfit at the start and after the full step
    float gs;                 // misfit of the 0.3 trial
    float q;                  // misfit of the parabola trial
    int optdamp;
    int wanttrials;           // trial steps run
    bool restored;
    float wantfactor, wantrms;
  };
  const Case cases[] = {
      {"full step better: no trial, fmarq halves", 0.05f, 0.04f, 9, 9, 0, 0, false, 0.5f, 0.04f},
      {"full step better with optdamp: fmarq stays", 0.05f, 0.04f, 9, 9, 1, 0, false, 1.0f, 0.04f},
      {"GS not better: no q, start back, x 2.2", 0.05f, 0.06f, 0.07f, 9, 0, 1, true, 2.2f, 0.05f},
      {"GS and q better than start", 0.05f, 0.06f, 0.045f, 0.042f, 0, 2, false, 0.5f, 0.042f},
      {"GS better than full step only", 0.05f, 0.07f, 0.055f, 0.08f, 0, 2, true, 2.2f, 0.05f},
  };
  for (const Case& c : cases) {
    TrialLog log;
    auto trial = [&](float a) {
      log.steps.push_back(a);
      return log.steps.size() == 1 ? c.gs : c.q;
    };
    float rms = c.full;
    const float factor = ipsequentialtrials(
        c.rmspreip, rms, c.optdamp, trial, [&] { ++log.adopted; }, [&] { ++log.restored; });
    EXPECT_EQ(static_cast<int>(log.steps.size()), c.wanttrials) << c.id;
    if (!log.steps.empty()) {
      EXPECT_FLOAT_EQ(log.steps[0], 0.3f) << c.id;
    }
    if (log.steps.size() == 2) {
      // The vertex of the parabola through (0, start), (0.3, GS), (1, full).
      const double y0 = c.rmspreip, y1 = c.gs, y2 = c.full, x1 = 0.3, x2 = 1.0;
      const double b = ((y1 - y0) * x2 * x2 - (y2 - y0) * x1 * x1) / (x1 * x2 * (x2 - x1));
      const double a = ((y2 - y0) * x1 - (y1 - y0) * x2) / (x1 * x2 * (x2 - x1));
      const double vertex = std::fmin(std::fmax(-b / (2 * a), -0.3), 2.0);
      EXPECT_NEAR(log.steps[1], vertex, 1e-4) << c.id;
    }
    EXPECT_EQ(log.restored, c.restored ? 1 : 0) << c.id;
    EXPECT_FLOAT_EQ(factor, c.wantfactor) << c.id;
    EXPECT_FLOAT_EQ(rms, c.wantrms) << c.id;
  }
}

}  // namespace
