// The support files the layouts of the command tests read: written by the support-file generator for 40 electrodes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/paths.h"
#include "frame/commandfixture.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {

// Writes the support files of the Wenner series (10 % and 25 %) and the
// pole-dipole 10 % series into folder.
inline void writesupportfiles(const std::string& folder) {
  const pdref::GaussTables tables;
  for (const PdgenFileSpec& spec : pdgenfiles) {
    const std::string name = spec.name;
    if (name == "gradwen.10" || name == "gradwen.25" || name == "gradpdi.10") {
      EXPECT_EQ(pdgenonefile(spec, folder, 40, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
    }
  }
}

inline constexpr const char* kSupportFiles[] = {"gradwen.10", "gradwen.25", "gradpdi.10"};

// The command fixture with the support files in the data folder: computed
// once for the suite (before any test points the temporary folder
// elsewhere) and copied into each test's data folder.
class SupportedCommandFixture : public CommandFixture {
 protected:
  static void SetUpTestSuite() {
    support() = std::make_unique<servicestest::ScratchFolder>();
    writesupportfiles(support()->path());
  }
  static void TearDownTestSuite() { support().reset(); }
  void SetUp() override {
    CommandFixture::SetUp();
    for (const char* name : kSupportFiles)
      std::filesystem::copy_file(joinpath(support()->path(), name), home.file(name));
  }
  static std::unique_ptr<servicestest::ScratchFolder>& support() {
    static std::unique_ptr<servicestest::ScratchFolder> folder;
    return folder;
  }
};

}  // namespace frametest
