// Worker threads: the thread count from the environment and the hook, every
// item run once, the result of the lowest failed item, stops from the calling
// thread, and no thread left after the team.
#include "platform/workers.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/workerthreads.h"

namespace {

using servicestest::threadids;
using servicestest::threadsleft;
using servicestest::threadssince;

TEST(WorkerThreads, CountFromTheEnvironmentTheHookAndTheHardware) {
  const unsigned hw = std::thread::hardware_concurrency();
  const int hardware = hw < 1 ? 1 : static_cast<int>(hw);
  struct Case {
    const char* value;  // nullptr: unset
    int expect;         // 0: the hardware's count
  };
  const Case cases[] = {{nullptr, 0}, {"1", 1}, {"3", 3}, {"0", 0}, {"-2", 0}, {"4x", 0}, {"", 0}, {"100000", 256}};
  const char* old = getenv("KALVORIN_THREADS");
  const std::string saved = old ? old : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) setenv("KALVORIN_THREADS", c.value, 1);
    else unsetenv("KALVORIN_THREADS");
    EXPECT_EQ(plat::workerthreads(), c.expect ? c.expect : hardware);
    servicestest::WorkerThreads two(2);
    EXPECT_EQ(plat::workerthreads(), 2) << "the hook takes precedence";
  }
  if (old) setenv("KALVORIN_THREADS", saved.c_str(), 1);
  else unsetenv("KALVORIN_THREADS");
}

TEST(WorkerTeam, EveryItemRunsOnceOnASlotOfTheTeam) {
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    plat::WorkerTeam team(threads);
    EXPECT_EQ(team.size(), threads);
    // Several loops through one team, with uneven items.
    for (int64_t count : {int64_t{0}, int64_t{1}, int64_t{7}, int64_t{3000}}) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
      std::atomic<bool> badslot{false};
      const int rc = team.run(count, [&](int64_t i, int slot) {
        if (slot < 0 || slot >= team.size()) badslot = true;
        if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++runs[static_cast<size_t>(i)];
        return 0;
      });
      EXPECT_EQ(rc, 0);
      EXPECT_FALSE(badslot);
      for (int64_t i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<size_t>(i)], 1) << "item " << i;
    }
  }
}

TEST(WorkerTeam, TheLowestFailedItemGivesTheResultAndLaterItemsDoNotBegin) {
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    plat::WorkerTeam team(threads);
    std::atomic<int64_t> begun{0};
    // Items 40 and 300 fail; item 40 is met first in order, but item 300
    // fails at once while item 40 takes its time. The items after 300 that
    // have begun wait until the loop is ending, so that however the threads
    // are scheduled, each thread holds at most one of them when it ends.
    const int rc = team.run(2000, [&](int64_t i, int) {
      ++begun;
      if (i == 40) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 7;
      }
      if (i == 300) return 9;
      while (i > 300 && !team.stopping()) std::this_thread::yield();
      return 0;
    });
    EXPECT_EQ(rc, 7);
    EXPECT_LE(begun.load(), 301 + threads) << "items after a failure are not begun";
    // An item that gives up reports nothing.
    EXPECT_EQ(team.run(50, [&](int64_t, int) { return plat::WorkerTeam::kGaveUp; }), 0);
  }
}

TEST(WorkerTeam, BetweenRunsOnTheCallingThreadAndItsStopEndsTheLoop) {
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    plat::WorkerTeam team(threads);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int64_t> begun{0};
    int calls = 0;
    bool elsewhere = false;
    // The workers hold their first items until the loop is ending: the
    // calling thread takes the others, one after the other, and asks after
    // each, whatever the machine's load.
    const int rc = team.run(
        100000,
        [&](int64_t, int slot) {
          ++begun;
          if (slot == 0 && std::this_thread::get_id() != caller) elsewhere = true;
          while (slot != 0 && !team.stopping()) std::this_thread::sleep_for(std::chrono::microseconds(50));
          return 0;
        },
        [&](int64_t) {
          if (std::this_thread::get_id() != caller) elsewhere = true;
          return ++calls == 5 ? 113 : 0;
        });
    EXPECT_EQ(rc, 113);
    EXPECT_EQ(calls, 5) << "nothing is asked after the stop";
    EXPECT_FALSE(elsewhere);
    EXPECT_LE(begun.load(), 5 + threads - 1) << "no item begins after the stop";
  }
}

TEST(WorkerTeam, BetweenIsCalledWhileTheCallerWaitsForALongItem) {
  plat::WorkerTeam team(2);
  if (team.size() < 2) GTEST_SKIP() << "no second thread";
  std::atomic<bool> workerbegun{false}, release{false};
  int waits = 0;
  const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const int rc = team.run(
      2,
      [&](int64_t, int slot) {
        // The caller's item ends once the worker has begun the other one,
        // which runs until the caller has pumped three times while it waited.
        if (slot == 0) {
          while (!workerbegun && std::chrono::steady_clock::now() < giveup)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return 0;
        }
        workerbegun = true;
        while (!release && std::chrono::steady_clock::now() < giveup)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
      },
      [&](int64_t item) {
        if (item < 0 && ++waits == 3) release = true;
        return 0;
      });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(release.load()) << "the caller pumped while it waited";
}

TEST(WorkerTeam, NoThreadOutlivesTheTeam) {
  const std::set<int> before = threadids();
  ASSERT_FALSE(before.empty());
  {
    plat::WorkerTeam team(8);
    EXPECT_EQ(threadssince(before), team.size() - 1);
    EXPECT_EQ(team.run(64, [](int64_t, int) { return 0; }), 0);
  }
  EXPECT_EQ(threadsleft(before), 0);
}

}  // namespace
