// The scan of the files a run leaves for an infinity or a NaN written as text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "frame/framefixture.h"

namespace frametest {

// Every text file under folder (the support files, binary tables named
// grad*, are passed over) is free of an infinity or a NaN as a word of its
// own; returns how many files were scanned.
inline int expectfinitefiles(const std::string& folder) {
  const std::regex nonfinite("(^|[^A-Za-z])(inf|nan)([^A-Za-z]|$)", std::regex::icase);
  int scanned = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().filename().string().rfind("grad", 0) == 0) continue;
    ++scanned;
    const std::string text = slurp(e.path().string());
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, nonfinite)) << e.path() << ": " << m.str();
  }
  return scanned;
}

}  // namespace frametest
