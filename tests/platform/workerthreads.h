// The number of threads the computations use, set for the life of an object,
// and the threads of the test process.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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

// Threads of this process once it is down to `expect`, waiting up to two
// seconds: a thread just joined may still be counted for a moment.
inline int settledthreads(int expect) {
  int n = processthreads();
  for (int wait = 0; wait < 400 && n > expect; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = processthreads();
  }
  return n;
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
