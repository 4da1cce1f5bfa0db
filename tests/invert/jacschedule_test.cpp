// The Jacobian mode over the iterations of kalvrn7: which steps between
// iterations recalculate the Jacobian (r) and which estimate it (q), for the
// schedules of jactype, jaciter, the water layer and the restart option.
#include <gtest/gtest.h>

#include <string>

#include "invert/drivertestutil.h"
#include "invert/stages.h"

namespace {

using drivertest::DriverTest;

class JacSchedule : public DriverTest {};

TEST_F(JacSchedule, StepsBetweenIterationsFollowTheSchedule) {
  struct Case {
    const char* id;
    int jactype, jaciter, restart, restartiter, niter, wkflag;
    const char* steps;  // the step after iterations 1 .. niter - 1
  };
  const Case cases[] = {
      {"recalculated for the first 2 iterations", 2, 2, 0, 0, 6, 0, "rrqqq"},
      {"the same with a water layer", 2, 2, 0, 0, 6, 1, "rrrrr"},
      {"quasi-Newton, restarted at 4", 0, 2, 1, 4, 8, 0, "qqqqrqq"},
      {"recalculated for 3, restarted at 4", 2, 3, 1, 4, 8, 0, "rrrqrqq"},
      {"recalculated always: the restart does not resume", 1, 2, 1, 4, 8, 0, "rrrrrrr"},
      {"quasi-Newton throughout", 0, 2, 0, 4, 5, 0, "qqqq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    invset.jactype = c.jactype;
    invset.jaciter = c.jaciter;
    invset.jacrestart = c.restart;
    invset.jacrestartiter = c.restartiter;
    line.s.wkflag = c.wkflag;
    DriverRun run(DriverKind::resistivity, call());
    adjustcopies(run);
    std::string steps;
    for (run.iter = 1; run.iter <= c.niter; ++run.iter) {
      // The step between iterations runs only while iterations follow.
      if (run.iter < c.niter) steps += run.jacmode == 0 ? 'q' : 'r';
      schedulejacmode(run);
    }
    EXPECT_EQ(steps, c.steps);
  }
}

}  // namespace
