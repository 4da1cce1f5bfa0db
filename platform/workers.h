// Worker threads for long computations: a team of threads that runs the
// independent items of a loop, the calling thread taking part.
//
// The programs compute on the thread of their message loop. A team lends
// that thread the machine's other cores for a loop whose items touch
// disjoint results. The workers only compute: every window, message,
// progress text and file of the program stays with the calling thread, which
// takes items itself and, between them and while it waits for the workers,
// calls a function of its own (the message pump of a program). A team's
// threads are joined when the team ends, so none outlives the computation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// Threads a computation may use, the calling thread included: the value of
// KALVORIN_THREADS when it is a whole number from 1 up, else the number of
// hardware threads; at least 1, at most kMaxWorkerThreads.
int workerthreads();
constexpr int kMaxWorkerThreads = 256;

// Test hook: n from 1 up replaces the count of workerthreads(); 0 returns to
// the environment and the hardware.
void setworkerthreads(int n);

class WorkerTeam {
 public:
  // item(i, slot) computes item i; slot (0 the calling thread, 1 .. size() - 1
  // the workers) tells which of the caller's per-thread buffers it may use.
  // Non-zero ends the loop with that result; kGaveUp ends the item only.
  using Item = std::function<int(int64_t item, int slot)>;
  // Called on the calling thread after each item it computed (with that
  // item's number) and about every 20 ms while it waits for the workers (with
  // -1); non-zero ends the loop.
  using Between = std::function<int(int64_t item)>;

  // A team of `threads` threads, the calling thread included (at least 1).
  // Threads the system refuses leave a smaller team.
  explicit WorkerTeam(int threads);
  ~WorkerTeam();
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;

  // Threads of the team, the calling thread included.
  int size() const { return 1 + static_cast<int>(threads_.size()); }

  // Runs the items 0 .. count - 1, each on one thread, in any order, and
  // returns when every item that began has ended. Once an item fails or
  // `between` asks to stop, no further item begins. Result: 0 when every item
  // gave 0; else the result of the failed item with the lowest number (the
  // one a single thread, going in order, would have met first); else the
  // result of `between`. Called from the thread that made the team only.
  int run(int64_t count, const Item& item, const Between& between = nullptr);

  // True while the running loop is ending early, so that a long item may look
  // now and then and give up, returning kGaveUp.
  bool stopping() const { return stop_.load(std::memory_order_relaxed); }
  static constexpr int kGaveUp = -1;

 private:
  void work(int slot);
  bool take(int64_t& i);
  void finish(int64_t i, int rc);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;  // workers wait here for a loop or the end
  std::condition_variable done_;  // the caller waits here for the workers
  uint64_t generation_ = 0;       // loops started; guarded by mutex_
  int busy_ = 0;                  // workers still in the running loop; guarded by mutex_
  bool ending_ = false;           // guarded by mutex_
  const Item* item_ = nullptr;
  int64_t count_ = 0;
  std::atomic<int64_t> next_{0};
  std::atomic<bool> stop_{false};
  int64_t failed_ = -1;  // lowest failed item; guarded by mutex_
  int failedrc_ = 0;
};

}  // namespace plat
