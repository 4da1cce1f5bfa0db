// The end of a cross-borehole inversion: a whole batch run whose results file
// the display window's reader takes back with the sensitivity table of the
// final model, a run that ends in its first forward modelling and leaves the
// results name as it was, failure roads without trailer, and the notice of
// each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "borehole/bore4end.h"
#include "borehole/bore4iter.h"
#include "borehole/deconbor.h"
#include "borehole/deconbor4.h"
#include "data/membudget.h"
#include "deconbortest.h"
#include "display/displaystate.h"
#include "display/readifileitestutil.h"
#include "invert/resultstestutil.h"
#include "settings/dialogs.h"

namespace {

namespace hl = plat::headless;

std::string textof(const std::string& path) {
  std::string text;
  for (unsigned char ch : deconbortest::bytesof(path)) text += static_cast<char>(ch);
  return text;
}

// The model sections drawn, counted through the drawing seam.
int sectionsdrawn = 0;
int countsection(const BoreholeSection&, int*) {
  ++sectionsdrawn;
  return kSectionDrawn;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Bore4End : public deconbortest::Deconbor {
 protected:
  void SetUp() override {
    Deconbor::SetUp();
    savedlimit = memlimit;
    memlimit = int64_t{1} << 34;
    hl::usefakeclock(1000);
    mainframe.batchline = 0;
    messpdelay = 50;
    msgline1 = msgline2 = msgline3 = "";
    invset.dataconstr = 0;
    invset.robustmodel = 0;
    invset.linesearch = 0;
    invset.normsens = 1;
    sectionsdrawn = 0;
    boresectiondrawer = &countsection;
  }
  void TearDown() override {
    boresectiondrawer = &plotsectionsbor4;
    memlimit = savedlimit;
    Deconbor::TearDown();
  }
  int64_t savedlimit = 0;
  std::vector<std::string> statuslines() const { return hl::texts(plat::EventKind::status); }
  bool noticed(const std::string& text) const {
    for (const std::string& l : statuslines())
      if (l.rfind(text, 0) == 0) return true;
    return false;
  }
};

// Three iterations: the data part, three blocks and the trailer with the
// sensitivity table, read back whole. The stand-in Jacobian has the row
// (b + 1) / 100 for block b, so the normalised sensitivity of block b is
// (b + 1) / mean(b + 1) = 2 (b + 1) / (n + 1).
TEST_F(Bore4End, WholeRunReadsBackWithItsSensitivities) {
  survey(10, 2.0f, 7.0f, 8);
  std::snprintf(s.title, sizeof s.title, "%s", "Two boreholes");  // the reader skips a blank title line
  invset.niter = 3;
  invset.convlimit = -1000.0f;  // the stand-in barely changes the misfit: no convergence stop
  const std::string path = work.file("job.inv");
  hl::cleartranscript();
  EXPECT_EQ(deconbor4(inversion()), 0);
  EXPECT_EQ(results, path);  // handed back as the most recent results
  EXPECT_EQ(senscomputed, 1);
  EXPECT_EQ(sectionsdrawn, 4);  // one per iteration and the final section

  const std::string text = textof(path);
  EXPECT_EQ(count(text, "ITERATION"), 3u);
  const size_t table = text.find("Blocks sensitivity and uncertainity values");
  const size_t settings = text.find("INITIAL DAMPING FACTOR");
  const size_t stats = text.find("Error Distribution");
  ASSERT_NE(table, std::string::npos);
  ASSERT_NE(settings, std::string::npos);
  ASSERT_NE(stats, std::string::npos);
  EXPECT_LT(text.rfind("ITERATION"), table);
  EXPECT_LT(table, settings);
  EXPECT_LT(settings, stats);
  EXPECT_EQ(text.find("TOPOGRAPHICAL DATA"), std::string::npos);
  // The time table has one row per iteration and closes the file.
  const size_t times = text.find("Iteration  Time for this iteration");
  ASSERT_NE(times, std::string::npos);
  EXPECT_EQ(count(text.substr(times), "\r\n"), 4u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Batch job from the menu: the message dialog, not the status line.
  EXPECT_EQ(msgline2, "Inversion of data set completed.");

  hl::cleartranscript();
  readitest::ReadBack back(path, main, plat::getdc(main));
  EXPECT_EQ(back.result, 0) << hl::transcripttext();
  const DisplayWindowState& w = back.w;
  EXPECT_EQ(w.xborehole, 1);
  EXPECT_EQ(w.mdata, s.mdata);
  EXPECT_EQ(w.niter, 3);
  const int n = boreholemodel.nblocks;
  ASSERT_EQ(w.geom.nblocks, n);
  EXPECT_EQ(w.senspresent, 1);
  for (int b = 0; b < n; ++b) {
    const size_t k = static_cast<size_t>(b);
    EXPECT_NEAR(w.sensunc[k], 2.0 * (b + 1) / (n + 1), 1e-4) << b;
    EXPECT_NEAR(w.sensunc[k], sens[k], 1e-4) << b;       // the table the caller got
    EXPECT_NEAR(w.sensunc[k + n], sens[k + n], 1e-4) << b;
    EXPECT_GT(w.sensunc[k + n], 0.0f) << b;
  }
  // The average is that of the sums |J| over the data before normalising:
  // mdata (b + 1) / 100 averaged over the blocks.
  const double mean = s.mdata * (n + 1) / 200.0;
  EXPECT_NEAR(avg, mean, 1e-4 * mean);
  char line[64];
  std::snprintf(line, sizeof line, "Average Sensitivity %.4f\r\n", static_cast<double>(avg));
  EXPECT_NE(text.find(line), std::string::npos);
}

// k = 1: statistics and a one-line time table, but no sensitivities of the
// final model (the set-up's 1.0 stand).
TEST_F(Bore4End, OneIterationHasNoSensitivityTable) {
  survey(10, 2.0f, 7.0f, 8);
  invset.niter = 1;
  EXPECT_EQ(deconbor4(inversion()), 0);
  const std::string text = textof(work.file("job.inv"));
  EXPECT_EQ(text.find("Blocks sensitivity"), std::string::npos);
  EXPECT_NE(text.find("Error Distribution"), std::string::npos);
  const size_t times = text.find("Iteration  Time for this iteration");
  ASSERT_NE(times, std::string::npos);
  EXPECT_EQ(count(text.substr(times), "\r\n"), 2u);
  EXPECT_EQ(senscomputed, 0);
  EXPECT_EQ(sectionsdrawn, 1);  // no final section after one iteration
  for (float v : sens) EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(msgline2, "Inversion of data set completed.");
}

// A stop or a modelling error in the first forward modelling ends the
// inversion with no iteration: an older file at the results name stays as
// it was with nothing beside it and nothing is handed back. The stop's
// notice says the run was stopped; the error's, as after a failed modelling
// in an iteration, that the run ended by an error.
TEST_F(Bore4End, EndInTheFirstModellingLeavesTheResultsNameAsItWas) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stop" : "modelling error");
    survey(10, 2.0f, 7.0f, 8);
    boremodellinghook = [&](BoreholeForward&) {
      if (stop) quitflag = 1;
      return stop ? 113 : 1;
    };
    const std::string path = work.file("job.inv"), older = "Results of an earlier run\r\n";
    resultstest::spitfile(path, older);
    hl::cleartranscript();
    msgline2 = "";
    EXPECT_EQ(deconbor4(inversion()), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(textof(path), older);
    EXPECT_EQ(resultstest::waitingfile(path), "");
    EXPECT_FALSE(noticed("Inversion"));
    EXPECT_EQ(msgline2,
              stop ? "Inversion of data set terminated by user!" : "Inversion of data set ended by an error.");
    s = SurveyData{};
    ASSERT_EQ(allocsurvey(s, readertest::testcapacity()), 0);
  }
}

// A modelling failure in iteration 2 ends the run without trailer, and the
// notice says so; a trailer that cannot be written is reported as a failure.
TEST_F(Bore4End, FailuresEndWithoutTrailerAndSaySo) {
  survey(10, 2.0f, 7.0f, 8);
  invset.niter = 4;
  int modelled = 0;
  auto standin = boremodellinghook;
  boremodellinghook = [&](BoreholeForward& f) {
    const int result = standin(f);
    return ++modelled > 3 ? 1 : result;  // the set-up's, iteration 1's and its line search's go through
  };
  EXPECT_EQ(deconbor4(inversion()), 0);
  const std::string text = textof(work.file("job.inv"));
  EXPECT_EQ(count(text, "ITERATION"), 1u);
  EXPECT_EQ(text.find("INITIAL DAMPING FACTOR"), std::string::npos);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(msgline2, "Inversion of data set ended by an error.");

  boremodellinghook = standin;
  InversionRun c = inversion();
  deconbortest::Bore4Run t(c);
  t.r.resultpath = work.file("missing/job.inv");
  EXPECT_TRUE(bore4endinversion(t.r));
}

}  // namespace
