// Entry of the surface inversion drivers: the progress state, the driver's
// adjustments of its own copies, and the few settings a run changes for good.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "invert/drivertestutil.h"

namespace {

using drivertest::DriverTest;

class DriverEntry : public DriverTest {};

// Leftovers of an earlier run are planted first: hidden windows, an old status line and both stop
// flags set. Each check after driverentry can then pass only if the entry itself changed that
// state.
TEST_F(DriverEntry, ShowsTheProgressWindowsAndClearsWhatAnEarlierRunLeft) {
  hideprogresswindows();
  setstatustext("Iteration 3 has RMS error 4.1.");
  quitflag = nextflag = 1;  // N and Q pressed after the last run
  DriverRun run(DriverKind::resistivity, call());
  driverentry(run);
  EXPECT_EQ(quitflag, 0);
  EXPECT_EQ(nextflag, 0);
  EXPECT_EQ(invrunning, 1);
  EXPECT_STREQ(currentstatustext(), "Inversion status window");
  EXPECT_TRUE(plat::iswindowvisible(statuswnd.wnd));
  EXPECT_TRUE(plat::iswindowvisible(quitwnd.wnd));
  EXPECT_TRUE(plat::iswindowvisible(nextwnd.wnd));
}

// What the adjustments leave in the run's copies.
struct Copies {
  // The expected values in the case table fill these fields by position, so a new or moved field
  // means changing every row. The first four are read from run.set, jacmode from the run itself.
  int usefem, tcal, filtertype, jactype, jacmode;
};

// prepare edits the line and the program-wide settings after their reset and before the run is
// built, so the run starts from the edited values. The same edit can give different results by
// driver: water over topography with tcal 2 ends as usefem 1 and tcal 3 for resistivity, but as
// usefem 0 and tcal 2 for IP.
struct AdjustCase {
  const char* id;
  DriverKind kind;
  std::function<void(SurveyData&, InversionSettings&)> prepare;
  Copies expect;
};

TEST_F(DriverEntry, AdjustsOnlyTheRunsCopies) {
  auto none = [](SurveyData&, InversionSettings&) {};
  const DriverKind k7 = DriverKind::resistivity, k8 = DriverKind::ip;
  // Before each case: usefem 0, filtertype 0, jactype 0 (quasi-Newton); the
  // line has no topography.
  const AdjustCase cases[] = {
      {"plain line", k7, none, {0, 0, 0, 0, 0}},
      {"plain line, IP driver", k8, none, {0, 0, 0, 0, 1}},
      {"remote electrodes", k7, [](SurveyData& s, InversionSettings&) { s.farflag = 1; }, {1, 0, 0, 0, 0}},
      {"remote electrodes, IP driver", k8, [](SurveyData& s, InversionSettings&) { s.farflag = 1; }, {1, 0, 0, 0, 1}},
      {"no topography", k7, [](SurveyData&, InversionSettings& c) { c.tcal = 4; }, {0, 0, 0, 0, 0}},
      {"topography kept", k7, [](SurveyData& s, InversionSettings& c) { s.tflag = 1; c.tcal = 4; }, {0, 4, 0, 0, 0}},
      {"water over topography", k7,
       [](SurveyData& s, InversionSettings& c) { s.tflag = 1; s.wkflag = 1; c.tcal = 2; }, {1, 3, 0, 0, 1}},
      {"water over topography, IP driver", k8,
       [](SurveyData& s, InversionSettings& c) { s.tflag = 1; s.wkflag = 1; c.tcal = 2; }, {0, 2, 0, 0, 1}},
      {"robust model", k7, [](SurveyData&, InversionSettings& c) { c.robustmodel = 1; }, {0, 0, 1, 1, 1}},
      {"robust model, IP driver", k8, [](SurveyData&, InversionSettings& c) { c.robustmodel = 1; }, {0, 0, 1, 0, 1}},
      {"robust data", k7, [](SurveyData&, InversionSettings& c) { c.dataconstr = 1; }, {0, 0, 0, 1, 1}},
      {"time-lapse set", k7, [](SurveyData& s, InversionSettings&) { s.ntime = 3; }, {0, 0, 0, 1, 1}},
      {"time-lapse set, IP driver", k8, [](SurveyData& s, InversionSettings&) { s.ntime = 3; }, {0, 0, 0, 0, 1}},
      {"resistances", k7, [](SurveyData&, InversionSettings& c) { c.invvariable = 1; }, {0, 0, 0, 0, 1}},
      {"water layer, Jacobian for the first iterations", k7,
       [](SurveyData& s, InversionSettings& c) { s.wkflag = 1; c.jactype = 2; }, {0, 0, 0, 2, 1}},
      {"Jacobian for the first iterations", k7, [](SurveyData&, InversionSettings& c) { c.jactype = 2; },
       {0, 0, 0, 2, 2}},
  };
  for (const AdjustCase& tc : cases) {
    SCOPED_TRACE(tc.id);
    // The line is shared by all cases, so flags set by one prepare must be cleared or they would
    // leak into the next row.
    line.s.farflag = line.s.tflag = line.s.wkflag = 0;
    line.s.ntime = 1;
    setinvdefaults(invset);
    // Starts at 2 so that the drop to 0 for a time-lapse set can be told from a value left alone.
    invset.incomplete_solve = 2;
    invset.jactype = 0;
    tc.prepare(line.s, invset);
    // Taken after prepare, so the case's own edits count as the starting point and only what
    // adjustcopies does can show as a difference.
    const InversionSettings before = invset;
    DriverRun run(tc.kind, call());
    adjustcopies(run);
    EXPECT_EQ(run.set.usefem, tc.expect.usefem);
    EXPECT_EQ(run.set.tcal, tc.expect.tcal);
    EXPECT_EQ(run.set.filtertype, tc.expect.filtertype);
    EXPECT_EQ(run.set.jactype, tc.expect.jactype);
    // jacmode is checked apart from jactype because the two can differ: a plain line on the IP
    // driver keeps jactype 0 but gets jacmode 1.
    EXPECT_EQ(run.jacmode, tc.expect.jacmode);
    // Only a time-lapse set of kalvrn7 reaches the program-wide settings.
    const bool lasting = tc.kind == k7 && line.s.ntime > 1;
    EXPECT_EQ(invset.incomplete_solve, lasting ? 0 : 2);
    EXPECT_EQ(run.set.incomplete_solve, lasting ? 0 : 2);
    InversionSettings expected = before;
    // This field was checked above, so its present value is taken over. The byte comparison then
    // covers all the other settings, including those this test does not name.
    expected.incomplete_solve = invset.incomplete_solve;
    EXPECT_EQ(std::memcmp(&invset, &expected, sizeof expected), 0);
  }
}

TEST_F(DriverEntry, KeepsTheDampingStateAndTheLimitOfTheModelChange) {
  invset.dampinit = 0.16f;
  invset.dampmin = 0.015f;
  line.s.unitspac = 2.5f;
  DriverRun run(DriverKind::resistivity, call());
  adjustcopies(run);
  EXPECT_FLOAT_EQ(run.fmarq, 0.16f);
  EXPECT_FLOAT_EQ(run.dampfloor, 0.015f);
  // The reciprocal of the unit spacing: 1 / 2.5 = 0.4.
  EXPECT_FLOAT_EQ(run.rspac, 0.4f);
  EXPECT_NEAR(run.logchangelimit, 4.3175, 1e-4);  // ln 75
  // A spacing of zero has no reciprocal; the run is expected to fall back to 1.
  line.s.unitspac = 0;
  DriverRun flat(DriverKind::resistivity, call());
  adjustcopies(flat);
  EXPECT_EQ(flat.rspac, 1.0f);
}

// Two runs in a row, each cancelled at the results-file dialog: the settings
// they read are the program's own both times, and only the lasting change of
// the data set stays.
struct LastingCase {
  const char* id;
  std::function<void(SurveyData&, InversionSettings&)> prepare;
  // Applied to the expected settings, not to the program's: it states the one change the run may
  // leave behind.
  std::function<void(InversionSettings&)> lasting;
};

TEST_F(DriverEntry, TwoRunsReadTheSameSettingsAndKeepOnlyTheLastingChange) {
  const LastingCase cases[] = {
      {"time-lapse set", [](SurveyData& s, InversionSettings&) { s.ntime = 3; },
       [](InversionSettings& c) { c.incomplete_solve = 0; }},
      {"resistances", [](SurveyData&, InversionSettings& c) { c.invvariable = 1; },
       [](InversionSettings& c) { c.dataconstr = 1; }},
      {"general array", [](SurveyData& s, InversionSettings&) { s.earray = s.earray2 = kGeneralArray; },
       [](InversionSettings& c) { c.incrm = 2; }},
  };
  for (const LastingCase& tc : cases) {
    SCOPED_TRACE(tc.id);
    line.s.earray = line.s.earray2 = kWenner;
    line.s.ntime = 1;
    setinvdefaults(invset);
    invset.incomplete_solve = 2;
    // Settings every run adjusts for itself.
    invset.robustmodel = 1;
    // With no topography a run sets its own tcal to 0, so a 4 still standing here afterwards shows
    // that the adjustment stayed in the copy.
    invset.tcal = 4;
    line.s.farflag = 1;
    tc.prepare(line.s, invset);
    InversionSettings expected = invset;
    tc.lasting(expected);
    // Both rounds are compared with the same expected settings, so the lasting change must already
    // be there after the first run and must not build up in the second.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(kalvrn7(call()), kSetupIncomplete);  // the dialog is cancelled
      EXPECT_EQ(std::memcmp(&invset, &expected, sizeof expected), 0);
    }
  }
}

}  // namespace
