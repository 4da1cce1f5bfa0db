// The support files the layouts of the command tests read: written by the support-file generator for 40 electrodes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/paths.h"
#include "frame/commandfixture.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {

// The support files every command test has: the Wenner series (10 % and
// 25 %) and the pole-dipole 10 % series.
inline constexpr std::initializer_list<const char*> kSupportFiles = {"gradwen.10", "gradwen.25", "gradpdi.10"};

// Writes the named support files into folder.
inline void writesupportfiles(const std::string& folder, std::initializer_list<const char*> names = kSupportFiles) {
  const pdref::GaussTables tables;
  for (const PdgenFileSpec& spec : pdgenfiles)
    for (const char* name : names)
      if (std::string(spec.name) == name) {
        EXPECT_EQ(pdgenonefile(spec, folder, 40, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
      }
}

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
    copysupportfiles(kSupportFiles);
  }
  // For a suite whose layouts read more of them: written once beside the
  // others (from its SetUpTestSuite) and copied into each test's data
  // folder (from its SetUp).
  static void addsupportfiles(std::initializer_list<const char*> names) { writesupportfiles(support()->path(), names); }
  void copysupportfiles(std::initializer_list<const char*> names) {
    for (const char* name : names) std::filesystem::copy_file(joinpath(support()->path(), name), home.file(name));
  }
  static std::unique_ptr<servicestest::ScratchFolder>& support() {
    static std::unique_ptr<servicestest::ScratchFolder> folder;
    return folder;
  }
};

}  // namespace frametest
