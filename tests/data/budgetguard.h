// A guard that saves the memory budget and the capacities a test changes and
// puts them back, with the replaced total memory and free disk.
#pragma once

#include <cstdint>

#include "data/capacities.h"
#include "data/membudget.h"
#include "platform/headless/headless.h"

namespace servicestest {

class BudgetGuard {
 public:
  BudgetGuard() = default;
  ~BudgetGuard() {
    capacities = capacities_;
    memlimit = limit_;
    memused = used_;
    memtotalmb = totalmb_;
    memlimitmb = limitmb_;
    plat::headless::reset();  // the real total memory and free disk again
  }
  BudgetGuard(const BudgetGuard&) = delete;
  BudgetGuard& operator=(const BudgetGuard&) = delete;

 private:
  Capacities capacities_ = capacities;
  int64_t limit_ = memlimit, used_ = memused;
  double totalmb_ = memtotalmb, limitmb_ = memlimitmb;
};

}  // namespace servicestest
