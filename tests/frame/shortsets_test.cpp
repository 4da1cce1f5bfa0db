// Data sets that a trim to the capacities or the merging of repeated
// readings leaves with fewer than 20 data, on the batch and menu roads, and
// a general-array profile of one data level read and inverted from the
// menus. Each is refused with the reader's message before anything is
// written, or inverted to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/budgetguard.h"
#include "frame/batchfixture.h"
#include "invert/resultsscan.h"
#include "settings/questions.h"

namespace frametest {
namespace {

class ShortSets : public BatchFixture {
 protected:
  // Support files that allow maxelec electrodes (both headers the program
  // reads its maximum from), read by a main window made anew.
  void allowelectrodes(int maxelec) {
    for (const char* name : {"gradwen.10", "gradpdi.25"}) {
      const std::string path = home.file(name);
      if (!std::filesystem::exists(path)) std::filesystem::copy_file(home.file("gradpdi.10"), path);
      std::FILE* f = std::fopen(path.c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      const unsigned char count[2] = {static_cast<unsigned char>(maxelec & 255),
                                      static_cast<unsigned char>(maxelec >> 8)};
      std::fseek(f, 2, SEEK_SET);
      std::fwrite(count, 1, 2, f);
      std::fclose(f);
    }
    plat::destroywindow(w);
    plat::Msg m;
    while (plat::peekmessage(&m)) {
    }
    reopen();
    ASSERT_EQ(capacities.maxelec, maxelec);
  }
  // The stray Wenner line with its mistyped position at x.
  std::string strayline(const char* x) {
    std::string text = slurp(fixture("stray_wenner_ip_topo.dat"));
    const size_t at = text.find("-3000.0,");
    EXPECT_NE(at, std::string::npos);
    text.replace(at, 7, x);
    const std::string path = home.file("stray.dat");
    spit(path, text);
    return path;
  }
  // Runs one job on data; true when it ended by the reader's refusal: the
  // red line of the minimum, the job's end by an error and no results file.
  void refusedinbatch(const std::string& data) {
    const std::string results = home.file("job.inv");
    runmenu("1\n" + job("Job", data, results, "Yes", "", 1));
    EXPECT_TRUE(drew("Minimum number of data points is 20!")) << hl::transcripttext();
    EXPECT_TRUE(drew("Batch file job 1 ended by an error.")) << hl::transcripttext();
    EXPECT_FALSE(std::filesystem::exists(results));
  }
  servicestest::BudgetGuard budget;
};

// A 34-datum Wenner line with IP and topography whose one datum is typed
// 3000 m to the left: with support files for 2000 electrodes the trim keeps
// electrodes 1 to 2000, that is the one stray datum; the job is refused.
TEST_F(ShortSets, AMistypedPositionLeavesOneDatumAndTheJobIsRefused) {
  allowelectrodes(2000);
  refusedinbatch(fixture("stray_wenner_ip_topo.dat"));
  EXPECT_TRUE(drew("Your data set now has 4 electrodes and 1 datum points.")) << hl::transcripttext();
}

// The same line typed 200 m to the left, with the 150 electrodes the
// program allows without support files for more: refused in a batch job and
// from the menus, where the data set is forgotten.
TEST_F(ShortSets, AShortTrimIsRefusedOnBothRoads) {
  ASSERT_EQ(capacities.maxelec, 150);
  const std::string data = strayline("-200.0");
  refusedinbatch(data);

  hl::cleartranscript();
  hl::answerfiledialog(data);
  command(201);
  EXPECT_EQ(mainframe.dataok, 0);
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_GE(boxes.size(), 2u) << hl::transcripttext();
  EXPECT_EQ(boxes[boxes.size() - 2], "Minimum number of datum points is 20!");
  EXPECT_EQ(boxes.back(), "There was an error in reading this file!");
}

// A dipole-dipole line whose one datum is typed far left, read from the menus.
TEST_F(ShortSets, AnotherArrayIsRefusedFromTheMenus) {
  std::string text = "Dipole-dipole line with one mistyped position\n1.0\n3\n30\n0\n0\n";
  for (int x = 0; x < 29; ++x) text += std::to_string(x) + ".0,1.0,1," + std::to_string(70 + x) + ".5\n";
  text += "-900.0,1.0,1,66.5\n0\n0\n0\n0\n0\n";
  const std::string data = home.file("dipole.dat");
  spit(data, text);
  hl::answerfiledialog(data);
  command(201);
  EXPECT_EQ(mainframe.dataok, 0);
  EXPECT_NE(hl::transcripttext().find("Minimum number of datum points is 20!"), std::string::npos)
      << hl::transcripttext();
}

// Twenty readings of one datum merge into one in a batch job: refused.
TEST_F(ShortSets, TwentyRepeatedReadingsAreRefused) { refusedinbatch(fixture("repeated_twenty.dat")); }

// 27 dipole-dipole readings of n = 1 as a general array: every pseudodepth
// lies above the first layer's bottom, yet the model has the two layers the
// forward mesh needs, and the inversion from the menus runs to its end.
TEST_F(ShortSets, AGeneralArrayProfileOfOneLevelInvertsFromTheMenus) {
  readandset(fixture("general_single_level.dat"), 1);
  ASSERT_EQ(modelgeom.nlayers, 2);
  const resultsscan::Scan scan = invertfrommenus(home.file("profile.inv"));
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  EXPECT_EQ(scan.nlayers, 2);
  ASSERT_FALSE(scan.iterations.empty()) << hl::transcripttext();
  for (const resultsscan::Block& b : scan.iterations) {
    ASSERT_EQ(b.model[0].size(), static_cast<size_t>(scan.nblocks));
    for (float v : b.model[0]) EXPECT_TRUE(std::isfinite(v) && v > 0) << v;
    for (float r : b.misfit) EXPECT_TRUE(std::isfinite(r)) << r;
  }
}

}  // namespace
}  // namespace frametest
