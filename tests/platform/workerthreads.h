// The number of threads the computations use, set for the life of an object,
// and the threads of the test process.
#pragma once

#include <fstream>
#include <string>

#include "platform/workers.h"

namespace servicestest {

// Threads of this process, from /proc; -1 when it cannot be read.
inline int processthreads() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key)
    if (key == "Threads:") {
      int n = -1;
      status >> n;
      return n;
    }
  return -1;
}

// Sets the count; afterwards it comes from the environment and the hardware again.
class WorkerThreads {
 public:
  explicit WorkerThreads(int n) { plat::setworkerthreads(n); }
  ~WorkerThreads() { plat::setworkerthreads(0); }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
};

}  // namespace servicestest
