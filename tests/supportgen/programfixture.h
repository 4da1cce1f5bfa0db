// Fixture of the vorandel program tests: a headless layer, a temporary data folder and transcript helpers.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "supportgen/pdgenprogram.h"
#include "supportgen/supportgen.h"

namespace vorandeltest {

namespace fs = std::filesystem;
namespace hl = plat::headless;

constexpr uint64_t kMB = 1048576;

// The eight files with their sizes for 150 electrodes, as the file format
// states them (8 + 4 x 25 + 24 x records x 180 x 4 bytes).
struct ExpectedFile {
  const char* name;
  long long bytes150;
};
const ExpectedFile kEightFiles[] = {
    {"gradwen.10", 2246508}, {"gradwen.25", 2246508}, {"graddip.10", 1244268}, {"graddip.25", 1244268},
    {"gradtwo.10", 1123308}, {"gradtwo.25", 1123308}, {"gradpdi.10", 1330668}, {"gradpdi.25", 1330668},
};

class VorandelProgram : public testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    std::string pattern = testing::TempDir() + "vorandelXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    const char* old = getenv("KALVORIN_HOME");
    hadhome = old != nullptr;
    if (old) oldhome = old;
    setenv("KALVORIN_HOME", dir.c_str(), 1);
    ASSERT_TRUE(vorandel::registerclasses());
  }
  void TearDown() override {
    vorandel::setpumphook({});
    pdgenfailwritesafter(-1);
    hl::reset();
    if (hadhome)
      setenv("KALVORIN_HOME", oldhome.c_str(), 1);
    else
      unsetenv("KALVORIN_HOME");
    fs::remove_all(dir);
  }

  // Creates the main window with the memory and free disk replaced (usable
  // memory in MB: the total less 2 MB) and lets its first paint show the
  // welcome box.
  plat::Window start(uint64_t rammb, int64_t diskmb) {
    hl::settotalmemory((rammb + 2) * kMB);
    hl::setdiskfree(diskmb * static_cast<int64_t>(kMB));
    plat::Window w = vorandel::createmainwindow();
    if (w) hl::dispatchpending();
    return w;
  }

  std::vector<std::string> filesinfolder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The message boxes shown since the transcript was cleared.
  static std::vector<plat::TranscriptEntry> boxes() { return hl::entries(plat::EventKind::messagebox); }
  static int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }

  fs::path dir;
  bool hadhome = false;
  std::string oldhome;
};

const char* const kQuestion =
    "You have stopped the calculations!\nClick Yes to abort the calculations,\nor No to continue calculating.";

}  // namespace vorandeltest
