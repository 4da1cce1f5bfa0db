// The common exit of the surface inversion drivers, called with the run
// state it reads: the completion notice of each road and kind of run, the
// work files it deletes and keeps, and what it hands back.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "invert/drivertestutil.h"
#include "data/servicestestutil.h"

namespace {

using drivertest::DriverTest;
using drivertest::ScratchFolder;
using drivertest::filesin;
namespace hl = plat::headless;

class DriverExit : public DriverTest {
 protected:
  // A run after its set-up, with three iterations of 12.4, 10.1 and 9.9 s.
  std::unique_ptr<DriverRun> ranthree(DriverKind kind, const InversionRun& c) {
    auto run = std::make_unique<DriverRun>(kind, c);
    driverentry(*run);
    EXPECT_TRUE(commit(*run, run->a.itertime, 64));
    run->a.itertime[1] = 12.4;
    run->a.itertime[2] = 10.1;
    run->a.itertime[3] = 9.9;
    run->a.itertime[4] = 500.0;  // not started
    run->iter = 3;
    run->blockswritten = 3;
    run->result = kSetupComplete;
    run->resultpath = out.file("line1.INV");
    return run;
  }
};

TEST_F(DriverExit, TellsHowTheRunEndedInTheWayTheRunAsks) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  struct Case {
    const char* id;
    DriverKind kind;
    int batchjobs, batchline, sensonly;
    DriverRoad road;
    const char* status;   // the status line, or nullptr
    const char* middle;   // the middle line of the message dialog, or nullptr
    uint32_t pause;       // milliseconds
    int failed;           // what the run tells a batch job through runfailed
    bool kept;            // the Status, Quit and Next windows left showing the status line
  };
  const DriverKind k7 = DriverKind::resistivity, k8 = DriverKind::ip;
  const char* done = "Inversion Completed. Time taken was 32.4 s.";
  const char* failed = "Inversion ended by an error. Time taken was 32.4 s.";
  const char* stopped = "Inversion terminated by user! Time taken was 32.4 s.";
  const Case cases[] = {
      {"interactive", k7, 0, 0, 0, kRoadEnd, done, nullptr, 3000, 0, true},
      {"stopped by the user", k7, 0, 0, 0, kRoadStop, stopped, nullptr, 3000, 0, true},
      {"stopped by the user, IP driver", k8, 0, 0, 0, kRoadStop, stopped, nullptr, 3000, 0, true},
      {"batch from the menu, stopped", k7, 4, 0, 0, kRoadStop, nullptr, "Inversion of data set terminated by user!",
       2100, 0, false},
      {"ended by an error", k7, 0, 0, 0, kRoadError, failed, nullptr, 3000, 1, true},
      // Calculated values the run's check refused: nobody stopped the run.
      {"ended by the check of the calculated values", k7, 0, 0, 0, kRoadCheck, failed, nullptr, 3000, 1, true},
      {"batch from the menu, the check", k7, 4, 0, 0, kRoadCheck, nullptr, "Inversion of data set ended by an error.",
       2100, 1, false},
      // The next job follows at once, and the program closes after the last.
      {"batch from the command line, the check", k7, 4, 1, 0, kRoadCheck, failed, nullptr, 3000, 1, false},
      {"IP driver", k8, 0, 0, 0, kRoadEnd, done, nullptr, 3000, 0, true},
      {"batch from the menu", k7, 4, 0, 0, kRoadEnd, nullptr, "Inversion of data set completed.", 2100, 0, false},
      {"batch from the menu, error", k8, 4, 0, 0, kRoadError, nullptr, "Inversion of data set ended by an error.",
       2100, 1, false},
      {"batch from the command line", k7, 4, 1, 0, kRoadEnd, done, nullptr, 3000, 0, false},
      {"sensitivity only", k7, 0, 0, 1, kRoadEnd, nullptr, nullptr, 0, 0, false},
      {"sensitivity only, IP driver", k8, 0, 0, 1, kRoadEnd, done, nullptr, 3000, 0, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.id);
    hl::usefakeclock(1000);
    mainframe.batchline = tc.batchline;
    InversionRun c = call();
    c.batchjobs = tc.batchjobs;
    c.sensonly = tc.sensonly;
    int runfailed = -1;
    c.runfailed = &runfailed;
    auto run = ranthree(tc.kind, c);
    run->road = tc.road;
    plat::setfocus(nullptr);
    hl::cleartranscript();
    msgline1 = msgline2 = msgline3 = "";
    messpdelay = 50;
    const uint32_t start = plat::tickcount();
    EXPECT_EQ(driverexit(*run), kSetupComplete);
    EXPECT_EQ(plat::tickcount() - start, tc.pause);
    const auto status = hl::texts(plat::EventKind::status);
    if (tc.status) {
      ASSERT_FALSE(status.empty());
      EXPECT_EQ(status.back(), tc.status);
    } else {
      EXPECT_TRUE(status.empty());
    }
    const auto shown = hl::entries(plat::EventKind::dialog);
    if (tc.middle) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].caption, kMesspDiaBox);
      EXPECT_EQ(messpdelay, 2100);
      EXPECT_EQ(msgline1, kProgramTitle);
      EXPECT_EQ(msgline2, tc.middle);
      EXPECT_EQ(msgline3, "Wait for a few seconds ...");
    } else {
      EXPECT_TRUE(shown.empty());
    }
    if (tc.batchline) {
      EXPECT_EQ(plat::getfocus(), main);
    }
    EXPECT_EQ(resultfile, out.file("line1.INV"));
    EXPECT_EQ(runfailed, tc.failed);
    if (tc.kept) {
      for (const ProgressWindow* p : {&statuswnd, &quitwnd, &nextwnd}) EXPECT_TRUE(plat::iswindowvisible(p->wnd));
      EXPECT_STREQ(currentstatustext(), tc.status);
    } else {
      EXPECT_FALSE(progressvisible());
    }
    EXPECT_EQ(invrunning, 0);
    hl::userealclock();
  }
}

TEST_F(DriverExit, WithoutAnIterationItHandsBackNoResultsAndTellsNothing) {
  hl::usefakeclock(0);
  for (int result : {kSetupIncomplete, kSetupComplete}) {
    SCOPED_TRACE(result);
    hl::cleartranscript();
    resultfile = out.file("job.inv");
    DriverRun run(DriverKind::resistivity, call());
    driverentry(run);
    run.result = result;
    run.resultpath = resultfile;
    run.rmslog = 0.043f;
    run.wkflag = 2;  // the set-up may change it
    quitflag = nextflag = 1;
    EXPECT_EQ(driverexit(run), result);
    EXPECT_EQ(resultfile, "");
    EXPECT_EQ(finalrms, 0.043f);
    EXPECT_EQ(line.s.wkflag, 2);
    EXPECT_EQ(plat::tickcount(), 0u);
    EXPECT_TRUE(hl::texts(plat::EventKind::status).empty());
    EXPECT_EQ(quitflag, 0);
    EXPECT_EQ(nextflag, 0);
    EXPECT_EQ(plat::getcursor(), plat::Cursor::arrow);
  }
  hl::userealclock();
}

// The results file goes back to the main frame only when it holds a whole
// iteration block: an iteration counts as started before its block is
// written, so a stop in the first iteration leaves the count at 1 and the
// file without results.
TEST_F(DriverExit, HandsBackTheResultsOnlyWithAWholeIterationBlock) {
  hl::usefakeclock(0);
  struct Case {
    int iter, blocks;
    bool handed;
  };
  for (const Case& tc : {Case{1, 0, false}, Case{1, 1, true}, Case{2, 1, true}}) {
    SCOPED_TRACE(testing::Message() << tc.iter << " started, " << tc.blocks << " written");
    auto run = ranthree(DriverKind::resistivity, call());
    run->iter = tc.iter;
    run->blockswritten = tc.blocks;
    run->road = kRoadStop;
    hl::cleartranscript();
    driverexit(*run);
    EXPECT_EQ(resultfile, tc.handed ? out.file("line1.INV") : "");
    const auto status = hl::texts(plat::EventKind::status);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back().rfind("Inversion terminated by user! Time taken was ", 0), 0u) << status.back();
  }
  hl::userealclock();
}

// How a run ended: a results file not written whole, or calculated values
// the run's check refused, are a failure whatever else happened; a stop
// request still standing is the user's stop, also on the error road (a stop
// noticed while the normal equations were formed again) and at a stage's
// end.
TEST(DriverRunEnd, AStopStandsAboveTheRoadAndAWriteFailureAboveAll) {
  struct Case {
    DriverRoad road;
    bool writefailed;
    int quit;
    RunEnd want;
  };
  const Case cases[] = {
      {kRoadEnd, false, 0, RunEnd::completed}, {kRoadStop, false, 0, RunEnd::stopped},
      {kRoadError, false, 0, RunEnd::failed},  {kRoadError, false, 1, RunEnd::stopped},
      {kRoadEnd, false, 1, RunEnd::stopped},   {kRoadStop, true, 1, RunEnd::failed},
      {kRoadEnd, true, 0, RunEnd::failed},    {kRoadCheck, false, 0, RunEnd::failed},
      {kRoadCheck, false, 1, RunEnd::failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.road << " " << c.writefailed << " " << c.quit);
    quitflag = c.quit;
    EXPECT_EQ(runend(c.road, c.writefailed), c.want);
  }
  quitflag = 0;
}

TEST_F(DriverExit, AStopKeyTypedWhileTheNoticeShowsDoesNotOutliveTheRun) {
  hl::usefakeclock(0);
  auto run = ranthree(DriverKind::resistivity, call());
  plat::setfocus(main);
  hl::typechar('Q');  // read by the pump of the completion line
  driverexit(*run);
  plat::Msg left;
  while (plat::peekmessage(&left, true)) {
    EXPECT_NE(left.message, plat::kMsgChar);  // the exit read the key
    plat::dispatchmessage(&left);  // the paints of the windows left showing the end line
  }
  EXPECT_EQ(quitflag, 0);
  EXPECT_EQ(nextflag, 0);
  hl::userealclock();
}

// Writes an empty file of that name into the work folder.
void touch(const ScratchFolder& f, const char* name) {
  std::FILE* h = std::fopen(f.file(name).c_str(), "wb");
  ASSERT_NE(h, nullptr);
  std::fclose(h);
}

TEST_F(DriverExit, DeletesTheRunsWorkFilesAndKeepsTheJacobianAndNormalEquations) {
  hl::usefakeclock(0);
  const char* all[] = {"gradarra.dat", "hessarra.dat", "gradnew.dat",  "gradarra.dqq", "gradarra.dpp",
                       "hessarra.dpp", "gradarra.dtB", "hessarra.dtB", "gradarra.dtC", "hessarra.dtC"};
  struct Case {
    const char* id;
    DriverKind kind;
    int ntime, iptype;
    std::set<std::string> kept;
  };
  const Case cases[] = {
      {"time-lapse set of 3 series", DriverKind::resistivity, 3, 0,
       {"gradarra.dat", "hessarra.dat", "gradarra.dpp", "hessarra.dpp"}},
      {"IP data", DriverKind::ip, 1, 1,
       {"gradarra.dat", "hessarra.dat", "gradarra.dqq", "gradarra.dtB", "hessarra.dtB", "gradarra.dtC",
        "hessarra.dtC"}},
      {"no IP values", DriverKind::ip, 1, 0,
       {"gradarra.dat", "hessarra.dat", "gradarra.dqq", "gradarra.dpp", "hessarra.dpp", "gradarra.dtB",
        "hessarra.dtB", "gradarra.dtC", "hessarra.dtC"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.id);
    for (const char* name : all) touch(work, name);
    line.s.ntime = tc.ntime;
    line.s.iptype = tc.iptype;
    auto run = ranthree(tc.kind, call());
    driverexit(*run);
    EXPECT_EQ(filesin(work.path()), tc.kept);
  }
  hl::userealclock();
}

TEST_F(DriverExit, FreesTheArraysAndTheMemoryCountedForThem) {
  DriverRun run(DriverKind::resistivity, call());
  driverentry(run);
  const int64_t before = memused;
  ASSERT_EQ(allocatearrays(run), kOk);
  ASSERT_EQ(setupmesh(run), kOk);
  ASSERT_GT(memused, before);
  driverexit(run);
  EXPECT_EQ(memused, membaseline());
  EXPECT_EQ(run.a.model.size(), 0u);
  EXPECT_EQ(run.a.itertime.size(), 0u);
  EXPECT_EQ(run.mesh.nodex, 0);
  EXPECT_EQ(run.mesh.colsp.size(), 0u);
}

}  // namespace
