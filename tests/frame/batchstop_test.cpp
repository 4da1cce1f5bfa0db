// A stop by Q during an inversion, or a disk that fills, through the real
// drivers. The results file takes the place of an older file of its name
// only once it holds a whole iteration: a run stopped or failed before its
// first block leaves the older file as it was, byte for byte, with no work
// file beside it, and no batch job or display takes a file for its results;
// a stop after a whole iteration leaves a file of the data part and that
// block. Each driver road, the notice that tells how the run ended, and the
// time it reports, counted from the start of the inversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "borehole/calresisbor.h"
#include "borehole/deconbor.h"
#include "data/budgetguard.h"
#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "frame/batchfixture.h"
#include "invert/resultstestutil.h"
#include "invert/runmodelling.h"
#include "platform/headless/backend.h"
#include "platform/system.h"
#include "platform/workerthreads.h"
#include "sip/cylfem.h"
#include "sip/cylforward.h"

namespace frametest {
namespace {

namespace fs = std::filesystem;

// Iteration blocks in a results file (every driver starts them with this word).
int blocksin(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("ITERATION "); at != std::string::npos; at = text.find("ITERATION ", at + 1)) ++n;
  return n;
}

// The index in the transcript of the first entry whose text begins with
// text; the transcript's size when there is none.
size_t where(const std::string& text) {
  const auto& t = hl::transcript();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].text.rfind(text, 0) == 0) return i;
  return t.size();
}

// The mode of the older results files: read and write for the owner, read for the group.
constexpr fs::perms kOlderMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

// What a test does to a run, once, at the first modelling that finds the
// results file as it wants: with blocks 0 as soon as the data part waits in
// its work file, with 1 once the first iteration is at the name. A stop
// presses Q through the message queue, where the drivers' pump reads it and
// sets the stop flag, as a key press in the window does; a full disk makes
// every later write fail. With a fake clock standing still, `worked` ms pass
// just before a stop: the work of the iteration the stop cuts short.
enum class Act { stop, fulldisk };

struct Trigger {
  Trigger(std::string path, int blockcount, Act what) : results(std::move(path)), blocks(blockcount), act(what) {}
  std::string results;
  int blocks;
  Act act;
  uint32_t worked = 0;
  bool done = false;
  std::string datapart;  // the work file's text, as last seen before the first block
  void check() {
    if (done) return;
    const std::string work = resultstest::waitingfile(results);
    if (!work.empty()) datapart = slurp(work);
    if (blocks == 0 ? datapart.empty() : !fs::exists(results) || blocksin(slurp(results)) != blocks) return;
    if (act == Act::stop) {
      if (worked > 0) hl::advanceclock(worked);
      hl::typechar('Q');
    } else {
      plat::failwritesafter(0);
    }
    done = true;
  }
};

// How a case leaves the results name, checked against the older file that
// stood there and the data part the trigger saw waiting.
void checkname(const Trigger& t, const std::string& older) {
  EXPECT_TRUE(t.done) << hl::transcripttext();
  EXPECT_EQ(resultstest::waitingfile(t.results), "") << "a work file is left beside the results";
  const std::string now = slurp(t.results);
  if (t.blocks == 0) {
    EXPECT_EQ(now, older);
    return;
  }
  ASSERT_FALSE(t.datapart.empty()) << "the data part never waited beside the name";
  EXPECT_EQ(now.compare(0, t.datapart.size(), t.datapart), 0) << "the file does not start with the data part";
  EXPECT_EQ(blocksin(now), 1);
  EXPECT_EQ(fs::status(t.results).permissions() & fs::perms::all, kOlderMode)
      << "the new file did not keep the older file's mode";
}

struct Case {
  const char* name;
  int blocks;
  Act act;
};
const Case kStopBefore{"stop before the first block", 0, Act::stop};
const Case kFullDisk{"full disk at the first block", 0, Act::fulldisk};
const Case kStopAfter{"stop after the first block", 1, Act::stop};

// model_wenner.dat with a chargeability of every datum: the IP driver's data.
std::string withchargeability(const std::string& text) {
  std::string out;
  size_t at = 0;
  for (int line = 1; at < text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(at, end - at);
    if (line == 6) l = "1\nChargeability\nmV/V\n0,1";                    // the IP flag and its type
    if (line >= 7 && line < 7 + 117) l += "," + std::to_string(5 + line % 7);  // mV/V
    out += l + "\n";
    at = end + 1;
  }
  return out;
}

class BatchStop : public BatchFixture {
 protected:
  void TearDown() override {
    plat::failwritesafter(-1);
    forwardhook = nullptr;
    boremodellinghook = nullptr;
    cylforwardhook = nullptr;
    BatchFixture::TearDown();
  }
  // Every modelling of the run looks first whether the trigger acts, then
  // models as the run would: by finite elements (fem) or finite differences.
  void watch(Trigger& t, bool fem = false) {
    forwardhook = [&t, fem](FwdCall& c) {
      t.check();
      return fem ? calresisfem(c) : calresis(c);
    };
    boremodellinghook = [&t](BoreholeForward& f) {
      t.check();
      return calresisbor(f);
    };
    cylforwardhook = [&t](const CylForward& c, const float* resist, float* appres) {
      t.check();
      return calresfemcyl(c, resist, appres);
    };
  }
  // An older file at the results name, with a mode of its own (0640).
  static std::string plantolder(const std::string& results) {
    const std::string older = "Results of an earlier run\r\n";
    spit(results, older);
    fs::permissions(results, kOlderMode);
    return older;
  }
  servicestest::BudgetGuard budget;
};

struct Road {
  const char* name;
  std::function<std::string()> data;  // the data file's text
  std::vector<Case> cases;
  int refmodel = 0;  // the spectral-IP driver's reference model (an inversion of surface data)
};
void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

// A first block that cannot be written ends every driver the same way (the
// writer's rule, the error road, the common exit): one road shows it.
const Road kBatchRoads[] = {
    {"kalvrn7", [] { return slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat"); },
     {kStopBefore, kFullDisk, kStopAfter}},
    {"timelapse", [] { return slurp(std::string(KAL_FIXTURES_DIR) + "/timelapse_3.dat"); }, {kStopBefore, kStopAfter}},
    {"kalvrn8", [] { return withchargeability(slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat")); },
     {kStopBefore, kStopAfter}},
    {"deconbor4", [] { return slurp(std::string(KAL_FIXTURES_DIR) + "/borehole_three.dat"); },
     {kStopBefore, kStopAfter}},
};

class BatchStopRoads : public BatchStop, public ::testing::WithParamInterface<Road> {};

// A command-line batch job of three iterations over an older results file
// of its name. Q pressed before the first block is written: the older file
// stays, and the job ends with the stop's message, the notice that the
// inversion was stopped, "ended by an error" and exit status 1. A first
// block that cannot be written: the older file stays, and the job ends by
// an error after the red line that names the file. Q pressed after the
// first block: the file holds it, and the job completes with exit status 0.
// The clock stands still but for 14 s of work before a press, which no
// iteration's time holds: the stop's notice reports them.
TEST_P(BatchStopRoads, TheOlderFileStaysUntilAWholeIterationReplacesIt) {
  // Q is pressed as a modelling starts. With further threads the calling
  // thread may take none of the modelling's items and read the key only
  // after it, where a stop ends the run without its box: one thread reads
  // it inside the modelling, whatever the machine's load.
  const servicestest::WorkerThreads onethread(1);
  const std::string data = home.file("line.dat"), results = home.file("line.inv");
  spit(data, GetParam().data());
  for (const Case& c : GetParam().cases) {
    SCOPED_TRACE(c.name);
    const std::string older = plantolder(results);
    hl::usefakeclock(0);
    Trigger t(results, c.blocks, c.act);
    t.worked = 14000;
    watch(t);
    const int status = commandline("1\n" + job("Job", data, results, "No", "", 3));
    plat::failwritesafter(-1);
    checkname(t, older);
    for (const std::string& text : hl::texts(plat::EventKind::status))
      EXPECT_EQ(text.find("Inversion Completed"), std::string::npos) << text;
    const size_t end = where(c.blocks == 0 ? "Batch file job 1 ended by an error." : "Batch file job 1 completed.");
    EXPECT_LT(end, hl::transcript().size()) << hl::transcripttext();
    EXPECT_EQ(status, c.blocks == 0 ? 1 : 0);
    if (c.act == Act::fulldisk) {
      EXPECT_TRUE(drew("Error in writing file " + results + "!")) << hl::transcripttext();
      EXPECT_LT(where("Error in writing file "), end);
    } else {
      // The stop's own message, the notice of a stopped run, then the end
      // of the job.
      EXPECT_EQ(boxtexts(), std::vector<std::string>{"Inversion terminated by user!"}) << hl::transcripttext();
      const size_t box = where("Inversion terminated by user!");
      const size_t notice = where("Inversion terminated by user! Time taken was 14.0 s.");
      EXPECT_LT(box, notice);
      EXPECT_LT(notice, end);
    }
    reopen();
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchStopRoads, ::testing::ValuesIn(kBatchRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A spectral-IP Wenner line of 13 electrodes (21 readings): the apparent
// resistivity, then the in-phase and quadrature components at two
// frequencies.
std::string spectralline() {
  std::string t = "Spectral IP\n1.0\n1\n21\n0\n2\nInphase and quadrature components\nmV/V\n2\n0.3\n3.0\n";
  char row[128];
  for (int a = 1; a <= 3; ++a)
    for (int x = 0; x + 3 * a <= 12; ++x) {
      const double rho = 100 + 2 * x + 10 * a;
      std::snprintf(row, sizeof row, "%d.0,%d.0,%.3f,%.4f,-0.5000,%.4f,-1.0000\n", x, a, rho, 0.99 * rho, 0.98 * rho);
      t += row;
    }
  return t + "0\n0\n0\n0\n";
}

// Wenner resistances of spacings 1 to 3 from every electrode round a
// cylinder of 8 electrodes (24 readings).
std::string cylinderline() {
  std::string t = "Cylinder line\n1.0\n1\n24\n0\n0\nCylinder\n0.050\nNumber of electrodes\n8\nType\n1\n";
  char row[64];
  for (int a = 1; a <= 3; ++a)
    for (int x = 0; x < 8; ++x) {
      std::snprintf(row, sizeof row, "%d.00,%d.00,%.6f\n", x, a, (1.0 + 0.02 * x) / a);
      t += row;
    }
  return t + "0\n0\n0\n0\n0\n";
}

// The roads of the spectral-IP driver, which only the inversion command
// runs: a reference-model inversion of surface data, spectral-IP data and a
// cylinder. The spectral-IP data get their data part from the third stage,
// whose first iteration alone takes many seconds: that road stops before it.
const Road kSipRoads[] = {
    {"reference", [] { return slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat"); },
     {kStopBefore, kStopAfter}, 1},
    {"spectral", spectralline, {kStopBefore}},
    {"cylinder", cylinderline, {kFullDisk, kStopAfter}},
};

class SipStopRoads : public BatchStop, public ::testing::WithParamInterface<Road> {};

// The inversion command over an older results file, each case as for the
// batch roads: the main frame takes the file for its results only after a
// whole iteration, and the status line or the box says how the run ended.
TEST_P(SipStopRoads, TheOlderFileStaysUntilAWholeIterationReplacesIt) {
  const std::string data = home.file("line.dat"), results = home.file("line.inv");
  spit(data, GetParam().data());
  for (const Case& c : GetParam().cases) {
    SCOPED_TRACE(c.name);
    const std::string older = plantolder(results);
    readandset(data, 3);
    invset.refmodel = GetParam().refmodel;
    mainframe.recentfile = "earlier.inv";
    Trigger t(results, c.blocks, c.act);
    watch(t, true);  // the spectral-IP driver models by finite elements
    hl::cleartranscript();
    hl::answerfiledialog(results);
    hl::answermessagebox(plat::kIdYes);  // to replace the file of that name
    command(501);
    plat::failwritesafter(-1);
    checkname(t, older);
    EXPECT_EQ(mainframe.recentfile, c.blocks == 0 ? "earlier.inv" : results);
    if (c.act == Act::fulldisk) {
      const std::vector<std::string> boxes = boxtexts();
      ASSERT_FALSE(boxes.empty()) << hl::transcripttext();
      EXPECT_EQ(boxes.back(), "Error in writing file " + results + "!") << hl::transcripttext();
    } else {
      const std::vector<std::string> status = hl::texts(plat::EventKind::status);
      ASSERT_FALSE(status.empty());
      EXPECT_EQ(status.back(), "Inversion terminated by user!");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, SipStopRoads, ::testing::ValuesIn(kSipRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// ---- the time a run reports, counted from the start of the inversion -----------------------------

// A line whose set-up takes longer than an iteration, on a clock that
// stands still but for the work around the run (SlowWork), 18 s in the
// run's first modelling (in the set-up) and `worked` ms just before Q is
// pressed: in the set-up's first modelling (StopAt::setup) or in the first
// modelling once the data part waits beside the results name
// (StopAt::iteration, in the first iteration).
enum class StopAt { none, setup, iteration };

struct SlowSetup {
  SlowSetup(std::string path, StopAt at, uint32_t ms) : results(std::move(path)), stopat(at), worked(ms) {}
  std::string results;
  StopAt stopat;
  uint32_t worked;
  int calls = 0;
  bool pressed = false;
  void check() {
    if (++calls == 1) {
      hl::advanceclock(18000);
      if (stopat == StopAt::setup) press();
    } else if (stopat == StopAt::iteration && !pressed && !resultstest::waitingfile(results).empty()) {
      hl::advanceclock(worked);
      press();
    }
  }
  void press() {
    hl::typechar('Q');
    pressed = true;
  }
};

struct TimedCase {
  const char* name;
  StopAt stopat;
  uint32_t worked;
  const char* notice;
};
// The set-up takes 20 s: 2 s from the driver's entry, 18 s in its first modelling.
const TimedCase kTimedCases[] = {
    {"stop in the set-up", StopAt::setup, 0, "Inversion terminated by user! Time taken was 20.0 s."},
    {"stop in the first iteration", StopAt::iteration, 16600, "Inversion terminated by user! Time taken was 36.6 s."},
    {"no stop", StopAt::none, 0, "Inversion Completed. Time taken was 20.0 s."},
};

// The test's clock starts an hour on, not where a run's clock starts
// before anything sets it.
constexpr uint32_t kClockStart = 3600000;

// The work around the run takes time on the test's clock: a batch job's
// read and layout 30 s before its driver (from the echo of its settings
// on), and the driver's set-up 2 s from its entry (which shows the Status
// window first) besides its first modelling. So a run's clock that starts
// anywhere but at the driver's entry gives another time.
class SlowWork : public plat::headless::HeadlessBackend {
 public:
  void record(const plat::TranscriptEntry& e) override {
    HeadlessBackend::record(e);
    if (e.kind != plat::EventKind::text) return;
    if (e.text == "Batch file job 1") hl::advanceclock(30000);
    if (e.text == "Inversion status window") hl::advanceclock(2000);
  }
};

// The seconds of each iteration and their running total, as the time table
// at the end of a results file lists them.
std::vector<std::pair<double, double>> timerows(const std::string& text) {
  std::vector<std::pair<double, double>> rows;
  size_t at = text.find("Time for this iteration");
  if (at == std::string::npos) return rows;
  for (at = text.find('\n', at); at != std::string::npos; at = text.find('\n', at + 1)) {
    int k = 0;
    double seconds = 0, total = 0;
    if (std::sscanf(text.c_str() + at + 1, "%d %lf %lf", &k, &seconds, &total) != 3) break;
    rows.emplace_back(seconds, total);
  }
  return rows;
}

class StopTime : public BatchStop {
 protected:
  void watch(SlowSetup& t) {
    forwardhook = [&t](FwdCall& c) {
      t.check();
      return calresis(c);
    };
    boremodellinghook = [&t](BoreholeForward& f) {
      t.check();
      return calresisbor(f);
    };
  }
  // The notice of a run that ended as the case has it, its only status
  // line that tells a time; with no stop, the results file's time table:
  // the first iteration holds the set-up, and the table's total is the
  // notice's time.
  static void checkreport(const TimedCase& c, const std::string& results) {
    int timed = 0;
    for (const std::string& text : hl::texts(plat::EventKind::status))
      if (text.find("Time taken") != std::string::npos) {
        EXPECT_EQ(text, c.notice);
        ++timed;
      }
    EXPECT_EQ(timed, 1) << hl::transcripttext();
    if (c.stopat != StopAt::none) return;
    const auto rows = timerows(slurp(results));
    ASSERT_FALSE(rows.empty()) << slurp(results);
    EXPECT_DOUBLE_EQ(rows.front().first, 20.0);
    EXPECT_DOUBLE_EQ(rows.back().second, 20.0);
  }
};

struct TimedRoad {
  const char* name;
  std::function<std::string()> data;
};
void PrintTo(const TimedRoad& road, std::ostream* os) { *os << road.name; }

// The drivers whose first modelling is in the set-up in a batch run: the IP
// driver models its first Jacobian, the cross-borehole driver its start model.
const TimedRoad kTimedRoads[] = {
    {"kalvrn8", [] { return withchargeability(slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat")); }},
    {"deconbor4", [] { return slurp(std::string(KAL_FIXTURES_DIR) + "/borehole_three.dat"); }},
};

class BatchStopTime : public StopTime, public ::testing::WithParamInterface<TimedRoad> {};

// A command-line batch job of two iterations: the time a stop reports
// holds the set-up, also where the stop comes in the set-up itself, and
// the time of a completed run holds it as its results file does.
TEST_P(BatchStopTime, TheTimeCountsFromTheStartOfTheInversion) {
  plat::installbackend(new SlowWork);
  const std::string data = home.file("line.dat"), results = home.file("line.inv");
  spit(data, GetParam().data());
  for (const TimedCase& c : kTimedCases) {
    SCOPED_TRACE(c.name);
    hl::usefakeclock(kClockStart);
    SlowSetup t(results, c.stopat, c.worked);
    watch(t);
    commandline("1\n" + job("Job", data, results, "No", "", 2));
    EXPECT_EQ(t.pressed, c.stopat != StopAt::none);
    checkreport(c, results);
    reopen();
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchStopTime, ::testing::ValuesIn(kTimedRoads),
                         [](const ::testing::TestParamInfo<TimedRoad>& info) { return std::string(info.param.name); });

// A user who takes 40 s to choose the results file.
class SlowChooser : public SlowWork {
 public:
  bool answerfiledialog(plat::FileDialog& d, bool save, bool* chosen) override {
    if (save) hl::advanceclock(40000);
    return SlowWork::answerfiledialog(d, save, chosen);
  }
};

// The inversion command on a Wenner line whose first Jacobian is modelled
// in the set-up: a stop reports the same times, whatever time the user
// took in the save dialog, which is no work of the run.
TEST_F(StopTime, TheWindowsRunCountsFromTheStartOfTheInversionWithoutTheSaveDialog) {
  plat::installbackend(new SlowChooser);
  const std::string data = home.file("line.dat"), results = home.file("line.inv");
  spit(data, slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat"));
  for (const TimedCase& c : kTimedCases) {
    if (c.stopat == StopAt::none) continue;  // the batch roads show a completed run
    SCOPED_TRACE(c.name);
    readandset(data, 3);
    dataset.usesupport = 0;  // the first Jacobian is modelled, not read from the support files
    hl::usefakeclock(kClockStart);
    SlowSetup t(results, c.stopat, c.worked);
    watch(t);
    hl::cleartranscript();
    hl::answerfiledialog(results);
    command(501);
    EXPECT_EQ(t.pressed, c.stopat != StopAt::none);
    checkreport(c, results);
  }
}

}  // namespace
}  // namespace frametest
