// The command fixture of the whole-run tests: the Wenner support files (10 %
// and 25 % series) of a line of n electrodes, written once for the suite and
// copied into each test's data folder, where the layout reads its depths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/paths.h"
#include "data/servicestestutil.h"
#include "frame/commandfixture.h"
#include "frame/invertcommand.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "invert/resultsscan.h"
#include "settings/questions.h"
#include "supportgen/gausstables_helper.h"

namespace frametest {

template <int Electrodes>
class WennerSupportFixture : public CommandFixture {
 protected:
  static void SetUpTestSuite() {
    support = std::make_unique<servicestest::ScratchFolder>();
    EXPECT_TRUE(pdref::writewennerfiles(support->path(), Electrodes));
  }
  static void TearDownTestSuite() { support.reset(); }
  void SetUp() override {
    CommandFixture::SetUp();
    for (const char* name : {"gradwen.10", "gradwen.25"})
      std::filesystem::copy_file(joinpath(support->path(), name), home.file(name));
  }

  // Runs the inversion command, the results file named in the save dialog.
  resultsscan::Scan invert(const std::string& results) {
    hl::answerfiledialog(results);
    command(501);
    return resultsscan::scanfile(results);
  }
  // Calls the driver directly, the results file named in the save dialog.
  resultsscan::Scan invertwith(DriverChoice driver, const std::string& results) {
    hl::answerfiledialog(results);
    calldriver(driver, w);
    return resultsscan::scanfile(results);
  }
  // Batch mode, as the batch run calls the driver: the job named the
  // results file.
  resultsscan::Scan invertbatch(DriverChoice driver, const std::string& results) {
    dataset.batchjobs = 1;
    mainframe.resultfile = results;
    calldriver(driver, w);
    dataset.batchjobs = 0;
    return resultsscan::scanfile(results);
  }

  // The question at the iteration limit, when it comes, answered with no
  // more iterations.
  static void answernomoreiterations() {
    plat::DialogAnswer none;
    none.texts = {{kIterNumber, "0"}};
    none.press = plat::kIdOk;
    hl::answerdialog(kIterDiaBox, none);
  }

  inline static std::unique_ptr<servicestest::ScratchFolder> support;
};

}  // namespace frametest
