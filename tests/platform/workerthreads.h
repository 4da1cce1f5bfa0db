// The number of threads the computations use, set for the life of an object,
// and the threads of the test process.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "platform/workers.h"

namespace servicestest {

// The ids of this process's threads, from /proc.
inline std::set<int> threadids() {
  std::set<int> ids;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    char* end = nullptr;
    const std::string name = e.path().filename().string();
    const long id = std::strtol(name.c_str(), &end, 10);
    if (end && *end == 0) ids.insert(static_cast<int>(id));
  }
  return ids;
}

// The threads begun since `before` (a threadids()) that are still there.
inline int threadssince(const std::set<int>& before) {
  int n = 0;
  for (int id : threadids()) n += before.count(id) == 0 ? 1 : 0;
  return n;
}

// The threads begun since `before` that are still there once they have gone,
// waiting up to a minute for them: a thread just joined is still listed until
// it has finished ending, for longer on a busy machine. Threads of `before`
// (one of an earlier test still ending, say) may end meanwhile or stay.
inline int threadsleft(const std::set<int>& before) {
  int n = threadssince(before);
  for (int wait = 0; wait < 12000 && n > 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = threadssince(before);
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
