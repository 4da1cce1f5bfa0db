// The command fixture of the whole-run tests: the Wenner support files (10 %
// and 25 % series) of a line of n electrodes, written once for the suite and
// copied into each test's data folder, where the layout reads its depths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/paths.h"
#include "data/servicestestutil.h"
#include "frame/commandfixture.h"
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
