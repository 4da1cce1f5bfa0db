// The notice at the end of a cross-borehole inversion: the total of the
// iteration times on the status line with its pause, or the message dialog
// of a batch job started from the menu; the error wording on failure roads;
// nothing without an iteration.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "borehole/borerun.h"
#include "borehole/deconbor.h"
#include "deconbortest.h"
#include "settings/dialogs.h"
#include "data/servicestestutil.h"

namespace {

using deconbortest::Deconbor;
namespace hl = plat::headless;

class BoreNotice : public Deconbor {};

TEST_F(BoreNotice, StatusLineOrDialogAfterAnIterationNothingWithout) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  const double times[] = {0, 1.3, 2.5, 3.7};  // 1-based: 7.5 s in all
  struct Case {
    const char* id;
    int iter, batchjobs, batchline;
    RunEnd end;
    const char* status;  // nullptr: no status line
    const char* middle;  // nullptr: no dialog
    bool kept;           // the status line ends a run from the menus: its windows stay in view
    uint32_t pause;
    double stopseconds = -1;  // the stretch a stop cut short (-1: no stop noticed)
  };
  const RunEnd done = RunEnd::completed, failed = RunEnd::failed, stopped = RunEnd::stopped;
  const Case cases[] = {
      {"interactive", 3, 0, 0, done, "Inversion Completed. Time taken was 7.5 s.", nullptr, true, 3000},
      {"interactive, one iteration", 1, 0, 0, done, "Inversion Completed. Time taken was 1.3 s.", nullptr, true, 3000},
      {"interactive, error", 2, 0, 0, failed, "Inversion ended by an error. Time taken was 3.8 s.", nullptr, true,
       3000},
      {"interactive, stopped", 2, 0, 0, stopped, "Inversion terminated by user! Time taken was 3.8 s.", nullptr, true,
       3000},
      {"interactive, stopped 14.3 s after the last time taken", 2, 0, 0, stopped,
       "Inversion terminated by user! Time taken was 18.1 s.", nullptr, true, 3000, 14.3},
      {"batch from the menu", 3, 2, 0, done, nullptr, "Inversion of data set completed.", false, 2100},
      {"batch from the menu, error", 3, 2, 0, failed, nullptr, "Inversion of data set ended by an error.", false, 2100},
      {"batch from the menu, stopped", 1, 2, 0, stopped, nullptr, "Inversion of data set terminated by user!", false,
       2100},
      {"batch from the command line", 3, 2, 1, done, "Inversion Completed. Time taken was 7.5 s.", nullptr, false,
       3000},
      {"no iteration", 0, 0, 0, done, nullptr, nullptr, false, 0},
      {"no iteration, stopped in the set-up", 0, 0, 0, stopped, "Inversion terminated by user! Time taken was 18.0 s.",
       nullptr, true, 3000, 18.0},
      {"no iteration, error", 0, 2, 0, failed, nullptr, nullptr, false, 0},
  };
  s.earray = kCrossBorehole;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.id);
    hl::usefakeclock(1000);
    mainframe.batchline = tc.batchline;
    InversionRun c = call(0);
    c.batchjobs = tc.batchjobs;
    BoreDriverRun r(c);
    hl::cleartranscript();
    msgline1 = msgline2 = msgline3 = "";
    messpdelay = 50;
    const uint32_t start = plat::tickcount();
    EXPECT_EQ(borenotice(r, tc.iter, times, tc.end, tc.stopseconds), tc.kept);
    EXPECT_EQ(plat::tickcount() - start, tc.pause);
    const auto status = hl::texts(plat::EventKind::status);
    if (tc.status) {
      ASSERT_EQ(status.size(), 1u);
      EXPECT_EQ(status[0], tc.status);
    } else {
      EXPECT_TRUE(status.empty());
    }
    const auto shown = hl::entries(plat::EventKind::dialog);
    if (tc.middle) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(msgline1, kProgramTitle);
      EXPECT_EQ(msgline2, tc.middle);
      EXPECT_EQ(msgline3, "Wait for a few seconds ...");
    } else {
      EXPECT_TRUE(shown.empty());
    }
    hl::userealclock();
  }
  messpdelay = kMessageDelayMs;  // a later test's dialogs pause for their usual time
}

}  // namespace
