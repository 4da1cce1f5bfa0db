// Whole runs of kalvrn7 through the inversion command: a synthetic line of
// 32 electrodes read from its data file and inverted with the Jacobian
// recalculated in every iteration or estimated by quasi-Newton updates after
// the first two, to the end and stopped by Esc, each
// leaving a results file that the results-file scanner reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/budgetguard.h"
#include "data/paths.h"
#include "data/servicestestutil.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "invert/resultsscan.h"
#include "invert/resultstestutil.h"
#include "settings/questions.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {
namespace {

constexpr int kElectrodes = 32;

// A Wenner line of 32 electrodes 2 m apart, a = 1 .. 8 spacings, over a
// conductive body in a 100 ohm.m ground: smooth apparent resistivities that
// no homogeneous model fits.
std::string syntheticline() {
  std::string text = "Synthetic line of 32 electrodes\n2.0\n1\n";
  std::string rows;
  int count = 0;
  for (int a = 1; a <= 8; ++a)
    for (int first = 1; first + 3 * a <= kElectrodes; ++first) {
      const double x = 2.0 * (first - 1);
      const double mid = x + 3.0 * a;
      const double dip = 0.45 * std::exp(-std::pow((mid - 31.0) / 9.0, 2)) * (1.0 - std::exp(-a / 2.5));
      char row[80];
      std::snprintf(row, sizeof row, "%.1f,%.1f,%.2f\n", x, 2.0 * a, 100.0 * (1.0 - dip) * (1.0 + 0.02 * a));
      rows += row;
      ++count;
    }
  return text + std::to_string(count) + "\n0\n0\n" + rows + "0\n0\n0\n0\n";
}

class Kalvrn7Run : public CommandFixture {
 protected:
  static void SetUpTestSuite() {
    support = std::make_unique<servicestest::ScratchFolder>();
    EXPECT_TRUE(pdref::writewennerfiles(support->path(), kElectrodes));
  }
  static void TearDownTestSuite() { support.reset(); }
  void SetUp() override {
    CommandFixture::SetUp();
    for (const char* name : {"gradwen.10", "gradwen.25"})
      std::filesystem::copy_file(joinpath(support->path(), name), home.file(name));
    spit(home.file("line32.dat"), syntheticline());
    hl::answerfiledialog(home.file("line32.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    invset.niter = 5;
    invset.jactype = 1;
    invset.checkres = 0;
    hl::cleartranscript();
  }
  void TearDown() override {
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }

  // Runs the inversion command, the results file named in the save dialog.
  resultsscan::Scan invert(const std::string& results) {
    hl::answerfiledialog(results);
    command(501);
    return resultsscan::scanfile(results);
  }

  servicestest::BudgetGuard budget;
  static std::unique_ptr<servicestest::ScratchFolder> support;
};
std::unique_ptr<servicestest::ScratchFolder> Kalvrn7Run::support;

TEST_F(Kalvrn7Run, FiveIterationsWithTheJacobianRecalculated) {
  // Iteration 5 reaches the limit: no more iterations.
  plat::DialogAnswer none;
  none.texts = {{kIterNumber, "0"}};
  none.press = plat::kIdOk;
  hl::answerdialog(kIterDiaBox, none);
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
  plat::DialogAnswer none;
  none.texts = {{kIterNumber, "0"}};
  none.press = plat::kIdOk;
  hl::answerdialog(kIterDiaBox, none);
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

}  // namespace
}  // namespace frametest
