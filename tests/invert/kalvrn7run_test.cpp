// Whole runs of kalvrn7 through the inversion command: a synthetic line of
// 32 electrodes read from its data file and inverted with the Jacobian
// recalculated in every iteration or estimated by quasi-Newton updates after
// the first two, to the end and stopped by Esc, each
// leaving a results file that the results-file scanner reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/tracelog.h"

#include "invert/kalvrn7runfixture.h"
#include "invert/resultstestutil.h"
#include "settings/questions.h"

namespace frametest {
namespace {

TEST_F(Kalvrn7Run, FiveIterationsWithTheJacobianRecalculated) {
  // Iteration 5 reaches the limit: no more iterations.
  answernomoreiterations();
  const std::string results = home.file("line32.inv");
  const resultsscan::Scan s = invert(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 5u) << hl::transcripttext();
  for (int k = 0; k < 5; ++k) EXPECT_EQ(s.iterations[static_cast<size_t>(k)].number, k + 1);
  // The misfit of the homogeneous start, in percent, from the header.
  const std::string text = resultstest::filetext(results);
  const size_t at = text.find("INITIAL RMS ERROR");
  ASSERT_NE(at, std::string::npos);
  const float start = std::strtof(text.c_str() + at + 18, nullptr);
  EXPECT_GT(start, 1.0f);
  EXPECT_LT(s.iterations.back().misfit.at(0), start);
  // The trailer follows the blocks and reports the recalculated Jacobian.
  EXPECT_NE(text.find("Jacobian matrix is recalculated after each iteration."), std::string::npos);
  EXPECT_NE(text.find("\n     5          "), std::string::npos);
  EXPECT_EQ(mainframe.recentfile, results);
}

TEST_F(Kalvrn7Run, EightIterationsWithTheDefaultQuasiNewtonUpdates) {
  // The default Jacobian type: recalculated for the first two iterations,
  // then estimated by quasi-Newton updates of the stored matrices.
  invset.jactype = 2;
  invset.jaciter = 2;
  invset.niter = 8;
  answernomoreiterations();
  const std::string results = home.file("line32qn.inv");
  const resultsscan::Scan s = invert(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 8u) << hl::transcripttext();
  const std::string text = resultstest::filetext(results);
  const size_t at = text.find("INITIAL RMS ERROR");
  ASSERT_NE(at, std::string::npos);
  const float start = std::strtof(text.c_str() + at + 18, nullptr);
  EXPECT_LT(s.iterations.back().misfit.at(0), start);
  // The updated iterations keep improving on the recalculated ones.
  EXPECT_LE(s.iterations.back().misfit.at(0), s.iterations[1].misfit.at(0));
  EXPECT_NE(text.find("Jacobian matrix is recalculated for first 2 iterations only."), std::string::npos);
  // The status line shows the update of the Jacobian from iteration 3 on.
  EXPECT_NE(hl::transcripttext().find("Updating Jacobian matrix."), std::string::npos);
}

TEST_F(Kalvrn7Run, TheTraceMarksTheStartOfTheIterations) {
  invset.niter = 1;
  answernomoreiterations();
  traceflag = 1;
  settracefile();
  const resultsscan::Scan s = invert(home.file("traced.inv"));
  traceflag = 0;
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  std::ifstream f(tracefile);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  // Each mark once: after the first Jacobian, before the first iteration's step.
  auto at = [&](const std::string& mark) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), mark), 1) << mark;
    return std::find(lines.begin(), lines.end(), mark) - lines.begin();
  };
  const auto jacobian = at("kalvrn7 1.6"), start = at("kalvrn7 1.7"), c = at("kalvrn7 1.7c"), d = at("kalvrn7 1.7d");
  const auto step = std::find(lines.begin(), lines.end(), "kalvrn7 1.8a") - lines.begin();
  ASSERT_LT(step, static_cast<long>(lines.size())) << "no iteration traced";
  EXPECT_LT(jacobian, start);
  EXPECT_LT(start, c);
  EXPECT_LT(c, d);
  EXPECT_LT(d, step);
}

}  // namespace
}  // namespace frametest
