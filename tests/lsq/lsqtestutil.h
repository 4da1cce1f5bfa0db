// Helpers of the engine tests: a private temporary folder, the settings guard,
// file bytes and reproducible random matrices.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/servicestestutil.h"
#include "state/inversionsettings.h"

namespace lsqtest {

// A temporary folder removed with the object.
using TempFolder = servicestest::ScratchFolder;

// Restores the inversion settings and the stop flag that a test changes.
class SettingsGuard {
 public:
  SettingsGuard() : saved_(invset) {}
  ~SettingsGuard() {
    invset = saved_;
    quitflag = 0;
  }
  SettingsGuard(const SettingsGuard&) = delete;
  SettingsGuard& operator=(const SettingsGuard&) = delete;

 private:
  InversionSettings saved_;
};

using servicestest::filebytes;

inline void writebytes(const std::string& path, const void* data, size_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(data, 1, bytes, f), bytes);
  std::fclose(f);
}

// count float32 values uniform in [lo, hi).
inline std::vector<float> randomfloats(size_t count, unsigned seed, float lo = -1.0f, float hi = 1.0f) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(lo, hi);
  std::vector<float> v(count);
  for (float& x : v) x = dist(gen);
  return v;
}

}  // namespace lsqtest
