// The base of the modelling and Jacobian test fixtures: default inversion
// settings, an ample memory budget, no stop request, the electrode node
// columns and the allocation hook, all put back after the test, and a
// temporary folder for the work files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "data/escatpump.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/fwdmesh.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "state/inversionsettings.h"

namespace fdsurvey {

// The float32 values of a work or Jacobian file.
inline std::vector<float> readfloats(const std::string& path) {
  std::vector<unsigned char> bytes = lsqtest::filebytes(path);
  std::vector<float> v(bytes.size() / 4);
  std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

class ModellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    setinvdefaults(invset);
    memlimit = int64_t{1} << 32;
    memused = 0;
    quitflag = 0;
  }
  void TearDown() override {
    traceflag = 0;
    firstelecnode = first_;
    lastelecnode = last_;
    plat::failallocsafter(-1);
  }

  lsqtest::TempFolder tmp_;

 private:
  lsqtest::SettingsGuard settings_;    // the settings and the stop flag
  servicestest::BudgetGuard budget_;  // the budget, and the headless platform reset
  int first_ = firstelecnode, last_ = lastelecnode;
};

// Esc in a chosen pump of the progress routine (one at a time).
using EscAtPump = servicestest::EscAtPump;

}  // namespace fdsurvey
