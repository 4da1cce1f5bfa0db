// Whole time-lapse runs of kalvrn7 on a 24-electrode line with three
// series modelled from one ground with blocks changed: where the changes
// land, the results blocks, the series' work files and sections, the
// switches of the time constraint, the sequential stage, and the roads that
// end a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "invert/timelapsetestutil.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"
#include "settings/dialogs.h"

namespace timelapsetest {
namespace {

namespace fs = std::filesystem;

// Blocks farther than this from a changed block (unit spacings) count as
// away from it.
constexpr float kAway = 4.0f;

// The change of series k against the first data set stands out at the
// changed blocks and nowhere away from them.
void expectchangesat(const resultsscan::Block& b, size_t k, const std::vector<int>& changed,
                     const std::function<float(int, int)>& distance) {
  const std::vector<float> r = logratio(b, k);
  float weakest = 1e9f;
  for (int c : changed) {
    EXPECT_GT(r[static_cast<size_t>(c)], 0.35f) << "series " << k + 1 << " block " << c + 1;
    weakest = std::min(weakest, r[static_cast<size_t>(c)]);
  }
  for (size_t i = 0; i < r.size(); ++i) {
    bool away = true;
    for (int c : changed) away = away && distance(static_cast<int>(i), c) > kAway;
    if (away) {
      EXPECT_LT(r[i], 0.3f * weakest) << "series " << k + 1 << " block " << i + 1;
    }
  }
}

// The titles of the series' sections drawn on the main window, in order:
// the series number of each.
std::vector<int> seriestitles() {
  std::vector<int> order;
  const std::string mark = " - Time lapse data set ";
  for (const std::string& t : hl::texts(plat::EventKind::text)) {
    const size_t at = t.find(mark);
    if (at != std::string::npos) order.push_back(std::atoi(t.c_str() + at + mark.size()));
  }
  return order;
}

TEST_F(TimeLapseRun, SimultaneousRunPutsEachChangeAtItsBlocks) {
  readchanged();
  invset.timemethod = 0;
  answernomoreiterations();
  // The work files as each modelling finds them.
  const std::string folder = fs::path(mainframe.workfiles.jacfile).parent_path().string();
  int withbackup = 0, without = 0, seriesfilesmissing = 0;
  forwardhook = [&](FwdCall& f) {
    const bool backup = fs::exists(folder + "/gradarra.dqq");
    (backup ? withbackup : without) += 1;
    if (!fs::exists(folder + "/gradarra.dtB") || !fs::exists(folder + "/gradarra.dtC")) ++seriesfilesmissing;
    return calresis(f);
  };
  const resultsscan::Scan s = invert(home.file("lapse.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 3u) << hl::transcripttext();
  for (const resultsscan::Block& b : s.iterations) {
    EXPECT_EQ(b.model.size(), 3u);
    EXPECT_EQ(b.calc.size(), 3u);
    EXPECT_EQ(b.misfit.size(), 3u);
  }
  const auto dist = [this](int a, int b) { return distance(a, b); };
  expectchangesat(s.iterations.back(), 1, {blocka}, dist);
  expectchangesat(s.iterations.back(), 2, {blocka, blockb}, dist);
  // Each series fits its own data better than the start did.
  for (size_t k = 1; k < 3; ++k) EXPECT_LT(s.iterations.back().misfit[k], s.iterations.front().misfit[k] * 1.01f);
  EXPECT_GT(s.rest, 0u);  // the trailer follows

  // Every iteration draws series 2, then series 3.
  EXPECT_EQ(seriestitles(), (std::vector<int>{2, 3, 2, 3, 2, 3}));
  // The backup of the first data set's work file exists while the series
  // are modelled and only then; the series files stay until the run ends.
  EXPECT_GT(withbackup, 0);
  EXPECT_GT(without, 0);
  EXPECT_EQ(seriesfilesmissing, 0);
  EXPECT_FALSE(fs::exists(folder + "/gradarra.dqq"));
  EXPECT_FALSE(fs::exists(folder + "/gradarra.dtB"));
  EXPECT_FALSE(fs::exists(folder + "/gradarra.dtC"));
}

TEST_F(TimeLapseRun, SequentialRunInBatchTakesFiveIterationsOfFallingDamping) {
  readchanged();
  invset.timemethod = 1;
  invset.timeconstr = 3;
  invset.niter = 4;
  traceflag = 1;
  settracefile();
  const resultsscan::Scan s = invertbatch(DriverChoice::kalvrn7, home.file("lapseseq.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  // The first data set's blocks hold only its own values.
  ASSERT_EQ(s.iterations.size(), 4u);
  EXPECT_EQ(s.iterations.back().model.size(), 1u);
  ASSERT_EQ(s.sequential.size(), 5u) << hl::transcripttext();
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s.sequential[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(s.sequential[i].model.size(), 2u);
    EXPECT_EQ(s.sequential[i].misfit.size(), 2u);
  }
  // The sections hold series 2 and 3: their change against the first data
  // set's final model stands out at the changed blocks.
  resultsscan::Block last = s.sequential.back();
  last.model.insert(last.model.begin(), s.iterations.back().model[0]);
  const auto dist = [this](int a, int b) { return distance(a, b); };
  expectchangesat(last, 1, {blocka}, dist);
  expectchangesat(last, 2, {blocka, blockb}, dist);

  // Damping dampinit/4, /16, ... held at a floor of at most dampmin/4; the
  // robust time constraint and the full damping from the first iteration.
  const std::vector<StepLine> lines = steplines();
  ASSERT_EQ(lines.size(), 10u);
  const float floor = lines.back().fmarq;
  EXPECT_GT(floor, 0.0f);
  EXPECT_LE(floor, invset.dampmin * 0.25f * 1.0001f);
  float expected = invset.dampinit;
  for (size_t i = 0; i < lines.size(); ++i) {
    const StepLine& l = lines[i];
    SCOPED_TRACE(testing::Message() << "step " << i);
    EXPECT_EQ(l.iter, static_cast<int>(i / 2) + 1);
    EXPECT_EQ(l.k, static_cast<int>(i % 2) + 1);
    if (l.k == 1) expected = std::max(expected * 0.25f, floor);
    EXPECT_NEAR(l.fmarq, expected, 1e-5f * expected);
    EXPECT_EQ(l.damping, l.fmarq);
    EXPECT_EQ(l.timetype, 3);
  }
  EXPECT_NEAR(lines[0].fmarq, invset.dampinit / 4, 1e-6f);
  EXPECT_NEAR(lines[2].fmarq, invset.dampinit / 16, 1e-6f);
}

TEST_F(TimeLapseRun, NextKeyInTheFirstDataSetLeavesOneSequentialIteration) {
  readchanged(true);
  invset.timemethod = 1;
  forwardhook = [](FwdCall& f) {
    nextflag = 1;  // N pressed while the first data set iterates
    return calresis(f);
  };
  const resultsscan::Scan s = invert(home.file("lapsenext.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  EXPECT_EQ(s.iterations.size(), 1u);
  ASSERT_EQ(s.sequential.size(), 1u) << hl::transcripttext();
  // Three identical series: the later two end identical, each fitting the
  // data at least as well as the first data set's model it started from.
  const resultsscan::Block& b = s.sequential[0];
  EXPECT_EQ(b.model[0], b.model[1]);
  EXPECT_EQ(b.misfit[0], b.misfit[1]);
  EXPECT_LE(b.misfit[0], s.iterations[0].misfit[0] * 1.001f);
}

TEST_F(TimeLapseRun, SimultaneousRobustConstraintAndPrecedingReference) {
  readchanged(true);
  invset.timemethod = 0;
  invset.timeconstr = 3;
  invset.timeref = 1;
  invset.niter = 2;
  traceflag = 1;
  settracefile();
  answernomoreiterations();
  const resultsscan::Scan s = invert(home.file("lapserobust.inv"));
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 2u);
  // The series hold the same data; tied to different models they differ.
  EXPECT_NE(s.iterations.back().model[1], s.iterations.back().model[2]);

  const std::vector<StepLine> lines = steplines();
  ASSERT_EQ(lines.size(), 4u);
  for (const StepLine& l : lines) {
    SCOPED_TRACE(testing::Message() << "series " << l.k << " iteration " << l.iter);
    // Iteration 1: smoothness and the full damping; then robust and half.
    EXPECT_EQ(l.timetype, l.iter == 1 ? 2 : 3);
    EXPECT_EQ(l.damping, l.iter == 1 ? l.fmarq : 0.5f * l.fmarq);
    EXPECT_EQ(l.dataswitch, 0);
    // Series 1 is tied to the first data set, series 2 to series 1.
    EXPECT_EQ(l.reference, l.k - 1);
  }
}

TEST_F(TimeLapseRun, UnreadableSeriesJacobianAbortsWithoutTrailer) {
  readchanged(true);
  invset.timemethod = 0;
  const std::string folder = fs::path(mainframe.workfiles.jacfile).parent_path().string();
  const std::string series1 = folder + "/gradarra.dtB";
  forwardhook = [&](FwdCall& f) {
    const int rc = calresis(f);
    // The Jacobian of series 1 comes out cut short.
    if (f.jacreq == 1 && std::string(f.jacpath) == series1) fs::resize_file(series1, 100);
    return rc;
  };
  const std::string results = home.file("lapsebad.inv");
  invert(results);
  const std::vector<plat::TranscriptEntry> shown = hl::entries(plat::EventKind::messagebox);
  ASSERT_FALSE(shown.empty()) << hl::transcripttext();
  EXPECT_EQ(shown.back().text, "Data set 1.\nError in reading file " + series1 + ".");
  EXPECT_EQ(shown.back().caption, "Message");
  // The first iteration never ended: nothing reaches the results name.
  EXPECT_FALSE(fs::exists(results));
  EXPECT_EQ(resultstest::waitingfile(results), "");
}

TEST_F(TimeLapseRun, OnlyOneSeriesJacobianIsHeldAtOnce) {
  // The most the driver holds at once outside the forward modelling (whose
  // own buffers depend on the memory left), for the first series alone and
  // then for the three series: the difference stays below one Jacobian.
  readchanged();
  const size_t m = static_cast<size_t>(survey.mdata);
  std::vector<std::vector<float>> series;
  for (size_t k = 0; k < 3; ++k)
    series.emplace_back(survey.ares.begin() + static_cast<long>(k * m),
                        survey.ares.begin() + static_cast<long>((k + 1) * m));
  uint64_t before = 0, peak = 0;
  inversiondrivers.kalvrn7 = [&](InversionRun call) {
    plat::resetworkpeak();
    before = plat::workbyteslive();
    peak = before;
    const int rc = ::kalvrn7(std::move(call));
    peak = std::max(peak, plat::workbytespeak());
    return rc;
  };
  forwardhook = [&](FwdCall& f) {
    peak = std::max(peak, plat::workbytespeak());
    const int rc = calresis(f);
    plat::resetworkpeak();
    return rc;
  };
  auto run = [&](const std::string& results) {
    invset.niter = 2;
    answernomoreiterations();
    const resultsscan::Scan s = invert(home.file(results));
    EXPECT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.iterations.size(), 2u);
    return peak - before;
  };
  readline({series[0]});
  const uint64_t one = run("one.inv");
  readline(series);
  const uint64_t three = run("three.inv");
  const uint64_t jacobian = 4 * m * static_cast<uint64_t>(modelgeom.nblocks);
  // A Jacobian and its normal equations are held at some point of each run.
  EXPECT_GT(one, jacobian);
  EXPECT_GT(three, one);
  EXPECT_LT(three - one, jacobian) << "one series " << one << " three " << three;
}

TEST_F(TimeLapseRun, ThreeSeriesReachTheMemoryAndDiskChecks) {
  readline({});
  const int64_t m = survey.mdata, n = modelgeom.nblocks;
  // Room on the disk for one data set but not for three.
  hl::setdiskfree(diskneeded(m, n, 1));
  hl::cleartranscript();
  hl::answerfiledialog(home.file("lapsedisk.inv"));
  command(501);
  std::vector<std::string> shown = boxtexts();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(),
            "Insufficient free hard-disk space\nto invert all the 3 time series at one go!\n"
            "Try cutting down the number of time series\nin a single data set.")
      << hl::transcripttext();
  hl::setdiskfree(int64_t{1} << 40);

  // Memory for the arrays but not for the normal equations in memory.
  hl::cleartranscript();
  // (The baseline holds back less of a smaller budget: settle it.)
  for (int i = 0; i < 4; ++i) memlimit = membaseline() + 4096;
  hl::answerfiledialog(home.file("lapsemem.inv"));
  command(501);
  shown = boxtexts();
  ASSERT_FALSE(shown.empty()) << hl::transcripttext();
  EXPECT_EQ(shown.back().rfind("Sorry, you do not have sufficient memory\nto carry out the time-lapse inversion.\n", 0),
            0u)
      << hl::transcripttext();
}

}  // namespace
}  // namespace timelapsetest
