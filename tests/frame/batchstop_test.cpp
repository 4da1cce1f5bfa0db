// A stop by Q during an inversion, through the real drivers: a stop before
// the first iteration's block is in the results file leaves a file without
// results, which no batch job and no display takes for one; a stop after a
// whole iteration leaves a file that holds it. Each driver road, and the
// notice that tells the run was stopped.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "borehole/calresisbor.h"
#include "borehole/deconbor.h"
#include "data/budgetguard.h"
#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "frame/batchfixture.h"
#include "invert/runmodelling.h"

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

// Presses Q once, at the first modelling that finds the results file started
// (its data part written) and holding `blocks` iteration blocks: with 0 as
// soon as the file appears, with 1 once the first iteration is in it. The
// press goes through the message queue, where the drivers' pump reads it and
// sets the stop flag, as a key press in the window does. With a fake clock
// standing still, `worked` ms pass just before the press: the work of the
// iteration the stop cuts short.
struct QPress {
  std::string results;
  int blocks = 0;
  uint32_t worked = 0;
  bool pressed = false;
  void check() {
    if (pressed || !fs::exists(results)) return;
    const std::string text = slurp(results);
    if (text.empty() || blocksin(text) != blocks) return;
    hl::advanceclock(worked);
    hl::typechar('Q');
    pressed = true;
  }
};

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
    forwardhook = nullptr;
    boremodellinghook = nullptr;
    BatchFixture::TearDown();
  }
  // Every modelling of the run looks first whether Q is to be pressed, then
  // models as the run would: by finite elements (fem) or finite differences.
  void watch(QPress& q, bool fem = false) {
    forwardhook = [&q, fem](FwdCall& c) {
      q.check();
      return fem ? calresisfem(c) : calresis(c);
    };
    boremodellinghook = [&q](BoreholeForward& f) {
      q.check();
      return calresisbor(f);
    };
  }
  servicestest::BudgetGuard budget;
};

struct Road {
  const char* name;
  std::function<std::string()> data;  // the data file's text
};
void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

const Road kBatchRoads[] = {
    {"kalvrn7", [] { return slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat"); }},
    {"kalvrn8", [] { return withchargeability(slurp(std::string(KAL_FIXTURES_DIR) + "/model_wenner.dat")); }},
    {"deconbor4", [] { return slurp(std::string(KAL_FIXTURES_DIR) + "/borehole_three.dat"); }},
};

class BatchStopRoads : public BatchStop, public ::testing::WithParamInterface<Road> {};

// A command-line batch job of three iterations, Q pressed during its first
// iteration or its second: the first ends with the stop's message, the
// notice that the inversion was stopped, "ended by an error" and exit
// status 1; the second completes with its iteration and exits with 0. The
// clock stands still but for 14 s of work before the press, which no
// iteration's time holds: the notice reports them.
TEST_P(BatchStopRoads, AStopInTheFirstIterationEndsTheJobByAnError) {
  const std::string data = home.file("line.dat"), results = home.file("line.inv");
  spit(data, GetParam().data());
  for (int blocks : {0, 1}) {
    SCOPED_TRACE(blocks == 0 ? "first iteration" : "second iteration");
    fs::remove(results);
    hl::usefakeclock(0);
    QPress q{results, blocks, 14000};
    watch(q);
    const int status = commandline("1\n" + job("Job", data, results, "No", "", 3));
    EXPECT_TRUE(q.pressed) << hl::transcripttext();
    EXPECT_EQ(blocksin(slurp(results)), blocks);
    // The stop's own message, the notice of a stopped run (shown only
    // once an iteration was started), then the end of the job.
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"Inversion terminated by user!"}) << hl::transcripttext();
    for (const std::string& t : hl::texts(plat::EventKind::status))
      EXPECT_EQ(t.find("Inversion Completed"), std::string::npos) << t;
    const size_t box = where("Inversion terminated by user!");
    const size_t notice = where("Inversion terminated by user! Time taken was 14.0 s.");
    const size_t end = where(blocks == 0 ? "Batch file job 1 ended by an error." : "Batch file job 1 completed.");
    EXPECT_LT(box, notice);
    EXPECT_LT(notice, end);
    EXPECT_LT(end, hl::transcript().size()) << hl::transcripttext();
    EXPECT_EQ(status, blocks == 0 ? 1 : 0);
    reopen();
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchStopRoads, ::testing::ValuesIn(kBatchRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// The spectral-IP driver, which only the inversion command runs (here for
// a reference-model inversion): after a stop in its first iteration the
// main frame takes no results file, after a whole iteration it does, and
// the status line says the run was stopped.
TEST_F(BatchStop, TheSpectralIpDriverHandsBackOnlyAFileWithAnIteration) {
  const std::string data = home.file("line.dat");
  fs::copy_file(fixture("model_wenner.dat"), data);
  for (int blocks : {0, 1}) {
    SCOPED_TRACE(blocks);
    const std::string results = home.file("ref" + std::to_string(blocks) + ".inv");
    readandset(data, 3);
    invset.refmodel = 1;
    mainframe.recentfile = "earlier.inv";
    QPress q{results, blocks};
    watch(q, true);  // the spectral-IP driver models by finite elements
    hl::cleartranscript();
    hl::answerfiledialog(results);
    command(501);
    EXPECT_TRUE(q.pressed) << hl::transcripttext();
    EXPECT_EQ(blocksin(slurp(results)), blocks);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{"Inversion terminated by user!"}) << hl::transcripttext();
    const std::vector<std::string> status = hl::texts(plat::EventKind::status);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "Inversion terminated by user!");
    EXPECT_EQ(mainframe.recentfile, blocks == 0 ? "earlier.inv" : results);
  }
}

}  // namespace
}  // namespace frametest
