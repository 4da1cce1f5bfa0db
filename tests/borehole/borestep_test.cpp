// The rules of the cross-borehole resistivity step against hand-worked
// cases: when the line search runs, the step it applies, the trial damping
// and the next damping.
#include "borehole/borestep.h"

#include <gtest/gtest.h>

namespace {

// Iteration 3, misfit 0.1 at the start, sometimes a line search, limits of
// 5 % for convergence and 0.5 % for the line-search gain.
BoreStepState state(float misfit, int iter = 3, int linesearch = 1, bool negative = false) {
  BoreStepState s;
  s.iter = iter;
  s.linesearch = linesearch;
  // With the start fixed at 0.1, a case's misfit reads as a relative change: 0.08 fell by 20 %,
  // 0.0999 by 0.1 % and 0.11 rose by 10 %.
  s.misfitstart = 0.1f;
  s.misfit = misfit;
  s.convlimit = 5.0f;
  s.lsrmschange = 0.5f;
  s.negative = negative;
  return s;
}

TEST(BoreStep, WhenTheLineSearchRuns) {
  struct Case {
    const char* what;
    BoreStepState s;
    bool wanted;
  };
  // The line-search setting is 0 for never, 1 for sometimes and 2 for always; 0 still gives way in
  // iterations 1 and 2.
  const Case cases[] = {
      {"fell by 20 %", state(0.08f), false},
      {"fell by 0.1 %, below the convergence limit", state(0.0999f), true},
      {"rose, sometimes", state(0.11f), true},
      {"rose, never", state(0.11f, 3, 0), false},
      {"never, but iteration 2", state(0.08f, 2, 0), true},
      {"never, but iteration 1", state(0.08f, 1, 0), true},
      {"always", state(0.08f, 3, 2), true},
  };
  for (const Case& c : cases) EXPECT_EQ(borelinesearchwanted(c.s), c.wanted) << c.what;
}

TEST(BoreStep, TheStepTheLineSearchApplies) {
  struct Case {
    const char* what;
    BoreStepState s;
    float t, predicted, applied;
  };
  // The gain counts in percentage points of misfit: 0.09 to 0.0895 is 0.05, under the limit of
  // 0.5, while 0.09 to 0.08 is 1. The 0.85 replaces a step that is too short and is no lower
  // bound, since 0.8 passes unchanged.
  const Case cases[] = {
      {"small change, small gain, iteration 3", state(0.09f), 0.82f, 0.0895f, 0.0f},
      {"the same in iteration 1: 0.82 stands", state(0.09f, 1), 0.82f, 0.0895f, 0.82f},
      {"0.7 is a large change, applied as 0.85", state(0.09f), 0.7f, 0.0895f, 0.85f},
      {"0.8 stays", state(0.09f, 1), 0.8f, 0.0895f, 0.8f},
      {"1.5 becomes 1.2", state(0.09f), 1.5f, 0.0895f, 1.2f},
      {"a gain of 1 % is applied", state(0.09f), 0.9f, 0.08f, 0.9f},
      {"a misfit that rose", state(0.11f), 0.9f, 0.109f, 0.9f},
      {"always", state(0.09f, 3, 2), 1.1f, 0.0895f, 1.1f},
      {"after negative values 1.5 is 1.01", state(0.09f, 1, 1, true), 1.5f, 0.0895f, 1.01f},
      {"after negative values 0.7 is 0.99", state(0.09f, 1, 1, true), 0.7f, 0.0895f, 0.99f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(borelinestep(c.s, c.t, c.predicted), c.applied) << c.what;
}

TEST(BoreStep, TrialAndNextDamping) {
  EXPECT_FLOAT_EQ(boretrialdamping(state(0.08f), 0.2f), 0.2f * 0.381966f);
  EXPECT_FLOAT_EQ(boretrialdamping(state(0.11f), 0.2f), 0.2f / 0.381966f);
  // After negative values the fall in misfit no longer lowers the damping: 0.3 grows fivefold to
  // 1.5, and 0.1 would give 0.5 but is held at 1.
  EXPECT_FLOAT_EQ(boretrialdamping(state(0.08f, 3, 1, true), 0.3f), 1.5f);
  EXPECT_FLOAT_EQ(boretrialdamping(state(0.08f, 3, 1, true), 0.1f), 1.0f);
  // The second argument is the floor: 0.4 times 0.5 is 0.2, but 0.4 times 0.02 is 0.008 and is
  // raised to 0.01.
  EXPECT_FLOAT_EQ(borenextdamping(0.5f, 0.01f), 0.2f);
  EXPECT_FLOAT_EQ(borenextdamping(0.02f, 0.01f), 0.01f);
}

}  // namespace
