// Worker threads: the thread count and the team that shares out the items of a loop.
#include "platform/workers.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace plat {
namespace {

// Settles how many threads a computation may use and runs a loop's items on them. run() publishes
// the item function and count, raises generation_ under the mutex to wake the workers when there
// is more than one item, then takes items itself. All threads draw numbers from one counter
// through take(), and finish() records a failure and stops the loop. Once workers are woken, run()
// waits for busy_ to reach 0, so the caller's item function is not used after it returns.
std::atomic<int> g_override{0};

int fromenvironment() {
  const char* v = std::getenv("KALVORIN_THREADS");
  if (v && *v) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // Text after the number, as in 8x, leaves end short of the zero and the hardware count is
    // used; 1000 is cut to 256.
    if (*end == 0 && n >= 1) return n > kMaxWorkerThreads ? kMaxWorkerThreads : static_cast<int>(n);
  }
  const unsigned hw = std::thread::hardware_concurrency();
  if (hw < 1) return 1;
  return hw > static_cast<unsigned>(kMaxWorkerThreads) ? kMaxWorkerThreads : static_cast<int>(hw);
}

}  // namespace

int workerthreads() {
  const int n = g_override.load(std::memory_order_relaxed);
  return n >= 1 ? n : fromenvironment();
}

void setworkerthreads(int n) {
  g_override.store(n < 0 ? 0 : n > kMaxWorkerThreads ? kMaxWorkerThreads : n, std::memory_order_relaxed);
}

WorkerTeam::WorkerTeam(int threads) {
  for (int slot = 1; slot < threads; ++slot) {
    try {
      threads_.emplace_back(&WorkerTeam::work, this, slot);
    } catch (const std::system_error&) {
      break;  // the threads we have will do
    }
  }
}

WorkerTeam::~WorkerTeam() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool WorkerTeam::take(int64_t& i) {
  if (stop_.load(std::memory_order_relaxed)) return false;
  // Each call gets a different number. At the end a thread steps past count_ at most once, and
  // run() resets the counter for the next loop.
  i = next_.fetch_add(1, std::memory_order_relaxed);
  return i < count_;
}

void WorkerTeam::finish(int64_t i, int rc) {
  if (rc == 0 || rc == kGaveUp) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Numbers are handed out upwards but end in any order: if item 7 fails and then item 4, item 4
  // replaces it.
  if (failed_ < 0 || i < failed_) {
    failed_ = i;
    failedrc_ = rc;
  }
  stop_.store(true, std::memory_order_relaxed);
}

void WorkerTeam::work(int slot) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return ending_ || generation_ != seen; });
      if (ending_) return;
      seen = generation_;
    }
    int64_t i;
    while (take(i)) finish(i, (*item_)(i, slot));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
    }
    done_.notify_one();
  }
}

int WorkerTeam::run(int64_t count, const Item& item, const Between& between) {
  if (count <= 0) return 0;
  item_ = &item;
  count_ = count;
  next_.store(0, std::memory_order_relaxed);
  stop_.store(false, std::memory_order_relaxed);
  failed_ = -1;
  failedrc_ = 0;
  int stoprc = 0;
  const bool helpers = !threads_.empty() && count > 1;
  if (helpers) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A worker that wakes too late to get an item counts too, since it still reads the loop's
      // fields before it reports back.
      busy_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
  }

  int64_t i;
  while (take(i)) {
    finish(i, item(i, 0));
    if (between && !stopping()) {
      if (const int rc = between(i)) {
        stoprc = rc;
        stop_.store(true, std::memory_order_relaxed);
      }
    }
  }
  if (helpers) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (busy_ > 0) {
      if (!between) {
        done_.wait(lock, [&] { return busy_ == 0; });
        break;
      }
      if (done_.wait_for(lock, std::chrono::milliseconds(20), [&] { return busy_ == 0; })) break;
      // Workers need the mutex to report that they have ended, so it is not held during the
      // callback.
      lock.unlock();
      if (stoprc == 0 && !stopping())
        if (const int rc = between(-1)) {
          stoprc = rc;
          stop_.store(true, std::memory_order_relaxed);
        }
      lock.lock();
    }
  }
  item_ = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_ >= 0 ? failedrc_ : stoprc;
}

}  // namespace plat
