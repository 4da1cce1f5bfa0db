// The threads of a benchmark: the argument's count for the life of the
// object (0: all the machine has), and the count in force.
#pragma once

#include <cstdint>

#include "platform/workers.h"

namespace benchthreads {

struct Threads {
  int n;
  explicit Threads(int64_t arg) {
    plat::setworkerthreads(static_cast<int>(arg));
    n = plat::workerthreads();
  }
  ~Threads() { plat::setworkerthreads(0); }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;
};

}  // namespace benchthreads
